// Clears: colour conversion per target format, rectangles, depth and stencil.
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

// Checks what a clear leaves in memory, comparing raw stored words with values worked out by hand.
// Each test sets up a zero-filled colour or depth target, calls Clear, then Finish, and only then
// reads pixels back. A null rectangle list with count 0 stands for the whole target, and the flags
// decide which of colour, depth and stencil change. The suite is parameterised, so the same
// expectations hold for each backend.
class ClearTest : public BackendTest {};

struct ColorClearCase {
  uint32_t Format;
  uint32_t Color;
  uint32_t Expected;  // raw stored value
};

// The last case tells truncation from rounding: red 7 >> 3 is 0, while 7 * 31 / 255 = 0.85 would
// round to 1.
TEST_P(ClearTest, ConvertsTheColourToEachTargetFormat) {
  const ColorClearCase cases[] = {
      {FormatA8R8G8B8, 0x12345678, 0x12345678},
      {FormatX8R8G8B8, 0x12345678, 0xFF345678},  // X bits stored as ones
      {FormatX8R8G8B8, 0x00008800, 0xFF008800},  // the demo's dark green
      // R5G6B5: 0xFF >> 3 = 31, 0x80 >> 2 = 32, 0x40 >> 3 = 8 (truncated, no dither on clears)
      {FormatR5G6B5, 0x00FF8040, 0xFC08},
      // X1R5G5B5: X bit set, 31, 0x80 >> 3 = 16, 8
      {FormatX1R5G5B5, 0x00FF8040, 0xFE08},
      {FormatR5G6B5, 0xFF070307, 0x0000},
  };
  for (const ColorClearCase& c : cases) {
    Canvas canvas(5, 3, c.Format);
    backend->Clear(canvas.target, ClearTarget, c.Color, 1.0f, 0, nullptr, 0);
    backend->Finish();
    EXPECT_EQ(canvas.CountNot(c.Expected), 0) << "format " << c.Format << std::hex << " got " << canvas.Raw(0, 0);
  }
}

TEST_P(ClearTest, FillsOnlyTheRectanglesClippedToTheTarget) {
  Canvas canvas(6, 4, FormatA8R8G8B8);
  // Right and bottom edges are exclusive: {1, 1, 3, 2} fills x 1 and 2 of row 1. The second and
  // third are cut to the target, the third leaving just pixel (0, 0). The last has its left edge
  // beyond its right and must fill nothing.
  const Rect rects[] = {{1, 1, 3, 2}, {4, 2, 100, 100}, {-5, -5, 1, 1}, {3, 3, 2, 4}};
  backend->Clear(canvas.target, ClearTarget, 0xFFFFFFFF, 1.0f, 0, rects, 4);
  backend->Finish();
  const char* expected[4] = {"X.....", ".XX...", "....XX", "....XX"};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(canvas.Raw(x, y), expected[y][x] == 'X' ? 0xFFFFFFFFu : 0u) << x << "," << y;
  // Row padding untouched.
  EXPECT_EQ(canvas.color[6 * 4], 0);
}

TEST_P(ClearTest, FillsWholeRowsOfATargetWithoutRowPadding) {
  // Rows that follow each other directly, two sample planes, a guard word on either side.
  constexpr int kW = 7, kH = 5;
  std::vector<uint32_t> memory(1 + 2 * kW * kH + 1, 0u);
  Target target;
  // The colour starts one word in, past the front guard. The planes lie 7 * 5 * 4 = 140 bytes
  // apart, so sample 1 begins at word 36.
  target.Color = {reinterpret_cast<uint8_t*>(memory.data() + 1), kW, kH, kW * 4, FormatX8R8G8B8, 2,
                  size_t(kW) * kH * 4};
  // With no padding, an x range left unclipped would spill into neighbouring rows.
  const Rect rows{-3, 1, 50, 4};  // rows 1 to 3, whole width
  backend->Clear(target, ClearTarget, 0x00008800, 1.0f, 0, &rows, 1);
  backend->Finish();
  EXPECT_EQ(memory.front(), 0u);
  EXPECT_EQ(memory.back(), 0u);
  for (int s = 0; s < 2; ++s) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        EXPECT_EQ(memory[1 + size_t(s) * kW * kH + size_t(y) * kW + x], y >= 1 && y < 4 ? 0xFF008800u : 0u)
            << "sample " << s << " at " << x << "," << y;
      }
    }
  }
}

struct DepthClearCase {
  uint32_t Format;
  uint32_t Flags;
  float Z;
  uint32_t Stencil;
  // In the 24-bit formats depth fills the upper bits and the low byte holds stencil, or zero for
  // D24X8 even when a stencil value is passed.
  uint32_t ExpectedRaw;
};

TEST_P(ClearTest, QuantisesDepthAndWritesStencil) {
  const DepthClearCase cases[] = {
      {FormatD16, ClearZBuffer, 0.5f, 0, 32768},          // 0.5 * 65535 + 0.5 = 32768
      {FormatD16, ClearZBuffer, 1.0f, 0, 0xFFFF},
      {FormatD16, ClearZBuffer, 2.0f, 0, 0xFFFF},         // clamped
      {FormatD16, ClearZBuffer, -1.0f, 0, 0},
      {FormatD24S8, ClearZBuffer | ClearStencil, 1.0f, 0x5A, 0xFFFFFF5A},
      {FormatD24S8, ClearStencil, 1.0f, 0x5A, 0x0000005A},  // depth untouched
      {FormatD24X8, ClearZBuffer, 0.25f, 0x5A, 0x40000000},  // 0.25 * 0xFFFFFF + 0.5 = 0x400000
      {FormatD32, ClearZBuffer, 1.0f, 0, 0xFFFFFFFF},
  };
  for (const DepthClearCase& c : cases) {
    Canvas canvas(3, 2, FormatX8R8G8B8, 1, c.Format);
    backend->Clear(canvas.target, c.Flags, 0xFF123456, c.Z, c.Stencil, nullptr, 0);
    backend->Finish();
    EXPECT_EQ(canvas.RawDepth(2, 1), c.ExpectedRaw) << "format " << c.Format << " z " << c.Z;
    EXPECT_EQ(canvas.Raw(2, 1), 0u);  // no ClearTarget: colour untouched
  }
}

TEST_P(ClearTest, ClearsEverySample) {
  Canvas canvas(2, 2, FormatX8R8G8B8, 4, FormatD16);
  backend->Clear(canvas.target, ClearTarget | ClearZBuffer, 0x00102030, 0.0f, 0, nullptr, 0);
  backend->Finish();
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(canvas.Raw(1, 1, s), 0xFF102030u);
    EXPECT_EQ(canvas.Depth(1, 1, s), 0u);
  }
  uint32_t out[4];
  // The pitch is in bytes, two pixels of 4, which makes out[3] pixel (1, 1). Four equal samples
  // must average to the same colour.
  Resolve(canvas.target.Color, out, 8);
  EXPECT_EQ(out[3], 0xFF102030u);
}

// TEST_P bodies run only through an instantiation like this one.
INSTANTIATE_TEST_SUITE_P(Backends, ClearTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
