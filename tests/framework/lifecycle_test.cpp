// Start-up and the device lifecycle on the real platform: the window and the device as created,
// the reference fallback, resets after a resize, the switch to fullscreen and back, a lost
// fullscreen device, and the hooks in their pairs through all of it.
#include <cstring>
#include <string>
#include <vector>

#include "framework/d3d_res.h"
#include "tests/framework/framework_fixture.h"

namespace {

using qm::testing::CheckBalancedPairs;
using qm::testing::ExpectedErrorText;
using Lifecycle = qm::testing::FrameworkTest;

// The result has the type of Log and DeviceHooks(), so one EXPECT_EQ compares a whole sequence:
// order, repeats and length all count.
std::vector<std::string> Hooks(std::initializer_list<const char*> names) {
  return std::vector<std::string>(names.begin(), names.end());
}

// Start-up goes through the fixture's Start() with no overrides, so the values checked here are
// the application's defaults: a client area of 400 by 300, not an outer window of that size.
TEST_F(Lifecycle, StartupShowsAWindowedDeviceOfTheAskedClientSize) {
  ASSERT_EQ(Start(), S_OK);
  ASSERT_TRUE(IsWindow(app->MainWindow));
  char title[128] = {};
  GetWindowTextA(app->MainWindow, title, sizeof title);
  EXPECT_STREQ(title, "D3D8 Application");
  const RECT client = ClientRect();
  EXPECT_EQ(client.right - client.left, 400);
  EXPECT_EQ(client.bottom - client.top, 300);
  EXPECT_NE(GetMenu(app->MainWindow), nullptr);

  EXPECT_TRUE(app->IsActive);
  EXPECT_TRUE(app->IsReady);
  EXPECT_TRUE(app->IsWindowed);
  EXPECT_EQ(app->FocusWindow, app->MainWindow);
  const D3DPRESENT_PARAMETERS& pp = app->PresentParams;
  EXPECT_EQ(pp.BackBufferWidth, 400u);
  EXPECT_EQ(pp.BackBufferHeight, 300u);
  EXPECT_EQ(pp.BackBufferFormat, app->CurrentAdapterRecord().DesktopMode.Format);
  EXPECT_EQ(pp.BackBufferCount, 1u);
  EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(pp.hDeviceWindow, app->MainWindow);
  EXPECT_TRUE(pp.Windowed);
  EXPECT_FALSE(pp.EnableAutoDepthStencil);
  EXPECT_EQ(app->BackBufferDesc.Width, 400u);
  EXPECT_EQ(app->BackBufferDesc.Height, 300u);

  // The platform's hardware device: pure hardware vertex processing, named by its adapter.
  const std::string expected =
      std::string("HAL (pure hw vp): ") + app->CurrentAdapterRecord().Identifier.Description;
  // The adapter's description may be longer than the stored text has room for, so the expected
  // text is cut to 89 characters too. substr returns a shorter string whole, so the check works
  // for an adapter name of any length.
  EXPECT_EQ(app->DeviceStatsText, expected.substr(0, 89));
  // 0x50 is D3DCREATE_HARDWARE_VERTEXPROCESSING (0x40) with D3DCREATE_PUREDEVICE (0x10), the same
  // choice the text above spells out as "pure hw vp".
  EXPECT_EQ(app->CreateBehaviorFlags, 0x50u);

  // The raw log is compared here, not DeviceHooks(), so a frame drawn during start-up would fail
  // the test as well.
  EXPECT_EQ(app->Log, Hooks({"SetupScene", "CreateDeviceResources", "CreateResetResources"}));
  EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(Lifecycle, ClosingReleasesEverythingInOrder) {
  ASSERT_EQ(Start(), S_OK);
  HWND window = app->MainWindow;
  // SendMessageA returns only after the window procedure has dealt with WM_CLOSE, so the whole
  // shutdown has happened by the next line. Just the posted WM_QUIT is still in the queue, for
  // DrainMessages to find below.
  EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(app->Device, nullptr);
  EXPECT_EQ(app->D3DObject, nullptr);
  // (IsActive may be set again by a WM_SIZE the window system sends while destroying the window.)
  EXPECT_FALSE(app->IsReady);
  // The second half mirrors the first: what was created last is released first, and the scene goes
  // after the device resources.
  EXPECT_EQ(app->DeviceHooks(), Hooks({"SetupScene", "CreateDeviceResources", "CreateResetResources",
                                       "ReleaseResetResources", "DestroyDeviceResources", "TeardownScene"}));
  EXPECT_TRUE(DrainMessages());  // WM_QUIT was posted
  // Counted while the application object still exists, so the releases must come from the shutdown
  // itself and not from the destructor.
  EXPECT_EQ(qm::seams::LiveObjectCount(), 0);
}

// ---- The reference fallback -------------------------------------------------------------------

struct FallbackCase {
  const char* Name;
  bool FailDevice;        // CreateDevice for the hardware device fails
  const char* FailHook;   // or this hook fails on the hardware device
  // Serves twice: as the code the injected failure returns, and as the code whose text the warning
  // box must show.
  HRESULT Code;
  // The full hook sequence over both devices, from SetupScene until the reference device is ready.
  std::vector<std::string> Hooks;
};

TEST_F(Lifecycle, AFailingHardwareDeviceFallsBackToTheReferenceDeviceWithOneWarning) {
  // When CreateDevice itself fails, no device hook has run yet, so there is nothing to undo. When
  // a hook fails, both release hooks run, even if CreateResetResources was never reached, and the
  // reference device then gets both create hooks. SetupScene appears once in each row: the scene
  // survives the change of device.
  const FallbackCase cases[] = {
      {"CreateDevice fails", true, nullptr, D3DERR_OUTOFVIDEOMEMORY,
       {"SetupScene", "CreateDeviceResources", "CreateResetResources"}},
      {"CreateDeviceResources fails", false, "CreateDeviceResources", E_OUTOFMEMORY,
       {"SetupScene", "CreateDeviceResources failed", "ReleaseResetResources", "DestroyDeviceResources",
        "CreateDeviceResources", "CreateResetResources"}},
      {"CreateResetResources fails", false, "CreateResetResources", E_FAIL,
       {"SetupScene", "CreateDeviceResources", "CreateResetResources failed", "ReleaseResetResources",
        "DestroyDeviceResources", "CreateDeviceResources", "CreateResetResources"}},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // gtest has already called SetUp for the first row and will call TearDown after the last.
    // Calling them in this order gives each row a new application, cleared faults and a fresh
    // record of boxes, and keeps the calls paired.
    TearDown();
    SetUp();
    // The fault is tied to the HAL type, so the later creation of the reference device gets
    // through.
    if (c.FailDevice) qm::seams::FailCreateDevice(c.Code, 1, D3DDEVTYPE_HAL);
    // The hook fails just the first time. Its second run, on the reference device, must succeed,
    // or start-up would end as in the next test.
    if (c.FailHook) app->FailOnce[c.FailHook] = c.Code;
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, ExpectedErrorText(c.Code, SeveritySwitchedToReference));
    EXPECT_EQ(boxes.Shown()[0].Icon, static_cast<UINT>(MB_ICONWARNING));
    // Just the first three characters are compared, because the rest of the text depends on the
    // vertex processing and the adapter.
    EXPECT_EQ(std::strncmp(app->DeviceStatsText, "REF", 3), 0) << app->DeviceStatsText;
    EXPECT_EQ(app->CurrentDeviceRecord().DeviceType, D3DDEVTYPE_REF);
    EXPECT_TRUE(app->IsWindowed);
    EXPECT_TRUE(app->IsReady);
    EXPECT_EQ(app->DeviceHooks(), c.Hooks);
    EXPECT_EQ(CheckBalancedPairs(app->Log), "");
  }
}

TEST_F(Lifecycle, AFailingReferenceDeviceEndsStartup) {
  qm::seams::FailCreateDevice(E_FAIL, 1, D3DDEVTYPE_HAL);
  // HAL fails in CreateDevice; REF then fails in its hook: reported with the exit sentence.
  app->FailOnce["CreateResetResources"] = E_OUTOFMEMORY;
  // The second failure decides the result: Start returns the reference device's E_OUTOFMEMORY, not
  // the E_FAIL that led to the fallback.
  EXPECT_EQ(Start(), E_OUTOFMEMORY);
  // One box for each failure, in order: the warning about the switch, then the error that ends the
  // program.
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].Text, ExpectedErrorText(E_FAIL, SeveritySwitchedToReference));
  EXPECT_EQ(boxes.Shown()[1].Text, ExpectedErrorText(E_OUTOFMEMORY, SeverityExit));
  EXPECT_EQ(boxes.Shown()[1].Icon, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(IsWindow(app->MainWindow));
  // The scene had been set up before any device was tried, so it is torn down even though start-up
  // never finished.
  EXPECT_EQ(app->Log.back(), "TeardownScene");
  EXPECT_EQ(CheckBalancedPairs(app->Log), "");
  EXPECT_EQ(app->D3DObject, nullptr);
}

