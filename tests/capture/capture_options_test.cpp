// The capture tool's command line: what each option gives, and the refusals.
#include <gtest/gtest.h>
#include <windows.h>

#include "tools/capture/capture_options.h"

using qm::capture::CaptureOptions;
using qm::capture::ParseCaptureOptions;
using qm::capture::ParseResult;

namespace {

// Runs the capture tool's command-line parser on argument lists alone, without starting a program
// or writing an image. Tables of cases cover the frame count, cursor, program and icon, and the
// refusals; single tests cover help and the key list. Cases go through ParseCaptureOptions, which
// answers Run, Help or Error and fills the options and the error text it is handed. The parsed
// fields are compared only after an answer of Run.
struct Accepted {
  std::vector<std::string> Arguments;
  int Frames;
  bool HasCursor;
  int CursorX, CursorY;
};

TEST(CaptureOptions, AcceptedCommandLines) {
  // The lengths are in frames at 60 to the second: 1.2 seconds give 72, and 0.02 seconds, 1.2
  // frames, give 1. With neither length option the count is 60. The cursor rows put the option on
  // either side of --output and allow a negative coordinate.
  const Accepted cases[] = {
      {{"--output", "a.png"}, 60, false, 0, 0},
      {{"--frames", "10", "--output", "a.png"}, 10, false, 0, 0},
      {{"--seconds", "1.2", "--output", "a.png"}, 72, false, 0, 0},
      {{"--seconds", "0.02", "--output", "a.png"}, 1, false, 0, 0},
      {{"--output", "a.png", "--cursor", "380,132"}, 60, true, 380, 132},
      {{"--cursor", "-5,400", "--output", "a.png"}, 60, true, -5, 400},
  };
  for (const Accepted& c : cases) {
    // Made anew for each case, so a value left by the row before cannot satisfy this one.
    CaptureOptions options;
    std::string error;
    // A failed ASSERT leaves the whole test, so the rows after it are not tried; the EXPECT checks
    // below let the loop go on.
    ASSERT_EQ(ParseCaptureOptions(c.Arguments, &options, &error), ParseResult::Run) << c.Arguments[0] << ": " << error;
    EXPECT_EQ(options.Frames, c.Frames) << c.Arguments[0];
    EXPECT_EQ(options.HasCursor, c.HasCursor) << c.Arguments[0];
    // Compared without a cursor too: both coordinates must then be 0.
    EXPECT_EQ(options.CursorX, c.CursorX);
    EXPECT_EQ(options.CursorY, c.CursorY);
    EXPECT_EQ(options.Output, "a.png");
  }
}

TEST(CaptureOptions, RefusedCommandLines) {
  // The limits follow from 60 frames a second: 36000 frames are ten minutes, so 36001 is one too
  // many, and 0.001 seconds are 0.06 of a frame, which comes to none.
  const std::vector<std::vector<std::string>> cases = {
      {},                                              // no output
      {"--frames", "10"},                              // no output
      {"--output"},                                    // no value
      {"--output", "--frames", "3"},                   // the value left out
      {"--frames", "0", "--output", "a.png"},          // no frame at all
      {"--frames", "36001", "--output", "a.png"},      // beyond ten minutes
      {"--frames", "5x", "--output", "a.png"},         // not a number
      {"--seconds", "0.001", "--output", "a.png"},     // rounds to no frame
      {"--seconds", "nan", "--output", "a.png"},       //
      {"--seconds", "-1", "--output", "a.png"},        //
      {"--frames", "2", "--seconds", "1", "--output", "a.png"},  // both lengths
      {"--cursor", "5", "--output", "a.png"},          // one coordinate
      {"--cursor", "5,y", "--output", "a.png"},        //
      {"--keys", "D Q1", "--output", "a.png"},         // unknown key
      {"--keys", "Alt+", "--output", "a.png"},         // a modifier without a key
      {"--bogus", "--output", "a.png"},                // unknown option
      {"--program", "--output", "a.png"},              // the program's name left out
      {"--icon", "i.png", "--output", "a.png"},        // an icon is not a frame
      {"--icon", "i.png", "--keys", "D"},              // nor does it run
      {"--icon", "i.png", "--seconds", "1"},           //
  };
  for (const auto& arguments : cases) {
    CaptureOptions options;
    std::string error;
    // The first row is empty, so its label cannot come from arguments[0].
    EXPECT_EQ(ParseCaptureOptions(arguments, &options, &error), ParseResult::Error)
        << (arguments.empty() ? std::string("(none)") : arguments[0]);
    EXPECT_FALSE(error.empty());
  }
}

TEST(CaptureOptions, TheProgramAndItsIcon) {
  struct Case {
    std::vector<std::string> Arguments;
    const char* Program;
    const char* Output;
    const char* Icon;
  };
  // Rows without --program expect "demo". An icon needs no --output, and the path that was not
  // given stays empty; --program may accompany either.
  const Case cases[] = {
      {{"--output", "a.png"}, "demo", "a.png", ""},
      {{"--program", "demo", "--frames", "3", "--output", "a.png"}, "demo", "a.png", ""},
      // The tool, not the parser, knows which programs there are.
      {{"--output", "a.png", "--program", "other"}, "other", "a.png", ""},
      {{"--icon", "i.png"}, "demo", "", "i.png"},
      {{"--program", "other", "--icon", "i.png"}, "other", "", "i.png"},
  };
  for (const Case& c : cases) {
    CaptureOptions options;
    std::string error;
    ASSERT_EQ(ParseCaptureOptions(c.Arguments, &options, &error), ParseResult::Run) << c.Arguments[0] << ": " << error;
    EXPECT_EQ(options.Program, c.Program);
    EXPECT_EQ(options.Output, c.Output);
    EXPECT_EQ(options.Icon, c.Icon);
  }
}

TEST(CaptureOptions, HelpIsNotAnError) {
  CaptureOptions options;
  std::string error;
  // Help is accepted without --output, which a run must have.
  EXPECT_EQ(ParseCaptureOptions({"--help"}, &options, &error), ParseResult::Help);
  EXPECT_NE(qm::capture::CaptureUsage().find("--output FILE"), std::string::npos);
  EXPECT_NE(qm::capture::CaptureUsage().find("--program NAME"), std::string::npos);
}

TEST(CaptureOptions, KeysInOrderWithModifiers) {
  CaptureOptions options;
  std::string error;
  // The string mixes letter case in keys and modifiers and has a double space, which must not
  // yield an empty key.
  ASSERT_EQ(ParseCaptureOptions({"--keys", "D x  Alt+X shift+F2 Enter 7 ctrl+alt+esc", "--output", "a.png"}, &options, &error),
            ParseResult::Run)
      << error;
  struct Expected {
    int VirtualKey;
    unsigned Modifiers;
  };
  // Letters and digits have their upper-case character as virtual-key code, so "x" is expected as
  // 'X'. Modifiers are bits: ctrl+alt+esc carries two of them joined by OR.
  const Expected expected[] = {
      {'D', 0},
      {'X', 0},
      {'X', qm::capture::KeyAlt},
      {VK_F2, qm::capture::KeyShift},
      {VK_RETURN, 0},
      {'7', 0},
      {VK_ESCAPE, qm::capture::KeyControl | qm::capture::KeyAlt},
  };
  // Must stop the test on a mismatch, since the loop runs over the parsed keys and would read past
  // the end of expected if there were more.
  ASSERT_EQ(options.Keys.size(), std::size(expected));
  for (size_t i = 0; i < options.Keys.size(); ++i) {
    EXPECT_EQ(options.Keys[i].VirtualKey, expected[i].VirtualKey) << options.Keys[i].Name;
    EXPECT_EQ(options.Keys[i].Modifiers, expected[i].Modifiers) << options.Keys[i].Name;
  }
}

}  // namespace
