/*
 * Turns the argument list into one checked set of options, or into a message saying which argument
 * was wrong. The main loop takes each option with its value and hands numbers, cursor positions
 * and key names to small parsers that report success as a bool. Results collect in a local copy
 * that reaches the caller only when the whole line is valid. Rules that span several options, such
 * as an icon excluding a run, wait until the loop has seen them all.
 */
#include "tools/capture/capture_options.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace qm::capture {

namespace {

// The cast to unsigned char is needed because tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct NamedKey {
  const char* Name;  // lower case
  int VirtualKey;
};

// ParseKeyStroke compares these with lowered text, so an entry containing a capital could not
// match. Two names may share a code, as enter and return do.
constexpr NamedKey NamedKeys[] = {
    {"enter", VK_RETURN}, {"return", VK_RETURN}, {"space", VK_SPACE}, {"esc", VK_ESCAPE},
    {"escape", VK_ESCAPE}, {"tab", VK_TAB},      {"left", VK_LEFT},   {"right", VK_RIGHT},
    {"up", VK_UP},         {"down", VK_DOWN},    {"f1", VK_F1},       {"f2", VK_F2},
    {"f3", VK_F3},         {"f4", VK_F4},        {"f5", VK_F5},       {"f6", VK_F6},
    {"f7", VK_F7},         {"f8", VK_F8},        {"f9", VK_F9},       {"f10", VK_F10},
    {"f11", VK_F11},       {"f12", VK_F12},
};

struct NamedModifier {
  const char* Prefix;  // lower case, with the plus
  unsigned Modifier;
};

constexpr NamedModifier NamedModifiers[] = {
    {"alt+", KeyAlt}, {"ctrl+", KeyControl}, {"shift+", KeyShift},
};

// A whole decimal integer within limits; nothing else on the text.
bool ParseInteger(const std::string& text, long low, long high, long* value) {
  // On empty text strtol returns 0 with end at the terminator, which would pass as a valid 0
  // wherever the range includes it.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // errno catches values too large for a long, and the terminator test refuses trailing text such
  // as the x in 12x.
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// Converts a time to a frame count, so 0.5 becomes 30 frames; frames is written only on success.
bool ParseSeconds(const std::string& text, int* frames) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // strtod also accepts inf and nan. A nan would slip through each of the range comparisons, which
  // are false for it, and reach the cast to int.
  if (errno != 0 || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0) return false;
  // The limits apply after rounding: 0.01 s gives 0.6 and so 1 frame, while 0.005 s gives 0.3,
  // rounds to 0 and is refused.
  const double count = std::round(seconds * FramesPerSecond);
  if (count < 1.0 || count > MaximumFrames) return false;
  *frames = static_cast<int>(count);
  return true;
}

// Client coordinates may lie outside the window (the lights then tilt beyond their edges).
constexpr long CursorLimit = 100000;

bool ParseCursor(const std::string& text, int* x, int* y) {
  // Splits at the first comma; a second one stays in the y part, where ParseInteger refuses it.
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  // Both numbers go to locals first, so a bad y does not leave a new x behind.
  long px = 0, py = 0;
  if (!ParseInteger(text.substr(0, comma), -CursorLimit, CursorLimit, &px)) return false;
  if (!ParseInteger(text.substr(comma + 1), -CursorLimit, CursorLimit, &py)) return false;
  *x = static_cast<int>(px);
  *y = static_cast<int>(py);
  return true;
}

}  // namespace

bool ParseKeyStroke(const std::string& text, KeyStroke* key) {
  std::string rest = Lower(text);
  unsigned modifiers = 0;
  // Strips prefixes until a pass finds none, so they may come in any order. Shift+Alt+X loses
  // shift+ in the first pass, alt+ in the second, and the third ends the loop with x left. A
  // repeated modifier just sets the same bit again.
  for (bool found = true; found;) {
    found = false;
    for (const NamedModifier& modifier : NamedModifiers) {
      const std::string prefix = modifier.Prefix;
      // The strict comparison keeps at least one character after the prefix, so a bare alt+ stays
      // whole, matches no key and is refused.
      if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
        modifiers |= modifier.Modifier;
        rest.erase(0, prefix.size());
        found = true;
      }
    }
  }
  int virtualKey = 0;
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    // Letters and digits are their own virtual-key codes (letters upper case).
    virtualKey = std::toupper(static_cast<unsigned char>(rest[0]));
  } else {
    for (const NamedKey& named : NamedKeys) {
      if (rest == named.Name) virtualKey = named.VirtualKey;
    }
  }
  // Zero marks no match; none of the codes in the table is zero. The caller's key is untouched up
  // to here.
  if (virtualKey == 0) return false;
  key->Name = text;
  key->VirtualKey = virtualKey;
  key->Modifiers = modifiers;
  return true;
}

