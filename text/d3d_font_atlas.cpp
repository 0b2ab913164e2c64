// CD3DFont: building the glyph atlas. The 95 printable characters are rendered white on black
// with GDI into a top-down 32-bit DIB section, laid out left to right in rows, and the coverage is
// converted into a 16-bit A4R4G4B4 texture of white texels whose alpha is the coverage.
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

  const int logPixelsY = static_cast<int>(static_cast<float>(GetDeviceCaps(canvas.dc, LOGPIXELSY)) * AtlasScale);
  const int pixelHeight = MulDiv(static_cast<int>(PointSize), logPixelsY, 72);
  canvas.font = CreateFontA(-pixelHeight, 0, 0, 0, (CreationFlags & FontFlagBold) ? FW_BOLD : FW_NORMAL,
                            (CreationFlags & FontFlagItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, FaceName);
  if (!canvas.font) return E_FAIL;

  canvas.previousBitmap = SelectObject(canvas.dc, canvas.bitmap);
  canvas.previousFont = SelectObject(canvas.dc, canvas.font);
  SetTextColor(canvas.dc, RGB(255, 255, 255));
  SetBkColor(canvas.dc, 0);
  SetTextAlign(canvas.dc, TA_LEFT | TA_TOP);

  // Glyph layout: cells left to right with one empty column after each, rows one empty row apart;
  // the character being placed decides the row advance. A cell that would not fit inside the
  // atlas ends the layout, and the remaining characters keep empty cells.
  const LONG width = static_cast<LONG>(TextureWidth);
  const LONG height = static_cast<LONG>(TextureHeight);
  LONG x = 0, y = 0;
  for (UINT k = FirstGlyph; k <= LastGlyph; ++k) {
    float* cell = GlyphCoords[k - FirstGlyph];
    const char character = static_cast<char>(k);
    SIZE size = {};
    if (!GetTextExtentPoint32A(canvas.dc, &character, 1, &size)) size = SIZE{0, 0};
    if (x + size.cx + 1 > width) {
      x = 0;
      y += size.cy + 1;
    }
    if (x + size.cx > width || y + size.cy > height) {
      for (UINT rest = k; rest <= LastGlyph; ++rest) {
        float* empty = GlyphCoords[rest - FirstGlyph];
        empty[0] = empty[1] = empty[2] = empty[3] = 0.0f;
      }
      break;
    }
    ExtTextOutA(canvas.dc, x, y, ETO_OPAQUE, nullptr, &character, 1, nullptr);
    cell[0] = static_cast<float>(x) / static_cast<float>(TextureWidth);
    cell[1] = static_cast<float>(y) / static_cast<float>(TextureHeight);
    cell[2] = static_cast<float>(x + size.cx) / static_cast<float>(TextureWidth);
    cell[3] = static_cast<float>(y + size.cy) / static_cast<float>(TextureHeight);
    x += size.cx + 1;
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
