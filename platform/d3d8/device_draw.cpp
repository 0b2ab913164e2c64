// Scenes, Clear and DrawPrimitive: the device's states resolved into the back end's draw state,
// pre-transformed vertices decoded from their flexible format and made safe, then handed to the
// back end. Untransformed vertices take the vertex stage (device_draw_vertices.cpp).
#include "platform/d3d8/device.h"

#include "platform/d3d8/formats.h"
#include "platform/d3d8/fvf.h"
#include "platform/d3d8/guard_band.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture.h"
#include "platform/d3d8/vertex_buffer.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace qm::d3d8 {

namespace {

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

float SafeTexCoord(float t) {
  if (!std::isfinite(t)) return 0.0f;
  return std::clamp(t, -TexCoordLimit, TexCoordLimit);
}

// The (u, v) pair at t made safe as SafeTexCoord makes each: non-finite values (their magnitude
// fails the comparison) become +0, the others are clamped.
void StoreSafeTexCoords(const uint8_t* t, float* out) {
  const __m128 v = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)));
  const __m128 magnitude = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const __m128 finite = _mm_and_ps(v, _mm_cmple_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::max())));
  const __m128 safe = _mm_min_ps(_mm_max_ps(finite, _mm_set1_ps(-TexCoordLimit)), _mm_set1_ps(TexCoordLimit));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_castps_si128(safe));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------------------------

HRESULT Device::BeginScene() {
  if (InScene) return D3DERR_INVALIDCALL;
  InScene = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!InScene) return D3DERR_INVALIDCALL;
  InScene = false;
  return D3D_OK;
}

qm::raster::Target Device::CurrentTarget() {
  qm::raster::Target target;
  target.Color = ColorTarget->View();
  if (ZTarget) target.Depth = ZTarget->View();
  return target;
}

// ---------------------------------------------------------------------------------------------
// Clear
// ---------------------------------------------------------------------------------------------

