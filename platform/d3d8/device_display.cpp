// What the display shows: GetRasterStatus (where the refresh is) and GetFrontBuffer (a copy of
// the image last presented).
#include "platform/d3d8/device.h"

#include "platform/d3d8/surface.h"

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

}  // namespace qm::d3d8
