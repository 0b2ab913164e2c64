// The icon and cursor table: each image keeps its own pixels; GetIconInfo hands out bitmap copies.
#pragma once

#include <cstdint>
#include <vector>

#include "windef.h"

namespace qm::win32::gdi {

struct IconData {
  bool isIcon = false;
  bool shared = false;  // system cursors and resource icons: DestroyIcon/DestroyCursor keep them
  int systemId = 0;     // IDC_ number of a system cursor
  int width = 0;
  int height = 0;
  int hotspotX = 0;
  int hotspotY = 0;
  bool colour = false;
  std::vector<uint8_t> andMask;   // width x height, 1 = transparent
  std::vector<uint8_t> xorMask;   // monochrome only: width x height, 1 = white (or inverted)
  std::vector<uint32_t> pixels;   // colour only: width x height, as given (ARGB)
};

HICON AddIcon(IconData icon);
IconData* FindIcon(HICON handle);

}  // namespace qm::win32::gdi
