// GDI text speed: the glyph atlas build (95 characters of a 48-point font, one extent and one
// opaque ExtTextOutA each, into a 1024 x 1024 top-down DIB section), with and without creating
// the DC, section and font.
#include <benchmark/benchmark.h>
#include <windows.h>

namespace {

// Times drawing single characters with GDI into a memory bitmap, packed left to right in rows. The
// constructor creates the DC, bitmap and font and sets ok only if it got them; Layout needs the
// selections made after that check, so callers test ok first. One benchmark reuses a single
// target, the other builds and destroys one per iteration.
struct AtlasTarget {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  bool ok = false;

  AtlasTarget() {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1024, -1024, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SetMapMode(dc, MM_TEXT);
    // A negative height asks GDI for the character height rather than the cell height, so 48
    // points at 96 dpi gives -64.
    const int height = MulDivPixels(48, GetDeviceCaps(dc, LOGPIXELSY));
    font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
    ok = dc && bitmap && font;
    if (!ok) return;
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, 0);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
  }
  ~AtlasTarget() {
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(font);
  }
  // Adding 36, half of 72, rounds to the nearest pixel: 11 points at 96 dpi is 14.67, and 1092 /
  // 72 gives 15.
  static int MulDivPixels(int points, int dpi) { return (points * dpi + 36) / 72; }

  void Layout() {
    int x = 0, y = 0;
    for (char k = 32; k < 127; ++k) {
      SIZE size = {};
      GetTextExtentPoint32A(dc, &k, 1, &size);
      // The extra 1 is the gap after a glyph. At x = 1000 a 23-pixel glyph still fits (1024),
      // while a 24-pixel one starts a new row.
      if (x + size.cx + 1 > 1024) {
        x = 0;
        y += size.cy + 1;
      }
      ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, &k, 1, nullptr);
      x += size.cx + 1;
    }
  }
};

void BM_GdiAtlasLayout48pt(benchmark::State& state) {
  AtlasTarget target;
  if (!target.ok) {
    state.SkipWithError("no GDI font (no display?)");
    return;
  }
  for (auto _ : state) target.Layout();
}
BENCHMARK(BM_GdiAtlasLayout48pt)->Unit(benchmark::kMillisecond);

void BM_GdiAtlasBuild48pt(benchmark::State& state) {
  for (auto _ : state) {
    AtlasTarget target;
    if (!target.ok) {
      state.SkipWithError("no GDI font (no display?)");
      return;
    }
    target.Layout();
  }
}
BENCHMARK(BM_GdiAtlasBuild48pt)->Unit(benchmark::kMillisecond);

}  // namespace
