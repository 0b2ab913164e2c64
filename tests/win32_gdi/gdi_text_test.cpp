// Fonts and text: extents, the opaque cell, anti-aliased white-on-black glyphs, heights, styles.
#include <climits>
#include <cstring>
#include <set>

#include "gdi_test_support.h"

namespace {

// Measuring draws nothing, so an 8 by 8 canvas is enough for text of any length. The old font goes
// back into the DC before the canvas is destroyed, which leaves the caller free to delete the
// font.
SIZE Extent(HFONT font, const char* text) {
  DibCanvas canvas(8, -8);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  // Starting at -1 keeps a size that was never written apart from a true zero, which the empty
  // string check relies on.
  SIZE size = {-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, text, int(std::strlen(text)), &size));
  SelectObject(canvas.dc, old);
  return size;
}

// Draws white-on-black text the way the glyph atlas does and returns the cell it measured.
SIZE DrawAtlasStyle(DibCanvas& canvas, HFONT font, int x, int y, const char* text) {
  // The font is still selected on return, unlike in Extent. The underline test depends on this
  // when it reads the text metrics from the same DC.
  SelectObject(canvas.dc, font);
  SetTextColor(canvas.dc, RGB(255, 255, 255));
  SetBkColor(canvas.dc, 0);
  SetTextAlign(canvas.dc, TA_LEFT | TA_TOP);
  SIZE size = {};
  EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, text, int(std::strlen(text)), &size));
  // With no rectangle given, ETO_OPAQUE fills just the text's own cell with the background colour,
  // so pixels outside the cell keep what they held before.
  EXPECT_TRUE(ExtTextOutA(canvas.dc, x, y, ETO_OPAQUE, nullptr, text, UINT(std::strlen(text)), nullptr));
  return size;
}

TEST(GdiText, ArialMinus64HasA72PixelCell) {
  HFONT font = MakeFont(-64);
  ASSERT_NE(font, nullptr);
  const SIZE a = Extent(font, "A");
  EXPECT_EQ(a.cy, 72);  // Liberation Sans: ascent 58 + descent 14
  EXPECT_GT(a.cx, 30);
  EXPECT_LT(a.cx, 50);
  // Advances add up: the extent of a string is the sum of its characters'.
  EXPECT_EQ(Extent(font, "AV").cx, Extent(font, "A").cx + Extent(font, "V").cx);
  // Empty text is a successful call with zero width, since Extent also expects the measuring call
  // to return true.
  EXPECT_EQ(Extent(font, "").cx, 0);
  DeleteObject(font);
}

TEST(GdiText, AntialiasedWhiteGlyphOnOpaqueBlackCell) {
  DibCanvas canvas(160, -100);
  canvas.Fill(0x00123456);  // a sentinel the call must leave alone outside the cell
  HFONT font = MakeFont(-64);
  const SIZE size = DrawAtlasStyle(canvas, font, 10, 5, "o");
  int white = 0, grey = 0;
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const uint32_t p = canvas.At(x, y);
      // The cell is half-open: it starts at (10, 5), and with a height of 72 its last row is 76.
      const bool inCell = x >= 10 && x < 10 + size.cx && y >= 5 && y < 5 + size.cy;
      if (!inCell) {
        // A fatal assertion ends the test at the first bad pixel instead of reporting up to 16000
        // of them.
        ASSERT_EQ(p, 0x00123456u) << x << "," << y;  // "o" has side bearings: no ink outside
        continue;
      }
      const uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
      ASSERT_TRUE(b == g && g == r) << std::hex << p;  // white on black: grey levels only
      // Pure black pixels inside the cell are background and are counted in neither total.
      if (b == 0xFF) ++white;
      else if (b != 0) ++grey;
    }
  }
  EXPECT_GT(white, 200);
  EXPECT_GT(grey, 40);  // anti-aliased edges
  DeleteObject(font);
}

