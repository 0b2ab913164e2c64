// No display to connect to (DISPLAY names an X server that is not there): the platform must not
// let Qt abort the process; window-system calls fail cleanly and modal phases report on stderr.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include <d3d8.h>

#include "platform/bridge/window_bridge.h"
#include "platform/win32/test_seams.h"

namespace {

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

class NoDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before anything creates the application object.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", ":87", 1);
    // The first look for the window system says which display was not there, once.
    testing::internal::CaptureStderr();
    qm::seams::WindowSystemAvailable();
    qm::seams::WindowSystemAvailable();
    FirstWords() = testing::internal::GetCapturedStderr();
  }
  static std::string& FirstWords() {
    static std::string said;
    return said;
  }
};

TEST_F(NoDisplayTest, TheDisplayThatCouldNotBeOpenedIsNamedOnce) {
  EXPECT_EQ(FirstWords(), "Could not open the display \":87\" (DISPLAY).\n");
}

TEST_F(NoDisplayTest, WindowSystemCallsFailCleanly) {
  EXPECT_FALSE(qm::seams::WindowSystemAvailable());
  // The bridge offers no screens, so Direct3D finds no adapter.
  ASSERT_NE(QmSystemWindowBridge(), nullptr);
  EXPECT_EQ(QmSystemWindowBridge()->ScreenCount(), 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "No Display Window";
  EXPECT_NE(RegisterClassA(&wc), 0);  // classes are only records
  RECT r{0, 0, 760, 265};
  EXPECT_TRUE(AdjustWindowRect(&r, WS_CAPTION | WS_THICKFRAME, TRUE));
  EXPECT_EQ(CreateWindowExA(0, "No Display Window", "x", WS_VISIBLE | WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 100,
                            100, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1) << "nothing could ever arrive: no waiting forever";
  PostQuitMessage(3);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.wParam, 3u);
  POINT p{};
  EXPECT_FALSE(GetCursorPos(&p));
}

TEST_F(NoDisplayTest, ModalPhasesReportOnStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Could not initialize Direct3D.", "Quillmark", MB_ICONERROR), IDOK);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not initialize Direct3D."), std::string::npos);
  LOGFONTA font{};
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof(cf);
  cf.lpLogFont = &font;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ChooseFontA(&cf));
  testing::internal::GetCapturedStderr();
}

}  // namespace

TEST_F(NoDisplayTest, Direct3DFindsNoAdapter) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->GetAdapterCount(), 0u);
  d3d->Release();
}
