// Triangle setup: snapping, rejection, culling, edge functions, bounding box and planes.
#include "platform/d3d8/raster/triangle_setup.h"

#include <algorithm>
#include <cmath>

namespace qm::raster {

namespace {

// Two samples on the diagonal, four on a rotated grid; all within 3/8 pixel of the centre.
constexpr SampleOffset kOffsets1[1] = {{0, 0}};
constexpr SampleOffset kOffsets2[2] = {{-64, -64}, {64, 64}};
constexpr SampleOffset kOffsets4[4] = {{-32, -96}, {96, -32}, {32, 96}, {-96, 32}};

bool Usable(const Vertex& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z) && std::isfinite(v.Rhw) &&
         v.Rhw > 0.0f && std::fabs(double(v.X)) <= kGuardBand && std::fabs(double(v.Y)) <= kGuardBand;
}

int64_t Snap(float v) { return int64_t(std::floor(double(v) * kSubpixel + 0.5)); }

// floor(a / 256) for any sign.
int64_t FloorDiv256(int64_t a) { return a >= 0 ? a / kSubpixel : -((-a + kSubpixel - 1) / kSubpixel); }

// double to float, saturating at the largest finite float: attributes may be any finite float,
// and a steep plane of huge values must not overflow the conversion.
float ToFloat(double v) {
  constexpr double kMax = 3.4028234663852886e38;
  return float(v > kMax ? kMax : (v < -kMax ? -kMax : v));
}

// The plane through three values at positions (x[k], y[k]) relative to the origin pixel centre.
Plane MakePlane(const double x[3], const double y[3], double a0, double a1, double a2,
                double area) {
  const double e1x = x[1] - x[0], e1y = y[1] - y[0];
  const double e2x = x[2] - x[0], e2y = y[2] - y[0];
  const double dx = ((a1 - a0) * e2y - (a2 - a0) * e1y) / area;
  const double dy = ((a2 - a0) * e1x - (a1 - a0) * e2x) / area;
  const double a = a0 - dx * x[0] - dy * y[0];
  return {ToFloat(a), ToFloat(dx), ToFloat(dy)};
}

}  // namespace

const SampleOffset* SampleOffsets(int samples) {
  return samples == 4 ? kOffsets4 : (samples == 2 ? kOffsets2 : kOffsets1);
}
int SampleCount(int samples) { return samples == 4 ? 4 : (samples == 2 ? 2 : 1); }

SetupResult SetupTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2,
                          uint32_t cullMode, int samples, int targetWidth, int targetHeight,
                          int clipX0, int clipY0, int clipX1, int clipY1, TriangleSetup* out) {
  if (!Usable(v0) || !Usable(v1) || !Usable(v2)) return SetupResult::Rejected;
  const Vertex* v[3] = {&v0, &v1, &v2};
  int64_t X[3], Y[3];
  for (int k = 0; k < 3; ++k) {
    X[k] = Snap(v[k]->X);
    Y[k] = Snap(v[k]->Y);
  }

  // Twice the signed area in 1/65536 pixel units. Positive is clockwise on the screen (y down).
  const int64_t area2 = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area2 == 0) return SetupResult::Rejected;
  if (cullMode == CullCCW && area2 < 0) return SetupResult::Culled;
  if (cullMode == CullCW && area2 > 0) return SetupResult::Culled;

  // Edges of the clockwise order a -> b, b -> c, c -> a; the interior is where all are >= 0.
  int order[3] = {0, 1, 2};
  if (area2 < 0) std::swap(order[1], order[2]);
  for (int e = 0; e < 3; ++e) {
    const int a = order[e], b = order[(e + 1) % 3];
    const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    out->Edges[e] = {dx, dy, dy * X[a] - dx * Y[a] - (topLeft ? 0 : 1)};
  }

  // Pixels whose samples may be covered, clipped to the target and the clip rectangle.
  int reach = 0;
  const SampleOffset* offsets = SampleOffsets(samples);
  for (int s = 0; s < SampleCount(samples); ++s) {
    reach = std::max({reach, std::abs(offsets[s].X), std::abs(offsets[s].Y)});
  }
  const int64_t minX = std::min({X[0], X[1], X[2]}) - reach, maxX = std::max({X[0], X[1], X[2]}) + reach;
  const int64_t minY = std::min({Y[0], Y[1], Y[2]}) - reach, maxY = std::max({Y[0], Y[1], Y[2]}) + reach;
  const int64_t loX = std::max<int64_t>({-FloorDiv256(-minX), 0, clipX0});
  const int64_t loY = std::max<int64_t>({-FloorDiv256(-minY), 0, clipY0});
  const int64_t hiX = std::min<int64_t>({FloorDiv256(maxX), int64_t(targetWidth) - 1, int64_t(clipX1) - 1});
  const int64_t hiY = std::min<int64_t>({FloorDiv256(maxY), int64_t(targetHeight) - 1, int64_t(clipY1) - 1});
  if (loX > hiX || loY > hiY) return SetupResult::Outside;
  out->MinX = int(loX);
  out->MinY = int(loY);
  out->MaxX = int(hiX);
  out->MaxY = int(hiY);

  // Planes, relative to the centre of vertex 0's pixel, computed in double, stored as float.
  out->OriginX = int(FloorDiv256(X[0]));
  out->OriginY = int(FloorDiv256(Y[0]));
  double x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    x[k] = double(X[k] - int64_t(out->OriginX) * kSubpixel) / kSubpixel;
    y[k] = double(Y[k] - int64_t(out->OriginY) * kSubpixel) / kSubpixel;
  }
  const double area = double(area2) / (double(kSubpixel) * kSubpixel);
  out->Perspective = !(v0.Rhw == v1.Rhw && v1.Rhw == v2.Rhw);
  double w[3];
  for (int k = 0; k < 3; ++k) w[k] = out->Perspective ? double(v[k]->Rhw) : 1.0;
  out->Rhw = MakePlane(x, y, w[0], w[1], w[2], area);

  for (int c = 0; c < 4; ++c) {
    const int shift = c == 0 ? 16 : (c == 1 ? 8 : (c == 2 ? 0 : 24));
    double a[3];
    for (int k = 0; k < 3; ++k) a[k] = double((v[k]->Diffuse >> shift) & 0xFF) * w[k];
    out->Color[c] = MakePlane(x, y, a[0], a[1], a[2], area);
  }
  for (int set = 0; set < 2; ++set) {
    for (int axis = 0; axis < 2; ++axis) {
      double a[3];
      for (int k = 0; k < 3; ++k) a[k] = double(v[k]->Tex[set][axis]) * w[k];
      out->Tex[set][axis] = MakePlane(x, y, a[0], a[1], a[2], area);
    }
    const double du1 = double(v1.Tex[set][0]) - v0.Tex[set][0], dv1 = double(v1.Tex[set][1]) - v0.Tex[set][1];
    const double du2 = double(v2.Tex[set][0]) - v0.Tex[set][0], dv2 = double(v2.Tex[set][1]) - v0.Tex[set][1];
    out->TexArea[set] = std::fabs(du1 * dv2 - du2 * dv1) * 0.5;
  }
  out->Z = MakePlane(x, y, v0.Z, v1.Z, v2.Z, area);
  out->ScreenArea = std::fabs(area) * 0.5;
  return SetupResult::Ready;
}

}  // namespace qm::raster
