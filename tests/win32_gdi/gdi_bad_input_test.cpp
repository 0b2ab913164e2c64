// Bad input: unknown and deleted handles, null pointers, counts past the text, oversized face
// names and sizes are refused with the call's failure value; objects balance after use.
#include <climits>
#include <functional>
#include <string>

#include "gdi_seams.h"
#include "gdi_test_support.h"

namespace {

// Hands the GDI calls dead or invented handles, bad counts, null pointers and extreme sizes, and
// checks that each is refused with that call's own failure value. BadHandles creates a DC, a
// bitmap and a font and deletes them at once, so those handles were valid once, while unknownDc is
// a made-up number. The first test tries them as DCs and as objects; the later ones cover text
// arguments, font requests, stock objects and drawing into monochrome bitmaps. One test compares
// the live object count before and after rounds of creating and deleting.
struct BadHandles {
  HDC deletedDc;
  HBITMAP deletedBitmap;
  HFONT deletedFont;
  HDC unknownDc = reinterpret_cast<HDC>(uintptr_t(0x12345678));
  BadHandles() {
    deletedDc = CreateCompatibleDC(nullptr);
    DeleteDC(deletedDc);
    deletedBitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    DeleteObject(deletedBitmap);
    deletedFont = MakeFont(-12);
    DeleteObject(deletedFont);
  }
};

TEST(GdiBadInput, EveryCallRefusesBadHandles) {
  BadHandles bad;
  // The last entry is wrong twice over: it is a bitmap's handle, and the bitmap is already
  // deleted.
  const HDC dcs[] = {nullptr, bad.unknownDc, bad.deletedDc, reinterpret_cast<HDC>(bad.deletedBitmap)};
  for (HDC dc : dcs) {
    SIZE size = {};
    TEXTMETRICA tm = {};
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // A valid bitmap, so that SelectObject and GetDIBits below can fail only because of the DC.
    HBITMAP live = CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_EQ(SelectObject(dc, live), nullptr);
    EXPECT_EQ(SetMapMode(dc, MM_TEXT), 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 0);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(SetTextAlign(dc, TA_LEFT), GDI_ERROR);
    EXPECT_FALSE(GetTextExtentPoint32A(dc, "a", 1, &size));
    EXPECT_FALSE(GetTextMetricsA(dc, &tm));
    EXPECT_FALSE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "a", 1, nullptr));
    EXPECT_FALSE(TextOutA(dc, 0, 0, "a", 1));
    EXPECT_EQ(GetDIBits(dc, live, 0, 2, nullptr, &info, DIB_RGB_COLORS), 0);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    // A null DC is legal here and yields a memory DC, as the BadHandles constructor relies on, so
    // the null round passes unknownDc instead.
    EXPECT_EQ(CreateCompatibleDC(dc == nullptr ? bad.unknownDc : dc), nullptr);
    DeleteObject(live);
  }
  // The roles change: from here the DC is valid and the object handle is the bad part.
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ objects[] = {nullptr, bad.unknownDc, bad.deletedBitmap, bad.deletedFont};
  for (HGDIOBJ object : objects) {
    BITMAP bm = {};
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(SelectObject(dc, object), nullptr);
    EXPECT_FALSE(DeleteObject(object));
    EXPECT_EQ(GetObjectA(object, sizeof(bm), &bm), 0);
    EXPECT_EQ(GetObjectType(object), 0u);
    EXPECT_EQ(GetDIBits(dc, static_cast<HBITMAP>(object), 0, 1, nullptr, &info, DIB_RGB_COLORS), 0);
    ICONINFO icon = {};
    EXPECT_FALSE(GetIconInfo(static_cast<HICON>(object), &icon));
    EXPECT_FALSE(DestroyIcon(static_cast<HICON>(object)));
  }
  EXPECT_FALSE(DeleteObject(dc));  // a DC is not deleted through DeleteObject
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0x4242))), nullptr);  // not a window
  EXPECT_EQ(GetStockObject(-1), nullptr);
  // 9 is a gap in the stock object numbers, between NULL_PEN (8) and OEM_FIXED_FONT (10), so a
  // plain range check would let it through.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(1000), nullptr);
  EXPECT_EQ(SetMapMode(dc, 0), 0);
  EXPECT_EQ(SetMapMode(dc, 99), 0);
  // SetMapMode returns the previous mode, so MM_TEXT shows that the two refused calls left the
  // DC's default in place.
  EXPECT_EQ(SetMapMode(dc, MM_TEXT), MM_TEXT);
  DeleteDC(dc);
}