TEST(GdiText, OpaqueCellIsExactlyAdvanceByHeight) {
  DibCanvas canvas(200, -120);
  // White differs from the cell colour and from zeroed memory, so a pixel wrongly filled or
  // wrongly skipped shows up.
  canvas.Fill(0x00FFFFFF);
  HFONT font = MakeFont(-64);
  SelectObject(canvas.dc, font);
  SetBkColor(canvas.dc, RGB(1, 2, 3));
  SIZE size = {};
  // Spaces leave no ink, so the cell must be one flat colour and each pixel can be compared
  // exactly.
  ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "  ", 2, &size));
  ASSERT_TRUE(ExtTextOutA(canvas.dc, 7, 9, ETO_OPAQUE, nullptr, "  ", 2, nullptr));
  int filled = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const bool inCell = x >= 7 && x < 7 + size.cx && y >= 9 && y < 9 + size.cy;
      // RGB(1, 2, 3) has red in its low byte, but the pixel has blue there, hence 0x010203 and not
      // 0x030201. The mask drops the top byte, which is no part of the colour.
      ASSERT_EQ(canvas.At(x, y) & 0xFFFFFF, inCell ? 0x010203u : 0xFFFFFFu) << x << "," << y;
      filled += inCell;
    }
  // The loop counts only cell pixels that lie on the canvas, so the product matches only if the
  // cell is 72 high and fits whole, here on rows 9 to 80.
  EXPECT_EQ(filled, size.cx * 72);
  DeleteObject(font);
}

TEST(GdiText, AlignmentPlacesTheCell) {
  HFONT font = MakeFont(-64);
  struct Case {
    UINT align;
    int left;  // expected cell origin relative to (x, y) = (100, 90), width w, height 72, ascent 58
    int top;
  };
  DibCanvas probe(8, -8);
  SelectObject(probe.dc, font);
  SIZE size = {};
  GetTextExtentPoint32A(probe.dc, " ", 1, &size);
  TEXTMETRICA tm = {};
  ASSERT_TRUE(GetTextMetricsA(probe.dc, &tm));
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 72);
  const int w = size.cx;
  // Right and centre alignment move the cell left by w and by w / 2 rounded down: a width of 17
  // would start at 92. Bottom alignment starts it at row 18, and baseline alignment with an ascent
  // of 58 at row 32.
  const Case cases[] = {
      {TA_LEFT | TA_TOP, 100, 90},          {TA_RIGHT | TA_TOP, 100 - w, 90},
      {TA_CENTER | TA_TOP, 100 - w / 2, 90}, {TA_LEFT | TA_BOTTOM, 100, 90 - 72},
      {TA_LEFT | TA_BASELINE, 100, 90 - tm.tmAscent},
  };
  for (const Case& c : cases) {
    // A new canvas for each case also gives a new DC, so no alignment carries over. It is not
    // filled first: the zero checks below count on fresh section memory being zero.
    DibCanvas canvas(200, -200);
    SelectObject(canvas.dc, font);
    SetBkColor(canvas.dc, RGB(9, 9, 9));
    SetTextAlign(canvas.dc, c.align);
    ASSERT_TRUE(ExtTextOutA(canvas.dc, 100, 90, ETO_OPAQUE, nullptr, " ", 1, nullptr));
    // Two opposite corners must be filled, while the first column to the right and the first row
    // below must not. For TA_BOTTOM the last filled row is 18 + 71 = 89, so the reference row 90
    // is itself outside the cell.
    EXPECT_EQ(canvas.At(c.left, c.top) & 0xFFFFFF, 0x090909u) << c.align;
    EXPECT_EQ(canvas.At(c.left + w - 1, c.top + 71) & 0xFFFFFF, 0x090909u) << c.align;
    EXPECT_EQ(canvas.At(c.left + w, c.top) & 0xFFFFFF, 0u) << c.align;
    EXPECT_EQ(canvas.At(c.left, c.top + 72) & 0xFFFFFF, 0u) << c.align;
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(font);
}

