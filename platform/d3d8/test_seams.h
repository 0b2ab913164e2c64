// Seams for tests, compiled into every build and inert until a test uses them: injected failures
// of device creation, resource creation and reset; forced loss of fullscreen devices; a count of
// the live Direct3D objects; the headless window bridge's windows and the frames presented to
// them.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qm::seams {

// ---------------------------------------------------------------------------------------------
// Fault injection. Each arms one failure: the nth call from now (1: the next one) of that kind
// answers code and does nothing else. CreateDevice may be limited to one device type (0: any);
// calls for other types neither fail nor count. Arming again replaces the armed fault.
// ---------------------------------------------------------------------------------------------
void FailCreateDevice(HRESULT code, int nth = 1, D3DDEVTYPE onlyType = static_cast<D3DDEVTYPE>(0));
void FailCreateTexture(HRESULT code, int nth = 1);
void FailCreateVertexBuffer(HRESULT code, int nth = 1);
// A failed Reset leaves the device needing a reset (TestCooperativeLevel answers
// D3DERR_DEVICENOTRESET), as a real failed reset does.
void FailReset(HRESULT code, int nth = 1);
// The texture memory budget of every device (0: the usual 512 MiB), so that running out of video
// memory can be reached without allocating that much.
void SetTextureMemoryBudget(size_t bytes);
// Disarms every injected fault and restores the usual texture memory budget.
void ClearFaults();

// ---------------------------------------------------------------------------------------------
// Device loss: while set, every fullscreen device behaves as if its window had lost activation
// (it becomes lost and stays so). Clearing it is the window coming back: the lost devices then
// answer D3DERR_DEVICENOTRESET until they are reset.
// ---------------------------------------------------------------------------------------------
void SetFullscreenDevicesLost(bool lost);

// ---------------------------------------------------------------------------------------------
// Live objects: Direct3D objects, devices, textures, surfaces, vertex buffers. 0 once everything
// has been released.
// ---------------------------------------------------------------------------------------------
int LiveObjectCount();

// The worker count of HAL devices created from now on (their raster back end): 0, the default,
// means one per hardware thread; 1 draws on the calling thread.
void SetHalWorkerCount(int workers);

// Vertex buffer locks that wait for the drawing queued so far before they return, as they would
// on a device that read the buffers while drawing instead of copying the vertices at
// DrawPrimitive (off by default; for measuring what the copies save).
void SetVertexBufferLocksWait(bool wait);

// The report that the device gives (on stderr, in debug builds) when its last reference goes
// while resources still hold it: one line per resource with its reference count; empty when
// nothing is held.
std::string DescribeLiveResources(IDirect3DDevice8* device);

// ---------------------------------------------------------------------------------------------
// The headless window bridge (used when there is no window system, or a test installs it with
// qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge())). Any non-null HWND is a
// window of it; unknown windows have a 640 x 480 client area, are active and not minimized.
// ---------------------------------------------------------------------------------------------
void SetHeadlessClientSize(HWND window, int width, int height);
void SetHeadlessWindowActive(HWND window, bool active);
void SetHeadlessWindowMinimized(HWND window, bool minimized);
// Whether the window currently covers a screen (a fullscreen device made it so).
bool IsHeadlessWindowFullscreen(HWND window);
// Forgets every window and every presented frame.
void ResetHeadlessBridge();

struct PresentedFrame {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // X8R8G8B8, Width * Height, rows top to bottom
  int PresentCount = 0;          // frames presented to the window so far
};
// The last frame presented to the window through the headless bridge; false when none was.
bool LastPresentedFrame(HWND window, PresentedFrame* frame);

}  // namespace qm::seams
