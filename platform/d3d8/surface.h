// Surfaces: the levels of a texture, the back buffer, the automatic depth buffer and image
// surfaces. A surface owns its pixels; a texture level counts its references on its texture, the
// back buffer and the depth buffer belong to the device (their references hold the device), an
// image surface lives by its own count.
#pragma once

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/resource.h"
#include "platform/d3d8/surface_memory.h"

#include <vector>

namespace qm::d3d8 {

class Texture;

enum class SurfaceRole { TextureLevel, BackBuffer, DepthStencil, Image };

class Surface final : public IDirect3DSurface8, public TrackedResource {
 public:
  // Pixels are zero at first. Samples > 1 keeps that many planes (multisampled back buffers).
  static Surface* Make(Device* device, SurfaceRole role, Texture* container, UINT width,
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
  bool IsLocked() const { return Locked; }
  uint8_t* Bits() { return Pixels.data(); }
  int Pitch() const { return RowPitch; }
  qm::raster::SurfaceView View();
  qm::raster::TextureView TextureView() const;
  // Destroys a surface the device owns (back buffer, depth buffer).
  void DestroyOwned();

 private:
  Surface(Device* device, SurfaceRole role, Texture* container, UINT width, UINT height,
          D3DFORMAT format, D3DPOOL pool, DWORD usage, int samples);
  ~Surface();

  ObjectCounter Counter;
  Device* Dev;
  SurfaceRole Kind;
  Texture* Container;
  UINT W, H;
  D3DFORMAT Fmt;
  DWORD Usage;
  int SampleCount;
  int RowPitch = 0;
  size_t PlaneBytes = 0;
  SurfaceBytes Pixels;
  ULONG Refs = 0;
  bool Locked = false;
};

}  // namespace qm::d3d8
