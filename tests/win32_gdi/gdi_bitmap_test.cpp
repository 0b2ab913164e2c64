// Bitmaps: DIB sections, GetObjectA, GetDIBits in both row orders, selection rules, deletion.
#include <vector>

#include "gdi_seams.h"
#include "gdi_test_support.h"

namespace {

BITMAPINFO Header32(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

TEST(GdiBitmap, GetObjectDescribesADibSection) {
  for (int height : {-48, 48}) {
    DibCanvas canvas(64, height);
    ASSERT_NE(canvas.bitmap, nullptr);
    ASSERT_NE(canvas.bits, nullptr);
    EXPECT_EQ(canvas.bits[0], 0u);  // sections start zeroed
    BITMAP bm = {};
    ASSERT_EQ(GetObjectA(canvas.bitmap, sizeof(bm), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 48);  // positive for either row order
    EXPECT_EQ(bm.bmWidthBytes, 256);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, canvas.bits);
    DIBSECTION ds = {};
    ASSERT_EQ(GetObjectA(canvas.bitmap, sizeof(ds), &ds), int(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBmih.biHeight, height);  // the header keeps the row order
    EXPECT_EQ(ds.dsBmih.biSizeImage, 64u * 48u * 4u);
    EXPECT_EQ(GetObjectA(canvas.bitmap, 10, &bm), 0);  // too small for a BITMAP
  }
}

TEST(GdiBitmap, GetDIBitsRowOrderFollowsTheHeaderSign) {
  // A 3 x 4 bitmap whose pixel value encodes its (top-down) row and column.
  std::vector<uint32_t> rows(12);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) rows[size_t(y * 3 + x)] = 0x00100000u * uint32_t(y + 1) + uint32_t(x);
  HBITMAP bitmap = CreateBitmap(3, 4, 1, 32, rows.data());
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  for (int sign : {1, -1}) {
    BITMAPINFO info = Header32(3, 4 * sign);
    std::vector<uint32_t> out(12, 0xDEADBEEF);
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 4, out.data(), &info, DIB_RGB_COLORS), 4);
    for (int line = 0; line < 4; ++line) {
      const int row = sign > 0 ? 3 - line : line;  // bottom-up: buffer line 0 is the bottom row
      for (int x = 0; x < 3; ++x) EXPECT_EQ(out[size_t(line * 3 + x)], rows[size_t(row * 3 + x)]) << sign;
    }
    // A range of scan lines: lines 1 and 2 only, written from the start of the buffer.
    std::vector<uint32_t> part(12, 0xDEADBEEF);
    ASSERT_EQ(GetDIBits(dc, bitmap, 1, 2, part.data(), &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(part[0], out[3]);
    EXPECT_EQ(part[5], out[8]);
    EXPECT_EQ(part[6], 0xDEADBEEFu);
  }
  // Asking with no buffer describes the bitmap.
  BITMAPINFO query = {};
  query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(dc, bitmap, 0, 0, nullptr, &query, DIB_RGB_COLORS), 0);
  EXPECT_EQ(query.bmiHeader.biWidth, 3);
  EXPECT_EQ(query.bmiHeader.biHeight, 4);
  EXPECT_EQ(query.bmiHeader.biBitCount, 32);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(GdiBitmap, GetDIBitsReadsDibSectionsInEitherOrder) {
  // A bottom-up section keeps its bottom row first in memory; a top-down read turns it over.
  DibCanvas section(2, 3);
  for (int i = 0; i < 6; ++i) section.bits[i] = uint32_t(i + 1);
  BITMAPINFO info = Header32(2, -3);
  std::vector<uint32_t> out(6);
  ASSERT_EQ(GetDIBits(section.dc, section.bitmap, 0, 3, out.data(), &info, DIB_RGB_COLORS), 3);
  EXPECT_EQ(out, (std::vector<uint32_t>{5, 6, 3, 4, 1, 2}));
  info = Header32(2, 3);
  ASSERT_EQ(GetDIBits(section.dc, section.bitmap, 0, 3, out.data(), &info, DIB_RGB_COLORS), 3);
  EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  info = Header32(3, 3);  // a width other than the bitmap's is refused
  EXPECT_EQ(GetDIBits(section.dc, section.bitmap, 0, 3, out.data(), &info, DIB_RGB_COLORS), 0);
}

TEST(GdiBitmap, MonochromeBitmapsReadAsBlackAndWhite) {
  // 10 x 2: WORD-aligned rows; row 0 = 1010000011, row 1 = 0111111100.
  const uint8_t bits[] = {0xA0, 0xC0, 0x7F, 0x00};
  HBITMAP bitmap = CreateBitmap(10, 2, 1, 1, bits);
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm = {};
  ASSERT_EQ(GetObjectA(bitmap, sizeof(bm), &bm), int(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 2);
  EXPECT_EQ(bm.bmBits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = Header32(10, -2);
  std::vector<uint32_t> out(20);
  ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, out.data(), &info, DIB_RGB_COLORS), 2);
  const char* expected[] = {"1010000011", "0111111100"};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(out[size_t(y * 10 + x)], expected[y][x] == '1' ? 0x00FFFFFFu : 0u) << x << "," << y;
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(GdiBitmap, SelectionRules) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ defaultBitmap = SelectObject(first, bitmap);
  ASSERT_NE(defaultBitmap, nullptr);  // the 1 x 1 monochrome bitmap of a new memory DC
  BITMAP bm = {};
  ASSERT_EQ(GetObjectA(defaultBitmap, sizeof(bm), &bm), int(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);  // already selected into another DC
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(SelectObject(screen, bitmap), nullptr);  // bitmaps go into memory DCs only
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(SelectObject(first, defaultBitmap), bitmap);  // returns what was selected
  EXPECT_NE(SelectObject(second, bitmap), nullptr);        // free again
  // Fonts and brushes go into any number of DCs.
  HFONT font = MakeFont(-12);
  HGDIOBJ firstFont = SelectObject(first, font);
  EXPECT_NE(firstFont, nullptr);
  EXPECT_NE(SelectObject(second, font), nullptr);
  EXPECT_EQ(SelectObject(first, firstFont), font);
  DeleteDC(first);
  DeleteDC(second);
  DeleteObject(bitmap);
  DeleteObject(font);
}

TEST(GdiBitmap, DeletingASelectedObjectWaitsForItsDc) {
  const size_t start = qm::seams::LiveGdiObjectCount();
  {
    // The glyph atlas's order: bitmap and font deleted while selected, then the DC, then the font.
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = Header32(32, -32);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HFONT font = MakeFont(-20);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start + 3);
    EXPECT_TRUE(DeleteObject(bitmap));
    BITMAP bm = {};
    EXPECT_EQ(GetObjectA(bitmap, sizeof(bm), &bm), 0);  // gone for the program already
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    DeleteDC(other);
    SIZE size = {};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "x", 1, &size));  // the DC still draws with what it holds
    EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "x", 1, nullptr));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(font));
  }
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start);
}

TEST(GdiBitmap, CreateBitmapSizes) {
  // Zero sizes give the stock 1 x 1 bitmap, as on Win32; unsupported formats nothing.
  HBITMAP empty = CreateBitmap(0, 0, 1, 1, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(DeleteObject(empty));
  EXPECT_EQ(CreateBitmap(-1, 4, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 2, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(4, 4, 1, 24, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr);
  const BITMAPINFO huge = Header32(100000, -100000);
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &huge, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  BITMAPINFO minHeight = Header32(4, INT32_MIN);
  EXPECT_EQ(CreateDIBSection(nullptr, &minHeight, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  BITMAPINFO paletted = Header32(4, 4);
  paletted.bmiHeader.biBitCount = 8;
  EXPECT_EQ(CreateDIBSection(nullptr, &paletted, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

}  // namespace
