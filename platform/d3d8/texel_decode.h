// Texels of every texture format, expanded to the 8-bit-per-channel A8R8G8B8 form the back ends
// sample, and packed back from it. The expansion rules (one table of them in texel_decode.cpp):
//   - n-bit colour and alpha channels widen by bit replication: 5 bits c -> c<<3 | c>>2,
//     6 bits c -> c<<2 | c>>4, 4 bits c -> c*17, 3 bits c -> c<<5 | c<<2 | c>>1, 2 bits c*85,
//     1 bit c*255.
//   - A channel the format lacks reads 255, except A8, whose colour reads 0.
//   - Luminance goes to red, green and blue alike.
//   - P8 reads its palette entry's red, green and blue; alpha is 255 (the device does not report
//     palette alpha).
//   - Signed (bump) formats outside the bump operations: U to red, V to green, the luminance of
//     L6V5U5 to blue, alpha 255; a signed value c of n bits reads round(max(c, 0) * 255 /
//     (2^(n-1) - 1)), so negative values read 0.
//   - DXT1 to DXT5: 4 x 4 blocks as published. The two colour endpoints widen by replication
//     first, the interpolated codes use integer division as written ((2a + b + 1) / 3 and so on);
//     a DXT1 block with c0 <= c1 reads code 3 as (0, 0, 0, 0). DXT2 and DXT4 read exactly as DXT3
//     and DXT5 (they only declare premultiplied colour).
// Packing an 8-bit channel into n bits rounds to nearest: (c * (2^n - 1) + 127) / 255, so that
// packing an expanded value gives the original bits back.
#pragma once

#include <d3d8.h>

#include <cstdint>

namespace qm::d3d8 {

// The colour of texel (x, y) of a surface of `format` whose first row of texels (or of 4 x 4
// blocks) starts at `bits`, rows `pitch` bytes apart. `palette` (256 entries) is read for P8 and
// may be null otherwise (a P8 texel without one reads opaque black). Unknown formats read
// (0, 0, 0, 255).
uint32_t DecodeTexel(D3DFORMAT format, const uint8_t* bits, int pitch, int x, int y,
                     const PALETTEENTRY* palette);

// The 16 texels of one DXT block, texel k = 4y + x at out[k].
void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t out[16]);

// Decodes a width x height surface into A8R8G8B8 rows (dstPitch bytes apart).
void DecodeSurface(D3DFORMAT format, const uint8_t* bits, int pitch, int width, int height,
                   const PALETTEENTRY* palette, uint8_t* dst, int dstPitch);

// A texel of a signed format for the bump operations: U and V normalised to [-1, 1] (a value c
// of n bits is max(c / (2^(n-1) - 1), -1)), luminance expanded to 8 bits (255 where the format
// has none). False for a format without U and V.
struct BumpTexel {
  float Du, Dv;
  int L;
};
bool DecodeBumpTexel(D3DFORMAT format, const uint8_t* texel, BumpTexel* out);

// Whether EncodeTexel can write the format (every uncompressed colour, luminance, alpha, palette
// and signed format above; not DXT).
bool CanEncodeTexel(D3DFORMAT format);
// Stores an A8R8G8B8 colour as one texel of `format` at `texel`. P8 takes the palette entry
// nearest in red, green and blue (the first of equals; entry 0 without a palette). Signed
// formats store red and green as U and V (c * (2^(n-1) - 1) / 255, rounded), blue as luminance.
void EncodeTexel(D3DFORMAT format, uint32_t argb, const PALETTEENTRY* palette, uint8_t* texel);

// Compresses 16 A8R8G8B8 texels (texel k = 4y + x at in[k]) into one DXT block: endpoints from
// the block's lowest and highest colour along its widest channel, every texel given the nearest
// code. DXT1 takes its transparent code for texels with alpha below 128.
void EncodeBlock(D3DFORMAT format, const uint32_t in[16], uint8_t* block);

}  // namespace qm::d3d8
