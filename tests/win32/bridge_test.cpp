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