TEST(GdiBadInput, TextCountsAndPointers) {
  DibCanvas canvas(64, -64);
  HFONT font = MakeFont(-16);
  SelectObject(canvas.dc, font);
  SIZE size = {};
  // The call is held as a lambda and made only in the loop below, where a failure can be reported
  // with the row's name.
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    BOOL expected;
  };
  const Case cases[] = {
      {"extent, count past the text", [&] { return GetTextExtentPoint32A(canvas.dc, "abc", 10, &size); }, FALSE},
      {"extent, negative count", [&] { return GetTextExtentPoint32A(canvas.dc, "abc", -1, &size); }, FALSE},
      {"extent, null text with a count", [&] { return GetTextExtentPoint32A(canvas.dc, nullptr, 3, &size); }, FALSE},
      {"extent, null size", [&] { return GetTextExtentPoint32A(canvas.dc, "abc", 3, nullptr); }, FALSE},
      {"extent, null text, zero count", [&] { return GetTextExtentPoint32A(canvas.dc, nullptr, 0, &size); }, TRUE},
      {"draw, count past the text", [&] { return ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, "abc", 4, nullptr); }, FALSE},
      {"draw, count beyond INT_MAX", [&] { return ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, "abc", UINT_MAX, nullptr); }, FALSE},
      {"draw, null text with a count", [&] { return ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, nullptr, 2, nullptr); }, FALSE},
      {"draw, nothing", [&] { return ExtTextOutA(canvas.dc, 0, 0, 0, nullptr, nullptr, 0, nullptr); }, TRUE},
      {"draw far outside the bitmap", [&] { return ExtTextOutA(canvas.dc, INT_MIN, INT_MAX, ETO_OPAQUE, nullptr, "abc", 3, nullptr); }, TRUE},
      {"TextOut, negative count", [&] { return TextOutA(canvas.dc, 0, 0, "abc", -5); }, FALSE},
      {"metrics, null record", [&] { return GetTextMetricsA(canvas.dc, nullptr); }, FALSE},
  };
  // The draw rows expected to succeed paint nothing inside the bitmap, so the canvas is still zero
  // for the rectangle checks further down.
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
  // A zero count measures the cell height and no width.
  ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "", 0, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  // An opaque rectangle with no text fills just the rectangle (blue 7: the low byte in memory).
  SetBkColor(canvas.dc, RGB(0, 0, 7));
  // Right and bottom are exclusive: the rectangle covers x 2 to 4 on row 3 alone, so (5, 3) and
  // (2, 4) must stay 0.
  RECT rect = {2, 3, 5, 4};
  ASSERT_TRUE(ExtTextOutA(canvas.dc, 0, 0, ETO_OPAQUE, &rect, "", 0, nullptr));
  // As a COLORREF the colour is 0x00070000, but a 32-bit DIB pixel keeps blue in the low byte,
  // giving 0x000007. The mask drops the unused top byte.
  EXPECT_EQ(canvas.At(2, 3) & 0xFFFFFF, 0x000007u);
  EXPECT_EQ(canvas.At(4, 3) & 0xFFFFFF, 0x000007u);
  EXPECT_EQ(canvas.At(5, 3) & 0xFFFFFF, 0u);
  EXPECT_EQ(canvas.At(2, 4) & 0xFFFFFF, 0u);
  // Selecting another font releases this one, so DeleteObject does not act on a font the DC still
  // holds.
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(GdiBadInput, FontRequestsOutOfRange) {
  // 80 characters do not fit the 32 bytes of lfFaceName. A name passed as a string is refused for
  // that, while the full array below is cut.
  const std::string eighty(80, 'F');
  EXPECT_EQ(MakeFont(-12, eighty.c_str()), nullptr);
  // INT_MIN has no positive counterpart in an int, so its size cannot be had by negating it.
  EXPECT_EQ(MakeFont(INT_MIN), nullptr);
  EXPECT_EQ(MakeFont(1000000), nullptr);
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
  // A LOGFONTA whose face fills all 32 bytes without a terminator is cut, not overrun.
  LOGFONTA lf = {};
  lf.lfHeight = -12;
  for (char& ch : lf.lfFaceName) ch = 'Z';
  HFONT cut = CreateFontIndirectA(&lf);
  ASSERT_NE(cut, nullptr);
  LOGFONTA back = {};
  GetObjectA(cut, sizeof(back), &back);
  // The last of the 32 bytes goes to the terminator, which leaves 31 letters.
  EXPECT_EQ(std::string(back.lfFaceName), std::string(LF_FACESIZE - 1, 'Z'));
  DeleteObject(cut);
  // A face that is empty or unknown falls back to a system face.
  HFONT empty = MakeFont(-12, "");
  HFONT null = MakeFont(-12, nullptr);
  EXPECT_NE(empty, nullptr);
  EXPECT_NE(null, nullptr);
  DeleteObject(empty);
  DeleteObject(null);
}

