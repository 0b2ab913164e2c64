// InstallDeviceCursor: reading a cursor's bitmaps with GDI and converting them into the device's
// cursor image.
#include "util/device_cursor.h"

#include <cstdint>
#include <vector>

#include "util/dx_util.h"

namespace {

// Everything the conversion makes or receives; released together whatever the outcome.
struct CursorConversion {
  ICONINFO info = {};
  HDC screen = nullptr;
  HDC maskDc = nullptr;
  HDC colourDc = nullptr;
  IDirect3DSurface8* surface = nullptr;

  ~CursorConversion() {
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (screen) ReleaseDC(nullptr, screen);
    if (maskDc) DeleteDC(maskDc);
    if (colourDc) DeleteDC(colourDc);
    ReleaseAndClear(surface);
  }
};

// Reads rows bottom-up as 32-bit RGB through a memory DC that holds the bitmap for the call.
bool ReadBitmapRows(HDC dc, HBITMAP bitmap, LONG width, LONG bitmapHeight, UINT rows, std::vector<uint32_t>* pixels) {
  pixels->assign(static_cast<size_t>(width) * rows, 0);
  BITMAPINFO header = {};
  header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = bitmapHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  const int read = GetDIBits(dc, bitmap, 0, rows, pixels->data(), &header, DIB_RGB_COLORS);
  if (previous) SelectObject(dc, previous);
  return read > 0;
}

}  // namespace

HRESULT InstallDeviceCursor(IDirect3DDevice8* device, HCURSOR cursor, BOOL addWatermark) {
  if (!device) return E_POINTER;
  CursorConversion conversion;
  if (!cursor || !GetIconInfo(cursor, &conversion.info)) return E_FAIL;

  BITMAP mask = {};
  if (!conversion.info.hbmMask || GetObjectA(conversion.info.hbmMask, sizeof(BITMAP), &mask) == 0) return E_FAIL;
  const LONG width = mask.bmWidth;
  const LONG maskHeight = mask.bmHeight;
  const bool monochrome = conversion.info.hbmColor == nullptr;
  // A monochrome cursor keeps its AND mask above its XOR mask in one bitmap twice its height.
  const LONG imageHeight = monochrome ? maskHeight / 2 : maskHeight;
  if (width <= 0 || imageHeight <= 0) return E_FAIL;

  HRESULT hr = device->CreateImageSurface(static_cast<UINT>(width), static_cast<UINT>(imageHeight), D3DFMT_A8R8G8B8,
                                          &conversion.surface);
  if (FAILED(hr)) {
    conversion.surface = nullptr;
    return hr;
  }

  conversion.screen = GetDC(nullptr);
  conversion.maskDc = CreateCompatibleDC(conversion.screen);
  if (!conversion.maskDc) return E_FAIL;
  std::vector<uint32_t> maskPixels;
  if (!ReadBitmapRows(conversion.maskDc, conversion.info.hbmMask, width, maskHeight, static_cast<UINT>(maskHeight),
                      &maskPixels)) {
    return E_FAIL;
  }

  std::vector<uint32_t> colourPixels;
  if (!monochrome) {
    conversion.colourDc = CreateCompatibleDC(conversion.screen);
    if (!conversion.colourDc) return E_FAIL;
    if (!ReadBitmapRows(conversion.colourDc, conversion.info.hbmColor, width, maskHeight,
                        static_cast<UINT>(imageHeight), &colourPixels)) {
      return E_FAIL;
    }
  }

  D3DLOCKED_RECT locked = {};
  hr = conversion.surface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (!locked.pBits) {
    conversion.surface->UnlockRect();
    return E_FAIL;
  }

  // The buffers are bottom-up: image row y is buffer row (rows - 1 - y). A monochrome cursor's
  // colour is its XOR half (the lower rows of the image, read first), its mask the AND half.
  const size_t stride = static_cast<size_t>(width);
  for (LONG y = 0; y < imageHeight; ++y) {
    const uint32_t* colourRow;
    const uint32_t* maskRow;
    if (monochrome) {
      colourRow = maskPixels.data() + stride * static_cast<size_t>(imageHeight - 1 - y);
      maskRow = maskPixels.data() + stride * static_cast<size_t>(maskHeight - 1 - y);
    } else {
      colourRow = colourPixels.data() + stride * static_cast<size_t>(imageHeight - 1 - y);
      maskRow = maskPixels.data() + stride * static_cast<size_t>(imageHeight - 1 - y);
    }
    uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
    for (LONG x = 0; x < width; ++x) {
      uint32_t pixel = maskRow[x] == 0 ? (colourRow[x] | 0xFF000000u) : 0u;
      if (addWatermark && x < 12 && y < 5 && (CursorWatermark[y] & (1u << (15 - x)))) pixel |= 0xFF808080u;
      out[x] = pixel;
    }
  }
  conversion.surface->UnlockRect();

  return device->SetCursorProperties(conversion.info.xHotspot, conversion.info.yHotspot, conversion.surface);
}