// A positive height covers ascent plus descent, a negative one the em size alone. An em of 64
// gives a cell of 58 + 14 = 72, so heights 72 and -64 ask for the same font, while -72 gives a
// larger one.
TEST(GdiText, PositiveHeightIsTheCellNegativeTheCharacter) {
  HFONT cell72 = MakeFont(72);
  HFONT char64 = MakeFont(-64);
  HFONT char72 = MakeFont(-72);
  EXPECT_EQ(Extent(cell72, "M").cy, 72);
  EXPECT_EQ(Extent(cell72, "Hello").cx, Extent(char64, "Hello").cx);  // the same em size
  EXPECT_GT(Extent(char72, "M").cy, 72);
  EXPECT_GT(Extent(char72, "Hello").cx, Extent(char64, "Hello").cx);
  for (HFONT f : {cell72, char64, char72}) DeleteObject(f);
}

TEST(GdiText, BoldAndItalicDiffer) {
  HFONT regular = MakeFont(-32);
  HFONT bold = MakeFont(-32, "Arial", FW_BOLD);
  HFONT italic = MakeFont(-32, "Arial", FW_NORMAL, true);
  EXPECT_GT(Extent(bold, "Hello World").cx, Extent(regular, "Hello World").cx);
  DibCanvas a(300, -50), b(300, -50);
  DrawAtlasStyle(a, regular, 0, 0, "Hello l");
  DrawAtlasStyle(b, italic, 0, 0, "Hello l");
  int different = 0;
  // The text is white on black with equal channels, so comparing the blue byte is enough. Both
  // canvases have the same size, so one index means the same place in each.
  for (int i = 0; i < a.width * a.height; ++i) different += (a.bits[i] & 0xFF) != (b.bits[i] & 0xFF);
  EXPECT_GT(different, 100);
  for (HFONT f : {regular, bold, italic}) DeleteObject(f);
}

TEST(GdiText, QualityChoosesAntialiasing) {
  struct Case {
    DWORD quality;
    bool greyExpected;
  };
  for (const Case c : {Case{ANTIALIASED_QUALITY, true}, Case{NONANTIALIASED_QUALITY, false}}) {
    HFONT font = MakeFont(-40, "Arial", FW_NORMAL, false, c.quality);
    DibCanvas canvas(200, -60);
    DrawAtlasStyle(canvas, font, 0, 0, "Rgwo");
    std::set<uint32_t> levels;
    // The black background always adds level 0 and solid strokes add 255, so text without
    // smoothing gives exactly two levels. A third level can only come from a blended edge.
    for (int i = 0; i < canvas.width * canvas.height; ++i) levels.insert(canvas.bits[i] & 0xFF);
    EXPECT_TRUE(levels.count(0xFF)) << c.quality;
    EXPECT_EQ(levels.size() > 2, c.greyExpected) << c.quality;
    DeleteObject(font);
  }
}

TEST(GdiText, TextColourLandsInTheRightChannels) {
  DibCanvas canvas(80, -60);
  // Without smoothing no edge pixel mixes the two colours, so the pure text and background values
  // can be looked up directly.
  HFONT font = MakeFont(-40, "Arial", FW_NORMAL, false, NONANTIALIASED_QUALITY);
  SelectObject(canvas.dc, font);
  SetTextColor(canvas.dc, RGB(255, 0, 0));
  SetBkColor(canvas.dc, RGB(0, 0, 255));
  ASSERT_TRUE(ExtTextOutA(canvas.dc, 0, 0, ETO_OPAQUE, nullptr, "H", 1, nullptr));
  std::set<uint32_t> colours;
  for (int i = 0; i < canvas.width * canvas.height; ++i) colours.insert(canvas.bits[i] & 0xFFFFFF);
  // Memory holds blue, green, red bytes: COLORREF red is 0x00FF0000 as a 32-bit pixel.
  EXPECT_TRUE(colours.count(0xFF0000u));
  EXPECT_TRUE(colours.count(0x0000FFu));
  DeleteObject(font);
}

TEST(GdiText, BottomUpSectionGetsTheSameImageUpsideDownInMemory) {
  HFONT font = MakeFont(-30);
  DibCanvas topDown(120, -40), bottomUp(120, 40);
  DrawAtlasStyle(topDown, font, 3, 2, "Qj");
  DrawAtlasStyle(bottomUp, font, 3, 2, "Qj");
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      // Memory row 0 of a bottom-up section is the lowest image row, so image row y is found at 39
      // - y: the cell's first row, 2, is compared with memory row 37.
      ASSERT_EQ(topDown.At(x, y) & 0xFFFFFF, bottomUp.At(x, 39 - y) & 0xFFFFFF) << x << "," << y;
      ink += (topDown.At(x, y) & 0xFF) != 0;
    }
  // Two blank canvases would match as well, so some ink is required.
  EXPECT_GT(ink, 50);
  DeleteObject(font);
}

