// Additional swap chains: a back buffer of their own, presented to a window of their own (a
// windowed device drawing into several windows). They have no automatic depth buffer: a depth
// surface goes with their back buffer through SetRenderTarget. The implicit swap chain of the
// device is the device itself (device_present.cpp).
#pragma once

#include "platform/d3d8/guid_compare.h"
#include "platform/d3d8/object_count.h"
#include "platform/d3d8/resource.h"
#include "platform/d3d8/surface.h"

#include <d3d8.h>

#include <vector>

namespace qm::d3d8 {

class SwapChain final : public IDirect3DSwapChain8, public TrackedResource, public LevelOwner {
 public:
  // The parameters are validated already (windowed, a known back-buffer format).
  static HRESULT Make(Device* device, const D3DPRESENT_PARAMETERS& params, SwapChain** out);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Present(CONST RECT* pSourceRect, CONST RECT* pDestRect,
                                    HWND hDestWindowOverride, CONST RGNDATA* pDirtyRegion) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8** ppBackBuffer) override;

  // LevelOwner: the back buffer's references are the swap chain's.
  ULONG OwnerAddRef() override { return AddRef(); }
  ULONG OwnerRelease() override { return Release(); }
  HRESULT OwnerQueryInterface(REFIID riid, void** out) override { return QueryInterface(riid, out); }
  void LevelWritten(const Surface*, const RECT*, bool) override {}

  ULONG CurrentRefs() const override { return Refs; }
  std::string Describe() const override;
  size_t MemoryBytes() const override { return Back ? Back->MemoryBytes() : 0; }
  Surface* BackBufferSurface() const { return Back; }

 private:
  SwapChain(Device* device) : TrackedResource(D3DPOOL_DEFAULT), Dev(device) {}
  ~SwapChain();

  ObjectCounter Counter;
  Device* Dev;
  D3DPRESENT_PARAMETERS Params{};
  HWND Window = nullptr;
  Surface* Back = nullptr;
  std::vector<uint32_t> Frame;  // the resolved frame, reused
  ULONG Refs = 1;
};

}  // namespace qm::d3d8
