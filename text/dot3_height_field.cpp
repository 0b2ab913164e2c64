// The Dot3 font's per-texel passes.
#include "text/dot3_height_field.h"

#include <cstdint>

namespace {

inline const uint16_t* AtlasRow(const void* atlas, INT pitch, DWORD y) {
  return reinterpret_cast<const uint16_t*>(static_cast<const BYTE*>(atlas) + static_cast<ptrdiff_t>(y) * pitch);
}

inline uint32_t* ArgbRow(void* surface, INT pitch, DWORD y) {
  return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(surface) + static_cast<ptrdiff_t>(y) * pitch);
}

// The alpha nibble of the texel with row-by-row index k, 0 outside the atlas.
inline uint32_t NibbleAt(const void* atlas, INT pitch, DWORD width, int64_t count, int64_t k) {
  if (k < 0 || k >= count) return 0;
  return AtlasRow(atlas, pitch, static_cast<DWORD>(k / width))[k % width] >> 12;
}

// The 3 x 3 sum of texel (x, y) by the index rule, one texel at a time (for the first and last
// column, whose neighbours continue into other rows).
uint32_t EdgeSum(const void* atlas, INT pitch, DWORD width, int64_t count, DWORD x, DWORD y) {
  uint32_t s = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    const int64_t centre = (static_cast<int64_t>(y) + dy) * width + x;
    for (int dx = -1; dx <= 1; ++dx) s += NibbleAt(atlas, pitch, width, count, centre + dx);
  }
  return s;
}

}  // namespace

// Inside a row the sum is separable: column sums of three rows (rows outside the atlas count 0),
// slid along the row, so no scratch memory is needed and the pass cannot fail.
void BuildGlyphHeightField(const void* atlas, INT atlasPitch, void* heights, INT heightsPitch, DWORD width,
                           DWORD height) {
  if (width == 0 || height == 0) return;
  const int64_t count = static_cast<int64_t>(width) * height;
  for (DWORD y = 0; y < height; ++y) {
    uint32_t* out = ArgbRow(heights, heightsPitch, y);
    const uint16_t* mid = AtlasRow(atlas, atlasPitch, y);
    const uint16_t* up = y > 0 ? AtlasRow(atlas, atlasPitch, y - 1) : nullptr;
    const uint16_t* down = y + 1 < height ? AtlasRow(atlas, atlasPitch, y + 1) : nullptr;
    auto column = [&](DWORD x) {
      return (mid[x] >> 12) + (up ? up[x] >> 12 : 0u) + (down ? down[x] >> 12 : 0u);
    };
    out[0] = EdgeSum(atlas, atlasPitch, width, count, 0, y) << 24;
    if (width == 1) continue;
    if (width > 2) {
      uint32_t left = column(0), centre = column(1);
      for (DWORD x = 1; x + 1 < width; ++x) {
        const uint32_t right = column(x + 1);
        out[x] = (left + centre + right) << 24;
        left = centre;
        centre = right;
      }
    }
    out[width - 1] = EdgeSum(atlas, atlasPitch, width, count, width - 1, y) << 24;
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