// ---- Resizing -----------------------------------------------------------------------------------

TEST_F(Lifecycle, AFinishedResizeResetsTheDeviceOnceWithTheNewClientSize) {
  // The test sends the two messages that bracket a user's sizing loop. Between them the size may
  // change without a reset; WM_EXITSIZEMOVE then does one reset for the final size.
  ASSERT_EQ(Start(), S_OK);
  app->Log.clear();
  RECT window = {};
  GetWindowRect(app->MainWindow, &window);
  SendMessageA(app->MainWindow, WM_ENTERSIZEMOVE, 0, 0);
  EXPECT_FALSE(app->IsReady);
  // SetWindowPos takes the outer size. Frame and menu bar keep their thickness, so the extra 60
  // and 40 go to the client area in full: 400 + 60 = 460 and 300 + 40 = 340.
  SetWindowPos(app->MainWindow, nullptr, window.left, window.top, window.right - window.left + 60,
               window.bottom - window.top + 40, SWP_NOZORDER);
  SendMessageA(app->MainWindow, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(app->IsReady);
  EXPECT_EQ(app->PresentParams.BackBufferWidth, 460u);
  EXPECT_EQ(app->PresentParams.BackBufferHeight, 340u);
  EXPECT_EQ(app->BackBufferDesc.Width, 460u);
  EXPECT_EQ(app->BackBufferDesc.Height, 340u);
  EXPECT_EQ(app->DeviceHooks(), Hooks({"ReleaseResetResources", "CreateResetResources"}));

  // A move without a size change only follows the window.
  app->Log.clear();
  SendMessageA(app->MainWindow, WM_ENTERSIZEMOVE, 0, 0);
  // With SWP_NOSIZE the two zeros are ignored and just the position changes. The sizing loop
  // therefore ends with an unchanged client size, which must not cost a reset.
  SetWindowPos(app->MainWindow, nullptr, window.left + 30, window.top + 20, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  SendMessageA(app->MainWindow, WM_EXITSIZEMOVE, 0, 0);
  EXPECT_TRUE(app->DeviceHooks().empty());
  RECT moved = {};
  GetWindowRect(app->MainWindow, &moved);
  // The stored bounds must take in the new position even though no reset ran.
  EXPECT_EQ(app->WindowBounds.left, moved.left);
  EXPECT_EQ(app->WindowBounds.top, moved.top);
}

TEST_F(Lifecycle, AFailedResetAfterResizingReportsAndCloses) {
  ASSERT_EQ(Start(), S_OK);
  HWND window = app->MainWindow;
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
  SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.right - bounds.left + 10,
               bounds.bottom - bounds.top + 10, SWP_NOZORDER);
  // Set after the size change, because the reset it is meant for is the one that WM_EXITSIZEMOVE
  // starts.
  qm::seams::FailReset(D3DERR_INVALIDCALL);
  // The message returns 0 although the reset failed. The failure shows in the error box and in the
  // window being closed, both before this call returns.
  EXPECT_EQ(SendMessageA(window, WM_EXITSIZEMOVE, 0, 0), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
  EXPECT_EQ(boxes.Shown()[0].Caption, "D3D8 Application");
  EXPECT_EQ(boxes.Shown()[0].Icon, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(app->Log.back(), "TeardownScene");
  EXPECT_EQ(CheckBalancedPairs(app->Log), "");
  EXPECT_TRUE(DrainMessages());
}

// ---- Fullscreen -----------------------------------------------------------------------------

TEST_F(Lifecycle, TogglingToFullscreenAndBack) {
  ASSERT_EQ(Start(), S_OK);
  HWND window = app->MainWindow;
  HMENU menu = GetMenu(window);
  const DWORD windowedStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  // Placed elsewhere without a sizing loop (as a window manager does): the way back is to here.
  RECT before = {};
  GetWindowRect(window, &before);
  SetWindowPos(window, nullptr, before.left + 37, before.top + 23, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  // Read again after the move, so that the comparison at the end uses the placement the window
  // really got.
  GetWindowRect(window, &before);
  const RECT clientBefore = ClientRect();
  app->CurrentDeviceRecord().FullscreenMultiSample = D3DMULTISAMPLE_NONE;
  app->Log.clear();

  // The command is sent, not posted, so the switch and its reset are complete when the call
  // returns.
  EXPECT_EQ(Command(CommandToggleFullscreen), 0);
  EXPECT_FALSE(app->IsWindowed);
  EXPECT_FALSE(app->CurrentDeviceRecord().Windowed);
  EXPECT_TRUE(app->IsReady);
  // In fullscreen the back buffer takes its size and format from the chosen display mode, no
  // longer from the window's client area.
  const ModeRecord& mode = app->CurrentModeRecord();
  EXPECT_EQ(app->PresentParams.BackBufferWidth, mode.Width);
  EXPECT_EQ(app->PresentParams.BackBufferHeight, mode.Height);
  EXPECT_EQ(app->PresentParams.BackBufferFormat, mode.Format);
  EXPECT_FALSE(app->PresentParams.Windowed);
  EXPECT_EQ(app->BackBufferDesc.Width, mode.Width);
  EXPECT_EQ(GetMenu(window), nullptr);
  // The menu is detached, not destroyed. The handle has to be kept, because the way back attaches
  // the same menu again.
  EXPECT_EQ(app->SavedMenu, menu);
  // WS_POPUP (0x80000000), WS_VISIBLE (0x10000000) and WS_SYSMENU (0x00080000): no caption and no
  // sizing border.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), 0x90080000u);
  // The window is a bare surface now.
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, 0), HTCLIENT);
  // A result of 1 means the message was consumed. Passed on to the default procedure, SC_KEYMENU
  // would start keyboard menu mode.
  EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0), 1);

  EXPECT_EQ(Command(CommandToggleFullscreen), 0);
  EXPECT_TRUE(app->IsWindowed);
  EXPECT_EQ(GetMenu(window), menu);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), windowedStyle);
  RECT after = {};
  GetWindowRect(window, &after);
  // All four edges must match the position after the plain SetWindowPos, so the saved placement
  // may not depend on a sizing loop having reported it.
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(app->PresentParams.BackBufferWidth, static_cast<UINT>(clientBefore.right - clientBefore.left));
  // One release and create pair for each switch, and no DestroyDeviceResources: both directions
  // reset the same device instead of making a new one.
  EXPECT_EQ(app->DeviceHooks(), Hooks({"ReleaseResetResources", "CreateResetResources", "ReleaseResetResources",
                                       "CreateResetResources"}));
  // The pause count is shared by the whole process, so a pause left over from a switch would keep
  // the application paused from then on.
  EXPECT_EQ(CD3DApplication::PauseCount, 0);
}

