// The GDI object table: every device context, bitmap, font, brush and pen the program holds is an
// entry here, found by its handle value. Handles are never dereferenced and never reused, so an
// unknown or deleted handle is simply not found. One GUI thread, as on Win32: no locks.
#pragma once

#include <QFont>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <windows.h>

namespace qm::win32::gdi {

enum class Kind : uint8_t { Dc = 1, Bitmap, Font, Brush, Pen };

// A bitmap's pixels: 32 bits (B, G, R, X bytes) or 1 bit per pixel (most significant bit first).
// Device-dependent bitmaps keep rows top-down, WORD-aligned; DIB sections keep the caller's
// layout (DWORD-aligned rows, bottom-up when biHeight was positive) in memory the caller may
// write through the bits pointer.
struct BitmapData {
  int width = 0;
  int height = 0;
  int bitsPixel = 0;
  int stride = 0;
  bool dibSection = false;
  bool bottomUp = false;
  BITMAPINFOHEADER header = {};  // DIB sections: the header as created
  std::unique_ptr<uint8_t[]> storage;
  HDC selectedInto = nullptr;

  uint8_t* Row(int y) { return storage.get() + size_t(bottomUp ? height - 1 - y : y) * size_t(stride); }
  const uint8_t* Row(int y) const {
    return storage.get() + size_t(bottomUp ? height - 1 - y : y) * size_t(stride);
  }
};

// A font: the LOGFONTA it was made from and, once realized, the face with the integer metrics
// that text measurement and drawing share (one advance per 8-bit character code).
struct FontData {
  LOGFONTA logFont = {};
  bool realized = false;
  bool usable = false;
  QFont font;
  QRawFont raw;
  bool antialias = true;
  int ascent = 0;
  int descent = 0;
  int emPixels = 0;
  int leading = 0;
  int averageWidth = 0;
  int maxWidth = 0;
  std::array<quint32, 256> glyph = {};
  std::array<int, 256> advance = {};
};

struct DcData {
  bool memory = false;  // CreateCompatibleDC; otherwise GetDC (screen or window)
  HWND window = nullptr;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ pen = nullptr;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
};

struct Object {
  Kind kind = Kind::Dc;
  bool stock = false;
  bool deletePending = false;  // deleted while selected: goes when the last DC lets it go
  int selections = 0;          // device contexts it is selected into
  std::unique_ptr<DcData> dc;
  std::unique_ptr<BitmapData> bitmap;
  std::unique_ptr<FontData> font;
  LOGBRUSH brush = {};
  COLORREF penColor = 0;
  UINT penStyle = 0;
};

// Registers an object and gives it a fresh handle.
HGDIOBJ Add(std::unique_ptr<Object> object);
// A live object (not deleted, not waiting for deletion) of any or of one kind; null otherwise.
Object* Find(HGDIOBJ handle);
Object* Find(HGDIOBJ handle, Kind kind);
// Also objects waiting for deletion: what a device context still has selected.
Object* FindSelected(HGDIOBJ handle);
// Counts one more / one less selection; the last release of a pending object destroys it.
void Retain(HGDIOBJ handle);
void Release(HGDIOBJ handle);
// Removes the entry (device contexts and objects without selections).
void Remove(HGDIOBJ handle);

// The stock bitmap selected into every new memory device context (1 x 1, monochrome).
HGDIOBJ DefaultBitmap();

// A realized font (stock fonts are realized on first use); null when no face can be had.
FontData* RealizedFont(HGDIOBJ handle);
// Builds the face of a font from its LOGFONTA; false when the window system is unavailable or
// the request cannot be met.
bool RealizeFont(FontData& font);

// Convenience for the cursor and icon code: a bitmap object from pixels.
HBITMAP NewBitmap(int width, int height, int bitsPixel, const uint8_t* topDownRows, int sourceStride);

}  // namespace qm::win32::gdi
