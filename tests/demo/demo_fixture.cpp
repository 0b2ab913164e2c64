/*
 * Runs the demo application inside the test process, with time and input under the test's control.
 * SetUp resets process-wide state before creating the application, and TearDown closes the window,
 * drains messages and deletes the object. Key and MoveCursor inject input and pump it through at
 * once; Frame sets the clock, pumps, then steps the application.
 */
#include "tests/demo/demo_fixture.h"

#include "framework/d3d_res.h"
#include "util/dx_util.h"

namespace {

// Just above zero, as a freshly started clock.
constexpr int64_t ClockStartNanoseconds = 1000;
// Enough passes for a close to reach its WM_QUIT; a loop that never gets there is a failure.
constexpr int MaximumShutdownPasses = 1000;

}  // namespace

void DemoTest::SetUp() {
  qm::seams::UseManualClock(true);
  qm::seams::SetClockNanoseconds(ClockStartNanoseconds);
  qm::testing::ResetFrameTimerState();
  // The pause count and the frame-rate window are process-wide: each test starts a fresh program.
  CD3DApplication::PauseCount = 0;
  CD3DApplication::StatsLastTime = 0.0f;
  CD3DApplication::StatsFrameCount = 0;
  qm::seams::ClearModalResponder();
  qm::seams::ClearModalLog();

  app = new CMyD3DApplication();
  // A failed assertion returns from SetUp here with window still null, which is why TearDown tests
  // the window before closing it.
  ASSERT_EQ(app->Startup(GetModuleHandleA(nullptr)), S_OK);
  window = app->MainWindow;
  accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(ResourceAccelerators));
  qm::seams::InjectApplicationActive(true);
  Pump();
}

void DemoTest::TearDown() {
  if (app && IsWindow(window)) SendMessageA(window, WM_CLOSE, 0, 0);
  MSG msg = {};
  for (int pass = 0; pass < MaximumShutdownPasses; ++pass) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      DispatchMessageA(&msg);
    }
  }
  // Deleted only after the message loop, because dispatched close messages may still reach the
  // application.
  delete app;
  app = nullptr;
  qm::seams::ClearModalResponder();
  qm::seams::UseManualClock(false);
}

void DemoTest::Pump() {
  MSG msg = {};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return;
    // A message the table turns into a command must not be dispatched as a key too.
    if (!TranslateAcceleratorA(window, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

void DemoTest::PumpWithoutAccelerators() {
  MSG msg = {};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool DemoTest::Frame(double t) {
  // Set before pumping, so messages are handled at the frame's own time; t = 0.1 gives 100001000
  // ns.
  qm::seams::SetClockNanoseconds(ClockStartNanoseconds + static_cast<int64_t>(t * 1e9));
  Pump();
  if (!app->IsActive || !app->IsReady) return false;
  return SUCCEEDED(app->StepFrame());
}

void DemoTest::Key(int virtualKey, unsigned modifiers, bool autoRepeat) {
  qm::seams::InjectKeyDown(window, virtualKey, modifiers, autoRepeat);
  Pump();
  // A repeat leaves the key held, so no key-up follows.
  if (!autoRepeat) {
    qm::seams::InjectKeyUp(window, virtualKey, modifiers);
    Pump();
  }
}

void DemoTest::MoveCursor(int x, int y) {
  qm::seams::InjectMouseMove(window, x, y);
  Pump();
}

std::vector<uint32_t> DemoTest::LastFrame(int* width, int* height) {
  std::vector<uint32_t> pixels;
  *width = *height = 0;
  qm::seams::LastPresentedFrame(window, &pixels, width, height);
  return pixels;
}
