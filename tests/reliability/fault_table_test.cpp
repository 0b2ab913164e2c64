// Faults injected through the platform's seams, as a table: each case arms its fault, runs the
// demo headless (start, frames, and the step that meets the fault), and states what the user
// sees (warning and error boxes), whether the demo keeps running and which of its lines still
// draw. Every case ends with the hooks in their pairs and nothing left alive.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d8.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/d3d_res.h"
#include "platform/d3d8/test_seams.h"
#include "platform/win32/test_seams.h"
#include "tests/reliability/demo_lines.h"
#include "tests/reliability/leak_check.h"
#include "tools/soak/headless_demo.h"

int QuillmarkProgramEntry();

// Besides the checks each case makes, every test is checked for leaks by the listener.
QM_CHECK_LEAKS_AFTER_EVERY_TEST();

namespace {

using qm::soak::HeadlessDemo;

constexpr HRESULT Refused = D3DERR_NOTAVAILABLE;
using qm::reliability::AllLines;
using qm::reliability::Dot3Lines;
using qm::reliability::LargeLine;
using qm::reliability::Line;
using qm::reliability::LinesDrawn;
using qm::reliability::SmallLines;

constexpr int SettlePasses = 1000;  // up to about two seconds for the drag to settle

void ResizeBy(HeadlessDemo& demo, int dx, int dy) {
  HWND window = demo.Window();
  RECT outer = {};
  GetWindowRect(window, &outer);
  qm::seams::InjectResizeDragStart(window);
  qm::seams::InjectResizeDragTo(window, outer.right - outer.left + dx, outer.bottom - outer.top + dy);
  qm::seams::InjectResizeDragEnd(window);
  const int resets = demo.App() ? demo.App()->Hooks.ReleaseReset : 0;
  for (int i = 0; i < SettlePasses && !demo.QuitReceived() && demo.App()->Hooks.ReleaseReset == resets; ++i)
    demo.Settle(2);
  demo.Pump();
}

void AltEnter(HeadlessDemo& demo) {
  qm::seams::InjectKeyDown(demo.Window(), VK_RETURN, qm::seams::ModAlt);
  qm::seams::InjectKeyUp(demo.Window(), VK_RETURN, qm::seams::ModAlt);
  demo.Pump();
}

struct FaultCase {
  const char* Name;
  std::function<void()> Arm;                  // before the demo starts
  std::function<void(HeadlessDemo&)> Meet;    // after the first frames; may be empty
  bool Starts;                                // Startup succeeds
  int Warnings;                               // warning boxes shown
  int Errors;                                 // error boxes shown
  bool KeepsRunning;                          // still drawing frames at the end
  unsigned Lines;                             // lines that must still draw (when running)
  const char* DeviceType;                     // "HAL" or "REF" while running
  const char* ErrorText;                      // the error box's text, when there is one
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }

const char* const ExitText = "Could not reset the Direct3D device.\n\nThis sample will now exit.";

const FaultCase FaultCases[] = {
    {"NothingFails", [] {}, nullptr, true, 0, 0, true, AllLines, "HAL", nullptr},
    {"CreateDeviceFailsOnHal", [] { qm::seams::FailCreateDevice(Refused, 1, D3DDEVTYPE_HAL); }, nullptr, true, 1, 0,
     true, AllLines, "REF", nullptr},
    // The second failure is armed by the warning box of the first (see the responder).
    {"CreateDeviceFailsOnBoth", [] { qm::seams::FailCreateDevice(Refused, 1, D3DDEVTYPE_HAL); }, nullptr, false, 1, 1,
     false, 0, nullptr, nullptr},
    {"LargeFontAtlasFails", [] { qm::seams::FailCreateTexture(E_OUTOFMEMORY, 1); }, nullptr, true, 0, 0, true,
     SmallLines | Dot3Lines, "HAL", nullptr},
    {"Dot3AtlasFails", [] { qm::seams::FailCreateTexture(E_OUTOFMEMORY, 2); }, nullptr, true, 0, 0, true,
     SmallLines | LargeLine, "HAL", nullptr},
    {"Dot3HeightMapFails", [] { qm::seams::FailCreateTexture(E_OUTOFMEMORY, 3); }, nullptr, true, 0, 0, true,
     SmallLines | LargeLine, "HAL", nullptr},
    {"Dot3NormalMapFails", [] { qm::seams::FailCreateTexture(E_OUTOFMEMORY, 4); }, nullptr, true, 0, 0, true,
     SmallLines | LargeLine, "HAL", nullptr},
    {"SmallFontAtlasFails", [] { qm::seams::FailCreateTexture(E_OUTOFMEMORY, 5); }, nullptr, true, 0, 0, true,
     LargeLine | Dot3Lines, "HAL", nullptr},
    {"LargeFontVertexBufferFails", [] { qm::seams::FailCreateVertexBuffer(E_OUTOFMEMORY, 1); }, nullptr, true, 0, 0,
     true, SmallLines | Dot3Lines, "HAL", nullptr},
    {"Dot3VertexBufferFails", [] { qm::seams::FailCreateVertexBuffer(E_OUTOFMEMORY, 2); }, nullptr, true, 0, 0, true,
     SmallLines | LargeLine, "HAL", nullptr},
    {"SmallFontVertexBufferFails", [] { qm::seams::FailCreateVertexBuffer(E_OUTOFMEMORY, 3); }, nullptr, true, 0, 0,
     true, LargeLine | Dot3Lines, "HAL", nullptr},
    {"VertexBufferFailsAfterAResize", [] {},
     [](HeadlessDemo& demo) {
       qm::seams::FailCreateVertexBuffer(E_OUTOFMEMORY, 1);
       ResizeBy(demo, 30, 20);
     },
     true, 0, 0, true, SmallLines | Dot3Lines, "HAL", nullptr},
    {"ResetFailsAfterAResize", [] {},
     [](HeadlessDemo& demo) {
       qm::seams::FailReset(D3DERR_INVALIDCALL);
       ResizeBy(demo, 30, 20);
     },
     true, 0, 1, false, 0, nullptr, ExitText},
    {"LostInFullscreenAndBack", [] {},
     [](HeadlessDemo& demo) {
       AltEnter(demo);
       ASSERT_FALSE(demo.App()->IsWindowed);
       demo.Frame();
       const qm::soak::HookCounts before = demo.App()->Hooks;
       qm::seams::SetFullscreenDevicesLost(true);
       for (int i = 0; i < 3; ++i) demo.Frame();
       EXPECT_EQ(demo.App()->Hooks.ReleaseReset, before.ReleaseReset) << "reset while still lost";
       qm::seams::SetFullscreenDevicesLost(false);
       demo.Frame();
       EXPECT_EQ(demo.App()->Hooks.ReleaseReset, before.ReleaseReset + 1);
       EXPECT_EQ(demo.App()->Hooks.CreateReset, before.CreateReset + 1);
       demo.Frame();
       AltEnter(demo);
       EXPECT_TRUE(demo.App()->IsWindowed);
     },
     true, 0, 0, true, AllLines, "HAL", nullptr},
};

class FaultTable : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    qm::seams::ClearFaults();
    qm::seams::SetFullscreenDevicesLost(false);
    qm::seams::ClearModalLog();
    qm::seams::SetSizeMoveSettleMilliseconds(1);
    // OK to every box; the warning that the hardware device failed arms the reference device's
    // failure when the case asks for both.
    const bool failBoth = std::string(GetParam().Name) == "CreateDeviceFailsOnBoth";
    qm::seams::ModalResponder responder;
    responder.MessageBox = [failBoth](const qm::seams::ModalRecord& record) {
      if (failBoth && record.Text.find("Switching to the reference rasterizer") != std::string::npos)
        qm::seams::FailCreateDevice(Refused, 1, D3DDEVTYPE_REF);
      return IDOK;
    };
    qm::seams::SetModalResponder(responder);
  }

  void TearDown() override {
    qm::seams::ClearFaults();
    qm::seams::SetFullscreenDevicesLost(false);
    qm::seams::ClearModalResponder();
    qm::seams::SetSizeMoveSettleMilliseconds(250);
  }

  static std::vector<qm::seams::ModalRecord> Boxes(UINT icon) {
    std::vector<qm::seams::ModalRecord> boxes;
    for (const qm::seams::ModalRecord& record : qm::seams::ModalLog())
      if (record.Kind == qm::seams::ModalKind::MessageBox && (record.Flags & 0xF0) == icon) boxes.push_back(record);
    return boxes;
  }
};

