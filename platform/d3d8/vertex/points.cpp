// The rules of points (docs/vertex-pipeline.md):
// - The size is the vertex's PSIZE, else POINTSIZE; with POINTSCALEENABLE (untransformed vertices)
//   it becomes Height * size * sqrt(1 / (A + B d + C d^2)), d the camera-space distance, a zero or
//   negative denominator leaving the size as it is; then it is clamped to
//   [POINTSIZE_MIN, min(POINTSIZE_MAX, 64)].
// - The square is drawn with culling off; its pixels are those whose centres it covers, by the
//   top-left rule, cut to the viewport.
// - A point is dropped when its centre lies outside the near or far plane or a user plane.
#include "platform/d3d8/vertex/points.h"

#include "platform/d3d8/guard_band.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace qm::d3d8::vertex {

namespace {
float StateFloat(const DWORD* rs, D3DRENDERSTATETYPE state) { return std::bit_cast<float>(rs[state]); }

float Finite(float x, float otherwise) { return std::isfinite(x) ? x : otherwise; }
}  // namespace

PointRules ResolvePointRules(const DWORD* rs, float viewportHeight) {
  PointRules r;
  r.Size = Finite(StateFloat(rs, D3DRS_POINTSIZE), 1.0f);
  r.Min = std::clamp(Finite(StateFloat(rs, D3DRS_POINTSIZE_MIN), 0.0f), 0.0f, MaxPointSize);
  r.Max = std::clamp(Finite(StateFloat(rs, D3DRS_POINTSIZE_MAX), MaxPointSize), r.Min, MaxPointSize);
  r.Scale = rs[D3DRS_POINTSCALEENABLE] != FALSE;
  r.A = Finite(StateFloat(rs, D3DRS_POINTSCALE_A), 1.0f);
  r.B = Finite(StateFloat(rs, D3DRS_POINTSCALE_B), 0.0f);
  r.C = Finite(StateFloat(rs, D3DRS_POINTSCALE_C), 0.0f);
  r.ViewportHeight = viewportHeight;
  r.Sprite = rs[D3DRS_POINTSPRITEENABLE] != FALSE;
  return r;
}

float PointSizeOf(const PointRules& r, float size, float distance) {
  float s = Finite(size, r.Size);
  if (r.Scale) {
    const float denominator = r.A + distance * (r.B + distance * r.C);
    if (denominator > 0.0f) s = r.ViewportHeight * s * std::sqrt(1.0f / denominator);
  }
  return std::clamp(Finite(s, r.Min), r.Min, r.Max);
}

void AppendPointSquare(const qm::raster::Vertex& centre, float size, bool sprite,
                       std::vector<qm::raster::Vertex>& out) {
  if (!(size > 0.0f)) return;
  const float half = size * 0.5f;
  qm::raster::Vertex corner[4] = {centre, centre, centre, centre};  // TL, TR, BL, BR
  for (int k = 0; k < 4; ++k) {
    corner[k].X = centre.X + ((k & 1) ? half : -half);
    corner[k].Y = centre.Y + ((k & 2) ? half : -half);
    if (sprite)
      for (auto& set : corner[k].Tex) {
        set[0] = (k & 1) ? 1.0f : 0.0f;
        set[1] = (k & 2) ? 1.0f : 0.0f;
      }
  }
  AppendSafeTriangle(corner[0], corner[1], corner[2], out);
  AppendSafeTriangle(corner[1], corner[3], corner[2], out);
}

}  // namespace qm::d3d8::vertex