TEST(GdiBadInput, StockObjectsCannotBeDeleted) {
  for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
    HGDIOBJ stock = GetStockObject(index);
    ASSERT_NE(stock, nullptr) << index;
    EXPECT_EQ(GetStockObject(index), stock);
    // Deleting a stock object reports success but has no effect, so the result alone proves
    // nothing and the type is asked for afterwards.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_NE(GetObjectType(stock), 0u) << index;  // still there
  }
  LOGBRUSH brush = {};
  // The loop above has already tried to delete WHITE_BRUSH; its contents must have survived as
  // well as its handle.
  ASSERT_EQ(GetObjectA(GetStockObject(WHITE_BRUSH), sizeof(brush), &brush), int(sizeof(brush)));
  EXPECT_EQ(brush.lbColor, RGB(255, 255, 255));
}

TEST(GdiBadInput, CreateAndDeletePairsBalance) {
  // Counts are compared with this starting value rather than with zero, so objects that were alive
  // before the test do not matter.
  const size_t start = qm::seams::LiveGdiObjectCount();
  for (int round = 0; round < 3; ++round) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
    HFONT font = MakeFont(-20);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The six are the screen DC, the memory DC, the section, the monochrome bitmap, the font and
    // the brush. An object leaked in one round would also break this check in the next.
    EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start + 6);
    HGDIOBJ oldBitmap = SelectObject(dc, section);
    HGDIOBJ oldFont = SelectObject(dc, font);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "Hi", 2, nullptr);
    // The old objects go back in first, because an object deleted while selected stays alive until
    // its DC lets go of it.
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    EXPECT_TRUE(DeleteObject(section));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);  // only once
  }
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), start);
}

TEST(GdiBadInput, DrawingIntoAMonochromeBitmap) {
  // Text into the default 1 x 1 bitmap and into a larger monochrome one: no crash, sane bits.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = MakeFont(-20, "Arial", FW_NORMAL, false, NONANTIALIASED_QUALITY);
  SelectObject(dc, font);
  EXPECT_TRUE(ExtTextOutA(dc, 0, 0, ETO_OPAQUE, nullptr, "W", 1, nullptr));
  HBITMAP mono = CreateBitmap(40, 30, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  // White text on a black background, so the nonzero pixels counted below belong to the glyph.
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, 0);
  EXPECT_TRUE(ExtTextOutA(dc, 2, 2, ETO_OPAQUE, nullptr, "W", 1, nullptr));
  BITMAPINFO info = {};
  // The negative height asks for top-down rows, and 32 bits per pixel turn each monochrome bit
  // into one uint32_t of the buffer.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -30, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(40 * 30);
  ASSERT_EQ(GetDIBits(dc, mono, 0, 30, pixels.data(), &info, DIB_RGB_COLORS), 30);
  int set = 0;
  for (uint32_t p : pixels) {
    EXPECT_TRUE(p == 0 || p == 0x00FFFFFF);
    set += p != 0;
  }
  // A loose bound out of 1200 pixels: it shows that a glyph was drawn without depending on its
  // exact shape.
  EXPECT_GT(set, 20);
  SelectObject(dc, old);
  DeleteObject(mono);
  // The font is still selected, so the DC goes before it; the bitmap was taken out above and could
  // be deleted first.
  DeleteDC(dc);
  DeleteObject(font);
}

}  // namespace