// The rate, limits and defaults come from the constants and from a default CaptureOptions, so the
// text follows when they change.
std::string CaptureUsage() {
  const std::string rate = std::to_string(FramesPerSecond);
  return "usage: quillmark-capture [--program NAME] [--frames N | --seconds S] [--cursor X,Y]\n"
         "                         [--keys \"D X A ...\"] --output FILE\n"
         "       quillmark-capture [--program NAME] --icon FILE\n"
         "Renders a program headless on a simulated " + rate + " Hz clock and writes the last frame as a PNG.\n"
         "  --program NAME the program to capture (default " + DefaultProgram + ")\n"
         "  --frames N     number of frames to render (1 to " + std::to_string(MaximumFrames) + "; default " +
         std::to_string(CaptureOptions{}.Frames) + ", one second)\n"
         "  --seconds S    simulated seconds to render, at " + rate + " frames a second\n"
         "  --cursor X,Y   cursor position in client coordinates (default: the client area's centre)\n"
         "  --keys LIST    keys pressed in order before the first frame, separated by spaces: letters,\n"
         "                 digits, Enter, Space, Esc, Tab, F1 to F12, Left, Right, Up, Down, each\n"
         "                 optionally after Alt+, Ctrl+ or Shift+ (dialogs they open are cancelled)\n"
         "  --output FILE  where the PNG goes\n"
         "  --icon FILE    write the program's window icon (its largest image, with alpha) instead of\n"
         "                 running it\n";
}

ParseResult ParseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions* options,
                                std::string* error) {
  CaptureOptions parsed;
  bool haveLength = false;
  bool haveRunOption = false;  // an option that only a run of frames uses
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    // Help wins over whatever follows it, but an error in an earlier argument has already
    // returned.
    if (name == "--help" || name == "-h") return ParseResult::Help;
    // The name is checked before its value, so a misspelt last option is reported as unknown and
    // not as lacking a value.
    if (name != "--program" && name != "--frames" && name != "--seconds" && name != "--cursor" && name != "--keys" &&
        name != "--output" && name != "--icon") {
      *error = "unknown option " + name;
      return ParseResult::Error;
    }
    // A value that looks like the next option means the value was left out.
    if (i + 1 >= arguments.size() || arguments[i + 1].rfind("--", 0) == 0) {
      *error = name + " needs a value";
      return ParseResult::Error;
    }
    // Advancing i here makes the loop step over the value. A single leading dash is accepted, so
    // --cursor -5,10 works.
    const std::string& value = arguments[++i];
    // Only noted here, because --icon may come before or after these options; the conflict is
    // judged after the loop.
    if (name == "--frames" || name == "--seconds" || name == "--cursor" || name == "--keys") haveRunOption = true;

    if (name == "--frames" || name == "--seconds") {
      // Both options set the same frame count, so one flag covers them and also refuses either one
      // given twice.
      if (haveLength) {
        *error = "give --frames or --seconds once";
        return ParseResult::Error;
      }
      haveLength = true;
      long frames = 0;
      // ParseSeconds stores its result straight into parsed.Frames, which is why its branch is
      // empty; a failure of either parser falls through to the message.
      if (name == "--frames" && ParseInteger(value, 1, MaximumFrames, &frames)) {
        parsed.Frames = static_cast<int>(frames);
      } else if (name == "--seconds" && ParseSeconds(value, &parsed.Frames)) {
      } else {
        *error = name + " wants " +
                 (name == "--frames" ? "a whole number from 1 to " + std::to_string(MaximumFrames)
                                     : "a time from 1/" + std::to_string(FramesPerSecond) + " s to " +
                                           std::to_string(MaximumFrames / FramesPerSecond) + " s") +
                 ", not \"" + value + "\"";
        return ParseResult::Error;
      }
    } else if (name == "--cursor") {
      if (!ParseCursor(value, &parsed.CursorX, &parsed.CursorY)) {
        *error = "--cursor wants X,Y in client pixels, not \"" + value + "\"";
        return ParseResult::Error;
      }
      parsed.HasCursor = true;
    } else if (name == "--keys") {
      std::istringstream words(value);
      std::string word;
      while (words >> word) {
        KeyStroke key;
        if (!ParseKeyStroke(word, &key)) {
          *error = "unknown key \"" + word + "\" in --keys";
          return ParseResult::Error;
        }
        // A second --keys adds to the list, whereas a repeated --program, --cursor, --icon or
        // --output replaces the earlier value.
        parsed.Keys.push_back(key);
      }
    } else if (name == "--program") {
      parsed.Program = value;
    } else if (name == "--icon") {
      parsed.Icon = value;
    } else {
      parsed.Output = value;
    }
  }
  if (!parsed.Icon.empty()) {
    if (!parsed.Output.empty() || haveRunOption) {
      *error = "--icon writes the icon only; give it without --output, --frames, --seconds, --cursor or --keys";
      return ParseResult::Error;
    }
  } else if (parsed.Output.empty()) {
    *error = "--output FILE is required";
    return ParseResult::Error;
  }
  *options = parsed;
  // Run is the only result for which the caller's options have been written.
  return ParseResult::Run;
}

}  // namespace qm::capture
