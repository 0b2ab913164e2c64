// The window system's side of the Direct3D bridge: screens, frames shown in the client area,
// covering a screen and giving the placement back, activation and minimizing.
#include <cstring>


#include "platform/bridge/window_bridge.h"
#include "win32_fixture.h"

namespace qm::test {
namespace {

class BridgeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    bridge_ = QmSystemWindowBridge();
    ASSERT_TRUE(bridge_);
  }
  qm::bridge::WindowBridge* bridge_ = nullptr;
};

TEST_F(BridgeTest, ScreensAreDescribed) {
  ASSERT_GE(bridge_->ScreenCount(), 1);
  qm::bridge::ScreenInfo info{};
  ASSERT_TRUE(bridge_->GetScreen(0, &info));
  EXPECT_GT(std::strlen(info.Description), 0u);
  EXPECT_GT(info.Width, 0);
  EXPECT_GT(info.Height, 0);
  EXPECT_GT(info.LogicalDpiY, 0);
  EXPECT_FALSE(bridge_->GetScreen(bridge_->ScreenCount(), &info));
  EXPECT_FALSE(bridge_->GetScreen(-1, &info));
  EXPECT_FALSE(bridge_->GetScreen(0, nullptr));
}

TEST_F(BridgeTest, PresentedFrameIsStretchedOverTheClientArea) {
  HWND w = MakeWindow(200, 100);
  Pump();
  // A 2 x 1 frame: red on the left, blue on the right.
  const uint32_t pixels[2] = {0x00FF0000u, 0x000000FFu};
  const qm::bridge::FrameView frame{pixels, 2, 1, 8};
  ASSERT_TRUE(bridge_->PresentFrame(w, frame));
  std::vector<uint32_t> last;
  int width = 0, height = 0;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(w, &last, &width, &height));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  EXPECT_EQ(last[0] & 0xFFFFFF, 0xFF0000u);
  std::vector<uint32_t> shown;
  ASSERT_TRUE(qm::seams::GrabClientArea(w, &shown, &width, &height));
  ASSERT_EQ(width, 200);
  ASSERT_EQ(height, 100);
  EXPECT_EQ(shown[50 * 200 + 20] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown[50 * 200 + 180] & 0xFFFFFF, 0x0000FFu);
  // Bad frames and windows are refused.
  EXPECT_FALSE(bridge_->PresentFrame(w, qm::bridge::FrameView{nullptr, 2, 1, 8}));
  EXPECT_FALSE(bridge_->PresentFrame(w, qm::bridge::FrameView{pixels, 2, 1, 4}));
  EXPECT_FALSE(bridge_->PresentFrame(w, qm::bridge::FrameView{pixels, 0, 1, 8}));
  EXPECT_FALSE(bridge_->PresentFrame(reinterpret_cast<HWND>(uintptr_t(0x9990)), frame));
}

TEST_F(BridgeTest, FullscreenCoversTheScreenAndGivesThePlacementBack) {
  HWND w = MakeWindow();
  Pump();
  RECT before{};
  GetWindowRect(w, &before);
  qm::bridge::ScreenInfo screen{};
  ASSERT_TRUE(bridge_->GetScreen(0, &screen));
  ASSERT_TRUE(bridge_->EnterFullscreen(w, 0, {screen.Width, screen.Height, 32}));
  Pump();
  int width = 0, height = 0;
  ASSERT_TRUE(bridge_->GetClientSize(w, &width, &height));
  EXPECT_EQ(width, screen.Width);
  EXPECT_EQ(height, screen.Height);
  RECT covering{};
  GetWindowRect(w, &covering);
  EXPECT_EQ(covering.left, screen.X);
  EXPECT_EQ(covering.top, screen.Y);
  // Letterboxed: a 4:3 frame on a wider screen leaves black bars at the sides.
  std::vector<uint32_t> frame(4 * 3, 0x00FFFFFFu);
  ASSERT_TRUE(bridge_->PresentFrame(w, qm::bridge::FrameView{frame.data(), 4, 3, 16}));
  std::vector<uint32_t> shown;
  int sw = 0, sh = 0;
  ASSERT_TRUE(qm::seams::GrabClientArea(w, &shown, &sw, &sh));
  if (sw * 3 > sh * 4 + 8) {
    EXPECT_EQ(shown[static_cast<size_t>(sh / 2) * sw + 1] & 0xFFFFFF, 0u);
    EXPECT_EQ(shown[static_cast<size_t>(sh / 2) * sw + sw / 2] & 0xFFFFFF, 0xFFFFFFu);
  }
  bridge_->LeaveFullscreen(w);
  Pump();
  RECT after{};
  GetWindowRect(w, &after);
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 760);
  EXPECT_EQ(client.bottom, 265);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_FALSE(bridge_->EnterFullscreen(w, 99, {640, 480, 32}));
}