HRESULT Device::Clear(DWORD count, CONST D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  if (flags == 0 || (flags & ~static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && !ZTarget) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && (!ZTarget || !FindFormat(ZTarget->Format())->HasStencil))
    return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
  if (!ColorTarget) return D3DERR_INVALIDCALL;
  // Only the format's own stencil bits are stored.
  if (ZTarget) stencil &= (1u << FindFormat(ZTarget->Format())->StencilBits) - 1u;

  // Clears reach only the viewport, and within it only the given rectangles.
  const D3DVIEWPORT8& vp = State.Viewport;
  const int vx1 = static_cast<int>(vp.X), vy1 = static_cast<int>(vp.Y);
  const int vx2 = static_cast<int>(vp.X + vp.Width), vy2 = static_cast<int>(vp.Y + vp.Height);
  try {
    ClearRects.clear();
    if (count == 0) {
      ClearRects.push_back({vx1, vy1, vx2, vy2});
    } else {
      for (DWORD i = 0; i < count; ++i) {
        const D3DRECT& r = rects[i];
        const int x1 = std::max<LONG>(r.x1, vx1), y1 = std::max<LONG>(r.y1, vy1);
        const int x2 = std::min<LONG>(r.x2, vx2), y2 = std::min<LONG>(r.y2, vy2);
        if (x1 < x2 && y1 < y2) ClearRects.push_back({x1, y1, x2, y2});
      }
      if (ClearRects.empty()) return D3D_OK;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  Raster->Clear(CurrentTarget(), flags, color, z, stencil, ClearRects.data(),
                static_cast<int>(ClearRects.size()));
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

namespace {

// FLAT shading: the three vertices of a triangle take the diffuse colour and the specular rgb of
// its first vertex; the specular alpha, the fog factor, stays each vertex's own.
void TakeFlatColors(const qm::raster::Vertex first, qm::raster::Vertex* triangle) {
  for (int k = 0; k < 3; ++k) {
    triangle[k].Diffuse = first.Diffuse;
    triangle[k].Specular = (triangle[k].Specular & 0xFF000000u) | (first.Specular & 0x00FFFFFFu);
  }
}

// WRAPn (U 1, V 2) for the coordinate sets 0 and 1 that reach the back end: a wrapped coordinate
// goes the shorter way round between a triangle's vertices, as if 0 and 1 were one point, so
// vertices 1 and 2 move by the whole number that brings them nearest to vertex 0.
void WrapCoordinates(const DWORD (&wrap)[2], qm::raster::Vertex* triangle) {
  for (int set = 0; set < 2; ++set) {
    for (int c = 0; c < 2; ++c) {
      if (!(wrap[set] & (1u << c))) continue;
      for (int k = 1; k < 3; ++k) {
        const float d = std::floor(triangle[0].Tex[set][c] - triangle[k].Tex[set][c] + 0.5f);
        if (std::isfinite(d)) triangle[k].Tex[set][c] += d;
      }
    }
  }
}

}  // namespace

void Device::ResolveDrawState() {
  const DWORD* rs = State.RenderStates;
  qm::raster::DrawState& d = Draw;
  d.CullMode = rs[D3DRS_CULLMODE];
  d.AlphaTestEnable = rs[D3DRS_ALPHATESTENABLE] != FALSE;
  d.AlphaFunc = rs[D3DRS_ALPHAFUNC];
  d.AlphaRef = rs[D3DRS_ALPHAREF];
  d.AlphaBlendEnable = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  d.SrcBlend = rs[D3DRS_SRCBLEND];
  d.DestBlend = rs[D3DRS_DESTBLEND];
  d.ZEnable = ZTarget && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  d.ZFunc = rs[D3DRS_ZFUNC];
  d.ZWriteEnable = rs[D3DRS_ZWRITEENABLE] != FALSE;
  d.DitherEnable = rs[D3DRS_DITHERENABLE] != FALSE;
  d.TextureFactor = rs[D3DRS_TEXTUREFACTOR];
  d.BlendOperation = rs[D3DRS_BLENDOP];
  d.ColorWriteEnable = rs[D3DRS_COLORWRITEENABLE];
  d.ZBias = rs[D3DRS_ZBIAS];
  d.StencilEnable = rs[D3DRS_STENCILENABLE] != FALSE;
  d.StencilFail = rs[D3DRS_STENCILFAIL];
  d.StencilZFail = rs[D3DRS_STENCILZFAIL];
  d.StencilPass = rs[D3DRS_STENCILPASS];
  d.StencilFunc = rs[D3DRS_STENCILFUNC];
  d.StencilRef = rs[D3DRS_STENCILREF];
  d.StencilMask = rs[D3DRS_STENCILMASK];
  d.StencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
  d.SpecularEnable = rs[D3DRS_SPECULARENABLE] != FALSE;
  d.FogEnable = rs[D3DRS_FOGENABLE] != FALSE;
  d.FogColor = rs[D3DRS_FOGCOLOR];
  d.FogTableMode = rs[D3DRS_FOGTABLEMODE];
  d.FogStart = std::bit_cast<float>(rs[D3DRS_FOGSTART]);
  d.FogEnd = std::bit_cast<float>(rs[D3DRS_FOGEND]);
  d.FogDensity = std::bit_cast<float>(rs[D3DRS_FOGDENSITY]);
  // Table fog reads the eye distance w under a perspective projection (fourth column not
  // (0, 0, 0, 1)), the depth z otherwise.
  const D3DMATRIX& proj = State.Transforms[1];
  d.FogUsesW = proj._14 != 0.0f || proj._24 != 0.0f || proj._34 != 0.0f || proj._44 != 1.0f;
  d.ClipX0 = static_cast<int>(State.Viewport.X);
  d.ClipY0 = static_cast<int>(State.Viewport.Y);
  d.ClipX1 = static_cast<int>(State.Viewport.X + State.Viewport.Width);
  d.ClipY1 = static_cast<int>(State.Viewport.Y + State.Viewport.Height);
  for (DWORD i = 0; i < StageCount; ++i) {
    const DWORD* ts = State.StageStates[i];
    qm::raster::StageState& s = d.Stages[i];
    s.ColorOp = ts[D3DTSS_COLOROP];
    s.ColorArg1 = ts[D3DTSS_COLORARG1];
    s.ColorArg2 = ts[D3DTSS_COLORARG2];
    s.AlphaOp = ts[D3DTSS_ALPHAOP];
    s.AlphaArg1 = ts[D3DTSS_ALPHAARG1];
    s.AlphaArg2 = ts[D3DTSS_ALPHAARG2];
    s.ColorArg0 = ts[D3DTSS_COLORARG0];
    s.AlphaArg0 = ts[D3DTSS_ALPHAARG0];
    s.ResultArg = ts[D3DTSS_RESULTARG];
    // Only the first two coordinate sets reach the back end.
    s.TexCoordIndex = std::min<DWORD>(ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF, 1);
    s.MinFilter = ts[D3DTSS_MINFILTER];
    s.MagFilter = ts[D3DTSS_MAGFILTER];
    s.MipFilter = ts[D3DTSS_MIPFILTER];
    s.MipLodBias = std::bit_cast<float>(ts[D3DTSS_MIPMAPLODBIAS]);
    s.MaxMipLevel = ts[D3DTSS_MAXMIPLEVEL];
    s.AddressU = ts[D3DTSS_ADDRESSU];
    s.AddressV = ts[D3DTSS_ADDRESSV];
    s.BorderColor = ts[D3DTSS_BORDERCOLOR];
    Texture* t = AsTexture(State.Textures[i]);
    s.Texture = t ? t->SampleView() : qm::raster::TextureView{};
  }
}

bool Device::DecodeTransformed(const FvfLayout& layout, const uint8_t* data, UINT stride, size_t count) {
  // Decode into the back end's records, reusing the buffer from draw to draw, and note on the
  // way whether every vertex can go to the back end as it is. The buffer only grows: shrinking
  // it would construct its records again at the next larger draw.
  if (Vertices.size() < count) Vertices.resize(count);
  // The layout in locals: stores into the vertices could otherwise alias it, and it would be
  // read again for every vertex.
  const int diffuseAt = layout.DiffuseOffset;
  const int specularAt = layout.SpecularOffset;
  const int texAt[2] = {layout.TexCoordOffset[0], layout.TexCoordOffset[1]};
  const bool texV[2] = {layout.TexCoordSize[0] >= 2, layout.TexCoordSize[1] >= 2};
  bool plain = true;
  qm::raster::Vertex* out = Vertices.data();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * stride;
    qm::raster::Vertex& v = out[i];
    const __m128 position = _mm_loadu_ps(reinterpret_cast<const float*>(p));  // x, y, z, rhw
    _mm_storeu_ps(&v.X, position);
    plain &= PositionIsPlain(position);
    if (diffuseAt >= 0) std::memcpy(&v.Diffuse, p + diffuseAt, 4);
    else v.Diffuse = 0xFFFFFFFF;
    // Without a specular colour: black, and a fog factor of 1 (no fog).
    if (specularAt >= 0) std::memcpy(&v.Specular, p + specularAt, 4);
    else v.Specular = 0xFF000000;
    for (int s = 0; s < 2; ++s) {
      if (texAt[s] < 0) {
        v.Tex[s][0] = v.Tex[s][1] = 0.0f;
        continue;
      }
      const uint8_t* t = p + texAt[s];
      if (texV[s]) {
        StoreSafeTexCoords(t, v.Tex[s]);
      } else {
        v.Tex[s][0] = SafeTexCoord(ReadFloat(t));
        v.Tex[s][1] = 0.0f;
      }
    }
  }
  return plain;
}

HRESULT Device::DecodeAndSubmit(D3DPRIMITIVETYPE type, UINT primitives, const FvfLayout& layout,
                                const uint8_t* data, UINT stride, size_t count,
                                const vertex::IndexSource& indices) {
  // Every vertex is in a triangle, so whether every vertex can go to the back end as it is, is
  // whether every triangle can.
  const bool plain = DecodeTransformed(layout, data, stride, count);

  // Strips, fans and indexed draws become lists, keeping every triangle's winding. Flat
  // shading gives each triangle the colours of its first vertex (vertex/primitive_assembly.h).
  size_t listed = count;
  const bool flat = State.RenderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  if (type != D3DPT_TRIANGLELIST || indices.Data || flat) {
    ClipScratch.clear();
    vertex::ForEachTriangle(type, primitives, indices, [&](uint32_t a, uint32_t b, uint32_t c, uint32_t first) {
      for (uint32_t k : {a, b, c}) ClipScratch.push_back(Vertices[k]);
      if (flat) TakeFlatColors(Vertices[first], &ClipScratch[ClipScratch.size() - 3]);
    });
    Vertices.swap(ClipScratch);
    listed = 3ull * primitives;
  }
  const DWORD wrap[2] = {State.RenderStates[D3DRS_WRAP0] & 3, State.RenderStates[D3DRS_WRAP1] & 3};
  if (wrap[0] | wrap[1]) {
    for (size_t i = 0; i + 2 < listed; i += 3) WrapCoordinates(wrap, &Vertices[i]);
  }

  // Positions far outside the target, or not numbers at all, are clipped or dropped here.
  const qm::raster::Vertex* submit = Vertices.data();
  size_t submitted = listed;
  if (!plain) {
    ClipScratch.clear();
    for (size_t i = 0; i + 2 < listed; i += 3)
      AppendSafeTriangle(Vertices[i], Vertices[i + 1], Vertices[i + 2], ClipScratch);
    submit = ClipScratch.data();
    submitted = ClipScratch.size();
  }
  if (submitted == 0) return D3D_OK;
  if (State.RenderStates[D3DRS_FILLMODE] != D3DFILL_SOLID) return SubmitUnfilled(submit, submitted);

  ResolveDrawState();
  Raster->DrawTriangleList(CurrentTarget(), Draw, submit, static_cast<int>(submitted));
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT primitives) {
  if (!InScene || primitives == 0 || primitives > 0xFFFFF || !ColorTarget) return D3DERR_INVALIDCALL;
  const uint64_t count = vertex::PrimitiveVertexCount(type, primitives);
  if (count == 0) return D3DERR_INVALIDCALL;
  FvfLayout layout;
  if (!DecodeFvf(State.VertexShader, &layout)) return D3DERR_INVALIDCALL;
  VertexBuffer* vb = State.Stream;
  if (!vb || vb->IsLocked() || State.Stride < layout.Size) return D3DERR_INVALIDCALL;
  const uint64_t end = (static_cast<uint64_t>(start) + count - 1) * State.Stride + layout.Size;
  if (end > vb->Length()) return D3DERR_INVALIDCALL;
  return DrawAny(type, primitives, layout, vb->Data() + static_cast<uint64_t>(start) * State.Stride,
                 State.Stride, count, vertex::IndexSource{});
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, CONST void* data,
                                UINT stride) {
  if (!InScene || !data || primitives == 0 || primitives > 0xFFFFF || !ColorTarget)
    return D3DERR_INVALIDCALL;
  const uint64_t count = vertex::PrimitiveVertexCount(type, primitives);
  if (count == 0) return D3DERR_INVALIDCALL;
  FvfLayout layout;
  if (!DecodeFvf(State.VertexShader, &layout) || stride < layout.Size) return D3DERR_INVALIDCALL;
  const HRESULT hr = DrawAny(type, primitives, layout, static_cast<const uint8_t*>(data), stride,
                             count, vertex::IndexSource{});
  // As on the real platform, drawing from user memory leaves stream 0 unset.
  ApplyStream(nullptr, 0);
  return hr;
}

}  // namespace qm::d3d8
