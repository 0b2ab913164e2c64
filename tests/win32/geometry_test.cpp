// Window geometry: adjusted rectangles give exact client sizes, reading and setting the window
// rectangle round-trips, the style switches between the captioned and the popup frame, the
// minimum track size holds, and an interactive resize is bracketed by WM_ENTERSIZEMOVE /
// WM_EXITSIZEMOVE while the program's own changes are not.
#include "win32_fixture.h"

#include <climits>

namespace qm::test {
namespace {

class GeometryTest : public WindowTest {};

// A client rectangle starts at (0, 0), so right and bottom are the width and height. If the call
// fails, the result stays all zeros.
RECT ClientOf(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

// In screen coordinates, frame included, so the width is right - left and not right alone.
RECT WindowRectOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

const qm::res::MenuItem kFileItems[] = {{0, 40011, "&Open file...\tCtrl+O"}, {MF_SEPARATOR}, {0, 40006, "E&xit\tESC"}};
// The closing 3 is the number of entries in kFileItems and must change with it.
const qm::res::MenuItem kMenu[] = {{MF_POPUP, 0, "&File", kFileItems, 3}};

// MakeWindow is given the wanted client size, and the frame and menu bar have to be added around
// it. The first two cases differ only in the menu, so a forgotten or doubly counted menu bar shows
// up as a wrong client height.
TEST_F(GeometryTest, AdjustedRectangleGivesTheExactClientSize) {
  ASSERT_TRUE(qm::res::RegisterResourceMenu(nullptr, 7141, kMenu));
  struct Case {
    int width, height;
    DWORD style;
    bool menu;
  } cases[] = {
      {760, 265, kSizableStyle, true},
      {760, 265, kSizableStyle, false},
      {400, 300, kSizableStyle, true},
      {640, 480, WS_POPUP | WS_VISIBLE, false},
      {123, 77, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, false},
  };
  for (const auto& c : cases) {
    HMENU menu = c.menu ? LoadMenuA(nullptr, MAKEINTRESOURCE(7141)) : nullptr;
    HWND w = MakeWindow(c.width, c.height, c.style, menu);
    ASSERT_TRUE(w);
    Pump();
    const RECT client = ClientOf(w);
    EXPECT_EQ(client.right, c.width) << c.width << "x" << c.height << " menu " << c.menu;
    EXPECT_EQ(client.bottom, c.height) << c.width << "x" << c.height << " menu " << c.menu;
    EXPECT_EQ(GetMenu(w), menu);
    DestroyWindow(w);
    if (menu) DestroyMenu(menu);
  }
}

// Extreme rectangles saturate at the ends of the int range instead of overflowing.
TEST_F(GeometryTest, AdjustingTheWholeIntRangeSaturates) {
  for (const DWORD style : {kSizableStyle, static_cast<DWORD>(WS_POPUP)}) {
    // The edges already sit at the limits, so adding any border or menu height would wrap round:
    // INT_MIN minus a caption height would turn into a large positive top.
    RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    ASSERT_TRUE(AdjustWindowRect(&r, style, TRUE));
    EXPECT_EQ(r.left, INT_MIN);
    EXPECT_EQ(r.top, INT_MIN);
    EXPECT_EQ(r.right, INT_MAX);
    EXPECT_EQ(r.bottom, INT_MAX);
  }
  HWND w = MakeWindow();
  Pump();
  // Only the success of both calls is checked, not the values: once a coordinate has been held at
  // the limit, the way back need not give the starting point.
  POINT far{INT_MAX, INT_MIN};
  EXPECT_TRUE(ClientToScreen(w, &far));
  EXPECT_TRUE(ScreenToClient(w, &far));
}

// Sizes and positions at and beyond the ends of the int range: the window stays within its
// maximum track size (never wider or taller than the device can draw) and keeps answering.
TEST_F(GeometryTest, ExtremeSizesAndPositionsAreHeldToTheTrackSizes) {
  HWND w = MakeWindow();
  Pump();
  // Covers both ends of the range: INT_MIN as a negative size, INT_MAX as a position to which a
  // width is then added, 8193 as one more than the 8192 limit, and 1 x 1 as smaller than the
  // frame.
  struct Case {
    int x, y, width, height;
  } cases[] = {
      {0, 0, INT_MAX, INT_MAX},     {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {INT_MIN, INT_MAX, 30000, 30000}, {0, 0, 8193, 8193},           {-5, -5, 1, 1},
  };
  for (const Case& c : cases) {
    // An impossible size is not an error; the call succeeds and the size is adjusted.
    EXPECT_TRUE(SetWindowPos(w, nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE));
    Pump();
    const RECT client = ClientOf(w);
    EXPECT_LE(client.right, 8192) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    EXPECT_LE(client.bottom, 8192) << c.x << "," << c.y << " " << c.width << "x" << c.height;
    const RECT outer = WindowRectOf(w);
    // Would fail if left + width overflowed, since right would then wrap to a negative number.
    EXPECT_LE(outer.left, outer.right);
    EXPECT_LE(outer.top, outer.bottom);
  }
  // And a sensible size is honoured again afterwards.
  ASSERT_TRUE(SetWindowPos(w, nullptr, 10, 10, 500, 400, SWP_NOZORDER));
  Pump();
  const RECT outer = WindowRectOf(w);
  // SetWindowPos takes the outer size, so the 500 x 400 is found in the window rectangle and not
  // in the client area.
  EXPECT_EQ(outer.right - outer.left, 500);
  EXPECT_EQ(outer.bottom - outer.top, 400);
}

TEST_F(GeometryTest, SettingTheRectangleJustReadChangesNothing) {
  HWND w = MakeWindow();
  Pump();
  const RECT before = WindowRectOf(w);
  const RECT clientBefore = ClientOf(w);
  // Drops the messages of the window's creation, so a WM_SIZE counted below can only come from the
  // call being tested.
  SeenMessages().clear();
  ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, before.left, before.top, before.right - before.left,
                           before.bottom - before.top, SWP_SHOWWINDOW));
  Pump();
  EXPECT_TRUE(Same(WindowRectOf(w), before));
  EXPECT_TRUE(Same(ClientOf(w), clientBefore));
  EXPECT_EQ(CountSeen(WM_SIZE), 0u);
  EXPECT_EQ(CountSeen(WM_ENTERSIZEMOVE), 0u);
}

TEST_F(GeometryTest, ProgramResizeReportsTheNewClientSize) {
  HWND w = MakeWindow();
  Pump();
  RECT r = WindowRectOf(w);
  // The default window has a 760 x 265 client area, so what is left over is the frame. With an
  // outer size of 776 x 304 that would be 16 and 39, and 516 x 239 would be requested to get a 500
  // x 200 client area.
  const int frameW = (r.right - r.left) - 760, frameH = (r.bottom - r.top) - 265;
  ASSERT_TRUE(SetWindowPos(w, nullptr, r.left, r.top, 500 + frameW, 200 + frameH, SWP_NOZORDER));
  // Read before Pump: the new size must hold as soon as SetWindowPos returns. The reading after
  // Pump makes sure that late window system events do not bring the old size back.
  EXPECT_EQ(ClientOf(w).right, 500);
  EXPECT_EQ(ClientOf(w).bottom, 200);
  Pump();
  EXPECT_EQ(ClientOf(w).right, 500);
  ASSERT_GE(IndexOfSeen(WM_SIZE), 0);
  EXPECT_EQ(SeenMessages().back().window, w);
  EXPECT_EQ(CountSeen(WM_ENTERSIZEMOVE), 0u) << "a program's resize is not an interactive one";
}

TEST_F(GeometryTest, StyleSwitchesBetweenCaptionedAndPopup) {
  HWND w = MakeWindow();
  Pump();
  const RECT windowed = WindowRectOf(w);
  // Kept for the way back. The check below asks only that the sizable bits are included, as the
  // window may carry others.
  const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
  EXPECT_EQ(style & kSizableStyle, kSizableStyle);
  const DWORD popup = WS_POPUP | WS_SYSMENU | WS_VISIBLE;
  // Changing the style does not resize the window; the SetWindowPos that follows gives it the
  // rectangle to go with the new frame.
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG_PTR>(popup));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), popup);
  ASSERT_TRUE(SetWindowPos(w, HWND_TOPMOST, 0, 0, 800, 600, SWP_SHOWWINDOW));
  Pump();
  // Frameless: the window rectangle is the client area.
  const RECT full = WindowRectOf(w);
  EXPECT_EQ(full.right - full.left, 800);
  EXPECT_EQ(full.bottom - full.top, 600);
  EXPECT_EQ(ClientOf(w).right, 800);
  EXPECT_EQ(ClientOf(w).bottom, 600);
  // And back, to the rectangle it had.
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG_PTR>(style));
  ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, windowed.left, windowed.top, windowed.right - windowed.left,
                           windowed.bottom - windowed.top, SWP_SHOWWINDOW));
  Pump();
  EXPECT_EQ(ClientOf(w).right, 760);
  EXPECT_EQ(ClientOf(w).bottom, 265);
}

