// Surfaces: the levels of a texture, the back buffer, the automatic depth buffer, image surfaces,
// render targets and depth-stencil surfaces. A surface owns its pixels; a texture level counts
// its references on its texture, the back buffer and the depth buffer belong to the device (their
// references hold the device), image surfaces, render targets and depth-stencil surfaces live by
// their own counts.
#pragma once

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/resource.h"
#include "platform/d3d8/surface_memory.h"

#include <vector>

namespace qm::d3d8 {

class Surface;

// What a texture level belongs to (a texture or a cube texture): the level's references are its
// owner's, and its owner hears of writes to it.
class LevelOwner {
 public:
  virtual ULONG OwnerAddRef() = 0;
  virtual ULONG OwnerRelease() = 0;
  virtual HRESULT OwnerQueryInterface(REFIID riid, void** out) = 0;
  // The level's pixels changed (a lock for writing, a copy, a draw). `dirty` adds `rect` (null:
  // the whole level) to the region the next UpdateTexture copies.
  virtual void LevelWritten(const Surface* level, const RECT* rect, bool dirty) = 0;

 protected:
  ~LevelOwner() = default;
};

// BackBuffer and DepthStencil are the device's own; RenderTarget and DepthSurface are made by
// CreateRenderTarget and CreateDepthStencilSurface; a SwapChainBuffer is the back buffer of an
// additional swap chain (its owner), counted on the swap chain as a level is on its texture.
enum class SurfaceRole {
  TextureLevel, BackBuffer, DepthStencil, Image, RenderTarget, DepthSurface, SwapChainBuffer
};

class Surface final : public IDirect3DSurface8, public TrackedResource {
 public:
  // Pixels are zero at first. Samples > 1 keeps that many planes (multisampled back buffers).
  static Surface* Make(Device* device, SurfaceRole role, LevelOwner* container, UINT width,
                       UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage, int samples);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, CONST void*, DWORD, DWORD) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override {
    return D3DERR_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3DERR_NOTFOUND; }
  HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  ULONG CurrentRefs() const override { return Refs; }
  std::string Describe() const override;

  // For the device and the back ends.
  UINT Width() const { return W; }
  UINT Height() const { return H; }
  D3DFORMAT Format() const { return Fmt; }
  int Samples() const { return SampleCount; }
  DWORD Usage() const { return SurfaceUsage; }
  SurfaceRole Role() const { return Kind; }
  LevelOwner* Owner() const { return Container; }
  // Render targets made unlockable refuse LockRect.
  void SetLockable(bool lockable) { Lockable = lockable; }
  // Whether the surface can be drawn into: the back buffer, render targets and the levels of
  // render-target textures.
  bool IsRenderTarget() const;
  bool IsDepthStencil() const { return Kind == SurfaceRole::DepthStencil || Kind == SurfaceRole::DepthSurface; }
  // Tells the owner of a texture level that its pixels changed.
  void NoteWritten(const RECT* rect, bool dirty);
  bool IsLocked() const { return Locked; }
  uint8_t* Bits() { return Pixels.data(); }
  int Pitch() const { return RowPitch; }
  size_t MemoryBytes() const override { return Pixels.size(); }
  qm::raster::SurfaceView View();
  qm::raster::TextureView TextureView() const;
  // Destroys a surface the device owns (back buffer, depth buffer).
  void DestroyOwned();

 private:
  Surface(Device* device, SurfaceRole role, LevelOwner* container, UINT width, UINT height,
          D3DFORMAT format, D3DPOOL pool, DWORD usage, int samples);
  ~Surface();

  ObjectCounter Counter;
  Device* Dev;
  SurfaceRole Kind;
  LevelOwner* Container;
  bool Lockable = true;
  UINT W, H;
  D3DFORMAT Fmt;
  DWORD SurfaceUsage;
  int SampleCount;
  int RowPitch = 0;
  size_t PlaneBytes = 0;
  SurfaceBytes Pixels;
  ULONG Refs = 0;
  bool Locked = false;
  bool WriteLocked = false;
};

}  // namespace qm::d3d8
