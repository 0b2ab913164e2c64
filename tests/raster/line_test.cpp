// Lines: the pixels each one covers, written out from the line rules (ref/ref_lines.cpp), the
// end pixel and LASTPIXEL, shared strip ends, colours along a line, and the pixel pipeline after
// coverage (depth, blending).
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

class LineTest : public BackendTest {
 protected:
  // Draws white lines on black and returns the target as rows of '#' (drawn) and '.'.
  std::vector<std::string> Pixels(const std::vector<Vertex>& v, bool lastPixel, int w = 8, int h = 6) {
    Canvas canvas(w, h, FormatA8R8G8B8);
    backend->DrawLineList(canvas.target, DiffuseOnly(), v.data(), int(v.size()), lastPixel);
    backend->Finish();
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
      std::string row;
      for (int x = 0; x < w; ++x) row += canvas.Raw(x, y) == 0xFFFFFFFFu ? '#' : (canvas.Raw(x, y) ? '?' : '.');
      rows.push_back(row);
    }
    return rows;
  }
};

struct LineCase {
  const char* Name;
  float X0, Y0, X1, Y1;
  bool LastPixel;
  std::vector<std::string> Expected;
};

TEST_P(LineTest, CoversThePixelsTheRuleNames) {
  const LineCase cases[] = {
      {"horizontal, centres", 1, 1, 5, 1, false, {"........", ".####...", "........", "........", "........", "........"}},
      {"horizontal, end pixel", 1, 1, 5, 1, true, {"........", ".#####..", "........", "........", "........", "........"}},
      {"horizontal, right to left", 5, 1, 1, 1, false, {"........", "..####..", "........", "........", "........", "........"}},
      {"vertical", 2, 0, 2, 4, false, {"..#.....", "..#.....", "..#.....", "..#.....", "........", "........"}},
      {"vertical, upwards, end pixel", 2, 4, 2, 0, true, {"..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "........"}},
      {"diagonal", 0, 0, 4, 4, false, {"#.......", ".#......", "..#.....", "...#....", "........", "........"}},
      // y = x / 2: at x = 1 the crossing is half way between rows 0 and 1 and goes to row 1.
      {"x-major, slope one half", 0, 0, 6, 3, false, {"#.......", ".##.....", "...##...", ".....#..", "........", "........"}},
      {"y-major", 1, 0, 3, 5, false, {".#......", ".#......", "..#.....", "..#.....", "...#....", "........"}},
      // Half-pixel ends: the pixel whose diamond the line starts on its corner is not left, so
      // not drawn; either direction gives the same pixels.
      {"half-pixel ends", 0.5f, 2, 3.5f, 2, false, {"........", "........", ".###....", "........", "........", "........"}},
      {"half-pixel ends, reversed", 3.5f, 2, 0.5f, 2, false, {"........", "........", ".###....", "........", "........", "........"}},
      // Ends off the centres: a start outside every diamond leaves none before its first
      // crossing, an end outside every diamond ends none (so the last crossed pixel is drawn).
      {"ends in diamond corners", 1.3f, 1.3f, 6.3f, 1.3f, false, {"........", "..#####.", "........", "........", "........", "........"}},
      {"ends inside diamonds", 1.2f, 1.1f, 6.2f, 1.1f, false, {"........", ".#####..", "........", "........", "........", "........"}},
      {"zero length", 3, 3, 3, 3, true, {"........", "........", "........", "........", "........", "........"}},
      {"cut to the target", -3, 5, 20, 5, true, {"........", "........", "........", "........", "........", "########"}},
  };
  for (const LineCase& c : cases) {
    const std::vector<Vertex> v = {MakeVertex(c.X0, c.Y0), MakeVertex(c.X1, c.Y1)};
    EXPECT_EQ(Pixels(v, c.LastPixel), c.Expected) << c.Name;
  }
}

TEST_P(LineTest, StripEndsAreDrawnOnceWithoutTheLastPixel) {
  // Two lines sharing (4, 1), added onto black: a pixel drawn twice shows 0x80.
  DrawState s = DiffuseOnly();
  s.AlphaBlendEnable = true;
  s.SrcBlend = BlendOne;
  s.DestBlend = BlendOne;
  const uint32_t grey = 0xFF404040;
  const std::vector<Vertex> v = {MakeVertex(1, 1, grey), MakeVertex(4, 1, grey), MakeVertex(4, 1, grey),
                                 MakeVertex(4, 4, grey)};
  for (bool last : {false, true}) {
    Canvas canvas(6, 6, FormatX8R8G8B8);
    backend->DrawLineList(canvas.target, s, v.data(), 4, last);
    backend->Finish();
    EXPECT_EQ(canvas.Raw(4, 1), last ? 0xFF808080u : 0xFF404040u) << last;
    EXPECT_EQ(canvas.Raw(1, 1), 0xFF404040u) << last;
    EXPECT_EQ(canvas.Raw(4, 3), 0xFF404040u) << last;
    EXPECT_EQ(canvas.Raw(4, 4), last ? 0xFF404040u : 0u) << last;
  }
}

TEST_P(LineTest, ColoursRunAlongTheLine) {
  Canvas canvas(6, 1, FormatX8R8G8B8);
  const std::vector<Vertex> v = {MakeVertex(0, 0, 0xFF000000), MakeVertex(4, 0, 0xFFFF0000)};
  backend->DrawLineList(canvas.target, DiffuseOnly(), v.data(), 2, true);
  backend->Finish();
  // 255 * i / 4 rounded: 0, 63.75, 127.5, 191.25, 255.
  const uint32_t red[5] = {0, 64, 128, 191, 255};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(canvas.Raw(i, 0), 0xFF000000u | red[i] << 16) << i;
  EXPECT_EQ(canvas.Raw(5, 0), 0u);
}

TEST_P(LineTest, TakeTheDepthTest) {
  Canvas canvas(6, 3, FormatX8R8G8B8, 1, FormatD16);
  backend->Clear(canvas.target, ClearTarget | ClearZBuffer, 0, 0.5f, 0, nullptr, 0);
  DrawState s = DiffuseOnly();
  s.ZEnable = true;
  s.ZFunc = CmpLess;
  // z runs from 0 to 1 along the line: only the pixels in front of 0.5 are drawn.
  const std::vector<Vertex> v = {MakeVertex(0, 1, 0xFFFFFFFF, 0, 0, 0.0f), MakeVertex(4, 1, 0xFFFFFFFF, 0, 0, 1.0f)};
  backend->DrawLineList(canvas.target, s, v.data(), 2, true);
  backend->Finish();
  EXPECT_EQ(canvas.Raw(0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.Raw(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.Raw(2, 1), 0xFF000000u);  // z 0.5 is not less than 0.5
  EXPECT_EQ(canvas.Raw(4, 1), 0xFF000000u);
}

INSTANTIATE_TEST_SUITE_P(Backends, LineTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
