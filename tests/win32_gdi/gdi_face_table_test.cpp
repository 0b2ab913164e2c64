// The face table: every face the system names draws with its fixed installed family, whatever
// fontconfig would have picked on this machine, so text measures and looks the same everywhere.
#include <cstring>
#include <vector>

#include "gdi_test_support.h"

namespace {

constexpr char kSample[] = "Hamburgefonstiv 0123 Wij";

struct Drawn {
  SIZE extent = {};
  std::vector<uint32_t> pixels;
};

// The sample in white on black, as the glyph atlas draws, with the font of the given request.
Drawn Draw(HFONT font) {
  DibCanvas canvas(400, -60);
  canvas.Fill(0);
  Drawn drawn;
  SelectObject(canvas.dc, font);
  SetTextColor(canvas.dc, RGB(255, 255, 255));
  SetBkColor(canvas.dc, 0);
  EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc, kSample, int(std::strlen(kSample)), &drawn.extent));
  EXPECT_TRUE(ExtTextOutA(canvas.dc, 2, 2, ETO_OPAQUE, nullptr, kSample, UINT(std::strlen(kSample)), nullptr));
  drawn.pixels.assign(canvas.bits, canvas.bits + canvas.width * canvas.height);
  SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
  return drawn;
}

HFONT Font(int height, int weight, BYTE pitchAndFamily, const char* face) {
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     ANTIALIASED_QUALITY, pitchAndFamily, face);
}

void ExpectSameText(HFONT font, HFONT reference, const char* what) {
  ASSERT_NE(font, nullptr) << what;
  ASSERT_NE(reference, nullptr) << what;
  const Drawn a = Draw(font), b = Draw(reference);
  EXPECT_EQ(a.extent.cx, b.extent.cx) << what;
  EXPECT_EQ(a.extent.cy, b.extent.cy) << what;
  EXPECT_TRUE(a.pixels == b.pixels) << what << ": the glyphs differ from the family's own";
}

struct FaceCase {
  const char* face;  // as a program or a stock object names it; empty for a generic family
  BYTE pitchAndFamily;
  const char* family;  // the installed family it must draw with
};

constexpr FaceCase kFaces[] = {
    {"Arial", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"arial", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"System", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"MS Shell Dlg", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"MS Shell Dlg 2", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"MS Sans Serif", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"Courier New", FIXED_PITCH | FF_MODERN, "Liberation Mono"},
    {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, "Liberation Serif"},
    {"sans-serif", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"serif", VARIABLE_PITCH | FF_ROMAN, "Liberation Serif"},
    {"monospace", FIXED_PITCH | FF_MODERN, "Liberation Mono"},
    {"", VARIABLE_PITCH | FF_SWISS, "Liberation Sans"},
    {"", VARIABLE_PITCH | FF_ROMAN, "Liberation Serif"},
    {"", FIXED_PITCH | FF_DONTCARE, "Liberation Mono"},
};

TEST(GdiFaceTable, EveryNamedFaceDrawsWithItsFamily) {
  for (const FaceCase& c : kFaces) {
    for (int weight : {FW_NORMAL, FW_BOLD}) {
      HFONT font = Font(-20, weight, c.pitchAndFamily, c.face);
      HFONT reference = Font(-20, weight, VARIABLE_PITCH, c.family);
      ExpectSameText(font, reference, c.face[0] ? c.face : c.family);
      DeleteObject(font);
      DeleteObject(reference);
    }
  }
}

TEST(GdiFaceTable, StockFontsDrawWithTheirFamilies) {
  // The system font is a 16-pixel bold cell, the GUI font an 11-pixel character height.
  HFONT system = Font(16, FW_BOLD, VARIABLE_PITCH, "Liberation Sans");
  ExpectSameText(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)), system, "SYSTEM_FONT");
  HFONT gui = Font(-11, FW_NORMAL, VARIABLE_PITCH, "Liberation Sans");
  ExpectSameText(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), gui, "DEFAULT_GUI_FONT");
  HFONT fixed = Font(12, FW_NORMAL, FIXED_PITCH, "Liberation Mono");
  ExpectSameText(static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT)), fixed, "ANSI_FIXED_FONT");
  DeleteObject(system);
  DeleteObject(gui);
  DeleteObject(fixed);
}

}  // namespace
