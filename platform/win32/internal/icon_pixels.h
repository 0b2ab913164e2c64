// The pixels behind an icon handle, shared between the two halves of the window system: LoadIconA
// (icons from the resource registry and the predefined IDI_* icons) keeps the pixels, and GDI
// builds bitmaps from them on demand (GetIconInfo, the window icon).
#pragma once

#include <cstdint>
#include <vector>

#include "windef.h"

namespace qm::win32 {

struct IconPixels {
  int Width = 0;
  int Height = 0;
  int HotspotX = 0;  // the centre for icons
  int HotspotY = 0;
  std::vector<uint32_t> Argb;  // Width * Height pixels 0xAARRGGBB, rows top-down
};

// The largest image of an icon made by LoadIconA, or, with size > 0, the image nearest to that
// size. False for a handle LoadIconA did not make (null included).
bool LookupIconPixels(HICON icon, int size, IconPixels* out);

}  // namespace qm::win32
