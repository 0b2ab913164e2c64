// The procedure's limits (WM_GETMINMAXINFO) are asked for again at the start of every sizing drag
// and whenever the window's minimum size is worked out anew, so an answer that changed is honoured.
#include "win32_fixture.h"

namespace qm::test {
namespace {

POINT& MinimumAnswer() {
  static POINT minimum{100, 100};
  return minimum;
}

// {0, 0}: the procedure leaves the default maximum.
POINT& MaximumAnswer() {
  static POINT maximum{0, 0};
  return maximum;
}
// The default maximum the window system offered in the last WM_GETMINMAXINFO.
POINT& DefaultMaximum() {
  static POINT maximum{0, 0};
  return maximum;
}

class MinMaxTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MinimumAnswer() = POINT{100, 100};
    MaximumAnswer() = POINT{0, 0};
    MessageHook() = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
      if (m != WM_GETMINMAXINFO) return false;
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize = MinimumAnswer();
      DefaultMaximum() = info->ptMaxTrackSize;
      if (MaximumAnswer().x > 0) info->ptMaxTrackSize = MaximumAnswer();
      return false;
    };
    window_ = MakeWindow();
    ASSERT_TRUE(window_);
    Pump();
    SeenMessages().clear();
  }
  SIZE Outer() {
    RECT r{};
    GetWindowRect(window_, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // Out first, then in to the size asked for: the drag begins with a change the window system
  // allows whatever the limits it knew before.
  void Drag(int width, int height) {
    const SIZE outer = Outer();
    qm::seams::InjectResizeDragStart(window_);
    qm::seams::InjectResizeDragTo(window_, outer.cx + 40, outer.cy + 30);
    qm::seams::InjectResizeDragTo(window_, width, height);
    qm::seams::InjectResizeDragEnd(window_);
    Pump();
  }
  HWND window_ = nullptr;
};

TEST_F(MinMaxTest, EachDragAsksForTheLimitsAgain) {
  struct Step {
    POINT Minimum;  // the procedure's answer from now on
    int DragWidth, DragHeight;
    LONG OuterWidth, OuterHeight;  // at least this big after the drag
  } steps[] = {
      {{500, 300}, 200, 150, 500, 300},
      {{300, 200}, 320, 210, 320, 210},  // a smaller minimum lets the window shrink again
      {{150, 120}, 120, 110, 150, 120},
  };
  for (const Step& s : steps) {
    MinimumAnswer() = s.Minimum;
    SeenMessages().clear();
    Drag(s.DragWidth, s.DragHeight);
    const int ask = IndexOfSeen(WM_GETMINMAXINFO);
    const int enter = IndexOfSeen(WM_ENTERSIZEMOVE);
    ASSERT_GE(ask, 0) << "minimum " << s.Minimum.x;
    ASSERT_GE(enter, 0);
    EXPECT_LT(ask, enter) << "the limits come before the sizing loop begins";
    EXPECT_EQ(CountSeen(WM_ENTERSIZEMOVE), 1u);
    const SIZE outer = Outer();
    EXPECT_EQ(outer.cx, std::max(s.OuterWidth, static_cast<LONG>(s.DragWidth))) << "minimum " << s.Minimum.x;
    EXPECT_EQ(outer.cy, std::max(s.OuterHeight, static_cast<LONG>(s.DragHeight))) << "minimum " << s.Minimum.x;
    // What the procedure was told last is the size it has.
    const int size = IndexOfSeen(WM_SIZE);
    ASSERT_GE(size, 0);
    EXPECT_LT(enter, size) << "no WM_SIZE of the drag before WM_ENTERSIZEMOVE";
    RECT client{};
    GetClientRect(window_, &client);
    LPARAM last = 0;
    for (const auto& seen : SeenMessages())
      if (seen.message == WM_SIZE) last = seen.lParam;
    EXPECT_EQ(last, MAKELPARAM(client.right, client.bottom));
  }
}

TEST_F(MinMaxTest, AStyleChangeAsksForTheLimitsAgain) {
  MinimumAnswer() = POINT{400, 250};
  const LONG_PTR style = GetWindowLongA(window_, GWL_STYLE);
  SetWindowLongA(window_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MINIMIZEBOX));
  ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED));
  Pump();
  EXPECT_GE(CountSeen(WM_GETMINMAXINFO), 1u);
  // The new minimum holds for the program's own sizing too.
  ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER));
  Pump();
  const SIZE outer = Outer();
  EXPECT_GE(outer.cx, 400);
  EXPECT_GE(outer.cy, 250);
}

// The maximum track size holds as the minimum does: for a drag and for the program's own sizing.
// The default one lets the window be as large as the desktop, within what the device can draw.
TEST_F(MinMaxTest, TheMaximumTrackSizeHoldsToo) {
  MaximumAnswer() = POINT{600, 400};
  Drag(900, 700);
  SIZE outer = Outer();
  EXPECT_EQ(outer.cx, 600);
  EXPECT_EQ(outer.cy, 400);
  ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 1000, 800, SWP_NOMOVE | SWP_NOZORDER));
  Pump();
  outer = Outer();
  EXPECT_EQ(outer.cx, 600);
  EXPECT_EQ(outer.cy, 400);

  // A frame change asks for the limits again; the procedure now leaves the default.
  MaximumAnswer() = POINT{0, 0};
  ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED));
  Pump();
  Drag(30000, 30000);
  EXPECT_GT(DefaultMaximum().x, 600);
  EXPECT_GT(DefaultMaximum().y, 400);
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_LE(client.right, 8192);
  EXPECT_LE(client.bottom, 8192);
  EXPECT_GT(client.right, 600);
}

}  // namespace
}  // namespace qm::test
