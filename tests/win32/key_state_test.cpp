// Held keys across focus changes and native-window replacement: a release that never reaches the
// window (it went to the native window being replaced, or to another application) must not leave
// a modifier held, or every later letter turns into a system key.
#include "win32_fixture.h"

namespace qm::test {
namespace {

constexpr unsigned kAlt = qm::seams::ModAlt, kCtrl = qm::seams::ModControl, kShift = qm::seams::ModShift;

class KeyStateTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = MakeWindow();
    ASSERT_TRUE(window_);
    Pump();
    SeenMessages().clear();
  }
  // The key messages the window received since the last clear, as (message, key) pairs.
  std::vector<std::pair<UINT, WPARAM>> Keys() {
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const auto& s : SeenMessages())
      if (s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST && s.message != WM_CHAR && s.message != WM_SYSCHAR)
        keys.emplace_back(s.message, s.wParam);
    return keys;
  }
  static bool Down(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }
  HWND window_ = nullptr;
};

TEST_F(KeyStateTest, ALetterAfterALostModifierReleaseIsAPlainKey) {
  struct Case {
    const char* What;
    int Modifier;
    unsigned Held;
  } cases[] = {
      {"Alt", VK_MENU, kAlt},
      {"Ctrl", VK_CONTROL, kCtrl},
      {"Shift", VK_SHIFT, kShift},
  };
  for (const Case& c : cases) {
    SeenMessages().clear();
    qm::seams::InjectKeyDown(window_, c.Modifier, c.Held);
    qm::seams::InjectKeyDown(window_, VK_RETURN, c.Held);
    qm::seams::InjectKeyUp(window_, VK_RETURN, c.Held);
    // The modifier's release went elsewhere; the next letter comes without the modifier.
    qm::seams::InjectKeyDown(window_, 'D');
    qm::seams::InjectKeyUp(window_, 'D');
    Pump();
    const auto keys = Keys();
    ASSERT_GE(keys.size(), 2u) << c.What;
    EXPECT_EQ(keys[keys.size() - 2], std::make_pair(static_cast<UINT>(WM_KEYDOWN), static_cast<WPARAM>('D'))) << c.What;
    EXPECT_EQ(keys.back(), std::make_pair(static_cast<UINT>(WM_KEYUP), static_cast<WPARAM>('D'))) << c.What;
    EXPECT_FALSE(Down(c.Modifier)) << c.What << " still counted as held";
  }
}

TEST_F(KeyStateTest, AltStillHeldKeepsMakingSystemKeys) {
  qm::seams::InjectKeyDown(window_, VK_MENU, kAlt);
  qm::seams::InjectKeyDown(window_, 'X', kAlt);
  qm::seams::InjectKeyUp(window_, 'X', kAlt);
  qm::seams::InjectKeyUp(window_, VK_MENU, 0);
  Pump();
  const std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSKEYUP, 'X'}, {WM_SYSKEYUP, VK_MENU}};
  EXPECT_EQ(Keys(), expected);
  EXPECT_FALSE(Down(VK_MENU));
}

TEST_F(KeyStateTest, LosingActivationReleasesEveryKey) {
  qm::seams::InjectKeyDown(window_, VK_MENU, kAlt);
  qm::seams::InjectKeyDown(window_, 'Q', kAlt);
  ASSERT_TRUE(Down(VK_MENU));
  ASSERT_TRUE(Down('Q'));
  qm::seams::InjectApplicationActive(false);
  qm::seams::InjectApplicationActive(true);
  EXPECT_FALSE(Down(VK_MENU));
  EXPECT_FALSE(Down('Q'));
  // Q pressed again after coming back is a fresh press, not a repeat.
  SeenMessages().clear();
  qm::seams::InjectKeyDown(window_, 'Q');
  Pump();
  ASSERT_FALSE(SeenMessages().empty());
  int at = IndexOfSeen(WM_KEYDOWN);
  ASSERT_GE(at, 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].lParam & (LPARAM(1) << 30), 0) << "previous-state bit";
  qm::seams::InjectKeyUp(window_, 'Q');
  Pump();
}

TEST_F(KeyStateTest, AltReleasedWhileTheWindowIsRestyledOpensNoMenu) {
  // Alt+Enter's round trip: the style switch replaces the native window, Alt's release lands on
  // the old one. The next letter must be a plain key and open nothing.
  MessageHook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    return m == WM_SYSCOMMAND;  // recorded, not carried out
  };
  const LONG_PTR style = GetWindowLongA(window_, GWL_STYLE);
  qm::seams::InjectKeyDown(window_, VK_MENU, kAlt);
  qm::seams::InjectKeyDown(window_, VK_RETURN, kAlt);
  SetWindowLongA(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 800, 600, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  Pump();
  SetWindowLongA(window_, GWL_STYLE, style);
  SetWindowPos(window_, HWND_NOTOPMOST, 10, 10, 700, 300, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  Pump();
  SeenMessages().clear();
  qm::seams::InjectKeyDown(window_, 'D');
  qm::seams::InjectKeyUp(window_, 'D');
  Pump();
  EXPECT_EQ(CountSeen(WM_SYSKEYDOWN), 0u);
  EXPECT_EQ(CountSeen(WM_SYSCOMMAND), 0u);
  EXPECT_EQ(CountSeen(WM_KEYDOWN), 1u);
  EXPECT_FALSE(Down(VK_MENU));
}

}  // namespace
}  // namespace qm::test
