// The guard band's clipping at the extremes of reciprocal w: every vertex it hands on has a
// positive finite rhw, a position inside the band and bounded texture coordinates, however small
// or large the rhw of the vertices it cut between (where 0 times infinity used to appear).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/d3d8/guard_band.h"

namespace qm::test {
namespace {

using qm::raster::Vertex;

Vertex At(float x, float y, float rhw) {
  Vertex v{};
  v.X = x;
  v.Y = y;
  v.Z = 0.5f;
  v.Rhw = rhw;
  v.Diffuse = 0xFF80C040u;
  v.Tex[0][0] = 1000.0f;
  v.Tex[0][1] = -1000.0f;
  v.Tex[1][0] = 0.25f;
  v.Tex[1][1] = 60000.0f;
  return v;
}

TEST(GuardBand, CutsAtExtremeReciprocalWStayFiniteAndInside) {
  const float tiny = 1e-45f, huge = 3e38f;
  const float pairs[][2] = {{tiny, tiny}, {huge, huge}, {huge, tiny}, {tiny, huge}, {1.0f, tiny}, {huge, 1.0f}};
  for (const auto& rhw : pairs) {
    std::vector<Vertex> out;
    qm::d3d8::AppendSafeTriangle(At(0, 0, rhw[0]), At(1e30f, 10, rhw[1]), At(10, 1e30f, rhw[0]), out);
    ASSERT_FALSE(out.empty()) << rhw[0] << " " << rhw[1];
    for (const Vertex& v : out) {
      EXPECT_TRUE(std::isfinite(v.Rhw) && v.Rhw > 0.0f) << v.Rhw;
      EXPECT_LE(std::fabs(v.X), qm::d3d8::GuardBand);
      EXPECT_LE(std::fabs(v.Y), qm::d3d8::GuardBand);
      for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k) EXPECT_LE(std::fabs(v.Tex[s][k]), qm::d3d8::TexCoordLimit) << v.Tex[s][k];
    }
  }
}

}  // namespace
}  // namespace qm::test