TEST_P(FaultTable, ShowsWhatItMustAndLeavesNothing) {
  const FaultCase& c = GetParam();
  const qm::reliability::LiveCounts before = qm::reliability::LiveCounts::Now();
  {
    HeadlessDemo demo;
    c.Arm();
    const HRESULT started = demo.Start();
    EXPECT_EQ(SUCCEEDED(started), c.Starts) << std::hex << started;
    if (c.Starts) {
      for (int i = 0; i < 3; ++i) demo.Frame();
      EXPECT_EQ(qm::soak::CheckInvariants(*demo.App(), demo.Window()), "");
      if (c.Meet) c.Meet(demo);
      for (int i = 0; i < 3; ++i) demo.Frame();
    }
    EXPECT_EQ(qm::soak::CheckInvariants(*demo.App(), demo.Window()), "");

    const bool running = !demo.QuitReceived() && IsWindow(demo.Window());
    EXPECT_EQ(running, c.KeepsRunning);
    if (running && c.KeepsRunning) {
      const int stepped = demo.FramesStepped();
      EXPECT_TRUE(demo.Frame());
      EXPECT_EQ(demo.FramesStepped(), stepped + 1);
      EXPECT_EQ(LinesDrawn(demo.Window()) & c.Lines, c.Lines) << "lines drawn: " << LinesDrawn(demo.Window());
      EXPECT_EQ(std::string(demo.App()->DeviceStatsText).substr(0, 3), c.DeviceType);
    }
    demo.Close();
    const qm::soak::HookCounts hooks = demo.App()->Hooks;
    EXPECT_EQ(hooks.CreateDevice, hooks.DestroyDevice);
    EXPECT_EQ(hooks.Teardown, 1);
    EXPECT_EQ(qm::soak::CheckInvariants(*demo.App(), nullptr), "");
    demo.Destroy();
  }

  const auto warnings = Boxes(MB_ICONWARNING);
  const auto errors = Boxes(MB_ICONERROR);
  EXPECT_EQ(static_cast<int>(warnings.size()), c.Warnings);
  EXPECT_EQ(static_cast<int>(errors.size()), c.Errors);
  if (c.ErrorText && !errors.empty()) {
    EXPECT_EQ(errors[0].Text, c.ErrorText);
  }
  qm::reliability::ExpectNothingLeftSince(before);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(FaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.Name; });

