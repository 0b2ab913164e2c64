// Without a display to connect to, the calls that need the window system fail cleanly and the
// pure-memory ones (DCs, DIB sections, bitmaps, cursors) still work. A process of its own: the
// window system must not have been reached before.
#include <cstdlib>

#include "gdi_seams.h"
#include "gdi_test_support.h"

namespace {

TEST(GdiNoDisplay, WindowSystemCallsFailMemoryOnesWork) {
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const size_t start = qm::seams::LiveGdiObjectCount();
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(MakeFont(-20), nullptr);
  {
    DibCanvas canvas(16, -16);
    ASSERT_NE(canvas.bitmap, nullptr);
    EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 96);
    SIZE size = {};
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc, "a", 1, &size));  // the system font needs a face
    EXPECT_FALSE(ExtTextOutA(canvas.dc, 0, 0, ETO_OPAQUE, nullptr, "a", 1, nullptr));
    EXPECT_TRUE(ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, "", 0, nullptr));
  }
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  DeleteObject(info.hbmMask);
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start);
}

}  // namespace
