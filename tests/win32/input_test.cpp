// Input translation: the key table (virtual-key codes, Alt making system keys, lParam bits,
// auto-repeat, Shift and Caps Lock not changing letter codes), the mouse (WM_SETCURSOR first,
// client coordinates) and the default processing of keys and buttons.
#include "win32_fixture.h"

namespace qm::test {
namespace {

class InputTest : public WindowTest {
 protected:
  // Leaves each test with a shown window and an empty log, so the indexes and counts below concern
  // only the input it injects itself.
  void SetUp() override {
    WindowTest::SetUp();
    window_ = MakeWindow();
    ASSERT_TRUE(window_);
    Pump();
    SeenMessages().clear();
  }
  // The first key message the window received since the last clear.
  const Seen* FirstKey() {
    // The result points into the log, so it is good only until the log is cleared or grows;
    // KeyTable finishes with it before injecting the release.
    for (const auto& s : SeenMessages())
      if (s.message >= WM_KEYFIRST && s.message <= WM_KEYLAST) return &s;
    return nullptr;
  }
  HWND window_ = nullptr;
};

// Qt's code for A equals the virtual-key code, but its code for "!" does not name the 1 key: 0x21
// is VK_PRIOR (Page Up) in Win32, so passing it on unchanged would report the wrong key.
constexpr int kQtKeyA = 0x41, kQtKeyExclam = 0x21;
constexpr unsigned kShift = qm::seams::ModShift, kAlt = qm::seams::ModAlt, kCtrl = qm::seams::ModControl;

// Checks lParam field by field: repeat count in bits 0-15, scan code in 16-23, extended in 24, Alt
// held in 29, previous state in 30, release in 31. Left arrow thus gives 0x014B0001 and Alt+X
// gives 0x202D0001.
TEST_F(InputTest, KeyTable) {
  struct Case {
    int key;
    unsigned modifiers;
    UINT message;
    WPARAM virtualKey;
    int scan;
    // True for the arrow keys, which share their scan codes with keys of the numeric pad and are
    // told apart only by this bit.
    bool extended;
  } cases[] = {
      {'A', 0, WM_KEYDOWN, 0x41, 0x1E, false},
      {'A', kShift, WM_KEYDOWN, 0x41, 0x1E, false},
      {'Z', 0, WM_KEYDOWN, 0x5A, 0x2C, false},
      {'0', 0, WM_KEYDOWN, 0x30, 0x0B, false},
      {'9', 0, WM_KEYDOWN, 0x39, 0x0A, false},
      {VK_F1, 0, WM_KEYDOWN, VK_F1, 0x3B, false},
      {VK_F2, 0, WM_KEYDOWN, VK_F2, 0x3C, false},
      {VK_F12, 0, WM_KEYDOWN, VK_F12, 0x58, false},
      {VK_RETURN, 0, WM_KEYDOWN, VK_RETURN, 0x1C, false},
      {VK_ESCAPE, 0, WM_KEYDOWN, VK_ESCAPE, 0x01, false},
      {VK_SPACE, 0, WM_KEYDOWN, VK_SPACE, 0x39, false},
      {VK_TAB, 0, WM_KEYDOWN, VK_TAB, 0x0F, false},
      {VK_LEFT, 0, WM_KEYDOWN, VK_LEFT, 0x4B, true},
      {VK_UP, 0, WM_KEYDOWN, VK_UP, 0x48, true},
      {VK_RIGHT, 0, WM_KEYDOWN, VK_RIGHT, 0x4D, true},
      {VK_DOWN, 0, WM_KEYDOWN, VK_DOWN, 0x50, true},
      {VK_SHIFT, kShift, WM_KEYDOWN, VK_SHIFT, 0x2A, false},
      {VK_CONTROL, kCtrl, WM_KEYDOWN, VK_CONTROL, 0x1D, false},
      {VK_MENU, kAlt, WM_SYSKEYDOWN, VK_MENU, 0x38, false},
      {'X', kAlt, WM_SYSKEYDOWN, 0x58, 0x2D, false},
      {VK_RETURN, kAlt, WM_SYSKEYDOWN, VK_RETURN, 0x1C, false},
      {'O', kCtrl, WM_KEYDOWN, 0x4F, 0x18, false},
  };
  for (const auto& c : cases) {
    SeenMessages().clear();
    // Keeps the Alt rows from default processing, which would turn them into menu commands. The
    // messages are recorded all the same.
    MessageHook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      *r = 0;
      return m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCOMMAND;  // no menu bar here
    };
    qm::seams::InjectKeyDown(window_, c.key, c.modifiers);
    Pump();
    const Seen* k = FirstKey();
    ASSERT_TRUE(k) << "key " << c.key;
    EXPECT_EQ(k->message, c.message) << "key " << c.key;
    EXPECT_EQ(k->wParam, c.virtualKey) << "key " << c.key;
    EXPECT_EQ(k->lParam & 0xFFFF, 1) << "repeat count, key " << c.key;
    EXPECT_EQ((k->lParam >> 16) & 0xFF, c.scan) << "scan code, key " << c.key;
    EXPECT_EQ(((k->lParam >> 24) & 1) != 0, c.extended) << "extended, key " << c.key;
    EXPECT_EQ(((k->lParam >> 29) & 1) != 0, (c.modifiers & kAlt) != 0) << "context, key " << c.key;
    EXPECT_EQ((k->lParam >> 30) & 3, 0) << "previous state and transition, key " << c.key;
    // Ends the press before the next row, which may use the same key: the first two rows both
    // press A.
    qm::seams::InjectKeyUp(window_, c.key, c.modifiers);
    Pump();
  }
}

TEST_F(InputTest, CapsLockAndShiftKeepTheLetterCode) {
  // Caps Lock on: Qt reports the key as A with the text "A" and no modifier.
  qm::seams::InjectQtKey(window_, kQtKeyA, 0, true, false, "A");
  Pump();
  ASSERT_TRUE(FirstKey());
  EXPECT_EQ(FirstKey()->wParam, 0x41u);
  // Releases the key first, so the Shift+1 part starts with nothing held down.
  qm::seams::InjectQtKey(window_, kQtKeyA, 0, false, false, "A");
  Pump();
  // Shift+1: Qt names the key by the symbol it types.
  SeenMessages().clear();
  qm::seams::InjectQtKey(window_, kQtKeyExclam, kShift, true, false, "!");
  Pump();
  ASSERT_TRUE(FirstKey());
  // The expected code is that of the physical key, 0x31, not of the symbol typed with Shift.
  EXPECT_EQ(FirstKey()->wParam, static_cast<WPARAM>('1'));
}

TEST_F(InputTest, AutoRepeatAndRelease) {
  // Five events make four messages: a press, two repeats and one release. The repeat release that
  // Qt puts between repeats has to vanish, or a held key would look as if it were tapped.
  qm::seams::InjectKeyDown(window_, 'D');
  qm::seams::InjectKeyDown(window_, 'D', 0, true);
  qm::seams::InjectQtKey(window_, 'D', 0, false, true, "d");  // Qt's repeat release: not a key up
  qm::seams::InjectKeyDown(window_, 'D', 0, true);
  qm::seams::InjectKeyUp(window_, 'D');
  Pump();
  std::vector<Seen> keys;
  for (const auto& s : SeenMessages())
    if (s.message == WM_KEYDOWN || s.message == WM_KEYUP) keys.push_back(s);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ((keys[0].lParam >> 30) & 1, 0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(keys[static_cast<size_t>(i)].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ((keys[static_cast<size_t>(i)].lParam >> 30) & 1, 1) << "a repeat was down before";
  }
  EXPECT_EQ(keys[3].message, static_cast<UINT>(WM_KEYUP));
  // Both top bits are set on a release: the key was down before, and it is now going up.
  EXPECT_EQ((keys[3].lParam >> 30) & 3, 3);
}

TEST_F(InputTest, MouseAsksForTheCursorFirstAndUsesClientCoordinates) {
  qm::seams::InjectMouseMove(window_, 30, 40);
  Pump();
  const int setCursor = IndexOfSeen(WM_SETCURSOR);
  const int move = IndexOfSeen(WM_MOUSEMOVE);
  ASSERT_GE(setCursor, 0);
  ASSERT_GE(move, 0);
  // The window must get the chance to choose its cursor before it hears of the movement.
  EXPECT_LT(setCursor, move);
  const Seen& sc = SeenMessages()[static_cast<size_t>(setCursor)];
  // The low word tells which part of the window was hit, the high word which mouse message caused
  // the question.
  EXPECT_EQ(LOWORD(sc.lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(sc.lParam), WM_MOUSEMOVE);
  const Seen& mm = SeenMessages()[static_cast<size_t>(move)];
  EXPECT_EQ(GET_X_LPARAM(mm.lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(mm.lParam), 40);
  POINT cursor;
  ASSERT_TRUE(GetCursorPos(&cursor));
  // GetCursorPos answers in screen coordinates, so they are converted back to compare with the
  // injected client position. The pointer itself has to follow the injected move, not just the
  // message.
  ScreenToClient(window_, &cursor);
  EXPECT_EQ(cursor.x, 30);
  EXPECT_EQ(cursor.y, 40);
}

TEST_F(InputTest, MovesWaitingInTheQueueAreMerged) {
  // The queue is not emptied between the three moves, so they are still waiting together when Pump
  // runs and collapse into one message.
  qm::seams::InjectMouseMove(window_, 1, 1);
  qm::seams::InjectMouseMove(window_, 2, 2);
  qm::seams::InjectMouseMove(window_, 3, 3);
  Pump();
  EXPECT_EQ(CountSeen(WM_MOUSEMOVE), 1u);
}

TEST_F(InputTest, RightButtonReleaseAsksForTheContextMenu) {
  qm::seams::InjectMouseButton(window_, 2, true, 50, 60);
  qm::seams::InjectMouseButton(window_, 2, false, 50, 60);
  Pump();
  const int up = IndexOfSeen(WM_RBUTTONUP);
  const int context = IndexOfSeen(WM_CONTEXTMENU);
  ASSERT_GE(IndexOfSeen(WM_RBUTTONDOWN), 0);
  ASSERT_GE(context, 0);
  // The context menu request comes out of the default processing of the release, so a window that
  // handles WM_RBUTTONUP itself and does not pass it on would not get it that way.
  EXPECT_LT(up, context);
  // Button messages carry client coordinates but WM_CONTEXTMENU carries screen coordinates, hence
  // the conversion.
  POINT p{50, 60};
  ClientToScreen(window_, &p);
  const Seen& c = SeenMessages()[static_cast<size_t>(context)];
  EXPECT_EQ(GET_X_LPARAM(c.lParam), p.x);
  EXPECT_EQ(GET_Y_LPARAM(c.lParam), p.y);
}

TEST_F(InputTest, MenuKeyAsksForTheContextMenu) {
  // A key press has no position of its own, so the request is expected at the pointer, which is
  // placed first.
  qm::seams::InjectMouseMove(window_, 40, 30);
  qm::seams::InjectKeyDown(window_, VK_APPS);
  qm::seams::InjectKeyUp(window_, VK_APPS);
  Pump();
  const int at = IndexOfSeen(WM_CONTEXTMENU);
  ASSERT_GE(at, 0);
  POINT p{40, 30};
  ClientToScreen(window_, &p);
  EXPECT_EQ(GET_X_LPARAM(SeenMessages()[static_cast<size_t>(at)].lParam), p.x);
  EXPECT_EQ(GET_Y_LPARAM(SeenMessages()[static_cast<size_t>(at)].lParam), p.y);
}

// No hook is set, so the whole default chain runs: the system key becomes SC_CLOSE, that closes
// the window, and the handle is dead afterwards.
TEST_F(InputTest, AltF4ClosesThroughScClose) {
  qm::seams::InjectKeyDown(window_, VK_MENU, kAlt);
  qm::seams::InjectKeyDown(window_, VK_F4, kAlt);
  Pump();
  ASSERT_GE(IndexOfSeen(WM_SYSCOMMAND), 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(IndexOfSeen(WM_SYSCOMMAND))].wParam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_FALSE(IsWindow(window_));
}

TEST_F(InputTest, AltAloneAndAltLetterAskForTheMenuBar) {
  MessageHook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    return m == WM_SYSCOMMAND;  // recorded, not carried out
  };
  qm::seams::InjectKeyDown(window_, VK_MENU, kAlt);
  // Released with no modifiers, since Alt itself is no longer held once it is up.
  qm::seams::InjectKeyUp(window_, VK_MENU, 0);
  Pump();
  int at = IndexOfSeen(WM_SYSCOMMAND);
  ASSERT_GE(at, 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].wParam, static_cast<WPARAM>(SC_KEYMENU));
  // A zero lParam asks for the bar without choosing an entry; the letter case below carries the
  // character instead.
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].lParam, 0);
  SeenMessages().clear();
  qm::seams::InjectKeyDown(window_, VK_MENU, kAlt);
  qm::seams::InjectKeyDown(window_, 'F', kAlt);
  qm::seams::InjectKeyUp(window_, 'F', kAlt);
  qm::seams::InjectKeyUp(window_, VK_MENU, 0);
  Pump();
  at = IndexOfSeen(WM_SYSCOMMAND);
  ASSERT_GE(at, 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].wParam, static_cast<WPARAM>(SC_KEYMENU));
  // The letter arrives in lower case although the key was injected as F.
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].lParam, 'f');
  EXPECT_EQ(CountSeen(WM_SYSCOMMAND), 1u) << "Alt released after a letter opens nothing more";
  // Alt+Enter taken by an accelerator (never dispatched) still is not Alt alone.
  SeenMessages().clear();
  qm::seams::InjectKeyDown(window_, VK_MENU, kAlt);
  qm::seams::InjectKeyDown(window_, VK_RETURN, kAlt);
  // Moves the injected keys into the message queue without dispatching them, so the loop below can
  // take them out as an accelerator would.
  qm::seams::ProcessWindowSystemEvents();
  MSG msg;
  for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE); ++i) {
  }  // the accelerator's keys: taken, not dispatched
  // Only the releases reach the window now. Alt's release must still count as part of a
  // combination, so what was pressed in between cannot be judged from dispatched messages alone.
  qm::seams::InjectKeyUp(window_, VK_RETURN, kAlt);
  qm::seams::InjectKeyUp(window_, VK_MENU, 0);
  Pump();
  EXPECT_EQ(CountSeen(WM_SYSCOMMAND), 0u);
}

