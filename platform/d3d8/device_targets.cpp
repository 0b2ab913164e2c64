// Render targets and depth-stencil surfaces: CreateRenderTarget, CreateDepthStencilSurface, and
// SetRenderTarget choosing where drawing goes (the back buffer, a render target, or a level of a
// render-target texture, with a depth surface or none).
#include "platform/d3d8/device.h"

#include "platform/d3d8/cube_texture.h"

#include "platform/d3d8/formats.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/swap_chain.h"
#include "platform/d3d8/texture.h"

namespace qm::d3d8 {

namespace {

// Sample counts a surface may be made with: none, or what the back end draws.
bool SampleCountFor(D3DMULTISAMPLE_TYPE type, int* samples) {
  // Turns the Direct3D sample type into a plain count, with "none" counting as 1 so that callers
  // can multiply sizes by it. The other accepted enum values equal their counts, so
  // D3DMULTISAMPLE_4_SAMPLES gives 4. A refused type leaves the count unwritten.
  if (type == D3DMULTISAMPLE_NONE) {
    *samples = 1;
    return true;
  }
  if (type != D3DMULTISAMPLE_2_SAMPLES && type != D3DMULTISAMPLE_4_SAMPLES) return false;
  *samples = static_cast<int>(type);
  return true;
}

// Tells the surfaces that ApplyTargets binds without counting a reference. The answer has to be
// the same when a surface is bound and when it is unbound, or its count would drift.
bool DeviceOwned(const Surface* s) {
  return s->Role() == SurfaceRole::BackBuffer || s->Role() == SurfaceRole::DepthStencil;
}

}  // namespace

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                   D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                   IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  int samples = 1;
  if (width == 0 || height == 0 || width > MaxTextureSize || height > MaxTextureSize ||
      !IsRenderTargetFormat(format) || !SampleCountFor(multiSample, &samples))
    return D3DERR_INVALIDCALL;
  // A multisampled target cannot be lockable, and the back end must be able to draw that many
  // samples.
  if (samples > 1 && (lockable || !Raster->SupportsSamples(samples))) return D3DERR_INVALIDCALL;
  // The format check above comes first because the result of FindFormat is dereferenced here
  // without a test. Every sample is counted: a 4-sample target asks for four times the memory of a
  // plain one.
  if (!TextureMemoryFor(SurfaceSize(*FindFormat(format), width, height) * samples))
    return D3DERR_OUTOFVIDEOMEMORY;
  Surface* s = Surface::Make(this, SurfaceRole::RenderTarget, nullptr, width, height, format,
                             D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, samples);
  if (!s) return D3DERR_OUTOFVIDEOMEMORY;
  s->SetLockable(lockable != FALSE);
  *out = s;
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  int samples = 1;
  if (width == 0 || height == 0 || width > MaxTextureSize || height > MaxTextureSize ||
      !IsDepthFormat(format) || !SampleCountFor(multiSample, &samples))
    return D3DERR_INVALIDCALL;
  // Unlike a render target, a depth surface has no lockable option to rule out, so only the back
  // end's support matters.
  if (samples > 1 && !Raster->SupportsSamples(samples)) return D3DERR_INVALIDCALL;
  if (!TextureMemoryFor(SurfaceSize(*FindFormat(format), width, height) * samples))
    return D3DERR_OUTOFVIDEOMEMORY;
  Surface* s = Surface::Make(this, SurfaceRole::DepthSurface, nullptr, width, height, format,
                             D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, samples);
  if (!s) return D3DERR_OUTOFVIDEOMEMORY;
  *out = s;
  return D3D_OK;
}

// Finds the surface behind an interface pointer by comparing addresses, without dereferencing the
// handle. Surfaces are reached in several ways: the device's own two buffers, standalone surfaces,
// texture levels, swap chain back buffers and the levels of each cube face. A new kind of resource
// that holds surfaces needs a branch here, or its surfaces will be refused as targets.
Surface* Device::FindOwnSurface(IDirect3DSurface8* handle) const {
  if (!handle) return nullptr;
  for (Surface* own : {BackBuffer, DepthBuffer})
    if (own && static_cast<IDirect3DSurface8*>(own) == handle) return own;
  for (TrackedResource* r : Resources) {
    if (auto* s = dynamic_cast<Surface*>(r)) {
      if (static_cast<IDirect3DSurface8*>(s) == handle) return s;
    } else if (auto* t = dynamic_cast<Texture*>(r)) {
      for (UINT i = 0; i < t->LevelCount(); ++i)
        if (static_cast<IDirect3DSurface8*>(t->Level(i)) == handle) return t->Level(i);
    } else if (auto* chain = dynamic_cast<SwapChain*>(r)) {
      if (static_cast<IDirect3DSurface8*>(chain->BackBufferSurface()) == handle)
        return chain->BackBufferSurface();
    } else if (auto* c = dynamic_cast<CubeTexture*>(r)) {
      for (UINT f = 0; f < CubeFaces; ++f)
        for (UINT i = 0; i < c->LevelCount(); ++i)
          if (static_cast<IDirect3DSurface8*>(c->Level(f, i)) == handle) return c->Level(f, i);
    }
  }
  return nullptr;
}

// Binds both targets at once without checking them; SetRenderTarget does the checks. Either may be
// null.
void Device::ApplyTargets(Surface* color, Surface* depth) {
  // New references first: the old and the new may be the same surface.
  for (Surface* s : {color, depth})
    if (s && !DeviceOwned(s)) s->AddRef();
  Surface* oldColor = ColorTarget;
  Surface* oldDepth = ZTarget;
  ColorTarget = color;
  ZTarget = depth;
  // Has to come before the releases below, which may free a surface that queued drawing still
  // refers to. Setting the same pair again skips the wait.
  if (oldColor != color || oldDepth != depth) FinishRaster();  // queued draws still use the old
  for (Surface* s : {oldColor, oldDepth})
    if (s && !DeviceOwned(s)) s->Release();
}

HRESULT Device::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
  // A null target keeps the current colour surface, whereas a null depth pointer means drawing
  // without depth. Nothing is bound until every check has passed, so a failed call leaves both
  // targets as they were.
  Surface* color = ColorTarget;
  if (target) {
    color = FindOwnSurface(target);
    if (!color || !color->IsRenderTarget()) return D3DERR_INVALIDCALL;
  }
  Surface* z = nullptr;
  if (depth) {
    z = FindOwnSurface(depth);
    if (!z || !z->IsDepthStencil()) return D3DERR_INVALIDCALL;
  }
  if (!color) return D3DERR_INVALIDCALL;
  // The depth surface covers the colour target and samples as it does.
  if (z && (z->Width() < color->Width() || z->Height() < color->Height() ||
            z->Samples() != color->Samples()))
    return D3DERR_INVALIDCALL;
  // Compared before ApplyTargets overwrites ColorTarget. Setting the same colour surface with
  // another depth surface therefore keeps the application's viewport.
  const bool newColor = color != ColorTarget;
  ApplyTargets(color, z);
  // A new target is drawn whole until the application sets a viewport of its own.
  if (newColor) State.Viewport = {0, 0, color->Width(), color->Height(), 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!ColorTarget) return D3DERR_INVALIDCALL;
  // Counted for every surface, including the device's own, because this reference belongs to the
  // caller.
  ColorTarget->AddRef();
  *out = ColorTarget;
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Having no depth surface is a normal state, so it gets its own answer instead of
  // D3DERR_INVALIDCALL.
  if (!ZTarget) return D3DERR_NOTFOUND;
  ZTarget->AddRef();
  *out = ZTarget;
  return D3D_OK;
}

}  // namespace qm::d3d8
