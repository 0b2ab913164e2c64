// Cursors and icons as images: the arrow's AND/XOR pair, colour icons from image data,
// CreateIconIndirect, and the caller-owned bitmap copies of GetIconInfo.
#include <vector>

#include "gdi_seams.h"
#include "gdi_test_support.h"
#include "platform/win32/internal/gdi_icons.h"

namespace {

// Reads a bitmap bottom-up as 32-bit pixels, as the device cursor code does.
std::vector<uint32_t> ReadBottomUp(HBITMAP bitmap, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS), height);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

TEST(GdiCursor, ArrowIsAMonochromePairWithItsHotSpot) {
  const size_t start = qm::seams::LiveGdiObjectCount();
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);  // shared
  EXPECT_EQ(qm::win32::SystemCursorId(arrow), 32512);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 0u);
  EXPECT_EQ(info.yHotspot, 0u);
  EXPECT_EQ(info.hbmColor, nullptr);
  ASSERT_NE(info.hbmMask, nullptr);
  BITMAP bm = {};
  ASSERT_EQ(GetObjectA(info.hbmMask, sizeof(bm), &bm), int(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 32);
  EXPECT_EQ(bm.bmHeight, 64);
  EXPECT_EQ(bm.bmBitsPixel, 1);

  // Image row y: the XOR value is buffer row 31 - y, the AND value buffer row 63 - y.
  const std::vector<uint32_t> mask = ReadBottomUp(info.hbmMask, 32, 64);
  auto andBit = [&](int x, int y) { return mask[size_t((63 - y) * 32 + x)] != 0; };
  auto xorBit = [&](int x, int y) { return mask[size_t((31 - y) * 32 + x)] != 0; };
  EXPECT_FALSE(andBit(0, 0));  // the tip is drawn, in black
  EXPECT_FALSE(xorBit(0, 0));
  EXPECT_FALSE(andBit(1, 2));  // inside: white fill
  EXPECT_TRUE(xorBit(1, 2));
  EXPECT_TRUE(andBit(31, 31));  // far corner: transparent
  EXPECT_FALSE(xorBit(31, 31));
  int black = 0, white = 0, inverted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      if (!andBit(x, y)) (xorBit(x, y) ? white : black)++;
      else inverted += xorBit(x, y);
      if (!andBit(x, y) && xorBit(x, y)) {
        // Every white pixel is enclosed: its left neighbour is drawn too (outline or fill).
        EXPECT_GT(x, 0);
        EXPECT_FALSE(andBit(x - 1, y)) << x << "," << y;
      }
    }
  EXPECT_GT(black, 40);
  EXPECT_GT(white, 60);
  EXPECT_EQ(inverted, 0);
  for (int y = 0; y < 17; ++y) EXPECT_FALSE(andBit(0, y)) << y;  // the left edge of the arrow

  // The bitmaps are copies the caller deletes; the shared cursor survives DestroyCursor.
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start + 1);
  EXPECT_TRUE(DeleteObject(info.hbmMask));
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start);
  EXPECT_TRUE(DestroyCursor(arrow));
  EXPECT_TRUE(GetIconInfo(arrow, &info));
  DeleteObject(info.hbmMask);
}

TEST(GdiCursor, SystemCursorsLoadAndUnknownOnesDoNot) {
  for (LPCSTR id : {IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZE, IDC_ICON, IDC_SIZENWSE, IDC_SIZENESW,
                    IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP}) {
    HCURSOR cursor = LoadCursorA(nullptr, id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(qm::win32::SystemCursorId(cursor), int(reinterpret_cast<uintptr_t>(id)));
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_LT(info.xHotspot, 32u);
    EXPECT_LT(info.yHotspot, 32u);
    DeleteObject(info.hbmMask);
  }
  // Each image is its own: no two system cursors share their pixels, and the two diagonal
  // double arrows are mirror images of each other.
  int w = 0, h = 0;
  std::vector<uint32_t> nwse, nesw, arrow, help;
  ASSERT_TRUE(qm::win32::IconImageArgb(LoadCursorA(nullptr, IDC_SIZENWSE), &w, &h, &nwse));
  ASSERT_TRUE(qm::win32::IconImageArgb(LoadCursorA(nullptr, IDC_SIZENESW), &w, &h, &nesw));
  ASSERT_TRUE(qm::win32::IconImageArgb(LoadCursorA(nullptr, IDC_ARROW), &w, &h, &arrow));
  ASSERT_TRUE(qm::win32::IconImageArgb(LoadCursorA(nullptr, IDC_HELP), &w, &h, &help));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(nwse[size_t(y * 32 + x)], nesw[size_t(y * 32 + 15 - x)]) << x << "," << y;
  EXPECT_NE(arrow, help);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, "ARROW"), nullptr);  // no named cursor resources here
  EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x400000), IDC_ARROW), nullptr);
}

