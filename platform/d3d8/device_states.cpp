// Render and texture-stage states, transforms, viewport, material, lights, clip planes, textures,
// shaders and the stream source. While a state block is being recorded, every Set call is
// checked as usual and then recorded instead of changing the device.
#include "platform/d3d8/device.h"

#include "platform/d3d8/cube_texture.h"
#include "platform/d3d8/volume_texture.h"

#include "platform/d3d8/fvf.h"
#include "platform/d3d8/index_buffer.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture.h"
#include "platform/d3d8/vertex_buffer.h"

#include <cmath>
#include <cstring>
#include <new>

namespace qm::d3d8 {

namespace {

// Starting point for every transform slot in SetDefaultStates. The braces zero all sixteen
// elements, so only the diagonal needs setting.
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Plain row-by-column product. With Direct3D's row vectors, a point sent through the result goes
// through a first and then b, so the argument order matters. The sum is built in a local matrix,
// so neither input changes while it is still being read.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// Runs a change that may need memory; running out answers E_OUTOFMEMORY instead of throwing
// across the interface.
template <typename Change>
HRESULT Guarded(Change change) {
  // Only std::bad_alloc is turned into a result code; any other exception would still leave the
  // function. The change must therefore do nothing that can throw something else.
  try {
    change();
    return D3D_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The resource of this device behind an interface pointer, or null when the pointer is not one of
// the device's own resources of that kind (another device's, or not a resource at all).
template <typename Resource, typename Interface>
Resource* FindOwn(const std::vector<TrackedResource*>& resources, Interface* handle) {
  // The handle is only compared, never dereferenced, so a foreign pointer is simply not found.
  // Both sides are compared as Interface pointers, because an object's interface part need not
  // start at the same address as the TrackedResource in the list. The search is linear over the
  // list it is given.
  for (TrackedResource* r : resources) {
    auto* own = dynamic_cast<Resource*>(r);
    if (own && static_cast<Interface*>(own) == handle) return own;
  }
  return nullptr;
}

}  // namespace

// The light that LightEnable puts in a slot that SetLight has not filled: white diffuse, shining
// along +Z, with every other member zero.
D3DLIGHT8 DefaultLight() {
  D3DLIGHT8 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  l.Direction = {0.0f, 0.0f, 1.0f};
  return l;
}

// Packs the sparse Direct3D transform numbers into one dense index for State.Transforms: view is
// 0, projection 1, the eight texture matrices 2 to 9, and the 256 world matrices 10 to 265. For
// example, D3DTS_WORLD is 256 and lands in slot 10, while state 511 lands in slot 265. Any other
// number returns false and leaves the slot unwritten, so callers must test the result before
// indexing.
bool TransformSlotOf(D3DTRANSFORMSTATETYPE state, DWORD* slot) {
  const DWORD s = static_cast<DWORD>(state);
  if (s == D3DTS_VIEW) *slot = 0;
  else if (s == D3DTS_PROJECTION) *slot = 1;
  else if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) *slot = 2 + (s - D3DTS_TEXTURE0);
  else if (s >= 256 && s < 512) *slot = 10 + (s - 256);
  else return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Defaults and bindings
// ---------------------------------------------------------------------------------------------

void Device::SetDefaultStates() {
  // The bindings go through the Apply functions so that their references are given back. Simply
  // overwriting the pointers would leak them.
  ReleaseBindings();
  // Zeroed first, so that an entry the table has no row for still holds a known value.
  std::memset(State.RenderStates, 0, sizeof(State.RenderStates));
  size_t count = 0;
  const RenderStateInfo* renders = RenderStateTable(&count);
  // The default also depends on whether the device was asked for an automatic depth surface, so
  // Params must be filled in before this runs.
  for (size_t i = 0; i < count; ++i)
    State.RenderStates[renders[i].State] = RenderStateDefault(renders[i], Params.EnableAutoDepthStencil);
  std::memset(State.StageStates, 0, sizeof(State.StageStates));
  const StageStateInfo* stages = StageStateTable(&count);
  for (DWORD stage = 0; stage < StageCount; ++stage)
    for (size_t i = 0; i < count; ++i)
      State.StageStates[stage][stages[i].State] = StageStateDefault(stages[i], stage);
  for (D3DMATRIX& m : State.Transforms) m = Identity();
  // Covers the whole back buffer at full depth range, which matches the target ReleaseBindings has
  // just bound.
  State.Viewport = {0, 0, Params.BackBufferWidth, Params.BackBufferHeight, 0.0f, 1.0f};
  State.Material = D3DMATERIAL8{};
  State.Lights.clear();
  std::memset(State.ClipPlanes, 0, sizeof(State.ClipPlanes));
  State.VertexShader = 0;
  State.PixelShader = 0;
  CursorShown = false;
}

void Device::ReleaseBindings() {
  // Drops the textures, stream and indices, and puts drawing back on the device's own back buffer
  // and depth buffer. It calls the Apply functions directly, so it acts on the device even while a
  // state block is being recorded.
  for (DWORD stage = 0; stage < StageCount; ++stage) ApplyTexture(stage, nullptr);
  ApplyTargets(BackBuffer, DepthBuffer);
  ApplyStream(nullptr, 0);
  ApplyIndices(nullptr, 0);
}

// Swaps the texture of one stage and moves the device's reference with it. The stage is not
// checked here; SetTexture does that for application calls.
void Device::ApplyTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  IDirect3DBaseTexture8*& slot = State.Textures[stage];
  if (slot == texture) return;
  if (texture) texture->AddRef();
  IDirect3DBaseTexture8* old = slot;
  // The slot takes the new pointer before the old texture is released, so it never points at an
  // object whose last reference has just gone.
  slot = texture;
  if (old) old->Release();
}

void Device::ApplyStream(VertexBuffer* buffer, UINT stride) {
  // Stored before the early return, because the same buffer may be set again with a different
  // stride.
  State.Stride = stride;
  if (State.Stream == buffer) return;
  if (buffer) buffer->AddRef();
  VertexBuffer* old = State.Stream;
  State.Stream = buffer;
  if (old) old->Release();
}

void Device::ApplyIndices(IndexBuffer* buffer, UINT baseVertexIndex) {
  // As with the stride, a new base index must take effect even when the buffer stays the same.
  State.BaseVertexIndex = baseVertexIndex;
  if (State.Indices == buffer) return;
  if (buffer) buffer->AddRef();
  IndexBuffer* old = State.Indices;
  State.Indices = buffer;
  if (old) old->Release();
}

// ---------------------------------------------------------------------------------------------
// Render and texture-stage states
// ---------------------------------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The lookup also guards the array index below: a state number with no entry is refused before
  // it can reach State.RenderStates.
  if (!FindRenderState(state)) return D3DERR_INVALIDCALL;
  if (Recording) {
    return Guarded([&] { Recording->RecordRenderState(state, value); });
  }
  State.RenderStates[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  // Reads the device's own state. A value set while recording went into the recording, so it is
  // not seen here.
  if (!value || !FindRenderState(state)) return D3DERR_INVALIDCALL;
  *value = State.RenderStates[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // Both indices into State.StageStates are checked here, the stage by range and the type by
  // lookup, before either recording or storing.
  if (stage >= StageCount || !FindStageState(type)) return D3DERR_INVALIDCALL;
  if (Recording) {
    return Guarded([&] { Recording->RecordStageState(stage, type, value); });
  }
  State.StageStates[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= StageCount || !FindStageState(type)) return D3DERR_INVALIDCALL;
  *value = State.StageStates[stage][type];
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Textures and the stream source
// ---------------------------------------------------------------------------------------------

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= StageCount) return D3DERR_INVALIDCALL;
  // Only this device's own textures can be sampled by it.
  if (texture && !FindOwn<Texture>(Resources, texture) && !FindOwn<CubeTexture>(Resources, texture) &&
      !FindOwn<VolumeTexture>(Resources, texture))
    return D3DERR_INVALIDCALL;
  // The checks above run first, so a bad stage or a foreign texture fails at the call itself and
  // never enters the recording.
  if (Recording) {
    return Guarded([&] { Recording->RecordTexture(stage, texture); });
  }
  ApplyTexture(stage, texture);
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (!texture || stage >= StageCount) return D3DERR_INVALIDCALL;
  *texture = State.Textures[stage];
  // The caller receives a reference of its own and must release it. An empty stage succeeds with a
  // null pointer.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* data, UINT stride) {
  // Stream 0 is the only one, and strides up to and including 256 are taken. A stride of 0 passes
  // too.
  if (stream != 0 || stride > 256) return D3DERR_INVALIDCALL;
  // Null is a valid argument that unbinds the stream. A non-null pointer that is not found among
  // the device's buffers is refused on the next line.
  VertexBuffer* buffer = data ? FindOwn<VertexBuffer>(Resources, data) : nullptr;
  if (data && !buffer) return D3DERR_INVALIDCALL;
  if (Recording) {
    return Guarded([&] { Recording->RecordStream(data, stride); });
  }
  ApplyStream(buffer, stride);
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** data, UINT* stride) {
  if (stream != 0 || !data || !stride) return D3DERR_INVALIDCALL;
  *data = State.Stream;
  // The reference belongs to the caller. With nothing bound, the call still succeeds with a null
  // buffer and the last stride set.
  if (State.Stream) State.Stream->AddRef();
  *stride = State.Stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* data, UINT baseVertexIndex) {
  // Same rule as the stream source: null unbinds, while a pointer this device does not own is an
  // error.
  IndexBuffer* buffer = data ? FindOwn<IndexBuffer>(Resources, data) : nullptr;
  if (data && !buffer) return D3DERR_INVALIDCALL;
  if (Recording) {
    return Guarded([&] { Recording->RecordIndices(data, baseVertexIndex); });
  }
  ApplyIndices(buffer, baseVertexIndex);
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** data, UINT* baseVertexIndex) {
  if (!data || !baseVertexIndex) return D3DERR_INVALIDCALL;
  *data = State.Indices;
  // Adds the caller's reference, as GetStreamSource does.
  if (State.Indices) State.Indices->AddRef();
  *baseVertexIndex = State.BaseVertexIndex;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Shaders: fixed-function vertex formats only, and no pixel shader
// ---------------------------------------------------------------------------------------------

HRESULT Device::SetVertexShader(DWORD handle) {
  // Handle 0 means "none yet" (the state after creation); everything else must be a sound FVF.
  if (handle != 0 && !DecodeFvf(handle, nullptr)) return D3DERR_INVALIDCALL;
  if (Recording) {
    // The flag is needed because 0 is itself a valid handle, so the value alone could not show
    // whether the call was recorded. These are plain assignments that allocate nothing, hence no
    // Guarded.
    Recording->HasVertexShader = true;
    Recording->VertexShader = handle;
    return D3D_OK;
  }
  State.VertexShader = handle;
  return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = State.VertexShader;
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  if (handle != 0) return D3DERR_INVALIDCALL;  // no pixel shader can be created
  if (Recording) {
    // The handle can only be 0 here, so the flag is what tells that the shader was set.
    Recording->HasPixelShader = true;
    Recording->PixelShader = handle;
    return D3D_OK;
  }
  State.PixelShader = handle;
  return D3D_OK;
}

HRESULT Device::GetPixelShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = State.PixelShader;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Transforms, viewport, material, lights, clip planes: kept and read back
// ---------------------------------------------------------------------------------------------

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, CONST D3DMATRIX* matrix) {
  DWORD slot;
  // The null test comes first and slot is written only on success, so slot is never read
  // uninitialised below.
  if (!matrix || !TransformSlotOf(state, &slot)) return D3DERR_INVALIDCALL;
  if (Recording) {
    return Guarded([&] { Recording->RecordTransform(slot, *matrix); });
  }
  State.Transforms[slot] = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  DWORD slot;
  if (!matrix || !TransformSlotOf(state, &slot)) return D3DERR_INVALIDCALL;
  *matrix = State.Transforms[slot];
  return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, CONST D3DMATRIX* matrix) {
  DWORD slot;
  if (!matrix || !TransformSlotOf(state, &slot)) return D3DERR_INVALIDCALL;
  // The given matrix goes on the left, so it acts on a vertex before the transform already in the
  // slot. Setting a translation and then multiplying by a scale scales first and translates
  // afterwards. The current matrix is read from the device's state, not from the recording.
  const D3DMATRIX product = Multiply(*matrix, State.Transforms[slot]);
  if (Recording) {
    return Guarded([&] { Recording->RecordTransform(slot, product); });
  }
  State.Transforms[slot] = product;
  return D3D_OK;
}

HRESULT Device::SetViewport(CONST D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  const D3DVIEWPORT8& v = *viewport;
  // The viewport lies inside the surface drawing goes to.
  const UINT targetWidth = ColorTarget ? ColorTarget->Width() : Params.BackBufferWidth;
  const UINT targetHeight = ColorTarget ? ColorTarget->Height() : Params.BackBufferHeight;
  // The sums are made in 64 bits because X + Width can wrap in 32: X = 4294967295 with Width = 2
  // would come out as 1 and pass. A viewport that ends exactly on the target's edge is accepted,
  // while an empty one is not.
  if (v.Width == 0 || v.Height == 0 || static_cast<uint64_t>(v.X) + v.Width > targetWidth ||
      static_cast<uint64_t>(v.Y) + v.Height > targetHeight)
    return D3DERR_INVALIDCALL;
  // Written as a negated "in range" test so that NaN, for which every comparison is false, is
  // refused as well. MinZ may be greater than MaxZ.
  if (!(v.MinZ >= 0.0f && v.MinZ <= 1.0f && v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  if (Recording) {
    Recording->HasViewport = true;
    Recording->Viewport = v;
    return D3D_OK;
  }
  State.Viewport = v;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = State.Viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(CONST D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  if (Recording) {
    Recording->HasMaterial = true;
    Recording->Material = *material;
    return D3D_OK;
  }
  State.Material = *material;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = State.Material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, CONST D3DLIGHT8* light) {
  if (!light) return D3DERR_INVALIDCALL;
  if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT &&
      light->Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  // NaN needs its own test, because NaN < 0 is false.
  if (light->Range < 0.0f || std::isnan(light->Range)) return D3DERR_INVALIDCALL;
  if (Recording) {
    return Guarded([&] { Recording->RecordLight(index, *light); });
  }
  return Guarded([&] {
    // try_emplace leaves an existing slot alone, and then only its Light is replaced, so
    // redefining a light that is on keeps it on. A new light starts disabled.
    auto [it, fresh] = State.Lights.try_emplace(index, LightSlot{*light, FALSE});
    if (!fresh) it->second.Light = *light;
  });
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT8* light) {
  if (!light) return D3DERR_INVALIDCALL;
  auto it = State.Lights.find(index);
  // An index neither set nor enabled before has no slot and is an error, not a default light.
  if (it == State.Lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.Light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (Recording) {
    return Guarded([&] { Recording->RecordLightEnable(index, enable ? TRUE : FALSE); });
  }
  return Guarded([&] {
    // Enabling or disabling an index that was never set creates a default light there, so a later
    // GetLight on it succeeds. An existing light keeps its description and only the switch
    // changes.
    auto [it, fresh] = State.Lights.try_emplace(index, LightSlot{DefaultLight(), FALSE});
    (void)fresh;
    it->second.Enabled = enable ? TRUE : FALSE;
  });
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable) return D3DERR_INVALIDCALL;
  auto it = State.Lights.find(index);
  if (it == State.Lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.Enabled;
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, CONST float* plane) {
  if (!plane || index >= ClipPlaneSlots) return D3DERR_INVALIDCALL;
  if (Recording) {
    return Guarded([&] { Recording->RecordClipPlane(index, plane); });
  }
  // Copies one whole plane, so the caller's array must hold as many floats as a slot does.
  std::memcpy(State.ClipPlanes[index], plane, sizeof(State.ClipPlanes[index]));
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= ClipPlaneSlots) return D3DERR_INVALIDCALL;
  std::memcpy(plane, State.ClipPlanes[index], sizeof(State.ClipPlanes[index]));
  return D3D_OK;
}

}  // namespace qm::d3d8