TEST_F(GeometryTest, InteractiveResizeIsBracketedAndKeepsTheMinimumSize) {
  // Only fills in the minimum and returns false, so normal processing continues with the changed
  // structure. It is installed before the window exists, so it also sees queries made during
  // creation.
  MessageHook() = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
    if (m == WM_GETMINMAXINFO) reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{100, 100};
    return false;
  };
  HWND w = MakeWindow();
  Pump();
  SeenMessages().clear();
  qm::seams::InjectResizeDragStart(w);
  qm::seams::InjectResizeDragTo(w, 600, 400);
  qm::seams::InjectResizeDragTo(w, 50, 40);  // below the minimum track size
  // Two drag steps belong to one bracket, which stays open until the drag ends.
  EXPECT_EQ(CountSeen(WM_EXITSIZEMOVE), 0u);
  qm::seams::InjectResizeDragEnd(w);
  const int enter = IndexOfSeen(WM_ENTERSIZEMOVE);
  const int size = IndexOfSeen(WM_SIZE);
  const int exit = IndexOfSeen(WM_EXITSIZEMOVE);
  ASSERT_GE(enter, 0);
  ASSERT_GE(exit, 0);
  // A missing WM_SIZE fails here too: IndexOfSeen would give a negative index, which is not
  // greater than enter.
  EXPECT_LT(enter, size);
  EXPECT_LT(size, exit);
  EXPECT_EQ(CountSeen(WM_ENTERSIZEMOVE), 1u);
  EXPECT_EQ(CountSeen(WM_EXITSIZEMOVE), 1u);
  const RECT r = WindowRectOf(w);
  // The track size limits the outer window, so the window rectangle is compared, not the client
  // area.
  EXPECT_GE(r.right - r.left, 100);
  EXPECT_GE(r.bottom - r.top, 100);
}

