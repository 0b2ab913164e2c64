// Which pixels a triangle covers: the pixel-centre convention, the fill rule, culling, clipping,
// vertices that cannot be drawn, multisample coverage.
#include <cmath>
#include <limits>

#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

class CoverageTest : public BackendTest {};

constexpr uint32_t kWhite = 0xFFFFFFFF;

// The coverage of a canvas as rows of '.' and 'X'.
std::vector<std::string> Picture(const Canvas& canvas, uint32_t background = 0) {
  std::vector<std::string> rows;
  for (int y = 0; y < canvas.target.Color.Height; ++y) {
    std::string row;
    for (int x = 0; x < canvas.target.Color.Width; ++x) row += canvas.Raw(x, y) != background ? 'X' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST_P(CoverageTest, PixelCentresAreAtIntegerPositionsWithTheTopLeftRule) {
  // A square from (1, 1) to (4, 3): centres on the left and top edges are in, on the right and
  // bottom edges out.
  Canvas canvas(6, 5, FormatA8R8G8B8);
  const std::vector<Vertex> v = {MakeVertex(1, 1), MakeVertex(4, 1), MakeVertex(1, 3),
                                 MakeVertex(4, 1), MakeVertex(4, 3), MakeVertex(1, 3)};
  Draw(*backend, canvas, DiffuseOnly(), v);
  const std::vector<std::string> expected = {"......", ".XXX..", ".XXX..", "......", "......"};
  EXPECT_EQ(Picture(canvas), expected);
}

TEST_P(CoverageTest, AFontQuadCoversItsCellExactly) {
  Canvas canvas(8, 6, FormatA8R8G8B8);
  std::vector<Vertex> v;
  AppendFontQuad(v, 2, 1, 4, 3);
  Draw(*backend, canvas, DiffuseOnly(), v);
  const std::vector<std::string> expected = {"........", "..XXXX..", "..XXXX..", "..XXXX..", "........", "........"};
  EXPECT_EQ(Picture(canvas), expected);
}

struct CullCase {
  uint32_t Mode;
  bool DrawsClockwise, DrawsCounterClockwise;
};

TEST_P(CoverageTest, CullsByScreenWinding) {
  // (0,0) -> (4,0) -> (0,4) runs clockwise on the screen (y down).
  const std::vector<Vertex> clockwise = {MakeVertex(0, 0), MakeVertex(4, 0), MakeVertex(0, 4)};
  const std::vector<Vertex> counter = {MakeVertex(0, 0), MakeVertex(0, 4), MakeVertex(4, 0)};
  const CullCase cases[] = {{CullNone, true, true}, {CullCW, false, true}, {CullCCW, true, false}};
  for (const CullCase& c : cases) {
    DrawState state = DiffuseOnly();
    state.CullMode = c.Mode;
    Canvas a(4, 4, FormatA8R8G8B8), b(4, 4, FormatA8R8G8B8);
    Draw(*backend, a, state, clockwise);
    Draw(*backend, b, state, counter);
    EXPECT_EQ(a.Raw(1, 1) == kWhite, c.DrawsClockwise) << "cull " << c.Mode;
    EXPECT_EQ(b.Raw(1, 1) == kWhite, c.DrawsCounterClockwise) << "cull " << c.Mode;
    // Both windings cover the same pixels.
    if (c.Mode == CullNone) {
      EXPECT_EQ(Picture(a), Picture(b));
    }
  }
}

TEST_P(CoverageTest, TrianglesSharingEdgesCoverEachPixelOnce) {
  // A fan of triangles around an off-grid centre, with vertices on and off pixel centres; added
  // up with ONE/ONE blending, no pixel may get 2, and the fan covers what its outline covers.
  const float cx = 7.3f, cy = 6.0f;
  const float ring[][2] = {{1, 1}, {7.3f, 0.5f}, {13, 1}, {13.7f, 6}, {13, 12.25f},
                           {7, 13}, {1, 12}, {0.5f, 6}};
  const int n = 8;
  DrawState state = DiffuseOnly();
  state.AlphaBlendEnable = true;
  state.SrcBlend = BlendOne;
  state.DestBlend = BlendOne;
  Canvas fan(15, 14, FormatX8R8G8B8);
  fan.Fill(0xFF000000);
  std::vector<Vertex> v;
  for (int k = 0; k < n; ++k) {
    const float* a = ring[k];
    const float* b = ring[(k + 1) % n];
    v.push_back(MakeVertex(cx, cy, 0xFF010101));
    v.push_back(MakeVertex(a[0], a[1], 0xFF010101));
    v.push_back(MakeVertex(b[0], b[1], 0xFF010101));
  }
  Draw(*backend, fan, state, v);
  int covered = 0;
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 15; ++x) {
      const uint32_t p = fan.Raw(x, y);
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFF010101u) << x << "," << y << std::hex << " " << p;
      covered += p == 0xFF010101u;
    }
  }
  // The same octagon split the other way (a fan from ring[0]) covers the same pixels once each.
  Canvas other(15, 14, FormatX8R8G8B8);
  other.Fill(0xFF000000);
  v.clear();
  for (int k = 1; k + 1 < n; ++k) {
    for (int idx : {0, k, k + 1}) v.push_back(MakeVertex(ring[idx][0], ring[idx][1], 0xFF010101));
  }
  Draw(*backend, other, state, v);
  EXPECT_EQ(Picture(fan, 0xFF000000), Picture(other, 0xFF000000));
  EXPECT_GT(covered, 100);
}

