// The atlas's texel conversion: GDI coverage (white on black, 32-bit DIB pixels) to A4R4G4B4.
#pragma once

#include <windows.h>

#include <cstdint>

// Every colour channel carries the coverage; the texel keeps the blue byte's top four bits as
// alpha over white, and coverage below 1/16 becomes transparent black rather than transparent
// white, so filtering never pulls white fringes out of empty cells.
inline uint16_t CoverageToTexel(uint32_t pixel) {
  const uint32_t v = (pixel & 0xFFu) >> 4;
  return v ? static_cast<uint16_t>(0x0FFFu | (v << 12)) : uint16_t{0};
}

// Converts width x height DIB pixels (rows packed, top-down) into 16-bit texels whose rows are
// pitch bytes apart.
void ConvertCoverageToTexels(const uint32_t* pixels, DWORD width, DWORD height, void* texels, INT pitch);
