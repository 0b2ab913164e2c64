// Destruction as a closing application does it (its menu destroyed, then its window): from then on
// the procedure hears only of the window going (hidden, deactivated, focus lost, WM_DESTROY,
// WM_NCDESTROY), never a size, move, paint or activation that would bring the application back
// to life, and after WM_NCDESTROY nothing at all, also once the window system has caught up.
#include <algorithm>
#include <set>

#include "platform/bridge/window_bridge.h"
#include "win32_fixture.h"

namespace qm::test {
namespace {

bool IsDestructionMessage(const Seen& s) {
  switch (s.message) {
    case WM_SHOWWINDOW:
    case WM_NCACTIVATE:
      return s.wParam == FALSE;
    case WM_ACTIVATE:
      return LOWORD(s.wParam) == WA_INACTIVE;
    case WM_ACTIVATEAPP:
      return s.wParam == FALSE;
    case WM_KILLFOCUS:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_DESTROY:
    case WM_NCDESTROY:
      return true;
    default:
      return false;
  }
}

class DestroyTest : public WindowTest {
 protected:
  HMENU Menu() {
    static const qm::res::MenuItem items[] = {{0, 40006, "E&xit\tESC"}};
    static const qm::res::MenuItem bar[] = {{MF_POPUP, 0, "&File", items, 1}};
    static bool registered = qm::res::RegisterResourceMenu(nullptr, 7101, bar);
    return registered ? LoadMenuA(nullptr, MAKEINTRESOURCE(7101)) : nullptr;
  }
  // The close: the menu goes, then the window; then the window system catches up (hiding, focus,
  // deferred deletion, timers) and the queue is dispatched.
  void Close(HWND w) {
    SeenMessages().clear();
    DestroyMenu(GetMenu(w));
    DestroyWindow(w);
    for (int i = 0; i < 5; ++i) {
      qm::seams::ProcessWindowSystemEvents(20);
      Pump();
    }
  }
  void ExpectOnlyDestruction(HWND w, const char* what) {
    bool gone = false;
    for (const Seen& s : SeenMessages()) {
      if (s.window != w) continue;
      EXPECT_FALSE(gone) << what << ": message 0x" << std::hex << s.message << " after WM_NCDESTROY";
      EXPECT_TRUE(IsDestructionMessage(s)) << what << ": message 0x" << std::hex << s.message << " wParam "
                                           << s.wParam << " during destruction";
      if (s.message == WM_NCDESTROY) gone = true;
    }
    EXPECT_TRUE(gone) << what;
    EXPECT_EQ(CountSeen(WM_DESTROY, w), 1u) << what;
    EXPECT_FALSE(IsWindow(w)) << what;
  }
};

TEST_F(DestroyTest, AClosingWindowHearsOnlyOfItsDestruction) {
  struct Case {
    const char* What;
    void (*Prepare)(HWND);
  } cases[] = {
      {"shown, active and focused", [](HWND) {}},
      {"minimized", [](HWND w) { qm::seams::InjectMinimize(w); }},
      {"restored after minimizing", [](HWND w) {
         qm::seams::InjectMinimize(w);
         qm::seams::InjectRestore(w);
       }},
      {"in the middle of a sizing drag", [](HWND w) {
         qm::seams::InjectResizeDragStart(w);
         qm::seams::InjectResizeDragTo(w, 700, 400);
       }},
      {"covering the screen", [](HWND w) { QmSystemWindowBridge()->EnterFullscreen(w, 0, {640, 480, 32}); }},
      {"deactivated", [](HWND) { qm::seams::InjectApplicationActive(false); }},
  };
  for (const Case& c : cases) {
    HWND w = MakeWindow(760, 265, kSizableStyle, Menu());
    ASSERT_TRUE(w) << c.What;
    Pump();
    c.Prepare(w);
    Pump();
    Close(w);
    ExpectOnlyDestruction(w, c.What);
    qm::seams::InjectApplicationActive(true);
  }
}

TEST_F(DestroyTest, DestroyedFromItsOwnCloseHandler) {
  // As the framework does it: WM_CLOSE destroys the menu and the window, then asks to quit.
  MessageHook() = [](HWND w, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CLOSE) return false;
    DestroyMenu(GetMenu(w));
    DestroyWindow(w);
    PostQuitMessage(0);
    *r = 0;
    return true;
  };
  HWND w = MakeWindow(760, 265, kSizableStyle, Menu());
  ASSERT_TRUE(w);
  Pump();
  SeenMessages().clear();
  qm::seams::InjectCloseBox(w);
  bool quit = false;
  for (int i = 0; i < 5; ++i) {
    qm::seams::ProcessWindowSystemEvents(20);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      DispatchMessageA(&msg);
    }
  }
  EXPECT_TRUE(quit);
  // Everything after the WM_CLOSE itself is destruction.
  const int close = IndexOfSeen(WM_CLOSE);
  ASSERT_GE(close, 0);
  SeenMessages().erase(SeenMessages().begin(), SeenMessages().begin() + close + 1);
  ExpectOnlyDestruction(w, "from WM_CLOSE");
}

}  // namespace
}  // namespace qm::test