TEST_F(Lifecycle, ALostFullscreenDeviceSkipsFramesAndRecoversThroughAReset) {
  ASSERT_EQ(Start(), S_OK);
  ASSERT_EQ(Command(CommandToggleFullscreen), 0);
  ASSERT_FALSE(app->IsWindowed);
  app->Log.clear();

  qm::seams::SetFullscreenDevicesLost(true);
  Advance(0.02);
  // A lost device is not an error: the step returns S_OK and neither advances nor draws the scene.
  EXPECT_EQ(app->StepFrame(), S_OK);
  EXPECT_EQ(app->Count("DrawScene"), 0);
  EXPECT_EQ(app->Count("AdvanceScene"), 0);

  qm::seams::SetFullscreenDevicesLost(false);
  // The first step after the device can be recovered spends itself on the reset; drawing starts
  // again with the step after it.
  EXPECT_EQ(app->StepFrame(), S_OK);  // the reset pass
  EXPECT_EQ(app->DeviceHooks(), Hooks({"ReleaseResetResources", "CreateResetResources"}));
  Advance(0.02);
  EXPECT_EQ(app->StepFrame(), S_OK);
  EXPECT_EQ(app->Count("DrawScene"), 1);
  ASSERT_EQ(app->AdvancedElapsed.size(), 1u);
  // 0.02 s passed while the device was lost and 0.02 s after the reset. Neither the skipped step
  // nor the reset pass used up time, so the first real frame advances by 0.04 s.
  EXPECT_NEAR(app->AdvancedElapsed[0], 0.04, 1e-4);  // the whole lost span
}