TEST_F(GeometryTest, MinimizeAndRestoreReportTheirSizes) {
  HWND w = MakeWindow();
  Pump();
  SeenMessages().clear();
  qm::seams::InjectMinimize(w);
  EXPECT_TRUE(IsIconic(w));
  int at = IndexOfSeen(WM_SIZE);
  ASSERT_GE(at, 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  // Without this, the search below would find the WM_SIZE of the minimizing again.
  SeenMessages().clear();
  qm::seams::InjectRestore(w);
  EXPECT_FALSE(IsIconic(w));
  at = IndexOfSeen(WM_SIZE);
  ASSERT_GE(at, 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].wParam, static_cast<WPARAM>(SIZE_RESTORED));
  // The client width is in the low word and the height in the high word: 265 * 65536 + 760 =
  // 17367800.
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].lParam, MAKELPARAM(760, 265));
  EXPECT_EQ(CountSeen(WM_ENTERSIZEMOVE), 0u);
}

TEST_F(GeometryTest, ScreenAndClientCoordinatesAreInverse) {
  HWND w = MakeWindow();
  Pump();
  POINT p{10, 20};
  ASSERT_TRUE(ClientToScreen(w, &p));
  ASSERT_TRUE(ScreenToClient(w, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
}

TEST_F(GeometryTest, MenuChangesTheClientAreaNotTheWindow) {
  ASSERT_TRUE(qm::res::RegisterResourceMenu(nullptr, 7141, kMenu));
  HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCE(7141));
  HWND w = MakeWindow(760, 265, kSizableStyle, menu);
  Pump();
  const RECT outer = WindowRectOf(w);
  // Detaching a menu does not destroy it, so the same handle can be attached again below. The
  // outer rectangle stays put and the client area takes over the height of the bar.
  ASSERT_TRUE(SetMenu(w, nullptr));
  EXPECT_EQ(GetMenu(w), nullptr);
  EXPECT_TRUE(Same(WindowRectOf(w), outer));
  EXPECT_GT(ClientOf(w).bottom, 265);
  ASSERT_TRUE(SetMenu(w, menu));
  EXPECT_EQ(ClientOf(w).bottom, 265);
  DestroyMenu(menu);
}

}  // namespace
}  // namespace qm::test
