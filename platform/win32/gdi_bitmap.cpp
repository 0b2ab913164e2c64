// Bitmaps: 32-bit DIB sections (top-down and bottom-up), device-dependent monochrome and 32-bit
// bitmaps, and GetDIBits into 32-bit BI_RGB buffers.
#include <algorithm>
#include <cstring>
#include <new>

#include "internal/gdi_objects.h"

using namespace qm::win32::gdi;

namespace {

// Larger requests are refused rather than attempted: 16384 x 16384 x 4 bytes is already 1 GiB.
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxBytes = int64_t(1) << 30;

int DdbStride(int width, int bitsPixel) { return ((width * bitsPixel + 15) / 16) * 2; }

bool SizeAcceptable(int64_t width, int64_t height, int64_t stride) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && stride * height <= kMaxBytes;
}

HBITMAP AddBitmap(int width, int height, int bitsPixel, int stride, const uint8_t* topDownRows, int sourceStride) {
  auto object = std::make_unique<Object>();
  object->kind = Kind::Bitmap;
  object->bitmap = std::make_unique<BitmapData>();
  BitmapData& b = *object->bitmap;
  b.width = width;
  b.height = height;
  b.bitsPixel = bitsPixel;
  b.stride = stride;
  b.storage.reset(new uint8_t[size_t(stride) * size_t(height)]());
  if (topDownRows) {
    const size_t rowBytes = size_t(std::min(stride, sourceStride));
    for (int y = 0; y < height; ++y)
      std::memcpy(b.Row(y), topDownRows + size_t(y) * size_t(sourceStride), rowBytes);
  }
  return static_cast<HBITMAP>(Add(std::move(object)));
}

HBITMAP AddDibSection(const BITMAPINFOHEADER& h, int width, int height, VOID** ppvBits) {
  auto object = std::make_unique<Object>();
  object->kind = Kind::Bitmap;
  object->bitmap = std::make_unique<BitmapData>();
  BitmapData& b = *object->bitmap;
  b.width = width;
  b.height = height;
  b.bitsPixel = 32;
  b.stride = width * 4;
  b.dibSection = true;
  b.bottomUp = h.biHeight > 0;
  b.header = h;
  b.header.biSize = sizeof(BITMAPINFOHEADER);
  b.storage.reset(new uint8_t[size_t(b.stride) * size_t(b.height)]());  // DIB sections start black
  void* bits = b.storage.get();
  HBITMAP handle = static_cast<HBITMAP>(Add(std::move(object)));
  if (ppvBits && handle) *ppvBits = bits;
  return handle;
}

}  // namespace

namespace qm::win32::gdi {

HBITMAP NewBitmap(int width, int height, int bitsPixel, const uint8_t* topDownRows, int sourceStride) {
  if (bitsPixel != 1 && bitsPixel != 32) return nullptr;
  const int stride = DdbStride(width, bitsPixel);
  if (!SizeAcceptable(width, height, stride)) return nullptr;
  try {
    return AddBitmap(width, height, bitsPixel, stride, topDownRows, sourceStride);
  } catch (const std::bad_alloc&) {
    return nullptr;  // a bitmap the memory cannot hold is a null handle
  }
}

}  // namespace qm::win32::gdi

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                         DWORD offset) {
  if (ppvBits) *ppvBits = nullptr;
  if (!pbmi || usage != DIB_RGB_COLORS) return nullptr;
  if (hdc && !Find(hdc, Kind::Dc)) return nullptr;
  if (hSection || offset) return nullptr;  // no file mappings to place the bits in
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB)
    return nullptr;
  const int64_t width = h.biWidth;
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  if (!SizeAcceptable(width, height, width * 4)) return nullptr;

  try {
    return AddDibSection(h, int(width), int(height), ppvBits);
  } catch (const std::bad_alloc&) {
    return nullptr;  // bits the memory cannot hold: a null handle, as the call documents
  }
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits) {
  if (nWidth < 0 || nHeight < 0 || nPlanes != 1) return nullptr;
  if (nWidth == 0 || nHeight == 0) return static_cast<HBITMAP>(DefaultBitmap());  // as Win32 does
  if (nBitCount != 1 && nBitCount != 32) return nullptr;
  return NewBitmap(nWidth, nHeight, int(nBitCount), static_cast<const uint8_t*>(lpBits),
                   DdbStride(nWidth, int(nBitCount)));
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
  if (!Find(hdc, Kind::Dc) || !lpbmi || usage != DIB_RGB_COLORS) return 0;
  // A bitmap selected into a DC may be read: the cursor code reads the bitmap it just selected.
  Object* object = Find(hbm, Kind::Bitmap);
  if (!object) return 0;
  const BitmapData& b = *object->bitmap;
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;

  if (!lpvBits) {
    // Describe the bitmap: its size, and its own format when the caller asked for none.
    h.biWidth = b.width;
    h.biHeight = b.height;
    h.biPlanes = 1;
    if (h.biBitCount == 0) h.biBitCount = WORD(b.bitsPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(((int64_t(b.width) * h.biBitCount + 31) / 32) * 4 * b.height);
    return b.height;
  }

  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1 || h.biWidth != b.width ||
      h.biHeight == 0)
    return 0;
  const bool topDown = h.biHeight < 0;
  const int64_t dibHeight = topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  const int64_t end = std::min({int64_t(start) + int64_t(cLines), int64_t(b.height), dibHeight});
  if (int64_t(start) >= end) return 0;

  // Scan line s of a bottom-up DIB is bitmap row (height - 1 - s); of a top-down one, row s.
  uint32_t* out = static_cast<uint32_t*>(lpvBits);
  for (int64_t s = start; s < end; ++s) {
    const int row = topDown ? int(s) : b.height - 1 - int(s);
    const uint8_t* src = b.Row(row);
    uint32_t* dst = out + (s - int64_t(start)) * b.width;
    if (b.bitsPixel == 32) {
      std::memcpy(dst, src, size_t(b.width) * 4);
    } else {
      for (int x = 0; x < b.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 0x00FFFFFFu : 0x00000000u;
    }
  }
  return int(end - int64_t(start));
}