// The one rule for where a frame lands: stretched in a window, letterboxed on a screen; points
// mapped through it come back to the pixel they started from.
TEST(FramePlacement, StretchesOrLetterboxes) {
  struct Case {
    int FrameW, FrameH, AreaW, AreaH;
    bool Letterbox;
    qm::bridge::Placement Expected;
  };
  const Case cases[] = {
      {640, 480, 760, 265, false, {0, 0, 760, 265}},
      {640, 480, 1280, 1024, true, {0, 32, 1280, 960}},
      {640, 480, 1920, 1080, true, {240, 0, 1440, 1080}},
      {800, 600, 800, 600, true, {0, 0, 800, 600}},
      {0, 480, 1280, 1024, true, {0, 0, 1280, 1024}},
      {640, 480, 0, 0, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const qm::bridge::Placement p = qm::bridge::FramePlacement(c.FrameW, c.FrameH, c.AreaW, c.AreaH, c.Letterbox);
    EXPECT_EQ(p.X, c.Expected.X) << c.FrameW << "x" << c.FrameH << " in " << c.AreaW << "x" << c.AreaH;
    EXPECT_EQ(p.Y, c.Expected.Y);
    EXPECT_EQ(p.Width, c.Expected.Width);
    EXPECT_EQ(p.Height, c.Expected.Height);
  }
  const qm::bridge::Placement p = qm::bridge::FramePlacement(640, 480, 1280, 1024, true);
  for (int x : {0, 1, 319, 639})
    for (int y : {0, 1, 240, 479}) {
      int ax = x, ay = y;
      qm::bridge::FrameToArea(p, 640, 480, &ax, &ay);
      qm::bridge::AreaToFrame(p, 640, 480, &ax, &ay);
      EXPECT_EQ(ax, x);
      EXPECT_EQ(ay, y);
    }
  int above = 5, left = -3;
  qm::bridge::AreaToFrame(p, 640, 480, &left, &above);  // over the bar above the frame
  EXPECT_LT(above, 0);
  EXPECT_LT(left, 0);
}

// A mode of another shape than the screen: black bars above and below, so that the mapping
// through the letterbox shows in every answer.
TEST_F(BridgeTest, WhileFullscreenEverythingIsInTheModesTerms) {
  HWND w = MakeWindow();
  Pump();
  qm::bridge::ScreenInfo real{};
  ASSERT_TRUE(bridge_->GetScreen(0, &real));
  const qm::bridge::DisplayMode mode{real.Width * 4 / 5, real.Height / 3, 16};
  ASSERT_TRUE(bridge_->EnterFullscreen(w, 0, mode));
  Pump();
  const qm::bridge::Placement bars = qm::bridge::FramePlacement(mode.Width, mode.Height, real.Width, real.Height, true);
  ASSERT_GT(bars.Y, 0);

  qm::bridge::ScreenInfo seen{};
  ASSERT_TRUE(bridge_->GetScreen(0, &seen));
  EXPECT_EQ(seen.Width, real.Width);  // the real screen is what it was
  EXPECT_EQ(seen.Current.Width, mode.Width);
  EXPECT_EQ(seen.Current.Height, mode.Height);
  EXPECT_EQ(seen.Current.Depth, 16);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), mode.Width);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), mode.Height);
  RECT client{}, outer{};
  GetClientRect(w, &client);
  GetWindowRect(w, &outer);
  EXPECT_EQ(client.right, mode.Width);
  EXPECT_EQ(client.bottom, mode.Height);
  EXPECT_EQ(outer.left, real.X);
  EXPECT_EQ(outer.top, real.Y);
  EXPECT_EQ(outer.right - outer.left, mode.Width);
  EXPECT_EQ(outer.bottom - outer.top, mode.Height);
  int width = 0, height = 0;
  ASSERT_TRUE(bridge_->GetClientSize(w, &width, &height));
  EXPECT_EQ(width, mode.Width);

  // The pointer at the middle of the screen is at the middle of the mode, and a pointer over a
  // bar is at the mode's edge.
  struct PointCase {
    int RealX, RealY;
    int ModeX, ModeY;
  };
  const PointCase points[] = {
      {bars.X + bars.Width / 2, bars.Y + bars.Height / 2, mode.Width / 2, mode.Height / 2},
      {bars.X, bars.Y, 0, 0},
      {bars.X + bars.Width - 1, bars.Y + bars.Height - 1, mode.Width - 1, mode.Height - 1},
      {10, bars.Y / 2, 10 * mode.Width / bars.Width, 0},
  };
  for (const PointCase& c : points) {
    SeenMessages().clear();
    qm::seams::InjectMouseMove(w, c.RealX, c.RealY);
    Pump();
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, real.X + c.ModeX) << c.RealX << "," << c.RealY;
    EXPECT_EQ(cursor.y, real.Y + c.ModeY) << c.RealX << "," << c.RealY;
    ScreenToClient(w, &cursor);
    EXPECT_EQ(cursor.x, c.ModeX);
    EXPECT_EQ(cursor.y, c.ModeY);
    const int move = IndexOfSeen(WM_MOUSEMOVE);
    ASSERT_GE(move, 0);
    EXPECT_EQ(GET_X_LPARAM(SeenMessages()[size_t(move)].lParam), c.ModeX);
    EXPECT_EQ(GET_Y_LPARAM(SeenMessages()[size_t(move)].lParam), c.ModeY);
  }
  // Setting the cursor in the mode puts the pointer where the mode shows that point.
  ASSERT_TRUE(SetCursorPos(real.X + mode.Width / 4, real.Y + mode.Height / 4));
  POINT back{};
  ASSERT_TRUE(GetCursorPos(&back));
  EXPECT_EQ(back.x, real.X + mode.Width / 4);
  EXPECT_EQ(back.y, real.Y + mode.Height / 4);

  // Minimised, the window emulates nothing: the display is the real one again.
  qm::seams::InjectMinimize(w);
  ASSERT_TRUE(bridge_->GetScreen(0, &seen));
  EXPECT_EQ(seen.Current.Width, real.Width);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), real.Width);
  qm::seams::InjectRestore(w);
  Pump();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), mode.Width);

  bridge_->LeaveFullscreen(w);
  Pump();
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 760);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), real.Width);
  ASSERT_TRUE(bridge_->GetScreen(0, &seen));
  EXPECT_EQ(seen.Current.Width, real.Width);
  EXPECT_EQ(seen.Current.Depth, real.Depth);
}

