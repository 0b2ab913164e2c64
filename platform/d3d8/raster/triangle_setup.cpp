// Triangle setup: snapping, rejection, culling, edge functions, bounding box and planes.
#include "platform/d3d8/raster/triangle_setup.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace qm::raster {

namespace {

// Two samples on the diagonal, four on a rotated grid; all within 3/8 pixel of the centre.
constexpr SampleOffset kOffsets1[1] = {{0, 0}};
constexpr SampleOffset kOffsets2[2] = {{-64, -64}, {64, 64}};
constexpr SampleOffset kOffsets4[4] = {{-32, -96}, {96, -32}, {32, 96}, {-96, 32}};

// The largest |offset| of a sample pattern: how far beyond the triangle a covered sample's
// pixel centre may lie.
constexpr int Reach(const SampleOffset* offsets, int count) {
  int reach = 0;
  for (int s = 0; s < count; ++s) {
    for (int d : {offsets[s].X, offsets[s].Y}) reach = std::max(reach, d < 0 ? -d : d);
  }
  return reach;
}
constexpr int kReach1 = Reach(kOffsets1, 1), kReach2 = Reach(kOffsets2, 2), kReach4 = Reach(kOffsets4, 4);

// Finite x, y, z and rhw, rhw > 0, x and y inside the position limit, all four at once (they lie
// side by side in the vertex). Comparisons with NaN are false, so the bounds reject NaN as well.
bool Usable(const Vertex& v) {
  static_assert(offsetof(Vertex, Y) == offsetof(Vertex, X) + 4 && offsetof(Vertex, Z) == offsetof(Vertex, X) + 8 &&
                offsetof(Vertex, Rhw) == offsetof(Vertex, X) + 12);
  const __m128 p = _mm_loadu_ps(&v.X);
  const __m128 magnitude = _mm_and_ps(p, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const float band = float(kPositionLimit), maxFloat = std::numeric_limits<float>::max();
  const int inside = _mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_setr_ps(band, band, maxFloat, maxFloat)));
  const int positive = _mm_movemask_ps(_mm_cmpgt_ps(p, _mm_setzero_ps()));
  return (inside == 0xF) & ((positive & 0x8) != 0);
}

// floor(v * 256 + 0.5) in double. Inside the position limit the sum lies within +-2^23 + 1, so the
// truncated integer is exact and one step down for negative fractions gives the floor (without
// a library call on targets that have no rounding instruction).
int64_t Snap(float v) {
  const double s = double(v) * kSubpixel + 0.5;
  const int64_t t = int64_t(s);
  return double(t) > s ? t - 1 : t;
}

// floor(a / 256) for any sign (the shift is arithmetic).
int64_t FloorDiv256(int64_t a) { return a >> kSubpixelBits; }

// The edge from a to b, with the top-left rule's bias.
EdgeFunction Edge(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  const int64_t dx = bx - ax, dy = by - ay;
  const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
  return {dx, dy, dy * ax - dx * ay - (topLeft ? 0 : 1)};
}

// Two doubles to float, saturating at the largest finite float: attributes may be any finite
// float, and a steep plane of huge values must not overflow the conversion. maxpd and minpd give
// their second operand when either is NaN, so a NaN passes through as it does in
// v > kMax ? kMax : (v < -kMax ? -kMax : v).
__m128 ToFloat2(__m128d v) {
  const __m128d kMax = _mm_set1_pd(3.4028234663852886e38);
  const __m128d low = _mm_max_pd(_mm_sub_pd(_mm_setzero_pd(), kMax), v);
  return _mm_cvtpd_ps(_mm_min_pd(kMax, low));
}

// Two planes at once, lane by lane the plane of the values (a0, a1, a2) at the positions
// (x[k], y[k]) relative to the origin pixel centre, with e1 = p1 - p0 and e2 = p2 - p0:
// dx = ((a1 - a0) e2y - (a2 - a0) e1y) / area, dy = ((a2 - a0) e1x - (a1 - a0) e2x) / area,
// A = a0 - dx x0 - dy y0, each rounded to float once. Plain SSE2 arithmetic on doubles, so every
// lane is exactly the scalar computation.
void MakePlanes2(const double x[3], const double y[3], double area, const double a0[2], const double a1[2],
                 const double a2[2], Plane* p, Plane* q) {
  const __m128d e1x = _mm_set1_pd(x[1] - x[0]), e1y = _mm_set1_pd(y[1] - y[0]);
  const __m128d e2x = _mm_set1_pd(x[2] - x[0]), e2y = _mm_set1_pd(y[2] - y[0]);
  const __m128d v0 = _mm_loadu_pd(a0);
  const __m128d d1 = _mm_sub_pd(_mm_loadu_pd(a1), v0), d2 = _mm_sub_pd(_mm_loadu_pd(a2), v0);
  const __m128d s = _mm_set1_pd(area);
  const __m128d dx = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(d1, e2y), _mm_mul_pd(d2, e1y)), s);
  const __m128d dy = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(d2, e1x), _mm_mul_pd(d1, e2x)), s);
  const __m128d a = _mm_sub_pd(_mm_sub_pd(v0, _mm_mul_pd(dx, _mm_set1_pd(x[0]))), _mm_mul_pd(dy, _mm_set1_pd(y[0])));
  alignas(16) float fa[4], fdx[4], fdy[4];
  _mm_store_ps(fa, ToFloat2(a));
  _mm_store_ps(fdx, ToFloat2(dx));
  _mm_store_ps(fdy, ToFloat2(dy));
  *p = {fa[0], fdx[0], fdy[0]};
  *q = {fa[1], fdx[1], fdy[1]};
}

}  // namespace

