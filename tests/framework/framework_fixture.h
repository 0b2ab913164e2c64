// What the framework's tests on the real platform share: the manual clock from a known instant,
// the process-wide pause and statistics values at their start, error boxes answered and recorded,
// and a hook-logging application that the fixture starts and closes.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d8.h>

#include <functional>
#include <memory>

#include "framework/d3d_app.h"
#include "platform/d3d8/test_seams.h"
#include "platform/win32/clock_seams.h"
#include "platform/win32/test_seams.h"
#include "tests/framework/error_boxes.h"
#include "tests/framework/test_app.h"
#include "util/dx_util.h"

namespace qm::testing {

class FrameworkTest : public ::testing::Test {
 protected:
  static constexpr int64_t Second = 1'000'000'000;

  void SetUp() override {
    qm::seams::ClearFaults();
    qm::seams::SetFullscreenDevicesLost(false);
    qm::seams::UseManualClock(true);
    qm::seams::SetClockNanoseconds(2 * Second);
    ResetFrameTimerState();
    CD3DApplication::PauseCount = 0;
    CD3DApplication::StatsLastTime = 0.0f;
    CD3DApplication::StatsFrameCount = 0;
    boxes.Start();
    app = std::make_unique<HookLogApp>();
  }

  void TearDown() override {
    if (app && app->MainWindow && IsWindow(app->MainWindow)) SendMessageA(app->MainWindow, WM_CLOSE, 0, 0);
    DrainMessages();
    if (app) ReleaseAndClear(app->D3DObject);  // the one a device-less shutdown leaves
    app.reset();
    qm::seams::ClearFaults();
    qm::seams::SetFullscreenDevicesLost(false);
    boxes.Stop();
    qm::seams::UseManualClock(false);
    EXPECT_EQ(qm::seams::LiveObjectCount(), 0);
  }

  HRESULT Start() { return app->Startup(GetModuleHandleA(nullptr)); }

  // Answers dialogs (and pop-up menus) as well as the message boxes.
  void Respond(std::function<void(HWND dialog)> dialog,
               std::function<UINT(const qm::seams::ModalRecord&)> popup = nullptr) {
    qm::seams::ModalResponder responder;
    responder.MessageBox = [](const qm::seams::ModalRecord&) { return IDOK; };
    if (dialog) responder.Dialog = [dialog](HWND window, const qm::seams::ModalRecord&) { dialog(window); };
    responder.PopupMenu = std::move(popup);
    qm::seams::SetModalResponder(responder);
  }

  // Dispatches what is queued (as Run would, accelerators included); true when WM_QUIT came.
  bool DrainMessages() {
    HACCEL accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(113));
    bool quit = false;
    MSG msg = {};
    for (int guard = 0; guard < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
      if (msg.message == WM_QUIT) {
        quit = true;
        continue;
      }
      if (!app || !app->MainWindow || !TranslateAcceleratorA(app->MainWindow, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    return quit;
  }

  void Advance(double seconds) { qm::seams::AdvanceClockNanoseconds(static_cast<int64_t>(seconds * Second)); }

  LRESULT Command(WPARAM id) { return SendMessageA(app->MainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

  RECT ClientRect() const {
    RECT rect = {};
    GetClientRect(app->MainWindow, &rect);
    return rect;
  }

  ErrorBoxes boxes;
  std::unique_ptr<HookLogApp> app;
};

}  // namespace qm::testing
