// Presentation: Present and the device cursor composited over the frame, the back buffer,
// device loss with TestCooperativeLevel, and Reset.
#include "platform/d3d8/device.h"

#include "platform/d3d8/faults.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/surface.h"

#include <algorithm>
#include <cstring>

namespace qm::d3d8 {

namespace {
// Builds the back buffer, the optional depth buffer and the image that is shown, and passes
// finished frames to the window bridge. BuildSwapChain makes these from a set of present
// parameters; Reset first checks that the device may be rebuilt, then calls it and restores the
// default states. Present resolves the back buffer into PresentPixels, blends the cursor onto that
// copy and hands it over. The Lost flag ties the methods together: UpdateLoss sets it when a
// fullscreen window goes away, Present refuses while it is set, and a successful Reset clears it.
qm::bridge::WindowBridge* Bridge() { return qm::bridge::ActiveWindowBridge(); }
}  // namespace

int Device::ScreenIndex() const { return D3D->AdapterAt(AdapterIndex).ScreenIndex; }

// Everything that can fail with an error code is allocated before the old chain is released, so a
// failed return leaves the old surfaces and Params in place.
HRESULT Device::BuildSwapChain(const D3DPRESENT_PARAMETERS& params) {
  // D3DMULTISAMPLE_NONE is 0 but still means one sample per pixel; the other values equal their
  // sample count, so D3DMULTISAMPLE_4_SAMPLES gives 4.
  const int samples = params.MultiSampleType == D3DMULTISAMPLE_NONE
                          ? 1
                          : static_cast<int>(params.MultiSampleType);
  Surface* back = Surface::Make(this, SurfaceRole::BackBuffer, nullptr, params.BackBufferWidth,
                                params.BackBufferHeight, params.BackBufferFormat,
                                D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, samples);
  if (!back) return D3DERR_OUTOFVIDEOMEMORY;
  Surface* depth = nullptr;
  if (params.EnableAutoDepthStencil) {
    depth = Surface::Make(this, SurfaceRole::DepthStencil, nullptr, params.BackBufferWidth,
                          params.BackBufferHeight, params.AutoDepthStencilFormat,
                          D3DPOOL_DEFAULT, D3DUSAGE_DEPTHSTENCIL, samples);
    if (!depth) {
      back->DestroyOwned();
      return D3DERR_OUTOFVIDEOMEMORY;
    }
  }
  try {
    PresentPixels.assign(static_cast<size_t>(params.BackBufferWidth) * params.BackBufferHeight, 0);
  } catch (const std::bad_alloc&) {
    back->DestroyOwned();
    if (depth) depth->DestroyOwned();
    return E_OUTOFMEMORY;
  }
  ReleaseSwapChain();
  BackBuffer = back;
  DepthBuffer = depth;
  ApplyTargets(back, depth);
  Params = params;
  const HWND window = params.hDeviceWindow ? params.hDeviceWindow : FocusWindow;
  // PresentWindow and InFullscreen still describe the old mode here, so the old window leaves
  // fullscreen before PresentWindow is overwritten. A fullscreen reset on the same window skips
  // this and just enters the new mode below.
  if (InFullscreen && (params.Windowed || window != PresentWindow)) {
    Bridge()->LeaveFullscreen(PresentWindow);
    InFullscreen = false;
  }
  PresentWindow = window;
  // The window covers the screen in the new mode (again after a Reset that changed it).
  if (!params.Windowed) {
    const qm::bridge::DisplayMode mode{static_cast<int>(params.BackBufferWidth), static_cast<int>(params.BackBufferHeight),
                                       DepthOfFormat(params.BackBufferFormat)};
    InFullscreen = Bridge()->EnterFullscreen(window, ScreenIndex(), mode);
  }
  return D3D_OK;
}

// The order matters: raster work is finished and the targets are unbound before the surfaces they
// refer to are destroyed. Either pointer may be null, as on the first build.
void Device::ReleaseSwapChain() {
  FinishRaster();
  ApplyTargets(nullptr, nullptr);
  if (BackBuffer) BackBuffer->DestroyOwned();
  if (DepthBuffer) DepthBuffer->DestroyOwned();
  BackBuffer = DepthBuffer = nullptr;
}

bool Device::WindowUsable() const {
  if (Params.Windowed) return true;
  if (FullscreenDevicesForcedLost()) return false;
  qm::bridge::WindowBridge* bridge = Bridge();
  return bridge->IsWindowActive(PresentWindow) && !bridge->IsWindowMinimized(PresentWindow);
}

// Sets the flag but does not clear it: when the window comes back, the device stays lost until
// Reset succeeds.
void Device::UpdateLoss() {
  if (!Params.Windowed && !WindowUsable()) Lost = true;
}

HRESULT Device::TestCooperativeLevel() {
  UpdateLoss();
  if (!Lost) return D3D_OK;
  // A lost device reports DEVICELOST while its window is away and DEVICENOTRESET once Reset is
  // worth trying. A windowed device gets here only after a failed Reset, and then reports
  // DEVICENOTRESET.
  return WindowUsable() ? D3DERR_DEVICENOTRESET : D3DERR_DEVICELOST;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* pp) {
  if (!pp || Recording) return D3DERR_INVALIDCALL;
  // Validation works on a copy, so the caller's structure is written only when the whole reset has
  // succeeded.
  D3DPRESENT_PARAMETERS p = *pp;
  if (FAILED(D3D->ValidatePresentParameters(AdapterIndex, DeviceType, FocusWindow, &p)))
    return D3DERR_INVALIDCALL;
  // Default-pool resources, and references to the back buffer or the depth buffer, must be
  // given up by their owners first: the reset makes those anew.
  for (const TrackedResource* r : Resources)
    if (r->Pool() == D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  for (const Surface* own : {BackBuffer, DepthBuffer})
    if (own && own->CurrentRefs() > 0) return D3DERR_INVALIDCALL;
  // This looks at the mode the device is in now, not the requested one, so leaving fullscreen is
  // also refused while the window is away.
  UpdateLoss();
  // A fullscreen device whose window is still away cannot come back yet.
  if (!Params.Windowed && !WindowUsable()) return D3DERR_DEVICELOST;
  HRESULT hr = TakeFault(FaultKind::Reset);
  if (FAILED(hr)) {
    // A reset that fails from here on leaves the device lost, so Present keeps refusing until a
    // later Reset succeeds.
    Lost = true;
    return hr;
  }
  hr = BuildSwapChain(p);
  if (FAILED(hr)) {
    Lost = true;
    return hr;
  }
  SetDefaultStates();
  InScene = false;
  Lost = false;
  *pp = p;
  return D3D_OK;
}

// The caller receives a counted reference and must release it, because Reset refuses while one is
// outstanding.
HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (index >= Params.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO || !BackBuffer)
    return D3DERR_INVALIDCALL;
  // One surface serves every back buffer: with DISCARD and FLIP alike, what a caller sees after
  // Present is undefined, and only the first is drawn to.
  BackBuffer->AddRef();
  *out = BackBuffer;
  return D3D_OK;
}

void Device::SetGammaRamp(DWORD, CONST D3DGAMMARAMP* ramp) {
  // Kept and handed back; the real display's ramp is never changed.
  if (ramp) Gamma = *ramp;
}

void Device::GetGammaRamp(D3DGAMMARAMP* ramp) {
  if (ramp) *ramp = Gamma;
}

HRESULT Device::SetCursorProperties(UINT hotX, UINT hotY, IDirect3DSurface8* bitmap) {
  if (!bitmap) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  if (FAILED(bitmap->GetDesc(&desc)) || desc.Format != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  if (desc.Width == 0 || desc.Height == 0 || desc.Width > 256 || desc.Height > 256 ||
      hotX >= desc.Width || hotY >= desc.Height)
    return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked;
  if (FAILED(bitmap->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return D3DERR_INVALIDCALL;
  // The pixels are copied, so later changes to the bitmap do not reach the cursor. Rows are copied
  // one by one because the locked pitch may be wider than Width * 4 bytes.
  CursorPixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y)
    std::memcpy(&CursorPixels[static_cast<size_t>(y) * desc.Width],
                static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                desc.Width * 4u);
  bitmap->UnlockRect();
  CursorWidth = desc.Width;
  CursorHeight = desc.Height;
  CursorHotX = hotX;
  CursorHotY = hotY;
  return D3D_OK;
}

void Device::SetCursorPosition(int x, int y, DWORD) {
  CursorX = x;
  CursorY = y;
}

BOOL Device::ShowCursor(BOOL show) {
  const BOOL was = CursorShown ? TRUE : FALSE;
  CursorShown = show != FALSE;
  return was;
}

// The cursor position arrives in the window's client pixels, which are the mode's while the
// window covers a screen; map it into the back buffer where the window shows it.
void Device::CompositeCursor() {
  if (!CursorShown || CursorPixels.empty()) return;
  const int bw = static_cast<int>(Params.BackBufferWidth);
  const int bh = static_cast<int>(Params.BackBufferHeight);
  int cw = bw, ch = bh;
  // Without a usable client size the position is taken as already being in back buffer pixels.
  if (!Bridge()->GetClientSize(PresentWindow, &cw, &ch) || cw <= 0 || ch <= 0) {
    cw = bw;
    ch = bh;
  }
  int px = CursorX, py = CursorY;
  qm::bridge::AreaToFrame(qm::bridge::FramePlacement(bw, bh, cw, ch, !Params.Windowed), bw, bh, &px, &py);
  // Signed arithmetic lets the cursor hang over the top or left edge: position 3 with hot spot 8
  // gives left = -5, and columns 0 to 4 are skipped below.
  const long left = static_cast<long>(px) - static_cast<long>(CursorHotX);
  const long top = static_cast<long>(py) - static_cast<long>(CursorHotY);
  for (UINT cy = 0; cy < CursorHeight; ++cy) {
    const long y = top + static_cast<long>(cy);
    if (y < 0 || y >= bh) continue;
    for (UINT cx = 0; cx < CursorWidth; ++cx) {
      const long x = left + static_cast<long>(cx);
      if (x < 0 || x >= bw) continue;
      const uint32_t src = CursorPixels[static_cast<size_t>(cy) * CursorWidth + cx];
      const uint32_t a = src >> 24;
      if (a == 0) continue;
      uint32_t& dst = PresentPixels[static_cast<size_t>(y) * bw + x];
      if (a == 255) {
        dst = src | 0xFF000000u;
        continue;
      }
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        // Adding 127 rounds the division to the nearest value. With s = 200, d = 100 and a = 128
        // the sum is 25600 + 12700 + 127 = 38427, which gives 150.
        out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
      }
      dst = out;
    }
  }
}

HRESULT Device::Present(CONST RECT* src, CONST RECT* dst, HWND overrideWindow,
                        CONST RGNDATA* dirty) {
  const bool copy = Params.SwapEffect == D3DSWAPEFFECT_COPY ||
                    Params.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
  // Rectangles and a dirty region are accepted only with the two copy swap effects.
  if ((src || dst || dirty) && !copy) return D3DERR_INVALIDCALL;
  UpdateLoss();
  if (Lost) return D3DERR_DEVICELOST;
  if (!BackBuffer) return D3DERR_INVALIDCALL;
  FinishRaster();
  const int w = static_cast<int>(Params.BackBufferWidth), h = static_cast<int>(Params.BackBufferHeight);
  // Each frame is resolved afresh, and the cursor is drawn on this copy, so it leaves no trace in
  // the back buffer.
  qm::raster::Resolve(BackBuffer->View(), PresentPixels.data(), w * 4);
  CompositeCursor();
  qm::bridge::FrameView frame{PresentPixels.data(), w, h, w * 4};
  const HWND target = overrideWindow ? overrideWindow : PresentWindow;
  Bridge()->PresentFrame(target, frame);
  // A fullscreen device waits for the blank unless the immediate interval was asked for; the
  // default interval waits too.
  if (!Params.Windowed &&
      Params.FullScreen_PresentationInterval != static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE))
    Bridge()->WaitForVerticalBlank(ScreenIndex());
  return D3D_OK;
}

}  // namespace qm::d3d8