TEST(GdiText, FacesResolveThroughTheSystemFonts) {
  // Known, aliased, dialog and unknown faces all give usable fonts; a 40-character face is cut.
  const char* faces[] = {"Arial", "MS Shell Dlg", "Times New Roman", "No Such Face Anywhere",
                         "An Extremely Long Face Name Of Forty Chr"};
  for (const char* face : faces) {
    HFONT font = MakeFont(-20, face);
    ASSERT_NE(font, nullptr) << face;
    EXPECT_GT(Extent(font, "Abc").cx, 0) << face;
    LOGFONTA lf = {};
    ASSERT_EQ(GetObjectA(font, sizeof(lf), &lf), int(sizeof(lf)));
    // LF_FACESIZE is 32 with the terminator, so 31 characters are kept: the 40-character name is
    // cut to 31 and "Arial" stays at 5. The stored name is the one requested, even when no such
    // face exists.
    EXPECT_EQ(std::strlen(lf.lfFaceName), std::min<size_t>(std::strlen(face), LF_FACESIZE - 1)) << face;
    EXPECT_EQ(std::strncmp(lf.lfFaceName, face, LF_FACESIZE - 1), 0) << face;
    DeleteObject(font);
  }
}

TEST(GdiText, GetObjectGivesTheFontsLogfont) {
  HFONT font = CreateFontA(-17, 0, 0, 0, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
  LOGFONTA lf = {};
  // A null buffer asks only for the size needed and copies nothing.
  EXPECT_EQ(GetObjectA(font, 0, nullptr), int(sizeof(LOGFONTA)));
  ASSERT_EQ(GetObjectA(font, sizeof(lf), &lf), int(sizeof(lf)));
  EXPECT_EQ(lf.lfHeight, -17);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
  EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  HFONT copy = CreateFontIndirectA(&lf);
  EXPECT_EQ(Extent(copy, "Same").cx, Extent(font, "Same").cx);
  DeleteObject(copy);
  DeleteObject(font);
}

TEST(GdiText, ScreenDeviceCapsAndStockFonts) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);  // the offscreen screen's logical DPI
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  HDC memory = CreateCompatibleDC(screen);
  EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSY), 96);
  // A new DC measures with the system font; the GUI font is smaller.
  SIZE system = {}, gui = {};
  // This must come before any SelectObject on the new DC, because it measures the font the DC
  // starts with.
  EXPECT_TRUE(GetTextExtentPoint32A(memory, "Text", 4, &system));
  SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_TRUE(GetTextExtentPoint32A(memory, "Text", 4, &gui));
  EXPECT_GT(system.cy, gui.cy);
  EXPECT_GT(gui.cx, 0);
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}  // namespace

namespace {

TEST(GdiText, EightBitTextIsTheWesternAnsiCodePage) {
  // 0x80 is the euro sign in code page 1252 (a control character in Latin-1): it has ink.
  HFONT font = MakeFont(-40);
  DibCanvas canvas(60, -50);
  DrawAtlasStyle(canvas, font, 0, 0, "\x80");
  int ink = 0;
  // Only fully white pixels count, so faint edge pixels alone cannot reach the limit.
  for (int i = 0; i < canvas.width * canvas.height; ++i) ink += (canvas.bits[i] & 0xFF) == 0xFF;
  EXPECT_GT(ink, 30);
  DeleteObject(font);
}

}  // namespace

