// Lines (LINELIST, LINESTRIP) and the unfilled fill modes. Lines are cut like triangles (near,
// far and user planes in clip space, the guard band on the screen) and go to the back end's line
// list, where LASTPIXEL decides each line's end pixel. FILLMODE WIREFRAME draws each triangle
// that survives culling as its three edges v0 -> v1, v1 -> v2, v2 -> v0, and POINT as its three
// corners with the point rules at POINTSIZE (in pixels, the vertices' own sizes and scaling are
// not carried into fill modes); interior edges of strips and fans are drawn too.
#include "platform/d3d8/device.h"

#include "platform/d3d8/guard_band.h"
#include "platform/d3d8/vertex/clipper.h"
#include "platform/d3d8/vertex/points.h"

#include <cmath>

namespace qm::d3d8 {

namespace {

using qm::raster::Vertex;

// FLAT shading of a line: both ends take the diffuse colour and specular rgb of the first; the
// specular alpha (fog) stays each end's own.
template <class V>
void TakeFirstColors(V& first, V& second) {
  second.Diffuse = first.Diffuse;
  second.Specular = (second.Specular & 0xFF000000u) | (first.Specular & 0x00FFFFFFu);
}

int64_t SnapToGrid(float v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) * 256.0 + 0.5)); }

// Whether a triangle survives CULLMODE, by the winding of its snapped corners as the back ends
// find it (positive: clockwise on the screen). A triangle of no area is not drawn.
bool SurvivesCulling(DWORD cull, const Vertex& a, const Vertex& b, const Vertex& c) {
  const int64_t ax = SnapToGrid(a.X), ay = SnapToGrid(a.Y);
  const int64_t area2 = (SnapToGrid(b.X) - ax) * (SnapToGrid(c.Y) - ay) - (SnapToGrid(c.X) - ax) * (SnapToGrid(b.Y) - ay);
  if (area2 == 0) return false;
  if (cull == D3DCULL_CCW) return area2 > 0;
  if (cull == D3DCULL_CW) return area2 < 0;
  return true;
}

}  // namespace

HRESULT Device::DrawLines(D3DPRIMITIVETYPE type, UINT primitives, const FvfLayout& layout, const uint8_t* data,
                          UINT stride, size_t vertexCount, const vertex::IndexSource& indices) {
  const bool flat = State.RenderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  LineScratch.clear();
  if (layout.Transformed) {
    DecodeTransformed(layout, data, stride, vertexCount);
    vertex::ForEachLine(type, primitives, indices, [&](uint32_t a, uint32_t b) {
      Vertex p = Vertices[a], q = Vertices[b];
      if (flat) TakeFirstColors(p, q);
      AppendSafeLine(p, q, LineScratch);
    });
  } else {
    if (!ResolveVertexStage(layout)) return D3DERR_INVALIDCALL;
    if (Processed.size() < vertexCount) Processed.resize(vertexCount);
    vertex::TransformAndLight(VertexStage, layout, data, stride, vertexCount, Processed.data());
    vertex::ForEachLine(type, primitives, indices, [&](uint32_t a, uint32_t b) {
      vertex::ClipVertex p = Processed[a], q = Processed[b];
      if (flat) TakeFirstColors(p, q);
      vertex::AppendClippedLine(VertexStage, p, q, LineScratch);
    });
  }
  if (LineScratch.empty()) return D3D_OK;
  ResolveDrawState();
  if (!layout.Transformed) RouteTexCoords();
  Raster->DrawLineList(CurrentTarget(), Draw, LineScratch.data(), static_cast<int>(LineScratch.size()),
                       State.RenderStates[D3DRS_LASTPIXEL] != FALSE);
  return D3D_OK;
}

HRESULT Device::SubmitUnfilled(const Vertex* triangles, size_t vertexCount) {
  const bool points = State.RenderStates[D3DRS_FILLMODE] == D3DFILL_POINT;
  const float size = UnfilledPointSize();
  LineScratch.clear();
  for (size_t i = 0; i + 2 < vertexCount; i += 3) {
    const Vertex* t = triangles + i;
    if (!SurvivesCulling(State.RenderStates[D3DRS_CULLMODE], t[0], t[1], t[2])) continue;
    for (int k = 0; k < 3; ++k) {
      if (points) {
        vertex::AppendPointSquare(t[k], size, PointSprites(), LineScratch);
      } else {
        LineScratch.push_back(t[k]);
        LineScratch.push_back(t[(k + 1) % 3]);
      }
    }
  }
  return DrawUnfilled(false);
}

void Device::AppendUnfilledTriangle(const vertex::ClipVertex& a, const vertex::ClipVertex& b,
                                    const vertex::ClipVertex& c) {
  // Culling by the clipped polygon's winding (every piece of it has the triangle's); the edges
  // are then the triangle's own, each cut as a line.
  ClipScratch.clear();
  vertex::AppendClippedTriangle(VertexStage, a, b, c, ClipScratch);
  if (ClipScratch.empty()) return;
  if (!SurvivesCulling(State.RenderStates[D3DRS_CULLMODE], ClipScratch[0], ClipScratch[1], ClipScratch[2])) return;
  const vertex::ClipVertex* corners[3] = {&a, &b, &c};
  if (State.RenderStates[D3DRS_FILLMODE] == D3DFILL_POINT) {
    const float size = UnfilledPointSize();
    for (const vertex::ClipVertex* v : corners) {
      if (!(v->Code & vertex::ClipCut)) vertex::AppendPointSquare(vertex::ToBackend(*v), size, PointSprites(), LineScratch);
    }
    return;
  }
  for (int k = 0; k < 3; ++k) vertex::AppendClippedLine(VertexStage, *corners[k], *corners[(k + 1) % 3], LineScratch);
}

float Device::UnfilledPointSize() const {
  vertex::PointRules rules = vertex::ResolvePointRules(State.RenderStates, static_cast<float>(State.Viewport.Height));
  rules.Scale = false;
  return vertex::PointSizeOf(rules, rules.Size, 0.0f);
}

bool Device::PointSprites() const { return State.RenderStates[D3DRS_POINTSPRITEENABLE] != FALSE; }

HRESULT Device::DrawUnfilled(bool throughVertexStage) {
  if (LineScratch.empty()) return D3D_OK;
  ResolveDrawState();
  if (throughVertexStage) RouteTexCoords();
  const int count = static_cast<int>(LineScratch.size());
  if (State.RenderStates[D3DRS_FILLMODE] == D3DFILL_POINT) {
    Draw.CullMode = qm::raster::CullNone;  // a point's square has no front or back
    Raster->DrawTriangleList(CurrentTarget(), Draw, LineScratch.data(), count);
  } else {
    Raster->DrawLineList(CurrentTarget(), Draw, LineScratch.data(), count,
                         State.RenderStates[D3DRS_LASTPIXEL] != FALSE);
  }
  return D3D_OK;
}

}  // namespace qm::d3d8