TEST_F(Lifecycle, FallingBackToWindowedWithoutAnyWindowedDeviceFails) {
  ASSERT_EQ(Start(), S_OK);
  // The flag is cleared for each device of each adapter, since a single one left set could still
  // be picked for the fallback.
  for (UINT a = 0; a < app->AdapterCount; ++a) {
    for (UINT d = 0; d < app->Adapters[a].DeviceCount; ++d) app->Adapters[a].Devices[d].CanDoWindowed = FALSE;
  }
  app->Log.clear();
  // The search fails before anything is released: no hook has run and the old device is still
  // there.
  EXPECT_EQ(app->FallBackToWindowed(), E_FAIL);
  EXPECT_TRUE(app->Log.empty());
  EXPECT_NE(app->Device, nullptr);
}

TEST_F(Lifecycle, ResetWhileStoppedSchedulesOneStepAndKeepsTheClockFrozen) {
  ASSERT_EQ(Start(), S_OK);
  Command(CommandGoStop);
  ASSERT_FALSE(app->IsFrameMoving);
  // The reading at the stop is the reference value. One second then passes before the reset and
  // one after it, so the last check would notice a reset that lets the clock catch up or start
  // running again.
  const float frozen = FrameTimer(TimerReadRunTime);
  Advance(1.0);
  EXPECT_EQ(app->ResetEnvironment(), S_OK);
  EXPECT_TRUE(app->SingleStepPending);
  Advance(1.0);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), frozen);
}