TEST_P(CoverageTest, ClipsToTheTargetAndTheClipRectangle) {
  Canvas canvas(6, 4, FormatA8R8G8B8);
  std::vector<Vertex> v;
  AppendFontQuad(v, -1000, -1000, 3000, 3000);
  DrawState state = DiffuseOnly();
  state.ClipX0 = 1;
  state.ClipY0 = 1;
  state.ClipX1 = 4;
  state.ClipY1 = 3;
  Draw(*backend, canvas, state, v);
  const std::vector<std::string> expected = {"......", ".XXX..", ".XXX..", "......"};
  EXPECT_EQ(Picture(canvas), expected);
  // Row padding is never written.
  EXPECT_EQ(canvas.color[6 * 4 + 1], 0);
}

TEST_P(CoverageTest, UndrawableVerticesAreRejectedWithoutHarm) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[][4] = {
      // x, y, z, rhw of the odd vertex
      {1e9f, 2, 0.5f, 1},  {-1e9f, 2, 0.5f, 1}, {2, 1e9f, 0.5f, 1}, {nan, 2, 0.5f, 1},
      {2, nan, 0.5f, 1},   {inf, 2, 0.5f, 1},   {2, -inf, 0.5f, 1}, {2, 2, nan, 1},
      {2, 2, 0.5f, 0},     {2, 2, 0.5f, -1},    {2, 2, 0.5f, nan},  {2, 2, inf, 1},
      {3e38f, 3e38f, 0.5f, 1}, {40000, 2, 0.5f, 1},
  };
  for (const auto& b : bad) {
    Canvas canvas(8, 8, FormatA8R8G8B8);
    std::vector<Vertex> v = {MakeVertex(0, 0), MakeVertex(7, 0), MakeVertex(b[0], b[1], kWhite, 0, 0, b[2], b[3])};
    Draw(*backend, canvas, DiffuseOnly(), v);
    EXPECT_EQ(canvas.CountNot(0), 0) << b[0] << " " << b[1] << " " << b[2] << " " << b[3];
  }
  // Large but usable coordinates inside the guard band still draw, clipped.
  Canvas canvas(8, 8, FormatA8R8G8B8);
  std::vector<Vertex> v = {MakeVertex(-30000, -30000), MakeVertex(30000, -30000), MakeVertex(0, 30000)};
  Draw(*backend, canvas, DiffuseOnly(), v);
  EXPECT_EQ(canvas.CountNot(kWhite), 0);
  // Degenerate triangles draw nothing; a partial last triangle is ignored.
  Canvas empty(8, 8, FormatA8R8G8B8);
  v = {MakeVertex(0, 0), MakeVertex(4, 4), MakeVertex(8, 8), MakeVertex(0, 0), MakeVertex(8, 0)};
  Draw(*backend, empty, DiffuseOnly(), v);
  EXPECT_EQ(empty.CountNot(0), 0);
}

struct SampleCase {
  int Samples;
  uint32_t Expected;  // resolved edge pixel
};

TEST_P(CoverageTest, MultisamplingCoversSamplesAndResolvesByBox) {
  // A white rectangle whose left edge runs through the centres of column 2: with one sample the
  // column is in (left edge rule); with 2 or 4 samples half of them are, giving grey on resolve.
  const SampleCase cases[] = {{1, 0xFFFFFFFF}, {2, 0xFF808080}, {4, 0xFF808080}};
  for (const SampleCase& c : cases) {
    ASSERT_TRUE(backend->SupportsSamples(c.Samples));
    Canvas canvas(6, 4, FormatX8R8G8B8, c.Samples);
    backend->Clear(canvas.target, ClearTarget, 0, 1.0f, 0, nullptr, 0);
    const std::vector<Vertex> v = {MakeVertex(2, -1), MakeVertex(10, -1), MakeVertex(2, 10),
                                   MakeVertex(10, -1), MakeVertex(10, 10), MakeVertex(2, 10)};
    Draw(*backend, canvas, DiffuseOnly(), v);
    std::vector<uint32_t> out(6 * 4);
    Resolve(canvas.target.Color, out.data(), 6 * 4);
    EXPECT_EQ(out[1 * 6 + 1], 0xFF000000u) << c.Samples;
    EXPECT_EQ(out[1 * 6 + 2], c.Expected) << c.Samples;
    EXPECT_EQ(out[1 * 6 + 3], 0xFFFFFFFFu) << c.Samples;
  }
  EXPECT_FALSE(backend->SupportsSamples(3));
  EXPECT_FALSE(backend->SupportsSamples(8));
}

INSTANTIATE_TEST_SUITE_P(Backends, CoverageTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
