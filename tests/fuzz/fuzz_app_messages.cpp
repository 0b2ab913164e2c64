// Random sequences of what users and the window system do to the running demo: frames, resize
// drags, minimize and restore, Alt+Enter, F2 with random answers in the device dialog, the demo's
// keys (F with random fonts, sizes or Cancel), Enter and Space, focus loss, lost fullscreen
// devices, mouse moves, the context menu with a random item, commands, stray messages, and close;
// mixed in: faults armed for a later device creation, texture, vertex buffer or reset (so that
// the error boxes come up, and their exits), sizes at and beyond the largest back buffer, and
// input arriving while a modal phase (box, dialog, font dialog, menu) is open.
// After every step the hooks are in their pairs and the run-state flags agree with the window;
// after a close nothing is left alive. The demo keeps running from one input to the next (its
// start-up is too slow to repeat per input) and starts again after each close.
#include <fuzzer/FuzzedDataProvider.h>

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/d3d_res.h"
#include "platform/d3d8/test_seams.h"
#include "platform/win32/gdi_seams.h"
#include "platform/win32/test_seams.h"
#include "tests/fuzz/fuzz_setup.h"
#include "tools/soak/headless_demo.h"

namespace {

using qm::fuzz::Require;
using qm::soak::HeadlessDemo;

constexpr int MaxSteps = 24;
constexpr int SettlePasses = 20;
constexpr int SizingPasses = 250;

HeadlessDemo* Demo = nullptr;
size_t WindowsBefore = 0, GdiBefore = 0, IconsBefore = 0;
// The answers the responder gives come from the input of the step that opened the phase.
FuzzedDataProvider* Answers = nullptr;

const char* const Faces[] = {"Arial", "Liberation Serif", "Liberation Mono", "No Such Face", "",
                             "A face name far longer than any the font dialog would ever give back to the program"};

int Answer(int low, int high) { return Answers && Answers->remaining_bytes() ? Answers->ConsumeIntegralInRange(low, high) : low; }

void Key(int virtualKey, unsigned modifiers = 0);

// Modal phases nest at most this deep through the input below.
constexpr int MaxModalDepth = 2;
int ModalDepth = 0;

// Input that arrives while a modal phase is open, as its loop dispatches it: most often none.
// The window manager reaches the application window whatever is open (a drag of its frame, the
// focus); the user reaches it only past a message box without an owner, which leaves it usable
// (keys, the context menu, the close box), while a dialog or menu holds the input. (A minimize
// meanwhile is left out: a device made while the window is minimized counts it active until the
// next WM_SIZE, as the framework's rules have it.)
void WhileModal(bool windowUsable) {
  if (!Demo || !Demo->App() || ModalDepth >= MaxModalDepth || Answer(0, 3) != 0) return;
  HWND window = Demo->Window();
  if (!IsWindow(window)) return;
  ++ModalDepth;
  const int what = Answer(0, windowUsable ? 6 : 1);
  if (std::getenv("QM_FUZZ_TRACE")) std::fprintf(stderr, "while modal: %d\n", what);
  switch (what) {
    case 0: {
      RECT outer{};
      GetWindowRect(window, &outer);
      qm::seams::InjectResizeDragStart(window);
      qm::seams::InjectResizeDragTo(window, outer.right - outer.left + Answer(-200, 200), outer.bottom - outer.top + Answer(-100, 100));
      qm::seams::InjectResizeDragEnd(window);
      Demo->Settle(2);
      break;
    }
    case 1:
      qm::seams::InjectApplicationActive(Answer(0, 1) != 0);
      Demo->Settle(1);
      break;
    case 2: Key(VK_RETURN, qm::seams::ModAlt); break;
    case 3: Key(VK_F2); break;
    case 4: Key('F'); break;
    case 5: {
      const int x = Answer(0, 700), y = Answer(0, 250);
      qm::seams::InjectMouseButton(window, 2, true, x, y);
      qm::seams::InjectMouseButton(window, 2, false, x, y);
      Demo->Pump();
      break;
    }
    default: qm::seams::InjectCloseBox(window); Demo->Pump(); break;
  }
  --ModalDepth;
}

void InstallResponder() {
  qm::seams::ModalResponder responder;
  responder.MessageBox = [](const qm::seams::ModalRecord& record) {
    if (std::getenv("QM_FUZZ_TRACE")) std::fprintf(stderr, "box: %s\n", record.Text.c_str());
    WhileModal(true);
    return IDOK;
  };
  responder.Dialog = [](HWND dialog, const qm::seams::ModalRecord&) {
    WhileModal(false);
    if (!IsWindow(dialog)) return;
    const int controls[] = {ControlAdapterList, ControlDeviceList, ControlModeList, ControlMultisampleList};
    for (int i = Answer(0, 4); i > 0; --i) {
      const int what = Answer(0, 5);
      if (what < 4) {
        HWND combo = GetDlgItem(dialog, controls[what]);
        const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        if (count > 0) qm::seams::ChooseComboItem(combo, Answer(0, static_cast<int>(count) - 1));
      } else {
        qm::seams::ClickButton(GetDlgItem(dialog, what == 4 ? ControlWindowedButton : ControlFullscreenButton));
      }
    }
    const int end = Answer(0, 2);  // OK, Cancel, or left open (Esc)
    if (end < 2) qm::seams::ClickButton(GetDlgItem(dialog, end == 0 ? IDOK : IDCANCEL));
  };
  responder.FontDialog = [](const qm::seams::ModalRecord&, qm::seams::FontChoice* choice) {
    WhileModal(false);
    if (Answer(0, 3) == 0) return false;
    choice->Face = Faces[Answer(0, static_cast<int>(sizeof Faces / sizeof Faces[0]) - 1)];
    choice->PointSizeTenths = Answer(0, 1) ? Answer(10, 1000) : Answer(0, 2000);
    choice->Weight = Answer(0, 1) ? 700 : 400;
    choice->Italic = Answer(0, 1) != 0;
    return true;
  };
  responder.PopupMenu = [](const qm::seams::ModalRecord& record) -> UINT {
    WhileModal(false);
    if (record.ItemIds.empty()) return 0;
    return record.ItemIds[static_cast<size_t>(Answer(0, static_cast<int>(record.ItemIds.size()) - 1))];
  };
  qm::seams::SetModalResponder(responder);
}

void Check(const char* after) {
  const std::string problem = qm::soak::CheckInvariants(*Demo->App(), Demo->Window());
  if (!problem.empty()) qm::fuzz::Finding(std::string("after ") + after + ": " + problem);
  const CMyD3DApplication& app = *Demo->App();
  if (!Demo->QuitReceived()) {
    Require(CD3DApplication::PauseCount == 0, std::string("paused after ") + after);
    Require(!app.Device || app.IsReady, std::string("not ready with a device and no pause after ") + after);
  }
}

void Start() {
  Demo = new HeadlessDemo();
  qm::seams::ClearFaults();
  qm::seams::SetFullscreenDevicesLost(false);
  qm::seams::InjectApplicationActive(true);
  Require(SUCCEEDED(Demo->Start()), "the demo did not start");
  Check("start-up");
}

// After a close: the loop got WM_QUIT, the demo is destroyed, and the platform holds nothing.
void Finish() {
  Require(Demo->Close(), "no WM_QUIT after the close");
  Check("the close");
  Demo->Destroy();
  delete Demo;
  Demo = nullptr;
  qm::seams::SetFullscreenDevicesLost(false);
  qm::seams::ClearModalLog();
  Require(qm::seams::LiveObjectCount() == 0, "Direct3D objects alive after the close");
  Require(qm::seams::LiveGdiObjectCount() == GdiBefore, "GDI objects alive after the close");
  Require(qm::seams::LiveIconCount() == IconsBefore, "icons alive after the close");
  Require(qm::seams::LiveWindowCount() == WindowsBefore, "windows alive after the close");
}

void Key(int virtualKey, unsigned modifiers) {
  if (!Demo || !IsWindow(Demo->Window())) return;
  qm::seams::InjectKeyDown(Demo->Window(), virtualKey, modifiers);
  qm::seams::InjectKeyUp(Demo->Window(), virtualKey, modifiers);
  Demo->Pump();
}

void Resize(FuzzedDataProvider& data) {
  HWND window = Demo->Window();
  const int before = Demo->App()->Hooks.ReleaseReset;
  qm::seams::InjectResizeDragStart(window);
  for (int i = data.ConsumeIntegralInRange(1, 3); i > 0; --i)
    qm::seams::InjectResizeDragTo(window, data.ConsumeIntegralInRange(1, 1400), data.ConsumeIntegralInRange(1, 1000));
  qm::seams::InjectResizeDragEnd(window);
  for (int i = 0; i < SettlePasses && !Demo->QuitReceived() && Demo->App()->Hooks.ReleaseReset == before; ++i)
    Demo->Settle(1);
}

// One step; false once the window is closed.
bool Step(FuzzedDataProvider& data) {
  HWND window = Demo->Window();
  const char* what = "?";
  switch (data.ConsumeIntegralInRange(0, 19)) {
    case 0:
    case 1:
      what = "frames";
      for (int i = data.ConsumeIntegralInRange(1, 3); i > 0; --i) Demo->Frame();
      break;
    case 2:
      what = "a resize";
      Resize(data);
      break;
    case 3:
      what = "minimize";
      qm::seams::InjectMinimize(window);
      Demo->Settle(1);
      break;
    case 4:
      what = "restore";
      qm::seams::InjectRestore(window);
      Demo->Settle(1);
      break;
    case 5:
      what = "Alt+Enter";
      Key(VK_RETURN, qm::seams::ModAlt);
      break;
    case 6:
      what = "F2";
      Key(VK_F2);
      break;
    case 7:
    case 8: {
      what = "a demo key";
      Key(data.PickValueInArray({'D', 'X', 'C', 'A', 'Z', 'F'}), data.ConsumeBool() ? qm::seams::ModShift : 0);
      break;
    }
    case 9:
      what = "Enter or Space";
      Key(data.ConsumeBool() ? VK_RETURN : VK_SPACE);
      break;
    case 10:
      what = "focus";
      qm::seams::InjectApplicationActive(data.ConsumeBool());
      Demo->Settle(1);
      break;
    case 11:
      what = "device loss";
      qm::seams::SetFullscreenDevicesLost(data.ConsumeBool());
      Demo->Frame();
      break;
    case 12:
      what = "the mouse";
      qm::seams::InjectMouseMove(window, data.ConsumeIntegralInRange(-50, 900), data.ConsumeIntegralInRange(-50, 400));
      Demo->Pump();
      break;
    case 13: {
      what = "the context menu";
      const int x = data.ConsumeIntegralInRange(0, 700), y = data.ConsumeIntegralInRange(0, 250);
      qm::seams::InjectMouseButton(window, 2, true, x, y);
      qm::seams::InjectMouseButton(window, 2, false, x, y);
      Demo->Pump();
      break;
    }
    case 14:
      what = "a command";
      PostMessageA(window, WM_COMMAND,
                   MAKEWPARAM(data.PickValueInArray({CommandChangeDevice, CommandToggleFullscreen, CommandGoStop,
                                                     CommandSingleStep, CommandOpenFile, 40007}),
                              data.ConsumeIntegralInRange(0, 1)),
                   0);
      Demo->Pump();
      break;
    case 15: {
      what = "a stray message";
      const UINT message = data.PickValueInArray<UINT>({WM_ACTIVATEAPP, WM_SETCURSOR, WM_NCHITTEST, WM_POWERBROADCAST,
                                                        WM_SYSCOMMAND, WM_MOUSEMOVE, WM_PAINT, WM_KEYDOWN, WM_CHAR,
                                                        WM_CONTEXTMENU, WM_SYSKEYDOWN});
      WPARAM wParam = data.ConsumeIntegral<uint32_t>();
      if (message == WM_SYSCOMMAND) wParam = data.PickValueInArray<WPARAM>({SC_KEYMENU, SC_MAXIMIZE, SC_MONITORPOWER, SC_MOVE, SC_SIZE});
      // In a window these open the menu bar, whose menu then stays open (and the demo paused)
      // until the user closes it: a state of its own, not a stray message. In fullscreen the
      // framework must swallow them.
      const bool opensMenu = (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) || message == WM_SYSKEYDOWN;
      if (opensMenu && Demo->App()->IsWindowed) break;
      SendMessageA(window, message, wParam, static_cast<LPARAM>(data.ConsumeIntegral<uint32_t>()));
      Demo->Pump();
      break;
    }
    case 16:
      what = "a resize without a drag";
      SetWindowPos(window, nullptr, 0, 0, data.ConsumeIntegralInRange(1, 1400), data.ConsumeIntegralInRange(1, 1000),
                   SWP_NOMOVE | SWP_NOZORDER);
      Demo->Pump();
      break;
    case 17: {
      what = "a fault";
      const HRESULT code = data.PickValueInArray<HRESULT>(
          {E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY, D3DERR_NOTAVAILABLE, D3DERR_INVALIDCALL, E_FAIL});
      const int nth = data.ConsumeIntegralInRange(1, 3);
      switch (data.ConsumeIntegralInRange(0, 3)) {
        case 0:
          qm::seams::FailCreateDevice(code, nth,
                                      data.PickValueInArray({static_cast<D3DDEVTYPE>(0), D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
          break;
        case 1: qm::seams::FailCreateTexture(code, nth); break;
        case 2: qm::seams::FailCreateVertexBuffer(code, nth); break;
        default: qm::seams::FailReset(code, nth); break;
      }
      // Mostly met at once, by what makes devices, resources and resets.
      switch (data.ConsumeIntegralInRange(0, 5)) {
        case 0: Resize(data); break;
        case 1: Key(VK_F2); break;
        case 2: Key(VK_RETURN, qm::seams::ModAlt); break;
        case 3: Key('F'); break;
        case 4:
          SetWindowPos(window, nullptr, 0, 0, data.ConsumeIntegralInRange(100, 1000), data.ConsumeIntegralInRange(100, 700),
                       SWP_NOMOVE | SWP_NOZORDER);
          Demo->Pump();
          break;
        default: break;  // left for a later step
      }
      break;
    }
    case 18: {
      // At and beyond the largest back buffer in one direction (the other kept small, so that
      // the frame stays affordable), and the ends of the int range.
      what = "a size at the edge";
      const int edge = data.PickValueInArray({8191, 8192, 8193, 8200, 11520, 30000, INT_MAX, INT_MIN, 0, -1});
      const int other = data.ConsumeIntegralInRange(1, 300);
      const bool wide = data.ConsumeBool();
      const int x = data.PickValueInArray({0, 100, -8192, 8192, INT_MAX, INT_MIN});
      const int y = data.PickValueInArray({0, 100, -8192, 8192, INT_MAX, INT_MIN});
      SetWindowPos(window, nullptr, x, y, wide ? edge : other, wide ? other : edge, SWP_NOZORDER);
      Demo->Pump();
      break;
    }
    default: {
      if (data.ConsumeIntegralInRange(0, 3) != 0) break;  // closing is the rarest step
      what = "a close";
      switch (data.ConsumeIntegralInRange(0, 3)) {
        case 0: Key(VK_ESCAPE); break;
        case 1: qm::seams::InjectCloseBox(window); break;
        case 2: Key(VK_F4, qm::seams::ModAlt); break;
        default: Key('X', qm::seams::ModAlt); break;
      }
      Demo->Pump();
      break;
    }
  }
  // A geometry change the program did not ask for is a sizing drag to the window system, which
  // ends it (WM_EXITSIZEMOVE) only once the geometry has been still for a while: wait for that.
  for (int i = 0; i < SizingPasses && !Demo->QuitReceived() && CD3DApplication::PauseCount > 0; ++i) Demo->Settle(2);
  // QM_FUZZ_TRACE=1 names each step, for reading a finding's input.
  static const bool trace = std::getenv("QM_FUZZ_TRACE") != nullptr;
  if (trace) {
    RECT client{};
    GetClientRect(Demo->Window(), &client);
    std::fprintf(stderr, "step: %s (client %ldx%ld, %s)\n", what, static_cast<long>(client.right),
                 static_cast<long>(client.bottom), Demo->App()->IsWindowed ? "windowed" : "fullscreen");
  }
  if (!Demo->QuitReceived()) Check(what);
  return !Demo->QuitReceived();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qm::fuzz::UseHeadlessWindowSystem();
  qm::seams::SetSizeMoveSettleMilliseconds(1);
  InstallResponder();
  GdiBefore = qm::seams::LiveGdiObjectCount();
  IconsBefore = qm::seams::LiveIconCount();
  WindowsBefore = qm::seams::LiveWindowCount();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  Answers = &data;
  // A fault armed by an earlier input and never met is not this input's.
  qm::seams::ClearFaults();
  ModalDepth = 0;
  if (!Demo) Start();
  bool open = true;
  for (int step = 0; step < MaxSteps && open && data.remaining_bytes() > 0; ++step) open = Step(data);
  if (!open) Finish();
  if (std::getenv("QM_FUZZ_TRACE"))
    std::fprintf(stderr, "input done: resident %llu MiB\n",
                 static_cast<unsigned long long>(qm::soak::ResidentBytes() >> 20));
  Answers = nullptr;
  return 0;
}