const SampleOffset* SampleOffsets(int samples) {
  return samples == 4 ? kOffsets4 : (samples == 2 ? kOffsets2 : kOffsets1);
}
int SampleCount(int samples) { return samples == 4 ? 4 : (samples == 2 ? 2 : 1); }

SetupResult SetupTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2,
                          uint32_t cullMode, int samples, int targetWidth, int targetHeight,
                          int clipX0, int clipY0, int clipX1, int clipY1, TriangleSetup* out,
                          uint32_t planes) {
  if (!(Usable(v0) & Usable(v1) & Usable(v2))) return SetupResult::Rejected;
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
  // a is vertex 0; b and c are vertices 1 and 2, swapped for a counter-clockwise triangle.
  const bool ccw = area2 < 0;
  const int64_t bx = ccw ? X[2] : X[1], by = ccw ? Y[2] : Y[1];
  const int64_t cx = ccw ? X[1] : X[2], cy = ccw ? Y[1] : Y[2];
  out->Edges[0] = Edge(X[0], Y[0], bx, by);
  out->Edges[1] = Edge(bx, by, cx, cy);
  out->Edges[2] = Edge(cx, cy, X[0], Y[0]);

  // Pixels whose samples may be covered, clipped to the target and the clip rectangle.
  const int reach = samples == 4 ? kReach4 : (samples == 2 ? kReach2 : kReach1);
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
  // The planes asked for, two at a time; the others are zeros.
  const Plane none{};
  if ((planes & PlaneColor) && !out->Perspective && v0.Diffuse == v1.Diffuse && v1.Diffuse == v2.Diffuse) {
    // One colour without perspective: the computed planes would be (value, +-0, +-0), which
    // evaluate to exactly what (value, 0, 0) does.
    const uint32_t c = v0.Diffuse;
    out->Color[0] = {float((c >> 16) & 0xFF), 0.0f, 0.0f};
    out->Color[1] = {float((c >> 8) & 0xFF), 0.0f, 0.0f};
    out->Color[2] = {float(c & 0xFF), 0.0f, 0.0f};
    out->Color[3] = {float(c >> 24), 0.0f, 0.0f};
  } else if (planes & PlaneColor) {
    double a[3][4];
    for (int k = 0; k < 3; ++k) {
      const uint32_t c = v[k]->Diffuse;
      a[k][0] = double((c >> 16) & 0xFF) * w[k];
      a[k][1] = double((c >> 8) & 0xFF) * w[k];
      a[k][2] = double(c & 0xFF) * w[k];
      a[k][3] = double(c >> 24) * w[k];
    }
    MakePlanes2(x, y, area, &a[0][0], &a[1][0], &a[2][0], &out->Color[0], &out->Color[1]);
    MakePlanes2(x, y, area, &a[0][2], &a[1][2], &a[2][2], &out->Color[2], &out->Color[3]);
  } else {
    for (Plane& p : out->Color) p = none;
  }
  if (planes & PlaneSpecular) {
    double a[3][4];
    for (int k = 0; k < 3; ++k) {
      const uint32_t c = v[k]->Specular;
      a[k][0] = double((c >> 16) & 0xFF) * w[k];
      a[k][1] = double((c >> 8) & 0xFF) * w[k];
      a[k][2] = double(c & 0xFF) * w[k];
      a[k][3] = double(c >> 24) * w[k];
    }
    MakePlanes2(x, y, area, &a[0][0], &a[1][0], &a[2][0], &out->Specular[0], &out->Specular[1]);
    MakePlanes2(x, y, area, &a[0][2], &a[1][2], &a[2][2], &out->Specular[2], &out->Specular[3]);
  } else {
    for (Plane& p : out->Specular) p = none;
  }
  out->Rhw0 = v0.Rhw;
  for (int set = 0; set < 2; ++set) {
    if (planes & (PlaneTex0 << set)) {
      double a[3][2];
      for (int k = 0; k < 3; ++k) {
        a[k][0] = double(v[k]->Tex[set][0]) * w[k];
        a[k][1] = double(v[k]->Tex[set][1]) * w[k];
      }
      MakePlanes2(x, y, area, a[0], a[1], a[2], &out->Tex[set][0], &out->Tex[set][1]);
    } else {
      out->Tex[set][0] = out->Tex[set][1] = none;
    }
    const double du1 = double(v1.Tex[set][0]) - v0.Tex[set][0], dv1 = double(v1.Tex[set][1]) - v0.Tex[set][1];
    const double du2 = double(v2.Tex[set][0]) - v0.Tex[set][0], dv2 = double(v2.Tex[set][1]) - v0.Tex[set][1];
    out->TexArea[set] = std::fabs(du1 * dv2 - du2 * dv1) * 0.5;
  }
  // Without perspective the rhw plane is the constant 1 (what it evaluates to when computed).
  out->Rhw = out->Z = none;
  if (!out->Perspective && (planes & PlaneRhw)) out->Rhw = {1.0f, 0.0f, 0.0f};
  if ((out->Perspective && (planes & PlaneRhw)) || (planes & PlaneZ)) {
    const double r[3][2] = {{w[0], v0.Z}, {w[1], v1.Z}, {w[2], v2.Z}};
    Plane rhw, z;
    MakePlanes2(x, y, area, r[0], r[1], r[2], &rhw, &z);
    if (out->Perspective && (planes & PlaneRhw)) out->Rhw = rhw;
    if (planes & PlaneZ) out->Z = z;
  }
  out->ScreenArea = std::fabs(area) * 0.5;
  return SetupResult::Ready;
}

}  // namespace qm::raster
