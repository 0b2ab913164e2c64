// The Dot3 font's per-texel passes.
#include "text/dot3_height_field.h"

#include <cstdint>
#include <vector>

namespace {

inline const uint16_t* AtlasRow(const void* atlas, INT pitch, DWORD y) {
  return reinterpret_cast<const uint16_t*>(static_cast<const BYTE*>(atlas) + static_cast<ptrdiff_t>(y) * pitch);
}

inline uint32_t* ArgbRow(void* surface, INT pitch, DWORD y) {
  return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(surface) + static_cast<ptrdiff_t>(y) * pitch);
}

}  // namespace

// The nibbles are laid out in one line with width + 1 zeros on either side, so that the nine
// reads of every texel stay inside the buffer and the index rule holds without a test per texel.
// The sum is then separable along that line: a 3-sum of neighbours in line order, and three of
// those one row apart.
void BuildGlyphHeightField(const void* atlas, INT atlasPitch, void* heights, INT heightsPitch, DWORD width,
                           DWORD height) {
  if (width == 0 || height == 0) return;
  const size_t count = static_cast<size_t>(width) * height;
  const size_t pad = static_cast<size_t>(width) + 1;
  std::vector<uint8_t> nibbles(count + 2 * pad, 0);
  for (DWORD y = 0; y < height; ++y) {
    const uint16_t* in = AtlasRow(atlas, atlasPitch, y);
    uint8_t* out = nibbles.data() + pad + static_cast<size_t>(y) * width;
    for (DWORD x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(in[x] >> 12);
  }

  // lineSums[i] = nibbles[i - 1] + nibbles[i] + nibbles[i + 1]; at most 45.
  std::vector<uint8_t> lineSums(nibbles.size(), 0);
  for (size_t i = 1; i + 1 < nibbles.size(); ++i) {
    lineSums[i] = static_cast<uint8_t>(nibbles[i - 1] + nibbles[i] + nibbles[i + 1]);
  }

  for (DWORD y = 0; y < height; ++y) {
    uint32_t* out = ArgbRow(heights, heightsPitch, y);
    const uint8_t* centre = lineSums.data() + pad + static_cast<size_t>(y) * width;
    const uint8_t* above = centre - width;
    const uint8_t* below = centre + width;
    for (DWORD x = 0; x < width; ++x) {
      const uint32_t s = static_cast<uint32_t>(above[x]) + centre[x] + below[x];
      out[x] = s << 24;
    }
  }
}

void ApplyCoverageAlpha(void* normals, INT normalsPitch, const void* atlas, INT atlasPitch, DWORD width,
                        DWORD height) {
  for (DWORD y = 0; y < height; ++y) {
    uint32_t* out = ArgbRow(normals, normalsPitch, y);
    const uint16_t* in = AtlasRow(atlas, atlasPitch, y);
    for (DWORD x = 0; x < width; ++x) {
      const uint32_t opaque = (in[x] & 0xF000u) ? 0xFF000000u : 0u;
      out[x] = (out[x] & 0x00FFFFFFu) | opaque;
    }
  }
}
