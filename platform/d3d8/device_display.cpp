// What the display shows: GetRasterStatus (where the refresh is), GetFrontBuffer (a copy of the
// screen as the device last presented it) and additional swap chains (more windows to present to).
#include "platform/d3d8/device.h"

#include "platform/d3d8/surface.h"
#include "platform/d3d8/swap_chain.h"
#include "platform/bridge/window_bridge.h"

#include <algorithm>
#include <chrono>

namespace qm::d3d8 {

namespace {

// Refreshes fall on a fixed grid of the monotonic clock, one line of it per refresh (the grid the
// window system's fullscreen pacing waits for). Each refresh begins with the vertical blank,
// taken as a twentieth of the frame's lines (at least one), followed by the visible lines.
void RasterPosition(double refreshRate, UINT visibleLines, D3DRASTER_STATUS* status) {
  if (!(refreshRate >= 1.0 && refreshRate <= 1000.0)) refreshRate = 60.0;
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::nanoseconds(static_cast<int64_t>(1e9 / refreshRate));
  const auto phase = Clock::now().time_since_epoch() % period;
  const UINT blankLines = visibleLines / 20 > 0 ? visibleLines / 20 : 1;
  const UINT totalLines = visibleLines + blankLines;
  const UINT line = static_cast<UINT>(static_cast<double>(phase.count()) / period.count() * totalLines);
  status->InVBlank = line < blankLines ? TRUE : FALSE;
  status->ScanLine = line < blankLines ? 0 : (line - blankLines < visibleLines ? line - blankLines : visibleLines - 1);
}

}  // namespace

HRESULT Device::GetRasterStatus(D3DRASTER_STATUS* status) {
  if (!status) return D3DERR_INVALIDCALL;
  D3DDISPLAYMODE mode;
  const HRESULT hr = GetDisplayMode(&mode);
  if (FAILED(hr)) return hr;
  RasterPosition(mode.RefreshRate ? mode.RefreshRate : 60.0, mode.Height ? mode.Height : 1, status);
  return D3D_OK;
}

HRESULT Device::GetFrontBuffer(IDirect3DSurface8* destination) {
  Surface* dst = FindOwnSurface(destination);
  if (!dst || dst->Role() != SurfaceRole::Image || dst->Format() != D3DFMT_A8R8G8B8 || dst->IsLocked())
    return D3DERR_INVALIDCALL;
  // Windowed, the surface is the screen; fullscreen, the mode (the emulation answers in its terms).
  D3DDISPLAYMODE mode;
  HRESULT hr = GetDisplayMode(&mode);
  if (FAILED(hr)) return hr;
  if (dst->Width() != mode.Width || dst->Height() != mode.Height) return D3DERR_INVALIDCALL;
  FinishRaster();
  const int sw = static_cast<int>(mode.Width), sh = static_cast<int>(mode.Height);
  for (int y = 0; y < sh; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(dst->Bits() + static_cast<size_t>(y) * dst->Pitch());
    std::fill(row, row + sw, 0xFF000000u);
  }
  // The last frame presented, where the window shows it: the whole mode when fullscreen, the
  // client area (stretched to it, as Present stretches) when windowed. The rest of the screen
  // is not this device's to read and reads black.
  const int bw = static_cast<int>(Params.BackBufferWidth), bh = static_cast<int>(Params.BackBufferHeight);
  if (PresentPixels.size() < static_cast<size_t>(bw) * bh || bw <= 0 || bh <= 0) return D3D_OK;
  int ox = 0, oy = 0, cw = sw, ch = sh;
  if (Params.Windowed) {
    qm::bridge::WindowBridge* bridge = qm::bridge::ActiveWindowBridge();
    if (!bridge->GetClientSize(PresentWindow, &cw, &ch)) {
      cw = bw;
      ch = bh;
    }
    qm::bridge::ScreenInfo screen{};
    if (bridge->GetClientOrigin(PresentWindow, &ox, &oy) && bridge->GetScreen(ScreenIndex(), &screen)) {
      ox -= screen.X;
      oy -= screen.Y;
    } else {
      ox = oy = 0;
    }
  }
  if (cw <= 0 || ch <= 0) return D3D_OK;
  for (int y = std::max(0, oy); y < std::min(sh, oy + ch); ++y) {
    const int by = static_cast<int>(static_cast<int64_t>(y - oy) * bh / ch);
    uint32_t* row = reinterpret_cast<uint32_t*>(dst->Bits() + static_cast<size_t>(y) * dst->Pitch());
    for (int x = std::max(0, ox); x < std::min(sw, ox + cw); ++x) {
      const int bx = static_cast<int>(static_cast<int64_t>(x - ox) * bw / cw);
      row[x] = PresentPixels[static_cast<size_t>(by) * bw + bx] | 0xFF000000u;
    }
  }
  return D3D_OK;
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!params) return D3DERR_INVALIDCALL;
  // More swap chains serve more windows of a windowed device; a fullscreen device owns its screen.
  if (!Params.Windowed || !params->Windowed) return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS p = *params;
  if (FAILED(D3D->ValidatePresentParameters(AdapterIndex, DeviceType, FocusWindow, &p)))
    return D3DERR_INVALIDCALL;
  if (!p.hDeviceWindow) p.hDeviceWindow = FocusWindow;
  const int samples = p.MultiSampleType == D3DMULTISAMPLE_NONE ? 1 : static_cast<int>(p.MultiSampleType);
  if (!TextureMemoryFor(static_cast<size_t>(p.BackBufferWidth) * p.BackBufferHeight * 4 * samples))
    return D3DERR_OUTOFVIDEOMEMORY;
  SwapChain* chain = nullptr;
  const HRESULT hr = SwapChain::Make(this, p, &chain);
  if (FAILED(hr)) return hr;
  *params = p;  // the members the device filled in are handed back
  *out = chain;
  return D3D_OK;
}

}  // namespace qm::d3d8
