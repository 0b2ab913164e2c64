// Untransformed vertices through the vertex stage (vertex/), points, indexed drawing and
// ProcessVertices. Pre-transformed vertices keep their own decoding path (device_draw.cpp);
// both meet at the back end's triangle list.
#include "platform/d3d8/device.h"

#include "platform/d3d8/index_buffer.h"
#include "platform/d3d8/guard_band.h"
#include "platform/d3d8/vertex/clipper.h"
#include "platform/d3d8/vertex/points.h"
#include "platform/d3d8/vertex_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace qm::d3d8 {

namespace {

// The most vertices an indexed draw may span: the caps' MaxVertexIndex + 1. It bounds what a draw
// from user memory, whose size the device cannot see, makes the vertex stage process.
constexpr UINT MaxIndexedVertices = 0x100000;

// True when every index of the draw names one of the numVertices vertices from MinIndex.
bool IndicesInRange(const vertex::IndexSource& indices, uint64_t count, UINT numVertices) {
  for (uint64_t k = 0; k < count; ++k) {
    const uint32_t raw = indices.Raw(k);
    if (raw < indices.MinIndex || raw - indices.MinIndex >= numVertices) return false;
  }
  return true;
}

}  // namespace

HRESULT Device::DrawAny(D3DPRIMITIVETYPE type, UINT primitives, const FvfLayout& layout,
                        const uint8_t* data, UINT stride, size_t vertexCount,
                        const vertex::IndexSource& indices) {
  // The scratch buffers only grow when a draw is larger than any before it.
  try {
    if (type == D3DPT_POINTLIST) return DrawPoints(primitives, layout, data, stride, vertexCount, indices);
    if (vertex::IsLineType(type)) return DrawLines(type, primitives, layout, data, stride, vertexCount, indices);
    if (layout.Transformed)
      return DecodeAndSubmit(type, primitives, layout, data, stride, vertexCount, indices);
    return DrawThroughVertexStage(type, primitives, layout, data, stride, vertexCount, indices);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

bool Device::ResolveVertexStage(const FvfLayout& layout) {
  // Blending k + 1 matrices needs k weights; indices, when the format has them, are not weights.
  const DWORD blend = State.RenderStates[D3DRS_VERTEXBLEND];
  const int weights = blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS ? static_cast<int>(blend) : 0;
  const int carried = layout.Betas - (layout.LastBetaIndices ? 1 : 0);
  if (weights > carried) return false;
  vertex::ResolveVertexState(State, layout, &VertexStage);
  return true;
}

HRESULT Device::DrawThroughVertexStage(D3DPRIMITIVETYPE type, UINT primitives,
                                       const FvfLayout& layout, const uint8_t* data, UINT stride,
                                       size_t vertexCount, const vertex::IndexSource& indices) {
  if (!ResolveVertexStage(layout)) return D3DERR_INVALIDCALL;
  if (Processed.size() < vertexCount) Processed.resize(vertexCount);
  vertex::TransformAndLight(VertexStage, layout, data, stride, vertexCount, Processed.data());

  Vertices.clear();
  const vertex::ClipVertex* processed = Processed.data();
  const bool flat = State.RenderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  const bool unfilled = State.RenderStates[D3DRS_FILLMODE] != D3DFILL_SOLID;
  LineScratch.clear();
  vertex::ForEachTriangle(type, primitives, indices, [&](uint32_t a, uint32_t b, uint32_t c, uint32_t first) {
    if (unfilled && !flat) {
      AppendUnfilledTriangle(processed[a], processed[b], processed[c]);
      return;
    }
    if (!flat) {
      vertex::AppendClippedTriangle(VertexStage, processed[a], processed[b], processed[c], Vertices);
      return;
    }
    // Flat shading: the first vertex's diffuse colour and specular rgb on all three (and so on
    // every piece clipping makes); the specular alpha, which carries fog, stays per vertex.
    vertex::ClipVertex v[3] = {processed[a], processed[b], processed[c]};
    for (vertex::ClipVertex& x : v) {
      x.Diffuse = processed[first].Diffuse;
      x.Specular = (x.Specular & 0xFF000000u) | (processed[first].Specular & 0x00FFFFFFu);
    }
    if (unfilled) AppendUnfilledTriangle(v[0], v[1], v[2]);
    else vertex::AppendClippedTriangle(VertexStage, v[0], v[1], v[2], Vertices);
  });
  if (unfilled) return DrawUnfilled(true);
  if (Vertices.empty()) return D3D_OK;

  ResolveDrawState();
  RouteTexCoords();
  Raster->DrawTriangleList(CurrentTarget(), Draw, Vertices.data(), static_cast<int>(Vertices.size()));
  return D3D_OK;
}

HRESULT Device::DrawPoints(UINT points, const FvfLayout& layout, const uint8_t* data, UINT stride,
                           size_t vertexCount, const vertex::IndexSource& indices) {
  const vertex::PointRules rules =
      vertex::ResolvePointRules(State.RenderStates, static_cast<float>(State.Viewport.Height));
  auto ownSize = [&](uint32_t k) {
    if (layout.PointSizeOffset < 0) return rules.Size;
    float size;
    std::memcpy(&size, data + static_cast<size_t>(k) * stride + layout.PointSizeOffset, 4);
    return size;
  };
  Vertices.clear();
  if (layout.Transformed) {
    // Screen positions as given, sizes in pixels (never scaled); a point outside the depth range
    // is dropped.
    vertex::PointRules pixels = rules;
    pixels.Scale = false;
    for (UINT i = 0; i < points; ++i) {
      const uint32_t k = indices(i);
      const uint8_t* p = data + static_cast<size_t>(k) * stride;
      qm::raster::Vertex v;
      std::memcpy(&v.X, p, 16);
      if (!(v.Z >= 0.0f && v.Z <= 1.0f)) continue;
      if (layout.DiffuseOffset >= 0) std::memcpy(&v.Diffuse, p + layout.DiffuseOffset, 4);
      for (int set = 0; set < 2; ++set) {
        const int at = layout.TexCoordOffset[set];
        if (at < 0) continue;
        std::memcpy(v.Tex[set], p + at, layout.TexCoordSize[set] >= 2 ? 8 : 4);
        for (float& t : v.Tex[set]) t = std::isfinite(t) ? std::clamp(t, -TexCoordLimit, TexCoordLimit) : 0.0f;
      }
      vertex::AppendPointSquare(v, vertex::PointSizeOf(pixels, ownSize(k), 0.0f), rules.Sprite, Vertices);
    }
  } else {
    if (!ResolveVertexStage(layout)) return D3DERR_INVALIDCALL;
    VertexStage.Distances = rules.Scale;
    if (Processed.size() < vertexCount) Processed.resize(vertexCount);
    vertex::TransformAndLight(VertexStage, layout, data, stride, vertexCount, Processed.data());
    for (UINT i = 0; i < points; ++i) {
      const uint32_t k = indices(i);
      const vertex::ClipVertex& v = Processed[k];
      // The centre decides: outside the near or far plane or a user plane, no point.
      if (v.Code & vertex::ClipCut) continue;
      vertex::AppendPointSquare(vertex::ToBackend(v), vertex::PointSizeOf(rules, ownSize(k), v.Distance),
                                rules.Sprite, Vertices);
    }
  }
  if (Vertices.empty()) return D3D_OK;
  ResolveDrawState();
  // A point's square has no front or back.
  Draw.CullMode = qm::raster::CullNone;
  if (!layout.Transformed) RouteTexCoords();
  Raster->DrawTriangleList(CurrentTarget(), Draw, Vertices.data(), static_cast<int>(Vertices.size()));
  return D3D_OK;
}

void Device::RouteTexCoords() {
  // The vertex stage put the coordinates of stage 0 in slot 0 and those of stage 1 in slot 1;
  // later stages read whichever slot carries their set.
  for (DWORD stage = 0; stage < StageCount; ++stage) {
    const int set = static_cast<int>(State.StageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    Draw.Stages[stage].TexCoordIndex = stage < 2 ? stage : (set == VertexStage.TexCoordSet[1] ? 1 : 0);
  }
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                     UINT startIndex, UINT primitives) {
  if (!InScene || primitives == 0 || primitives > 0xFFFFF || numVertices == 0 ||
      numVertices > MaxIndexedVertices || !ColorTarget)
    return D3DERR_INVALIDCALL;
  const uint64_t count = vertex::PrimitiveVertexCount(type, primitives);
  if (count == 0) return D3DERR_INVALIDCALL;
  FvfLayout layout;
  if (!DecodeFvf(State.VertexShader, &layout)) return D3DERR_INVALIDCALL;
  VertexBuffer* vb = State.Stream;
  IndexBuffer* ib = State.Indices;
  if (!vb || vb->IsLocked() || State.Stride < layout.Size || !ib || ib->IsLocked())
    return D3DERR_INVALIDCALL;
  const uint64_t first = static_cast<uint64_t>(State.BaseVertexIndex) + minIndex;
  const uint64_t end = (first + numVertices - 1) * State.Stride + layout.Size;
  if (end > vb->Length()) return D3DERR_INVALIDCALL;
  const uint64_t indexEnd = (static_cast<uint64_t>(startIndex) + count) * ib->IndexSize();
  if (indexEnd > ib->Length()) return D3DERR_INVALIDCALL;
  vertex::IndexSource indices;
  indices.Data = ib->Data() + static_cast<uint64_t>(startIndex) * ib->IndexSize();
  indices.Size = ib->IndexSize();
  indices.MinIndex = minIndex;
  if (!IndicesInRange(indices, count, numVertices)) return D3DERR_INVALIDCALL;
  return DrawAny(type, primitives, layout, vb->Data() + first * State.Stride, State.Stride,
                 numVertices, indices);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                       UINT primitives, CONST void* indexData, D3DFORMAT indexFormat,
                                       CONST void* vertexData, UINT stride) {
  if (!InScene || !indexData || !vertexData || primitives == 0 || primitives > 0xFFFFF ||
      numVertices == 0 || numVertices > MaxIndexedVertices || !ColorTarget)
    return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  const uint64_t count = vertex::PrimitiveVertexCount(type, primitives);
  if (count == 0) return D3DERR_INVALIDCALL;
  FvfLayout layout;
  if (!DecodeFvf(State.VertexShader, &layout) || stride < layout.Size) return D3DERR_INVALIDCALL;
  vertex::IndexSource indices;
  indices.Data = static_cast<const uint8_t*>(indexData);
  indices.Size = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  indices.MinIndex = minIndex;
  if (!IndicesInRange(indices, count, numVertices)) return D3DERR_INVALIDCALL;
  // The vertex data starts at vertex 0: MinIndex counts from there.
  const HRESULT hr = DrawAny(type, primitives, layout,
                             static_cast<const uint8_t*>(vertexData) + static_cast<uint64_t>(minIndex) * stride,
                             stride, numVertices, indices);
  // As on the real platform, drawing from user memory leaves stream 0 and the indices unset.
  ApplyStream(nullptr, 0);
  ApplyIndices(nullptr, 0);
  return hr;
}

// ProcessVertices writes what the vertex stage makes of the source vertices into a buffer of
// pre-transformed vertices: the screen position (the clip-space position for a vertex outside the
// view volume or a user plane), the lit colours, and the coordinate sets of stages 0 and 1 in the
// destination's sets 0 and 1. With D3DPV_DONOTCOPYDATA, colours are written only when lighting
// made them and coordinate sets are left as they are.
HRESULT Device::ProcessVertices(UINT srcStart, UINT destIndex, UINT vertexCount,
                                IDirect3DVertexBuffer8* destBuffer, DWORD flags) {
  if (!destBuffer || vertexCount == 0 || (flags & ~static_cast<DWORD>(D3DPV_DONOTCOPYDATA)))
    return D3DERR_INVALIDCALL;
  VertexBuffer* dest = nullptr;
  for (TrackedResource* r : Resources) {
    auto* own = dynamic_cast<VertexBuffer*>(r);
    if (own && static_cast<IDirect3DVertexBuffer8*>(own) == destBuffer) dest = own;
  }
  FvfLayout source, target;
  if (!dest || dest->IsLocked() || !DecodeFvf(dest->Format(), &target) || !target.Transformed)
    return D3DERR_INVALIDCALL;
  if (!DecodeFvf(State.VertexShader, &source) || source.Transformed) return D3DERR_INVALIDCALL;
  VertexBuffer* vb = State.Stream;
  if (!vb || vb->IsLocked() || State.Stride < source.Size) return D3DERR_INVALIDCALL;
  if ((static_cast<uint64_t>(srcStart) + vertexCount - 1) * State.Stride + source.Size > vb->Length())
    return D3DERR_INVALIDCALL;
  if ((static_cast<uint64_t>(destIndex) + vertexCount) * target.Size > dest->Length())
    return D3DERR_INVALIDCALL;
  if (!ResolveVertexStage(source)) return D3DERR_INVALIDCALL;
  try {
    if (Processed.size() < vertexCount) Processed.resize(vertexCount);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  vertex::TransformAndLight(VertexStage, source, vb->Data() + static_cast<uint64_t>(srcStart) * State.Stride,
                            State.Stride, vertexCount, Processed.data());
  FinishRaster();  // the destination may be a buffer a queued draw was decoded from
  const bool copy = !(flags & D3DPV_DONOTCOPYDATA);
  const bool colours = copy || VertexStage.Lighting;
  uint8_t* out = dest->MutableData() + static_cast<uint64_t>(destIndex) * target.Size;
  const uint32_t outside = ~vertex::ClipScreen;  // the cut planes and the sides
  for (UINT i = 0; i < vertexCount; ++i, out += target.Size) {
    const vertex::ClipVertex& v = Processed[i];
    std::memcpy(out, (v.Code & outside) ? v.Clip : v.Screen, 16);
    if (colours && target.DiffuseOffset >= 0) std::memcpy(out + target.DiffuseOffset, &v.Diffuse, 4);
    if (colours && target.SpecularOffset >= 0) std::memcpy(out + target.SpecularOffset, &v.Specular, 4);
    if (!copy) continue;
    for (int set = 0; set < std::min(2, target.TexCoordSets); ++set)
      std::memcpy(out + target.TexCoordOffset[set], v.Tex[set],
                  4 * static_cast<size_t>(std::min(2, target.TexCoordSize[set])));
  }
  return D3D_OK;
}

}  // namespace qm::d3d8
