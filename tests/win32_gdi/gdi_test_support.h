// Shared pieces of the GDI tests: a memory DC with a 32-bit DIB section selected.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

struct DibCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;

  // A positive height makes a bottom-up DIB section, a negative one a top-down section.
  DibCanvas(int w, int h) : width(w), height(h < 0 ? -h : h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* raw = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    bits = static_cast<uint32_t*>(raw);
    previous = SelectObject(dc, bitmap);
  }
  ~DibCanvas() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(uint32_t value) {
    for (int i = 0; i < width * height; ++i) bits[i] = value;
  }
  // Pixel at memory row y (top-down canvases: image row y).
  uint32_t At(int x, int y) const { return bits[y * width + x]; }
};

inline HFONT MakeFont(int height, const char* face = "Arial", int weight = FW_NORMAL, bool italic = false,
                      DWORD quality = ANTIALIASED_QUALITY) {
  return CreateFontA(height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, face);
}
