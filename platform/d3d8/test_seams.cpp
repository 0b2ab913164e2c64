/*
 * Lets tests steer the device code through a few variables private to this file. The functions in
 * qm::seams set them, and those in qm::d3d8 let the device code read them. Failures are armed per
 * kind as a countdown that TakeFault runs down. The headless window functions keep nothing here
 * and work on the bridge's own window records.
 */
#include "platform/d3d8/test_seams.h"

#include "platform/d3d8/faults.h"
#include "platform/d3d8/headless_bridge.h"
#include "platform/d3d8/object_count.h"
#include "platform/d3d8/raster/hal/hal_backend.h"

namespace qm::d3d8 {

namespace {

struct Fault {
  HRESULT Code = S_OK;
  int CallsLeft = 0;  // 0: disarmed
  // Zero matches every device type.
  D3DDEVTYPE OnlyType = static_cast<D3DDEVTYPE>(0);
};

Fault Faults[static_cast<int>(FaultKind::Count)];
bool ForcedLost = false;
bool LocksWait = false;

void Arm(FaultKind kind, HRESULT code, int nth, D3DDEVTYPE onlyType) {
  Fault& f = Faults[static_cast<int>(kind)];
  f.Code = code;
  // An nth below 1 means the next matching call. Arming a kind again replaces its earlier fault.
  f.CallsLeft = nth < 1 ? 1 : nth;
  f.OnlyType = onlyType;
}

}  // namespace

HRESULT TakeFault(FaultKind kind, D3DDEVTYPE type) {
  Fault& f = Faults[static_cast<int>(kind)];
  if (f.CallsLeft == 0) return S_OK;
  if (f.OnlyType != 0 && type != f.OnlyType) return S_OK;
  // With nth 3, the first two matching calls leave 2 and 1 and succeed; the third reaches 0 and
  // returns the code. The fault is then disarmed, so later calls succeed. Calls for another device
  // type are not counted.
  if (--f.CallsLeft > 0) return S_OK;
  return f.Code;
}

bool FullscreenDevicesForcedLost() { return ForcedLost; }

bool VertexBufferLocksWait() { return LocksWait; }

namespace {
size_t MemoryBudget = 0;
}  // namespace

// Zero stands for no budget set and gives 512 MiB, so a budget of zero bytes cannot be asked for.
size_t TextureMemoryBudget() { return MemoryBudget ? MemoryBudget : size_t(512) << 20; }

}  // namespace qm::d3d8

namespace qm::seams {

using qm::d3d8::FaultKind;

void FailCreateDevice(HRESULT code, int nth, D3DDEVTYPE onlyType) {
  qm::d3d8::Arm(FaultKind::CreateDevice, code, nth, onlyType);
}
void FailCreateTexture(HRESULT code, int nth) {
  qm::d3d8::Arm(FaultKind::CreateTexture, code, nth, static_cast<D3DDEVTYPE>(0));
}
void FailCreateVertexBuffer(HRESULT code, int nth) {
  qm::d3d8::Arm(FaultKind::CreateVertexBuffer, code, nth, static_cast<D3DDEVTYPE>(0));
}
void SetTextureMemoryBudget(size_t bytes) { qm::d3d8::MemoryBudget = bytes; }
void FailReset(HRESULT code, int nth) {
  qm::d3d8::Arm(FaultKind::Reset, code, nth, static_cast<D3DDEVTYPE>(0));
}
// Leaves the lost-device and lock-wait switches alone; they have to be reset through their own
// setters.
void ClearFaults() {
  for (auto& f : qm::d3d8::Faults) f = qm::d3d8::Fault{};
  qm::d3d8::MemoryBudget = 0;
}

void SetFullscreenDevicesLost(bool lost) { qm::d3d8::ForcedLost = lost; }

void SetVertexBufferLocksWait(bool wait) { qm::d3d8::LocksWait = wait; }

int LiveObjectCount() { return qm::d3d8::LiveObjects(); }

void SetHalWorkerCount(int workers) { qm::raster::SetDefaultHalWorkers(workers); }

void SetHeadlessClientSize(HWND window, int width, int height) {
  // A window the bridge does not know is ignored, here and in the two setters below.
  if (auto* w = qm::bridge::TheHeadlessBridge().Find(window)) {
    w->ClientWidth = width;
    w->ClientHeight = height;
  }
}
void SetHeadlessWindowActive(HWND window, bool active) {
  if (auto* w = qm::bridge::TheHeadlessBridge().Find(window)) w->Active = active;
}
void SetHeadlessWindowMinimized(HWND window, bool minimized) {
  if (auto* w = qm::bridge::TheHeadlessBridge().Find(window)) w->Minimized = minimized;
}
bool IsHeadlessWindowFullscreen(HWND window) {
  auto* w = qm::bridge::TheHeadlessBridge().Find(window);
  return w && w->Fullscreen;
}
void ResetHeadlessBridge() { qm::bridge::TheHeadlessBridge().Forget(); }

// False for an unknown window or one with nothing presented yet, and then the output is untouched.
// A null frame just asks whether there was a present.
bool LastPresentedFrame(HWND window, PresentedFrame* frame) {
  auto* w = qm::bridge::TheHeadlessBridge().Find(window);
  if (!w || w->Last.PresentCount == 0) return false;
  if (frame) *frame = w->Last;
  return true;
}

}  // namespace qm::seams