TEST_F(Lifecycle, ShutdownWithoutADeviceOnlyClearsTheFlagsAndTearsDown) {
  ASSERT_EQ(Start(), S_OK);
  // Takes the device away behind the application's back, to reach the shutdown path for a null
  // Device.
  ReleaseAndClear(app->Device);
  app->Log.clear();
  EXPECT_EQ(app->ShutdownEnvironment(), S_OK);
  EXPECT_FALSE(app->IsActive);
  EXPECT_FALSE(app->IsReady);
  EXPECT_NE(app->D3DObject, nullptr);
  // Without a device neither release hook is called, although the resources were created at
  // start-up. Just the scene is torn down.
  EXPECT_EQ(app->Log, Hooks({"TeardownScene"}));
}

// ---- A window handed to the constructor ----------------------------------------------------

int OwnProcedureMessages = 0;
LRESULT CALLBACK OwnProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages from WM_APP upwards are left to applications, so the system sends none of its own
  // here and the counter moves just for what the test sends.
  if (message == WM_APP + 5) ++OwnProcedureMessages;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Lifecycle, ATakenOverWindowKeepsItsShapeAndGetsItsProcedureBack) {
  WNDCLASSA own = {};
  own.lpfnWndProc = OwnProcedure;
  own.hInstance = GetModuleHandleA(nullptr);
  own.lpszClassName = "Framework test window";
  RegisterClassA(&own);
  HWND window = CreateWindowExA(0, "Framework test window", "own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                320, 240, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  // Measured before the application takes the window over, so the back buffer can be checked
  // against the window's own size and not the default 400 by 300.
  RECT client = {};
  GetClientRect(window, &client);

  // Replaces the application that SetUp made, which was never started and so owns no window or
  // device.
  app = std::make_unique<qm::testing::HookLogApp>(window);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(app->MainWindow, window);
  // The framework subclasses the window: its procedure is installed and the previous one saved,
  // both to pass messages on and to put it back at the end.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)), WindowProc);
  EXPECT_EQ(app->SavedWindowProc, OwnProcedure);
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_EQ(app->PresentParams.BackBufferWidth, static_cast<UINT>(client.right - client.left));
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "D3D8 Application");

  // What the framework does not consume reaches the window's own procedure.
  OwnProcedureMessages = 0;
  SendMessageA(window, WM_APP + 5, 0, 0);
  EXPECT_EQ(OwnProcedureMessages, 1);

  // Shut down first, destroyed second. The test then holds a null app, a case the fixture's
  // TearDown checks for before it uses the pointer.
  app->ShutdownEnvironment();
  app.reset();
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)), OwnProcedure);
  SendMessageA(window, WM_APP + 5, 0, 0);  // no application any more: straight to its own procedure
  EXPECT_EQ(OwnProcedureMessages, 2);
  // The application leaves a window it did not create alive, so the test that made it destroys it.
  DestroyWindow(window);
}

