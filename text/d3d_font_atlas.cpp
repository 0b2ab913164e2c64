// CD3DFont: building the glyph atlas. The 95 printable characters are rendered white on black
// with GDI into a top-down 32-bit DIB section, laid out left to right in rows, and the coverage is
// converted into a 16-bit A4R4G4B4 texture of white texels whose alpha is the coverage.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "text/atlas_texels.h"
#include "text/d3d_font.h"
#include "util/dx_util.h"

namespace {

// Atlas edge by point size: large enough for the 95 cells at that size.
DWORD AtlasSizeFor(DWORD pointSize) {
  if (pointSize > 40) return 1024;
  if (pointSize > 20) return 512;
  return 256;
}

// The GDI objects of one build; they live within one CreateDeviceResources call.
struct GdiAtlasCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  HGDIOBJ previousFont = nullptr;
  const uint32_t* bits = nullptr;

  ~GdiAtlasCanvas() {
    if (dc) {
      if (previousFont) SelectObject(dc, previousFont);
      if (previousBitmap) SelectObject(dc, previousBitmap);
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    if (font) DeleteObject(font);
  }
};

// Top-down (negative height) so that DIB row y is atlas row y.
bool CreateCanvas(GdiAtlasCanvas* canvas, DWORD width, DWORD height) {
  canvas->dc = CreateCompatibleDC(nullptr);
  if (!canvas->dc) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  canvas->bitmap = CreateDIBSection(canvas->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!canvas->bitmap || !bits) return false;
  canvas->bits = static_cast<const uint32_t*>(bits);
  SetMapMode(canvas->dc, MM_TEXT);
  return true;
}

// Replaces the canvas's font with one of the given character height (negative) for the font's
// face and flags.
bool SelectAtlasFont(GdiAtlasCanvas* canvas, int height, DWORD flags, const char* face) {
  HFONT font = CreateFontA(height, 0, 0, 0, (flags & FontFlagBold) ? FW_BOLD : FW_NORMAL,
                           (flags & FontFlagItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
  if (!font) return false;
  HGDIOBJ previous = SelectObject(canvas->dc, font);
  if (canvas->font) {
    DeleteObject(canvas->font);  // the font it replaces; the DC's own stays in previousFont
  } else {
    canvas->previousFont = previous;
  }
  canvas->font = font;
  return true;
}

// The cells of the 95 characters in atlas texels.
struct GlyphPlacement {
  RECT Cells[CD3DFont::LastGlyph - CD3DFont::FirstGlyph + 1];
};

// Glyph layout: cells left to right with one empty column after each, rows one empty row apart;
// the character being placed decides the row advance. Returns the height the cells need.
LONG PlaceGlyphs(HDC dc, LONG width, GlyphPlacement* placement) {
  LONG x = 0, y = 0, bottom = 0;
  for (UINT k = CD3DFont::FirstGlyph; k <= CD3DFont::LastGlyph; ++k) {
    const char character = static_cast<char>(k);
    SIZE size = {};
    if (!GetTextExtentPoint32A(dc, &character, 1, &size)) size = SIZE{0, 0};
    if (x + size.cx + 1 > width) {
      x = 0;
      y += size.cy + 1;
    }
    placement->Cells[k - CD3DFont::FirstGlyph] = RECT{x, y, x + size.cx, y + size.cy};
    bottom = std::max(bottom, y + size.cy);
    // A cell wider than the (square) atlas needs it larger by the square of the ratio.
    if (size.cx > width) bottom = std::max(bottom, static_cast<LONG>(static_cast<int64_t>(size.cx) * size.cx / width));
    x += size.cx + 1;
  }
  return bottom;
}

}  // namespace

HRESULT CD3DFont::CreateDeviceResources(IDirect3DDevice8* device) {
  if (!device) return E_POINTER;
  // Per-reset resources belong to the device that made them: a font moved to another device
  // without ReleaseResetResources lets go of them on their own device, not on the new one.
  if (device != Device) ReleaseResetResources();
  device->AddRef();
  ReleaseAndClear(Device);
  Device = device;
  AtlasScale = 1.0f;

  TextureWidth = TextureHeight = AtlasSizeFor(PointSize);

  // A device with small textures gets an atlas of its largest size, rendered proportionally
  // smaller; DrawText scales the glyphs back up by AtlasScale.
  D3DCAPS8 caps = {};
  HRESULT hr = Device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  if (caps.MaxTextureWidth < TextureWidth) {
    AtlasScale = static_cast<float>(static_cast<double>(caps.MaxTextureWidth) / TextureWidth);
    TextureWidth = TextureHeight = caps.MaxTextureWidth;
  }

  ReleaseAndClear(Texture);
  hr = Device->CreateTexture(TextureWidth, TextureHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &Texture);
  if (FAILED(hr)) {
    Texture = nullptr;
    return hr;
  }

  GdiAtlasCanvas canvas;
  if (!CreateCanvas(&canvas, TextureWidth, TextureHeight)) return E_FAIL;
  canvas.previousBitmap = SelectObject(canvas.dc, canvas.bitmap);

  // A font too large for its atlas is rendered smaller, by the same rule as for a device with
  // small textures: the logical pixels per inch shrink (to the most at which every cell fits) and
  // DrawText scales the glyphs back up by AtlasScale, so the line keeps its size and every
  // character its advance.
  const int logPixelsY = GetDeviceCaps(canvas.dc, LOGPIXELSY);
  const int pixelsPerInch = static_cast<int>(static_cast<float>(logPixelsY) * AtlasScale);
  GlyphPlacement placement;
  const auto fits = [&](int perInch) {
    const int pixelHeight = MulDiv(static_cast<int>(PointSize), perInch, 72);
    if (!SelectAtlasFont(&canvas, -pixelHeight, CreationFlags, FaceName)) return false;
    return PlaceGlyphs(canvas.dc, static_cast<LONG>(TextureWidth), &placement) <= static_cast<LONG>(TextureHeight);
  };
  if (!fits(pixelsPerInch)) {
    if (!canvas.font) return E_FAIL;
    // Binary search: the largest resolution whose cells fit (the smallest is tried last if none).
    int fitting = 1, tooLarge = pixelsPerInch;
    while (tooLarge - fitting > 1) {
      const int middle = fitting + (tooLarge - fitting) / 2;
      (fits(middle) ? fitting : tooLarge) = middle;
    }
    fits(fitting);
    AtlasScale = static_cast<float>(static_cast<double>(fitting) / logPixelsY);
  }
  if (!canvas.font) return E_FAIL;

  SetTextColor(canvas.dc, RGB(255, 255, 255));
  SetBkColor(canvas.dc, 0);
  SetTextAlign(canvas.dc, TA_LEFT | TA_TOP);

  // Each glyph is drawn clipped to its own opaque cell: ink that overhangs the cell (the hook of
  // a 'j', an italic's slant) would otherwise show up in a neighbour's cell when that is drawn.
  const LONG width = static_cast<LONG>(TextureWidth), height = static_cast<LONG>(TextureHeight);
  for (UINT k = FirstGlyph; k <= LastGlyph; ++k) {
    float* cell = GlyphCoords[k - FirstGlyph];
    const RECT& box = placement.Cells[k - FirstGlyph];
    if (box.bottom > height || box.right > width) {
      // Only a font that cannot shrink further gets here: the cells that do not fit stay empty.
      cell[0] = cell[1] = cell[2] = cell[3] = 0.0f;
      continue;
    }
    const char character = static_cast<char>(k);
    ExtTextOutA(canvas.dc, box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, &character, 1, nullptr);
    cell[0] = static_cast<float>(box.left) / static_cast<float>(TextureWidth);
    cell[1] = static_cast<float>(box.top) / static_cast<float>(TextureHeight);
    cell[2] = static_cast<float>(box.right) / static_cast<float>(TextureWidth);
    cell[3] = static_cast<float>(box.bottom) / static_cast<float>(TextureHeight);
  }

  // Texel fill: one pass over the DIB, rows of the texture stepped by its own pitch.
  D3DLOCKED_RECT locked = {};
  hr = Texture->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (!locked.pBits) {
    Texture->UnlockRect(0);
    return E_FAIL;
  }
  ConvertCoverageToTexels(canvas.bits, TextureWidth, TextureHeight, locked.pBits, locked.Pitch);
  Texture->UnlockRect(0);
  return S_OK;
}