TEST(GdiCursor, ColourIconFromImageData) {
  const size_t start = qm::seams::LiveGdiObjectCount();
  // 16 x 8: opaque red on the left half, transparent on the right.
  std::vector<uint32_t> argb(16 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) argb[size_t(y * 16 + x)] = x < 8 ? 0xFFFF0000u : 0x00000000u;
  argb[0] = 0xFF0000FFu;  // a blue top-left pixel marks the orientation
  HICON icon = qm::win32::CreateIconFromArgb(16, 8, argb.data(), true, 0, 0, false);
  ASSERT_NE(icon, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 8u);  // icons are held by their centre
  EXPECT_EQ(info.yHotspot, 4u);
  ASSERT_NE(info.hbmColor, nullptr);
  BITMAP colour = {}, mask = {};
  ASSERT_TRUE(GetObjectA(info.hbmColor, sizeof(colour), &colour));
  ASSERT_TRUE(GetObjectA(info.hbmMask, sizeof(mask), &mask));
  EXPECT_EQ(colour.bmBitsPixel, 32);
  EXPECT_EQ(mask.bmBitsPixel, 1);
  EXPECT_EQ(colour.bmHeight, 8);
  EXPECT_EQ(mask.bmHeight, 8);  // colour images: mask as high as the image
  const std::vector<uint32_t> c = ReadBottomUp(info.hbmColor, 16, 8);
  const std::vector<uint32_t> m = ReadBottomUp(info.hbmMask, 16, 8);
  EXPECT_EQ(c[size_t(7 * 16)], 0xFF0000FFu);  // image row 0 is the last buffer row
  EXPECT_EQ(c[size_t(3 * 16 + 2)], 0xFFFF0000u);
  EXPECT_EQ(m[size_t(3 * 16 + 2)], 0u);
  EXPECT_EQ(m[size_t(3 * 16 + 12)], 0x00FFFFFFu);
  int w = 0, h = 0;
  std::vector<uint32_t> back;
  ASSERT_TRUE(qm::win32::IconImageArgb(icon, &w, &h, &back));
  EXPECT_EQ(back, argb);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(GetIconInfo(icon, &info));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(qm::win32::IsIconHandle(icon));
  // Bad image data is refused.
  EXPECT_EQ(qm::win32::CreateIconFromArgb(16, 8, nullptr, true, 0, 0, false), nullptr);
  EXPECT_EQ(qm::win32::CreateIconFromArgb(0, 8, argb.data(), true, 0, 0, false), nullptr);
  EXPECT_EQ(qm::win32::CreateIconFromArgb(300, 8, argb.data(), true, 0, 0, false), nullptr);
}

TEST(GdiCursor, CreateIconIndirectRoundTripsAMonochromeCursor) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  info.xHotspot = 3;
  info.yHotspot = 5;
  const size_t icons = qm::seams::LiveIconCount();
  HICON copy = CreateIconIndirect(&info);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(qm::seams::LiveIconCount(), icons + 1);
  int hx = -1, hy = -1;
  ASSERT_TRUE(qm::win32::IconHotspot(copy, &hx, &hy));
  EXPECT_EQ(hx, 3);
  EXPECT_EQ(hy, 5);
  ICONINFO again = {};
  ASSERT_TRUE(GetIconInfo(copy, &again));
  EXPECT_EQ(again.xHotspot, 3u);
  EXPECT_EQ(again.yHotspot, 5u);
  EXPECT_EQ(again.hbmColor, nullptr);
  EXPECT_EQ(ReadBottomUp(again.hbmMask, 32, 64), ReadBottomUp(info.hbmMask, 32, 64));
  int w = 0, h = 0;
  std::vector<uint32_t> image;
  ASSERT_TRUE(qm::win32::IconImageArgb(copy, &w, &h, &image));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  EXPECT_EQ(image[0], 0xFF000000u);         // black tip
  EXPECT_EQ(image[2 * 32 + 1], 0xFFFFFFFFu);  // white fill
  EXPECT_EQ(image[31 * 32 + 31], 0u);        // transparent
  DeleteObject(info.hbmMask);
  DeleteObject(again.hbmMask);
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_EQ(qm::seams::LiveIconCount(), icons);
  // A mask of odd height cannot hold two halves; a missing mask is no icon at all.
  HBITMAP odd = CreateBitmap(8, 7, 1, 1, nullptr);
  ICONINFO bad = {FALSE, 0, 0, odd, nullptr};
  EXPECT_EQ(CreateIconIndirect(&bad), nullptr);
  bad.hbmMask = nullptr;
  EXPECT_EQ(CreateIconIndirect(&bad), nullptr);
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
  DeleteObject(odd);
}

}  // namespace
