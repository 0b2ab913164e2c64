// The headless demo driver: the program's loop taken apart into steps a caller can interleave
// with injected input, faults and checks.
#include "tools/soak/headless_demo.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "framework/d3d_res.h"
#include "platform/win32/clock_seams.h"
#include "platform/win32/test_seams.h"
#include "util/dx_util.h"

namespace qm::soak {

namespace {

// Just above zero, as a freshly started clock.
constexpr int64_t ClockStartNanoseconds = 1000;
// Enough passes for a close to reach its WM_QUIT; a loop that never gets there is a failure.
constexpr int ShutdownPasses = 1000;

constexpr DWORD FullscreenStyleBit = WS_POPUP;

}  // namespace

// ---- Counted hooks ------------------------------------------------------------------------------

HRESULT CountingDemo::CreateDeviceResources() {
  ++Hooks.CreateDevice;
  return CMyD3DApplication::CreateDeviceResources();
}
HRESULT CountingDemo::CreateResetResources() {
  ++Hooks.CreateReset;
  return CMyD3DApplication::CreateResetResources();
}
HRESULT CountingDemo::ReleaseResetResources() {
  ++Hooks.ReleaseReset;
  return CMyD3DApplication::ReleaseResetResources();
}
HRESULT CountingDemo::DestroyDeviceResources() {
  ++Hooks.DestroyDevice;
  return CMyD3DApplication::DestroyDeviceResources();
}
HRESULT CountingDemo::TeardownScene() {
  ++Hooks.Teardown;
  return CMyD3DApplication::TeardownScene();
}

// ---- Invariants ---------------------------------------------------------------------------------

std::string CheckInvariants(const CountingDemo& app, HWND window) {
  const HookCounts& h = app.Hooks;
  char text[256];
  auto fail = [&](const char* what) {
    std::snprintf(text, sizeof text,
                  "%s (hooks: create %d, reset %d, release reset %d, destroy %d, teardown %d; device %s, "
                  "active %d, ready %d, windowed %d)",
                  what, h.CreateDevice, h.CreateReset, h.ReleaseReset, h.DestroyDevice, h.Teardown,
                  app.Device ? "yes" : "no", app.IsActive != 0, app.IsReady != 0, app.IsWindowed != 0);
    return std::string(text);
  };

  const int deviceOpen = h.CreateDevice - h.DestroyDevice;
  // A release-reset runs before every destroy, also after a failed CreateResetResources, so the
  // reset pair may be closed once more than it was opened (never the other way round).
  const int resetOpen = h.CreateReset - h.ReleaseReset;
  if (deviceOpen != 0 && deviceOpen != 1) return fail("device hooks out of pairs");
  if (resetOpen > 1) return fail("reset hooks opened twice");
  if (resetOpen == 1 && deviceOpen != 1) return fail("reset resources without device resources");
  if (h.Teardown > 1) return fail("TeardownScene ran twice");
  if (h.Teardown == 1 && (app.Device || deviceOpen != 0)) return fail("teardown with a device left");
  if ((deviceOpen == 1) != (app.Device != nullptr)) return fail("device hooks open without a device, or the reverse");

  if (h.Teardown == 0 && window && IsWindow(window) && app.Device) {
    const bool minimized = IsIconic(window) != 0;
    if ((app.IsActive != 0) == minimized) return fail("IsActive disagrees with the window's minimized state");
    const bool popup = (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & FullscreenStyleBit) != 0;
    if ((app.IsWindowed != 0) == popup) return fail("IsWindowed disagrees with the window's style");
  }
  if (app.IsReady && !app.Device) return fail("ready without a device");
  // IsActive is not held to the same after shutdown: a fullscreen device gives its window back
  // as it goes, and the WM_SIZE of that restores the flag while the window is closing.
  if (h.Teardown == 1 && app.IsReady) return fail("ready after shutdown");
  return {};
}

// ---- Driver -------------------------------------------------------------------------------------

HeadlessDemo::HeadlessDemo() {
  qm::seams::UseManualClock(true);
  qm::seams::SetClockNanoseconds(ClockStartNanoseconds);
  qm::testing::ResetFrameTimerState();
  CD3DApplication::PauseCount = 0;
  CD3DApplication::StatsLastTime = 0.0f;
  CD3DApplication::StatsFrameCount = 0;
}

HeadlessDemo::~HeadlessDemo() {
  Close();
  Destroy();
  qm::seams::UseManualClock(false);
}

HRESULT HeadlessDemo::Start() {
  // As the program's entry: no memory for the application object ends the run before it began.
  app = new (std::nothrow) CountingDemo();
  if (!app) return E_OUTOFMEMORY;
  accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(ResourceAccelerators));
  const HRESULT hr = app->Startup(GetModuleHandleA(nullptr));
  window = app->MainWindow;
  qm::seams::InjectApplicationActive(true);
  Pump();
  return hr;
}

bool HeadlessDemo::Pump() {
  MSG msg = {};
  while (!quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      break;
    }
    if (!window || !TranslateAcceleratorA(window, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return !quit;
}

bool HeadlessDemo::Frame() {
  qm::seams::AdvanceClockNanoseconds(FrameNanoseconds);
  if (!Pump() || !app) return false;
  if (!app->IsActive || !app->IsReady) return false;
  if (FAILED(app->StepFrame())) {
    SendMessageA(window, WM_CLOSE, 0, 0);
    Pump();
    return false;
  }
  ++frames;
  return true;
}

void HeadlessDemo::Settle(int milliseconds) {
  qm::seams::ProcessWindowSystemEvents(milliseconds);
  Pump();
}

bool HeadlessDemo::Close() {
  if (app && window && IsWindow(window)) SendMessageA(window, WM_CLOSE, 0, 0);
  for (int pass = 0; pass < ShutdownPasses && !quit; ++pass) Pump();
  return quit;
}

void HeadlessDemo::Destroy() {
  delete app;
  app = nullptr;
}

uint64_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long long sizePages = 0, residentPages = 0;
  const int read = std::fscanf(statm, "%llu %llu", &sizePages, &residentPages);
  std::fclose(statm);
  if (read != 2) return 0;
  return residentPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace qm::soak
