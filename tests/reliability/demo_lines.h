// Which of the demo's lines the last presented frame shows, by the band of rows each font draws
// in: the statistics and legend (small font, top), the plain line (large font) and the two
// bump-mapped lines (Dot3 font).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/test_seams.h"

namespace qm::reliability {

enum Line : unsigned { SmallLines = 1, LargeLine = 2, Dot3Lines = 4, AllLines = 7 };

constexpr uint32_t DemoBackground = 0x008800;  // the demo's dark green

// The lines of the last frame that hold text (pixels other than the background).
inline unsigned LinesDrawn(HWND window) {
  struct Band {
    Line Which;
    int Top, Bottom;
  };
  constexpr Band Bands[] = {{SmallLines, 0, 70}, {LargeLine, 78, 130}, {Dot3Lines, 140, 250}};
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  if (!qm::seams::LastPresentedFrame(window, &pixels, &width, &height)) return 0;
  unsigned drawn = 0;
  for (const Band& band : Bands) {
    int text = 0;
    for (int y = band.Top; y < band.Bottom && y < height; ++y)
      for (int x = 0; x < width; ++x) text += (pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != DemoBackground;
    if (text > 100) drawn |= band.Which;
  }
  return drawn;
}

}  // namespace qm::reliability