TEST_F(InputTest, ClipCursorKeepsThePointerInsideUntilReleased) {
  RECT window{};
  GetWindowRect(window_, &window);
  ASSERT_TRUE(ClipCursor(&window));
  POINT p{};
  // A position outside the clip rectangle is not refused but moved to the nearest point inside,
  // here the top left corner.
  ASSERT_TRUE(SetCursorPos(window.left - 50, window.top - 50));
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, window.left);
  EXPECT_EQ(p.y, window.top);
  // The pointer pushed out by a movement comes back to the edge.
  qm::seams::InjectMouseMove(window_, 5000, 10);
  ASSERT_TRUE(GetCursorPos(&p));
  // The right edge is exclusive, so the last column inside is right - 1: with right at 800 the
  // pointer stops at 799.
  EXPECT_EQ(p.x, window.right - 1);
  // A null rectangle lifts the limit, and the same kind of move then gets outside.
  ASSERT_TRUE(ClipCursor(nullptr));
  ASSERT_TRUE(SetCursorPos(window.left - 5, window.top - 5));
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, window.left - 5);
}

TEST_F(InputTest, SetCursorAnswersThePreviousCursor) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  // Sets a known starting state, as the cursor in use before the test is not known. Null is a
  // valid cursor meaning none, and it is handed back like any other.
  SetCursor(arrow);
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(SetCursor(arrow), nullptr);
}

TEST_F(InputTest, ActivationReachesEveryWindow) {
  qm::seams::InjectApplicationActive(false);
  qm::seams::InjectApplicationActive(true);
  std::vector<WPARAM> states;
  for (const auto& s : SeenMessages())
    if (s.message == WM_ACTIVATEAPP) states.push_back(s.wParam);
  ASSERT_GE(states.size(), 2u);
  // Only the last two entries are compared, so earlier activation messages do no harm. The log is
  // read without Pump, so the messages must have reached the window during the injection itself.
  EXPECT_EQ(states[states.size() - 2], static_cast<WPARAM>(FALSE));
  EXPECT_EQ(states.back(), static_cast<WPARAM>(TRUE));
}

}  // namespace
}  // namespace qm::test
