// The rules of clipping (docs/vertex-pipeline.md):
// - The view volume is 0 <= z <= w; its near and far planes and the enabled user planes are cut
//   in clip space, every attribute interpolated linearly there (colours per channel, rounded to
//   the nearest byte). A cut is always computed from the vertex inside towards the one outside,
//   so two triangles sharing an edge get the same new vertex.
// - The sides of the volume are not cut: x and y go to the screen-space guard band
//   (guard_band.h), which cuts only what reaches beyond it. Pixels outside the viewport are
//   never drawn, so the image is the one a cut at the sides would give.
// - A triangle wholly outside one plane, or one side of the view volume, is dropped before any
//   cut.
#include "platform/d3d8/vertex/clipper.h"

#include "platform/d3d8/guard_band.h"

namespace qm::d3d8::vertex {

namespace {

using qm::raster::Vertex;

// A convex polygon grows by at most one vertex per plane: 3 + 2 + 6. Rounded cuts of a nearly
// flat polygon, or positions that are not numbers, can make a pass add more; such a polygon is
// dropped rather than overrun (it covers no pixel anyway).
constexpr int MaxPolygon = 3 + 2 + MaxUserClipPlanes;

float Distance(const ClipVertex& v, int plane) {
  if (plane == 0) return v.Clip[2];
  if (plane == 1) return v.Clip[3] - v.Clip[2];
  return v.PlaneDistance[plane - 2];
}

uint32_t LerpColor(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    float c = ca + (cb - ca) * t;
    // Written so that a NaN (a cut of a vertex with no finite position) lands on 0.
    c = c >= 0.0f ? (c > 255.0f ? 255.0f : c) : 0.0f;
    out |= static_cast<uint32_t>(c + 0.5f) << shift;
  }
  return out;
}

// The point at t from inside vertex a towards outside vertex b.
ClipVertex Cut(const VertexState& s, const ClipVertex& a, const ClipVertex& b, float t, int planes) {
  ClipVertex v;
  auto lerp = [t](float p, float q) { return p + (q - p) * t; };
  for (int j = 0; j < 4; ++j) v.Clip[j] = lerp(a.Clip[j], b.Clip[j]);
  for (int k = 0; k < planes; ++k) v.PlaneDistance[k] = lerp(a.PlaneDistance[k], b.PlaneDistance[k]);
  v.Diffuse = LerpColor(a.Diffuse, b.Diffuse, t);
  v.Specular = LerpColor(a.Specular, b.Specular, t);
  for (int slot = 0; slot < 2; ++slot)
    for (int k = 0; k < 2; ++k) v.Tex[slot][k] = lerp(a.Tex[slot][k], b.Tex[slot][k]);
  ToScreen(s, v.Clip, v.Screen, &v.Code);
  return v;
}

// One Sutherland-Hodgman pass: the part of the polygon where Distance(plane) >= 0; 0 when it
// would not fit in MaxPolygon vertices.
int ClipAgainst(const VertexState& s, const ClipVertex* in, int n, ClipVertex* out, int plane) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex& p = in[i];
    const ClipVertex& q = in[(i + 1) % n];
    const float dp = Distance(p, plane), dq = Distance(q, plane);
    const bool pIn = dp >= 0.0f, qIn = dq >= 0.0f;
    if (m + 2 > MaxPolygon) return 0;
    if (pIn) out[m++] = p;
    if (pIn && !qIn) out[m++] = Cut(s, p, q, dp / (dp - dq), s.PlaneCount);
    else if (!pIn && qIn) out[m++] = Cut(s, q, p, dq / (dq - dp), s.PlaneCount);
  }
  return m;
}

void Emit(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, std::vector<Vertex>& out) {
  if (((a.Code | b.Code | c.Code) & ClipScreen) == 0) {
    out.push_back(ToBackend(a));
    out.push_back(ToBackend(b));
    out.push_back(ToBackend(c));
    return;
  }
  AppendSafeTriangle(ToBackend(a), ToBackend(b), ToBackend(c), out);
}

}  // namespace

Vertex ToBackend(const ClipVertex& v) {
  Vertex r;
  r.X = v.Screen[0];
  r.Y = v.Screen[1];
  r.Z = v.Screen[2];
  r.Rhw = v.Screen[3];
  r.Diffuse = v.Diffuse;
  r.Specular = v.Specular;  // its alpha carries the vertex fog factor to the pixels
  for (int slot = 0; slot < 2; ++slot)
    for (int k = 0; k < 2; ++k) r.Tex[slot][k] = v.Tex[slot][k];
  return r;
}

void AppendClippedTriangle(const VertexState& s, const ClipVertex& a, const ClipVertex& b,
                           const ClipVertex& c, std::vector<Vertex>& out) {
  // Wholly outside one boundary (a side included): nothing to draw.
  if ((a.Code & b.Code & c.Code & ~ClipScreen) != 0) return;
  const uint32_t any = a.Code | b.Code | c.Code;
  if ((any & ClipCut) == 0) {
    Emit(a, b, c, out);
    return;
  }
  ClipVertex bufferA[MaxPolygon], bufferB[MaxPolygon];
  bufferA[0] = a;
  bufferA[1] = b;
  bufferA[2] = c;
  ClipVertex* in = bufferA;
  ClipVertex* next = bufferB;
  int n = 3;
  for (int plane = 0; plane < 2 + s.PlaneCount && n > 0; ++plane) {
    const uint32_t bit = plane == 0 ? ClipNear : plane == 1 ? ClipFar : ClipPlane0 << (plane - 2);
    if (!(any & bit)) continue;
    n = ClipAgainst(s, in, n, next, plane);
    std::swap(in, next);
  }
  // The polygon is convex and keeps the triangle's winding: a fan from its first vertex.
  for (int i = 1; i + 1 < n; ++i) Emit(in[0], in[i], in[i + 1], out);
}

void AppendClippedLine(const VertexState& s, const ClipVertex& a, const ClipVertex& b, std::vector<Vertex>& out) {
  if ((a.Code & b.Code & ~ClipScreen) != 0) return;
  const uint32_t any = a.Code | b.Code;
  ClipVertex p = a, q = b;
  for (int plane = 0; plane < 2 + s.PlaneCount && (any & ClipCut); ++plane) {
    const uint32_t bit = plane == 0 ? ClipNear : plane == 1 ? ClipFar : ClipPlane0 << (plane - 2);
    if (!(any & bit)) continue;
    const float dp = Distance(p, plane), dq = Distance(q, plane);
    const bool pIn = dp >= 0.0f, qIn = dq >= 0.0f;
    if (!pIn && !qIn) return;
    // Cut from the end inside towards the one outside, as polygon edges are.
    if (!pIn) p = Cut(s, q, p, dq / (dq - dp), s.PlaneCount);
    else if (!qIn) q = Cut(s, p, q, dp / (dp - dq), s.PlaneCount);
  }
  if (((p.Code | q.Code) & ClipScreen) == 0) {
    out.push_back(ToBackend(p));
    out.push_back(ToBackend(q));
    return;
  }
  AppendSafeLine(ToBackend(p), ToBackend(q), out);
}

}  // namespace qm::d3d8::vertex
