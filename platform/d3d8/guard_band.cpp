#include "platform/d3d8/guard_band.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::d3d8 {

namespace {

using qm::raster::Vertex;

bool PositionUsable(const Vertex& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z) && std::isfinite(v.Rhw) &&
         v.Rhw > 0.0f;
}

bool InsideBand(const Vertex& v) {
  return v.X >= -GuardBand && v.X <= GuardBand && v.Y >= -GuardBand && v.Y <= GuardBand;
}

uint32_t LerpColor(uint32_t a, uint32_t b, float wa, float wb, float inv) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    float c = (ca * wa + cb * wb) * inv;
    // Extreme weights can make 0 * infinity; such a channel is 0 (NaN fails the first test).
    c = !(c >= 0.0f) ? 0.0f : (c > 255.0f ? 255.0f : c);
    out |= static_cast<uint32_t>(c + 0.5f) << shift;
  }
  return out;
}

// The point at t along a to b (screen space). Depth and 1/w are linear in screen space; colour
// and texture coordinates are interpolated through 1/w so that the cut keeps them as the
// rasterizer would have seen them.
// Positions are worked in double: inputs may be as large as a float gets.
Vertex Cut(const Vertex& a, const Vertex& b, double t) {
  auto lerp = [t](float p, float q) {
    return static_cast<double>(p) + (static_cast<double>(q) - static_cast<double>(p)) * t;
  };
  auto band = [](double x) {
    return static_cast<float>(x < -GuardBand ? -GuardBand : (x > GuardBand ? GuardBand : x));
  };
  Vertex v;
  v.X = band(lerp(a.X, b.X));
  v.Y = band(lerp(a.Y, b.Y));
  v.Z = static_cast<float>(lerp(a.Z, b.Z));
  // Between two positive values, but a float may round it to 0: keep it positive.
  v.Rhw = std::max(static_cast<float>(lerp(a.Rhw, b.Rhw)), std::numeric_limits<float>::min());
  const float tf = static_cast<float>(t);
  const float wa = a.Rhw * (1.0f - tf), wb = b.Rhw * tf;
  const float inv = 1.0f / v.Rhw;
  v.Diffuse = LerpColor(a.Diffuse, b.Diffuse, wa, wb, inv);
  // The specular colour too: its alpha carries the vertex fog factor.
  v.Specular = LerpColor(a.Specular, b.Specular, wa, wb, inv);
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 2; ++k) {
      const float t = (a.Tex[s][k] * wa + b.Tex[s][k] * wb) * inv;
      v.Tex[s][k] = std::isnan(t) ? 0.0f : std::clamp(t, -TexCoordLimit, TexCoordLimit);
    }
  return v;
}

// One Sutherland-Hodgman pass against the half-plane sign * coordinate <= GuardBand.
int ClipAgainst(const Vertex* in, int n, Vertex* out, bool useX, float sign) {
  auto dist = [&](const Vertex& v) {
    return static_cast<double>(GuardBand) - sign * static_cast<double>(useX ? v.X : v.Y);
  };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const Vertex& p = in[i];
    const Vertex& q = in[(i + 1) % n];
    const double dp = dist(p), dq = dist(q);
    if (dp >= 0) out[m++] = p;
    if ((dp >= 0) != (dq >= 0)) out[m++] = Cut(p, q, dp / (dp - dq));
  }
  return m;
}

}  // namespace

void AppendSafeTriangle(const Vertex& a, const Vertex& b, const Vertex& c,
                        std::vector<Vertex>& out) {
  if (!PositionUsable(a) || !PositionUsable(b) || !PositionUsable(c)) return;
  if (InsideBand(a) && InsideBand(b) && InsideBand(c)) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    return;
  }
  // Each pass adds at most one vertex: 3 + 4.
  Vertex bufA[8], bufB[8];
  bufA[0] = a;
  bufA[1] = b;
  bufA[2] = c;
  int n = 3;
  n = ClipAgainst(bufA, n, bufB, true, 1.0f);
  n = ClipAgainst(bufB, n, bufA, true, -1.0f);
  n = ClipAgainst(bufA, n, bufB, false, 1.0f);
  n = ClipAgainst(bufB, n, bufA, false, -1.0f);
  for (int i = 0; i < n; ++i)
    if (!PositionUsable(bufA[i])) return;
  // The polygon is convex and keeps the triangle's winding: a fan from its first vertex.
  for (int i = 1; i + 1 < n; ++i) {
    out.push_back(bufA[0]);
    out.push_back(bufA[i]);
    out.push_back(bufA[i + 1]);
  }
}

void AppendSafeLine(const Vertex& a, const Vertex& b, std::vector<Vertex>& out) {
  if (!PositionUsable(a) || !PositionUsable(b)) return;
  if (InsideBand(a) && InsideBand(b)) {
    out.push_back(a);
    out.push_back(b);
    return;
  }
  // The part of the segment inside all four half-planes, both ends cut from the original pair.
  double t0 = 0.0, t1 = 1.0;
  for (int side = 0; side < 4; ++side) {
    const bool useX = side < 2;
    const double sign = side % 2 == 0 ? 1.0 : -1.0;
    const double da = GuardBand - sign * static_cast<double>(useX ? a.X : a.Y);
    const double db = GuardBand - sign * static_cast<double>(useX ? b.X : b.Y);
    if (da < 0 && db < 0) return;
    if (da < 0) t0 = std::max(t0, da / (da - db));
    else if (db < 0) t1 = std::min(t1, da / (da - db));
  }
  if (!(t0 < t1)) return;
  const Vertex ca = t0 > 0.0 ? Cut(a, b, t0) : a;
  const Vertex cb = t1 < 1.0 ? Cut(a, b, t1) : b;
  if (!PositionUsable(ca) || !PositionUsable(cb)) return;
  out.push_back(ca);
  out.push_back(cb);
}

}  // namespace qm::d3d8