// Another program taking the activation puts a fullscreen window out of its way; a window that
// is not covering a screen stays where it is.
TEST_F(BridgeTest, FullscreenWindowIsMinimisedWhenAnotherProgramIsActivated) {
  HWND covering = MakeWindow();
  HWND plain = MakeWindow(300, 200);
  Pump();
  ASSERT_TRUE(bridge_->EnterFullscreen(covering, 0, {640, 480, 32}));
  Pump();
  qm::seams::InjectApplicationActive(false);
  Pump();
  EXPECT_TRUE(bridge_->IsWindowMinimized(covering));
  EXPECT_FALSE(bridge_->IsWindowMinimized(plain));
  qm::seams::InjectApplicationActive(true);
  qm::seams::InjectRestore(covering);
  Pump();
  EXPECT_FALSE(bridge_->IsWindowMinimized(covering));
  RECT client{};
  GetClientRect(covering, &client);
  EXPECT_EQ(client.right, 640);  // covering its screen in its mode again
  bridge_->LeaveFullscreen(covering);
}

TEST_F(BridgeTest, ActivityFollowsMinimizing) {
  HWND w = MakeWindow();
  Pump();
  EXPECT_TRUE(bridge_->IsWindow(w));
  EXPECT_TRUE(bridge_->IsWindowActive(w));
  qm::seams::InjectMinimize(w);
  EXPECT_TRUE(bridge_->IsWindowMinimized(w));
  EXPECT_FALSE(bridge_->IsWindowActive(w));
  qm::seams::InjectRestore(w);
  EXPECT_FALSE(bridge_->IsWindowMinimized(w));
  EXPECT_TRUE(bridge_->IsWindowActive(w));
  DestroyWindow(w);
  EXPECT_FALSE(bridge_->IsWindow(w));
  EXPECT_FALSE(bridge_->IsWindowActive(w));
}

}  // namespace
}  // namespace qm::test