// The program itself, when no device can be made at all: the warning, one error box, no window
// left, and exit code 0.
TEST(ProgramEntry, NoDeviceAtAllEndsWithOneErrorBoxAndExitCodeZero) {
  qm::seams::ClearModalLog();
  qm::seams::ModalResponder responder;
  responder.MessageBox = [](const qm::seams::ModalRecord& record) {
    if (record.Text.find("Switching to the reference rasterizer") != std::string::npos)
      qm::seams::FailCreateDevice(Refused, 1, D3DDEVTYPE_REF);
    return IDOK;
  };
  qm::seams::SetModalResponder(responder);
  qm::seams::FailCreateDevice(Refused, 1, D3DDEVTYPE_HAL);
  const size_t windowsBefore = qm::seams::LiveWindowCount();

  EXPECT_EQ(QuillmarkProgramEntry(), 0);

  // The entry leaves the application object to the end of the process; free it here.
  delete ActiveApplication;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  qm::seams::ClearModalResponder();
  qm::seams::ClearFaults();

  int errors = 0, warnings = 0;
  for (const qm::seams::ModalRecord& record : qm::seams::ModalLog()) {
    if (record.Kind != qm::seams::ModalKind::MessageBox) continue;
    errors += (record.Flags & 0xF0) == MB_ICONERROR;
    warnings += (record.Flags & 0xF0) == MB_ICONWARNING;
  }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(qm::seams::LiveWindowCount(), windowsBefore);
  EXPECT_EQ(qm::seams::LiveObjectCount(), 0);
}

// The program itself, run to its end by Esc waiting in the queue: exit code 0 and nothing left.
TEST(ProgramEntry, AnOrdinaryRunEndsWithExitCodeZeroAndNothingAlive) {
  const qm::reliability::LiveCounts before = qm::reliability::LiveCounts::Now();
  qm::seams::ClearModalLog();
  PostMessageA(nullptr, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(QuillmarkProgramEntry(), 0);
  EXPECT_EQ(ActiveApplication, nullptr);
  EXPECT_TRUE(qm::seams::ModalLog().empty());
  qm::reliability::ExpectNothingLeftSince(before);
}

}  // namespace