namespace {

TEST(GdiText, SpacingArrayWidensTheCell) {
  HFONT font = MakeFont(-20);
  DibCanvas canvas(120, -40);
  canvas.Fill(0x00FFFFFF);
  SelectObject(canvas.dc, font);
  SetBkColor(canvas.dc, 0);
  // The array replaces the font's own advances: three steps of 30 from x = 5 fill columns 5 to 94,
  // and column 95 stays white.
  const INT dx[] = {30, 30, 30};
  ASSERT_TRUE(ExtTextOutA(canvas.dc, 5, 0, ETO_OPAQUE, nullptr, "   ", 3, dx));
  EXPECT_EQ(canvas.At(5, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(canvas.At(94, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(canvas.At(95, 0) & 0xFFFFFF, 0xFFFFFFu);
  // Absurd spacings and positions are drawn (or not) without overflowing.
  const INT huge[] = {INT_MAX, INT_MAX, INT_MIN};
  // The sum of the first two spacings already exceeds a 32-bit int, as does the width of the
  // rectangle below. The calls must still report success.
  EXPECT_TRUE(ExtTextOutA(canvas.dc, INT_MAX, INT_MIN, ETO_OPAQUE, nullptr, "abc", 3, huge));
  RECT wide = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  EXPECT_TRUE(ExtTextOutA(canvas.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &wide, "abc", 3, huge));
  EXPECT_EQ(canvas.At(119, 39) & 0xFFFFFF, 0u);  // the whole bitmap lies inside the rectangle
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

}  // namespace

namespace {

TEST(GdiText, BackgroundModeAndOpaqueFlagDecideTheCellFill) {
  struct Case {
    int bkMode;
    UINT options;
    bool filled;
  };
  // Either the opaque mode or the ETO_OPAQUE flag is enough to fill the cell; only a transparent
  // mode without the flag leaves it alone.
  const Case cases[] = {
      {OPAQUE, 0, true}, {OPAQUE, ETO_OPAQUE, true}, {TRANSPARENT, ETO_OPAQUE, true}, {TRANSPARENT, 0, false}};
  HFONT font = MakeFont(-20);
  for (const Case& c : cases) {
    DibCanvas canvas(40, -30);
    canvas.Fill(0x00FFFFFF);
    SelectObject(canvas.dc, font);
    SetBkColor(canvas.dc, RGB(4, 5, 6));
    // SetBkMode returns the mode it replaces, which is OPAQUE each time because every case has a
    // new DC.
    EXPECT_EQ(SetBkMode(canvas.dc, c.bkMode), OPAQUE);
    // A space has no ink, so the pixel tested below shows either the fill or the original white.
    ASSERT_TRUE(ExtTextOutA(canvas.dc, 0, 0, c.options, nullptr, " ", 1, nullptr));
    EXPECT_EQ(canvas.At(1, 1) & 0xFFFFFF, c.filled ? 0x040506u : 0xFFFFFFu) << c.bkMode << " " << c.options;
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(font);
}

}  // namespace

namespace {

TEST(GdiText, UnderlineAndStrikeOutDrawLinesAcrossSpaces) {
  struct Case {
    DWORD underline;
    DWORD strikeOut;
    int inkExpected;  // rows with ink: below the baseline for the underline, above for strike-out
  };
  for (const Case c : {Case{1, 0, 1}, Case{0, 1, -1}, Case{0, 0, 0}}) {
    HFONT font = CreateFontA(-40, 0, 0, 0, FW_NORMAL, 0, c.underline, c.strikeOut, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    DibCanvas canvas(100, -60);
    // Spaces draw no glyphs, so any lit pixel belongs to a line.
    DrawAtlasStyle(canvas, font, 0, 0, "    ");
    TEXTMETRICA tm = {};
    GetTextMetricsA(canvas.dc, &tm);
    int below = 0, above = 0;
    for (int y = 0; y < canvas.height; ++y)
      for (int x = 0; x < canvas.width; ++x)
        if (canvas.At(x, y) & 0xFF) (y >= tm.tmAscent ? below : above)++;
    // Each case checks presence and absence: an underline must light rows below the baseline and
    // none above, strike-out the reverse, and a plain font neither.
    EXPECT_EQ(below > 0, c.inkExpected > 0) << c.underline << c.strikeOut;
    EXPECT_EQ(above > 0, c.inkExpected < 0) << c.underline << c.strikeOut;
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

}  // namespace
