// The demo's whole life, headless, and nothing left behind: start, frames, a resize, fullscreen
// and back, the device dialog and the font dialog answered through the responder, exit. At the
// end the platform reports no Direct3D object, GDI object, icon, window or menu that was not
// alive before, the hooks ran in their pairs, and no error box was shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/d3d_res.h"
#include "platform/win32/test_seams.h"
#include "tests/reliability/leak_check.h"
#include "tests/reliability/user_responder.h"
#include "tools/soak/headless_demo.h"

// Besides the checks each case makes, every test is checked for leaks by the listener.
QM_CHECK_LEAKS_AFTER_EVERY_TEST();

namespace {

using qm::soak::HeadlessDemo;

constexpr int SettlePasses = 1000;  // up to about two seconds for the drag to settle

// Frames until one was drawn; false when none could be.
bool DrawFrames(HeadlessDemo& demo, int count) {
  int drawn = 0;
  for (int i = 0; i < count * 4 && drawn < count; ++i) drawn += demo.Frame() ? 1 : 0;
  return drawn == count;
}

#define EXPECT_INVARIANTS(demo) EXPECT_EQ(qm::soak::CheckInvariants(*(demo).App(), (demo).Window()), "")

TEST(DemoLife, WholeRunLeavesNothingAlive) {
  const qm::reliability::LiveCounts before = qm::reliability::LiveCounts::Now();
  qm::seams::ClearModalLog();
  qm::seams::SetSizeMoveSettleMilliseconds(1);

  // The device dialog picks the reference device and confirms; the font dialog answers a serif face.
  qm::reliability::AnswerAsAUser();

  {
    HeadlessDemo demo;
    ASSERT_EQ(demo.Start(), S_OK);
    CMyD3DApplication& app = *demo.App();
    HWND window = demo.Window();
    ASSERT_TRUE(DrawFrames(demo, 5));
    EXPECT_INVARIANTS(demo);

    // Resize by dragging the border: one reset at the end of the drag.
    RECT outer = {};
    GetWindowRect(window, &outer);
    const UINT oldHeight = app.BackBufferDesc.Height;
    qm::seams::InjectResizeDragStart(window);
    qm::seams::InjectResizeDragTo(window, outer.right - outer.left + 40, outer.bottom - outer.top + 30);
    qm::seams::InjectResizeDragEnd(window);
    for (int i = 0; i < SettlePasses && app.BackBufferDesc.Height == oldHeight; ++i) demo.Settle(2);
    EXPECT_EQ(app.BackBufferDesc.Height, oldHeight + 30);
    ASSERT_TRUE(DrawFrames(demo, 3));
    EXPECT_INVARIANTS(demo);

    // Alt+Enter into fullscreen and back.
    qm::seams::InjectKeyDown(window, VK_RETURN, qm::seams::ModAlt);
    qm::seams::InjectKeyUp(window, VK_RETURN, qm::seams::ModAlt);
    demo.Pump();
    EXPECT_FALSE(app.IsWindowed);
    ASSERT_TRUE(DrawFrames(demo, 2));
    EXPECT_INVARIANTS(demo);
    qm::seams::InjectKeyDown(window, VK_RETURN, qm::seams::ModAlt);
    qm::seams::InjectKeyUp(window, VK_RETURN, qm::seams::ModAlt);
    demo.Pump();
    EXPECT_TRUE(app.IsWindowed);
    ASSERT_TRUE(DrawFrames(demo, 2));
    EXPECT_INVARIANTS(demo);

    // F2: the device dialog moves the demo onto the reference device.
    qm::seams::InjectKeyDown(window, VK_F2);
    qm::seams::InjectKeyUp(window, VK_F2);
    demo.Pump();
    EXPECT_EQ(std::string(app.DeviceStatsText).substr(0, 3), "REF");
    EXPECT_EQ(demo.App()->Hooks.CreateDevice, 2);
    ASSERT_TRUE(DrawFrames(demo, 2));
    EXPECT_INVARIANTS(demo);

    // F: the font dialog replaces the two large fonts.
    qm::seams::InjectKeyDown(window, 'F');
    qm::seams::InjectKeyUp(window, 'F');
    demo.Pump();
    EXPECT_STREQ(app.FontFaceName, "Liberation Serif");
    EXPECT_EQ(app.FontPointSize, 36);
    ASSERT_TRUE(DrawFrames(demo, 2));
    EXPECT_INVARIANTS(demo);

    // Esc: the exit command closes the window and ends the loop.
    qm::seams::InjectKeyDown(window, VK_ESCAPE);
    demo.Pump();
    EXPECT_TRUE(demo.QuitReceived());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_INVARIANTS(demo);
    const qm::soak::HookCounts hooks = demo.App()->Hooks;
    EXPECT_EQ(hooks.CreateDevice, hooks.DestroyDevice);
    EXPECT_EQ(hooks.Teardown, 1);
    demo.Destroy();
  }
  qm::seams::ClearModalResponder();
  qm::seams::SetSizeMoveSettleMilliseconds(250);

  for (const qm::seams::ModalRecord& record : qm::seams::ModalLog())
    EXPECT_NE(record.Kind, qm::seams::ModalKind::MessageBox) << "an error box was shown: " << record.Text;
  qm::reliability::ExpectNothingLeftSince(before);
  EXPECT_EQ(qm::seams::LiveObjectCount(), 0);
}

}  // namespace