TEST_F(Lifecycle, TheDeviceCursorInFullscreen) {
  // Set before Start, so that the option is in place before any device is created.
  app->ShowCursorWhenFullscreen = StoredTrue;
  ASSERT_EQ(Start(), S_OK);
  ASSERT_EQ(Command(CommandToggleFullscreen), 0);
  ASSERT_FALSE(app->IsWindowed);
  // The system cursor is hidden and the device's shown instead.
  EXPECT_EQ(SendMessageA(app->MainWindow, WM_SETCURSOR, reinterpret_cast<WPARAM>(app->MainWindow), HTCLIENT), 1);
  // Minimizing releases the clip and makes the application inactive.
  SendMessageA(app->MainWindow, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(app->IsActive);
  // Restored first, so that the switch back to a window does not start from a minimized state.
  SendMessageA(app->MainWindow, WM_SIZE, SIZE_RESTORED, 0);
  ASSERT_EQ(Command(CommandToggleFullscreen), 0);
  EXPECT_TRUE(app->IsWindowed);
  EXPECT_EQ(CheckBalancedPairs(app->Log), "");
}

TEST_F(Lifecycle, ALongAdapterDescriptionIsCutToTheDeviceText) {
  ASSERT_EQ(Start(), S_OK);
  // The pointer goes into the adapter record itself, so the text built for the next device reads
  // the changed description.
  char* description = app->CurrentAdapterRecord().Identifier.Description;
  std::memset(description, 'x', 200);
  description[200] = '\0';
  app->Log.clear();
  ASSERT_EQ(app->FallBackToWindowed(), S_OK);  // re-creates the device, and the text with it
  EXPECT_EQ(std::strlen(app->DeviceStatsText), 89u);
  // The prefix takes 18 characters, which leaves room for 71 of the 200 x's: 18 + 71 = 89.
  EXPECT_EQ(std::string(app->DeviceStatsText), "HAL (pure hw vp): " + std::string(89 - 18, 'x'));
  // Unlike a resize, this path replaces the device, so the device resources are destroyed and
  // created again too. The scene is left alone.
  EXPECT_EQ(app->DeviceHooks(), Hooks({"ReleaseResetResources", "DestroyDeviceResources", "CreateDeviceResources",
                                       "CreateResetResources"}));
}

}  // namespace
