// A recording window for the window-system tests: every message its procedure sees, in order,
// with default processing behind it (or a test's own handler in front).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "platform/win32/resources.h"
#include "platform/win32/test_seams.h"

namespace qm::test {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Seen>& SeenMessages() {
  static std::vector<Seen> seen;
  return seen;
}

// A handler that returns true has answered the message with *result.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>& MessageHook() {
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> hook;
  return hook;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SeenMessages().push_back({window, message, wParam, lParam});
  LRESULT result = 0;
  if (MessageHook() && MessageHook()(window, message, wParam, lParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

inline const char* TestClassName() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Win32 Test Window";
    registered = RegisterClassA(&wc) != 0;
  }
  return "Win32 Test Window";
}

constexpr DWORD kSizableStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

inline size_t CountSeen(UINT message, HWND window = nullptr) {
  size_t n = 0;
  for (const auto& s : SeenMessages())
    if (s.message == message && (!window || s.window == window)) ++n;
  return n;
}

inline int IndexOfSeen(UINT message, size_t from = 0) {
  const auto& seen = SeenMessages();
  for (size_t i = from; i < seen.size(); ++i)
    if (seen[i].message == message) return static_cast<int>(i);
  return -1;
}

// Dispatches everything waiting (WM_PAINT included) without waiting for more.
inline void Pump() {
  qm::seams::ProcessWindowSystemEvents();
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts as a freshly started program: not yet the active application, so its
    // first window hears WM_ACTIVATEAPP whatever an earlier test left active.
    qm::seams::InjectApplicationActive(false);
    SeenMessages().clear();
    MessageHook() = nullptr;
    qm::seams::ClearModalResponder();
    qm::seams::ClearModalLog();
  }
  void TearDown() override {
    MessageHook() = nullptr;
    for (HWND w : windows_)
      if (IsWindow(w)) DestroyWindow(w);
    // Leave nothing queued for the next test.
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    }
    qm::seams::ClearModalResponder();
  }

  // A window whose client area is width x height, made the way the framework makes its own.
  HWND MakeWindow(int width = 760, int height = 265, DWORD style = kSizableStyle, HMENU menu = nullptr) {
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, style, menu != nullptr);
    HWND w = CreateWindowExA(0, TestClassName(), "Test", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                             r.bottom - r.top, nullptr, menu, GetModuleHandleA(nullptr), nullptr);
    if (w) windows_.push_back(w);
    return w;
  }

  std::vector<HWND> windows_;
};

}  // namespace qm::test
