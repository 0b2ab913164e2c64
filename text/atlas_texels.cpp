// The atlas's texel conversion, one tight pass over the DIB.
#include "text/atlas_texels.h"

void ConvertCoverageToTexels(const uint32_t* pixels, DWORD width, DWORD height, void* texels, INT pitch) {
  BYTE* row = static_cast<BYTE*>(texels);
  for (DWORD y = 0; y < height; ++y, row += pitch, pixels += width) {
    uint16_t* out = reinterpret_cast<uint16_t*>(row);
    for (DWORD x = 0; x < width; ++x) out[x] = CoverageToTexel(pixels[x]);
  }
}
