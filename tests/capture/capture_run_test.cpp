// The capture tool as a program: the same picture on every run, the layout of the first second,
// the keys taking effect, and clear refusals.
#include <gtest/gtest.h>

#include <string>

#include "tests/capture/capture_runner.h"
#include "tests/capture/png_reader.h"

namespace {

using qm::testing::DecodedPng;
using qm::testing::ReadPng;
using qm::testing::Capture;
using qm::testing::FileBytes;
using qm::testing::TempPath;

// Counts the pixels that pass the test in a half-open rectangle: x1 and y1 are excluded. Nothing
// is clipped, so the rectangle must lie inside the picture.
int Count(const DecodedPng& png, int x0, int y0, int x1, int y1, bool (*test)(uint32_t)) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count += test(png.Pixels[static_cast<size_t>(y) * png.Width + x]) ? 1 : 0;
  return count;
}

// Each picture is indexed with its own width, so the widths may differ as long as both pictures
// contain the rectangle.
int Differing(const DecodedPng& a, const DecodedPng& b, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count += a.Pixels[static_cast<size_t>(y) * a.Width + x] != b.Pixels[static_cast<size_t>(y) * b.Width + x];
  return count;
}

// Limits instead of one exact colour let nearly pure red count too: 0xF02020 passes, while a
// half-dark 0x800000 does not.
bool IsRed(uint32_t p) { return (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) <= 60 && (p & 0xFF) <= 60; }
// The green background 0x008800 fails on its red channel, so only the text is counted.
bool IsYellow(uint32_t p) { return (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) >= 200 && (p & 0xFF) <= 80; }

TEST(CaptureTool, TheFirstSecondAlwaysGivesTheSamePicture) {
  const std::string first = TempPath("first"), second = TempPath("second");
  ASSERT_EQ(Capture("--seconds 1.2 --output " + first), 0);
  // The same length asked for in the other unit: 1.2 s at 60 frames a second is 72 frames.
  ASSERT_EQ(Capture("--frames 72 --output " + second), 0);
  EXPECT_EQ(FileBytes(first), FileBytes(second)) << "1.2 s is 72 frames, and the clock is simulated";

  const DecodedPng png = ReadPng(first);
  // The size is asserted first because the index below is worked out for a width of 760: row 130,
  // column 750.
  ASSERT_EQ(png.Width, 760);
  ASSERT_EQ(png.Height, 265);
  EXPECT_EQ(png.Pixels[130 * 760 + 750], 0x008800u) << "background";
  EXPECT_GE(Count(png, 20, 75, 740, 135, IsRed), 2000) << "the atlas font's line";
  EXPECT_GE(Count(png, 2, 0, 300, 18, IsYellow), 100) << "the frame-rate line, updated after one second";
  // A failed ASSERT returns before this clean-up; the file then stays until the temporary folder
  // itself is removed.
  std::remove(first.c_str());
  std::remove(second.c_str());
}

TEST(CaptureTool, KeysAndCursorChangeTheDot3LinesOnly) {
  const std::string plain = TempPath("plain"), keyed = TempPath("keyed"), moved = TempPath("moved");
  ASSERT_EQ(Capture("--frames 10 --output " + plain), 0);
  ASSERT_EQ(Capture("--frames 10 --keys \"D\" --output " + keyed), 0);
  ASSERT_EQ(Capture("--frames 10 --cursor 0,0 --output " + moved), 0);
  // Both changed pictures are compared with the same plain one, so each comparison shows the
  // effect of a single option.
  const DecodedPng a = ReadPng(plain), d = ReadPng(keyed), m = ReadPng(moved);
  EXPECT_GT(Differing(a, d, 20, 135, 740, 265), 2000) << "D shows the normal map";
  // Row 135 is the dividing line: the rectangle above it ends where the one for the Dot3 lines
  // begins, so no row is skipped or counted twice.
  EXPECT_EQ(Differing(a, d, 0, 0, 760, 135), 0) << "above the Dot3 lines nothing changes";
  EXPECT_GT(Differing(a, m, 20, 135, 740, 190), 500) << "the mouse light follows the cursor";
  EXPECT_EQ(Differing(a, m, 0, 0, 760, 135), 0);
  for (const std::string& path : {plain, keyed, moved}) std::remove(path.c_str());
}

TEST(CaptureTool, TheDemoIsTheProgramUnlessNamed) {
  const std::string unnamed = TempPath("unnamed"), named = TempPath("named");
  ASSERT_EQ(Capture("--frames 5 --output " + unnamed), 0);
  ASSERT_EQ(Capture("--program demo --frames 5 --output " + named), 0);
  EXPECT_EQ(FileBytes(unnamed), FileBytes(named));
  const DecodedPng png = ReadPng(named);
  EXPECT_EQ(png.ColourType, 2) << "frames are RGB";
  for (const std::string& path : {unnamed, named}) std::remove(path.c_str());
}

TEST(CaptureTool, TheIconIsTheWindowsIconWithItsTransparency) {
  const std::string icon = TempPath("icon");
  ASSERT_EQ(Capture("--program demo --icon " + icon), 0);
  const DecodedPng png = ReadPng(icon);
  ASSERT_EQ(png.Width, 32);
  ASSERT_EQ(png.Height, 32);
  EXPECT_EQ(png.ColourType, 6) << "RGBA";
  // Alpha is the top byte of a pixel. Index 0 is the top left corner, and 16 * 32 + 3 is column 3
  // of row 16, near the left edge at half height.
  EXPECT_EQ(png.Pixels[0] >> 24, 0u) << "the tile's rounded corner is transparent";
  EXPECT_EQ(png.Pixels[16 * 32 + 3] >> 24, 0xFFu) << "the tile is opaque";
  std::remove(icon.c_str());
}

TEST(CaptureTool, RefusalsAndTheirExitCodes) {
  // In these cases 2 answers arguments the tool does not accept, here an unknown program, no
  // frames or no output, and 1 answers a run that ends without its picture.
  EXPECT_EQ(Capture("--program nothing-of-ours --output " + TempPath("none")), 2);
  EXPECT_EQ(Capture("--frames 0 --output " + TempPath("none")), 2);
  EXPECT_EQ(Capture("--frames 3"), 2);
  EXPECT_EQ(Capture("--help"), 0);
  // Esc closes the window before any frame: nothing to write, and the tool says so.
  EXPECT_EQ(Capture("--frames 3 --keys Esc --output " + TempPath("closed")), 1);
  EXPECT_EQ(Capture("--frames 3 --output /nonexistent-folder/picture.png"), 1);
}

}  // namespace
