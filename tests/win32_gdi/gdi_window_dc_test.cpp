// A window's device context: GetDC accepts exactly the live windows, answers for the screen,
// measures text, and goes back through ReleaseDC with the same window.
#include "gdi_seams.h"
#include "gdi_test_support.h"

namespace {

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(GdiWindowDc, LiveWindowsOnly) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = PlainProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "GdiWindowDcTest";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, "GdiWindowDcTest", "GDI", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  const size_t start = qm::seams::LiveGdiObjectCount();

  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  HFONT font = MakeFont(-64);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, "A", 1, &size));
  EXPECT_EQ(size.cy, 72);
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);  // bitmaps go into memory DCs only
  DeleteObject(bitmap);
  SelectObject(dc, old);
  DeleteObject(font);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);  // released with its own window only
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, dc), 0);

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(GetDC(window), nullptr);
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start);
}

}  // namespace
