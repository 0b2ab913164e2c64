/*
 * Turns the running module's own icon resource into 32-bit pixels with alpha. The icon is split
 * into colour and mask bitmaps, which are read as equally sized arrays and merged where the colour
 * image has no alpha. The outputs are set only once both reads succeed.
 */
#include "tools/capture/program_icon.h"

#include <windows.h>

#include "framework/d3d_res.h"

namespace qm::capture {

namespace {

// A bitmap's pixels as 32-bit top-down rows; empty when it cannot be read.
std::vector<uint32_t> BitmapPixels(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  // GetDIBits returns the number of rows copied, so a partial read also counts as a failure.
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS) != height) pixels.clear();
  return pixels;
}

}  // namespace

bool ReadProgramIcon(int* width, int* height, std::vector<uint32_t>* argb, std::string* error) {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ResourceMainIcon));
  ICONINFO info = {};
  if (!icon || !GetIconInfo(icon, &info)) {
    *error = "the program has no icon " + std::to_string(ResourceMainIcon);
    return false;
  }
  bool read = false;
  BITMAP colour = {};
  if (info.hbmColor && GetObjectA(info.hbmColor, sizeof(colour), &colour) == sizeof(colour)) {
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<uint32_t> pixels = BitmapPixels(dc, info.hbmColor, colour.bmWidth, colour.bmHeight);
    // Read at 32 bits, the mask lines up index for index with the colours.
    const std::vector<uint32_t> mask = BitmapPixels(dc, info.hbmMask, colour.bmWidth, colour.bmHeight);
    DeleteDC(dc);
    if (!pixels.empty() && !mask.empty()) {
      bool anyAlpha = false;
      // One non-zero top byte keeps the image's alpha; otherwise 0x00336699 becomes 0xFF336699
      // under a clear mask and 0 under a set one.
      for (uint32_t p : pixels) anyAlpha |= (p >> 24) != 0;
      if (!anyAlpha) {
        // A set mask bit lets the background through.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (mask[i] & 0xFFFFFFu) ? 0u : (pixels[i] | 0xFF000000u);
      }
      *width = colour.bmWidth;
      *height = colour.bmHeight;
      *argb = std::move(pixels);
      read = true;
    }
  }
  // GetIconInfo hands over copies of the bitmaps to delete; the icon from LoadIconA is shared and
  // stays.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (!read) *error = "the program's icon has no colour image to read";
  return read;
}

}  // namespace qm::capture
