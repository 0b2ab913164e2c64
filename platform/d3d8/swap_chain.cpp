/*
 * Runs an additional swap chain from creation to its last release. Make builds the chain, its back
 * buffer and a system-memory frame, then registers the chain with the device. Present resolves the
 * back buffer into that frame and passes it to the window bridge. The back buffer forwards its
 * references to the chain, so one count, the chain's, decides how long both live.
 */
#include "platform/d3d8/swap_chain.h"

#include "platform/d3d8/device.h"
#include "platform/bridge/window_bridge.h"

#include <cstdio>
#include <new>

namespace qm::d3d8 {

HRESULT SwapChain::Make(Device* device, const D3DPRESENT_PARAMETERS& params, SwapChain** out) {
  SwapChain* chain = new (std::nothrow) SwapChain(device);
  if (!chain) return E_OUTOFMEMORY;
  chain->Params = params;
  chain->Window = params.hDeviceWindow;
  const int samples = params.MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : static_cast<int>(params.MultiSampleType);
  chain->Back = Surface::Make(device, SurfaceRole::SwapChainBuffer, chain, params.BackBufferWidth,
                              params.BackBufferHeight, params.BackBufferFormat, D3DPOOL_DEFAULT,
                              D3DUSAGE_RENDERTARGET, samples);
  if (!chain->Back) {
    // The destructor accepts a missing back buffer, so a half-built chain can be deleted here and
    // below.
    delete chain;
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  try {
    chain->Frame.assign(static_cast<size_t>(params.BackBufferWidth) * params.BackBufferHeight, 0);
    // Tracking may throw, so the device hold waits until after it and the failure path has no hold
    // to return.
    device->Track(chain);
  } catch (const std::bad_alloc&) {
    delete chain;
    return E_OUTOFMEMORY;
  }
  device->HoldInternal();
  *out = chain;
  return D3D_OK;
}

SwapChain::~SwapChain() {
  // The back buffer has no count of its own, so it is destroyed directly.
  if (Back) Back->DestroyOwned();
}

HRESULT SwapChain::QueryInterface(REFIID riid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DSwapChain8) {
    *ppvObj = static_cast<IDirect3DSwapChain8*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObj = nullptr;
  return E_NOINTERFACE;
}

ULONG SwapChain::Release() {
  if (Refs == 0) return 0;
  const ULONG left = --Refs;
  if (left == 0) {
    Device* device = Dev;
    // The delete below frees the back buffer's pixels, which queued drawing may still use. The
    // hold on the device goes last, through the saved pointer.
    device->FinishRaster();
    device->Untrack(this);
    delete this;
    device->DropInternal();
  }
  return left;
}

HRESULT SwapChain::Present(CONST RECT* src, CONST RECT* dst, HWND overrideWindow,
                           CONST RGNDATA* dirty) {
  const bool copy = Params.SwapEffect == D3DSWAPEFFECT_COPY ||
                    Params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
  // Rectangles and a dirty region are accepted only with the two copy swap effects.
  if ((src || dst || dirty) && !copy) return D3DERR_INVALIDCALL;
  Dev->FinishRaster();
  const int w = static_cast<int>(Params.BackBufferWidth), h = static_cast<int>(Params.BackBufferHeight);
  // Frame rows are packed at 4 bytes a pixel, so a width of 640 gives a pitch of 2,560.
  qm::raster::Resolve(Back->View(), Frame.data(), w * 4);
  qm::bridge::FrameView frame{Frame.data(), w, h, w * 4};
  qm::bridge::ActiveWindowBridge()->PresentFrame(overrideWindow ? overrideWindow : Window, frame);
  return D3D_OK;
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // One surface serves every back buffer, as for the device's own chain.
  if (index >= Params.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  // Counts on the chain, so a caller who keeps only the buffer keeps the chain alive as well.
  Back->AddRef();
  *out = Back;
  return D3D_OK;
}

std::string SwapChain::Describe() const {
  return DescribeResource("swap chain", Params.BackBufferWidth, Params.BackBufferHeight,
                          static_cast<int>(Params.BackBufferFormat), Pool(), Refs);
}

}  // namespace qm::d3d8
