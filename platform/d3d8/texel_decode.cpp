// Texel expansion and packing for every texture format: one table of channel layouts for the
// uncompressed formats, and the published DXT block definitions.
#include "platform/d3d8/texel_decode.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace qm::d3d8 {

namespace {

// ---------------------------------------------------------------------------------------------
// Uncompressed layouts
// ---------------------------------------------------------------------------------------------

enum class Kind { Rgb, Alpha, Luminance, Palette, Signed };

// One bit field of a texel. Shift counts from the lowest bit of the value ReadBits assembles, so
// it is independent of which stored byte the field lies in.
struct Channel {
  uint8_t Shift, Bits;  // Bits 0: the format lacks the channel
};

// Rgb: R, G, B, A. Luminance: R holds L. Palette: R holds the index. Signed: R holds U, G holds
// V (both signed), B the unsigned luminance.
struct Layout {
  D3DFORMAT Format;
  // Size of one texel, 1 to 4. ReadBits copies this many bytes, EncodeTexel writes this many, and
  // DecodeSurface sizes its lookup table from it.
  int Bytes;
  Kind Type;
  Channel R, G, B, A;
};

// Every uncompressed format the decoder and encoder know. A row added here is picked up by
// DecodeTexel, DecodeSurface, EncodeTexel and CanEncodeTexel alike, since they all go through
// FindLayout. Channels are given in the order R, G, B, A as {Shift, Bits}, whatever their order in
// memory.
constexpr Layout Layouts[] = {
    {D3DFMT_A8R8G8B8, 4, Kind::Rgb, {16, 8}, {8, 8}, {0, 8}, {24, 8}},
    {D3DFMT_X8R8G8B8, 4, Kind::Rgb, {16, 8}, {8, 8}, {0, 8}, {0, 0}},
    {D3DFMT_R8G8B8, 3, Kind::Rgb, {16, 8}, {8, 8}, {0, 8}, {0, 0}},
    {D3DFMT_R5G6B5, 2, Kind::Rgb, {11, 5}, {5, 6}, {0, 5}, {0, 0}},
    {D3DFMT_X1R5G5B5, 2, Kind::Rgb, {10, 5}, {5, 5}, {0, 5}, {0, 0}},
    {D3DFMT_A1R5G5B5, 2, Kind::Rgb, {10, 5}, {5, 5}, {0, 5}, {15, 1}},
    {D3DFMT_A4R4G4B4, 2, Kind::Rgb, {8, 4}, {4, 4}, {0, 4}, {12, 4}},
    {D3DFMT_X4R4G4B4, 2, Kind::Rgb, {8, 4}, {4, 4}, {0, 4}, {0, 0}},
    {D3DFMT_A8R3G3B2, 2, Kind::Rgb, {5, 3}, {2, 3}, {0, 2}, {8, 8}},
    {D3DFMT_R3G3B2, 1, Kind::Rgb, {5, 3}, {2, 3}, {0, 2}, {0, 0}},
    {D3DFMT_A8, 1, Kind::Alpha, {0, 0}, {0, 0}, {0, 0}, {0, 8}},
    {D3DFMT_L8, 1, Kind::Luminance, {0, 8}, {0, 0}, {0, 0}, {0, 0}},
    {D3DFMT_A8L8, 2, Kind::Luminance, {0, 8}, {0, 0}, {0, 0}, {8, 8}},
    {D3DFMT_A4L4, 1, Kind::Luminance, {0, 4}, {0, 0}, {0, 0}, {4, 4}},
    {D3DFMT_P8, 1, Kind::Palette, {0, 8}, {0, 0}, {0, 0}, {0, 0}},
    {D3DFMT_V8U8, 2, Kind::Signed, {0, 8}, {8, 8}, {0, 0}, {0, 0}},
    {D3DFMT_L6V5U5, 2, Kind::Signed, {0, 5}, {5, 5}, {10, 6}, {0, 0}},
};

// Null means the format is not in the table, which covers both the DXT formats and unknown ones;
// callers tell those two apart with BlockBytes.
const Layout* FindLayout(D3DFORMAT format) {
  for (const Layout& l : Layouts)
    if (l.Format == format) return &l;
  return nullptr;
}

uint32_t ReadBits(const uint8_t* p, int bytes) {
  // Must start at zero: the copy fills only the low bytes, and the fields of a one- to three-byte
  // texel are cut from the whole word.
  uint32_t v = 0;
  std::memcpy(&v, p, static_cast<size_t>(bytes));  // little-endian, as stored
  return v;
}

// A channel of 0 bits gives a mask of 0 and so the value 0; Expand then decides by the bit count,
// not the value, what a missing channel reads.
uint32_t Field(uint32_t v, Channel c) { return (v >> c.Shift) & ((1u << c.Bits) - 1u); }

// Bit replication to 8 bits; a missing channel reads 255.
int Expand(uint32_t c, int bits) {
  // Each case maps 0 to 0 and the largest code to 255. For 5 bits, 16 becomes 128 | 4 = 132 and 31
  // becomes 248 | 7 = 255; a plain shift would stop at 248 and white would come out grey.
  switch (bits) {
    case 0: return 255;
    case 1: return c ? 255 : 0;
    case 2: return static_cast<int>(c * 85);
    case 3: return static_cast<int>((c << 5) | (c << 2) | (c >> 1));
    case 4: return static_cast<int>(c * 17);
    case 5: return static_cast<int>((c << 3) | (c >> 2));
    case 6: return static_cast<int>((c << 2) | (c >> 4));
    default: return static_cast<int>(c & 0xFF);
  }
}

// An n-bit two's-complement field as a signed integer.
int SignExtend(uint32_t c, int bits) {
  // Subtracts 2^bits when the top bit is set: in 5 bits, 31 becomes -1 and 16 becomes -16. bits
  // must be at least 1, or the shift count goes negative.
  const int v = static_cast<int>(c);
  return (c & (1u << (bits - 1))) ? v - (1 << bits) : v;
}

// A signed n-bit value read into the 8-bit combiner range: negative values read 0.
int ExpandSigned(uint32_t c, int bits) {
  const int v = SignExtend(c, bits);
  // The largest positive value, 127 for 8 bits, maps to 255, and half of it is added to round. For
  // 8 bits, 64 gives (16320 + 63) / 127 = 129.
  const int max = (1 << (bits - 1)) - 1;
  if (v <= 0) return 0;
  return (v * 255 + max / 2) / max;
}

uint32_t Pack(int r, int g, int b, int a) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Cuts the fields out of one texel, widens them and reassembles them as A8R8G8B8. An A4R4G4B4
// texel of 0x8F00 has A = 8 and R = 15, which widen to 136 and 255, so the result is 0x88FF0000.
uint32_t DecodeLayout(const Layout& l, const uint8_t* texel, const PALETTEENTRY* palette) {
  const uint32_t v = ReadBits(texel, l.Bytes);
  switch (l.Type) {
    case Kind::Rgb:
      return Pack(Expand(Field(v, l.R), l.R.Bits), Expand(Field(v, l.G), l.G.Bits),
                  Expand(Field(v, l.B), l.B.Bits), Expand(Field(v, l.A), l.A.Bits));
    case Kind::Alpha:
      return Pack(0, 0, 0, Expand(Field(v, l.A), l.A.Bits));
    case Kind::Luminance: {
      const int lum = Expand(Field(v, l.R), l.R.Bits);
      return Pack(lum, lum, lum, Expand(Field(v, l.A), l.A.Bits));
    }
    case Kind::Palette: {
      if (!palette) return Pack(0, 0, 0, 255);
      // The index has 8 bits, so the palette must have all 256 entries; nothing here checks its
      // length.
      const PALETTEENTRY& e = palette[Field(v, l.R)];
      return Pack(e.peRed, e.peGreen, e.peBlue, 255);
    }
    case Kind::Signed:
      return Pack(ExpandSigned(Field(v, l.R), l.R.Bits), ExpandSigned(Field(v, l.G), l.G.Bits),
                  Expand(Field(v, l.B), l.B.Bits), 255);
  }
  return Pack(0, 0, 0, 255);
}

// 8 bits to n, rounded to nearest.
uint32_t Reduce(int c, int bits) {
  // EncodeTexel passes 0 bits for channels the format lacks; they contribute nothing to the packed
  // value.
  if (bits == 0) return 0;
  const int max = (1 << bits) - 1;
  // Adding 127 before dividing by 255 rounds to nearest: 128 in 5 bits gives (3968 + 127) / 255 =
  // 16, and 255 gives 31.
  return static_cast<uint32_t>((c * max + 127) / 255);
}

int ChannelOf(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Luminance of a colour, with the broadcast weights 0.299, 0.587, 0.114 in 1/256 steps.
int Luminance(uint32_t argb) {
  // The weights 77, 150 and 29 add up to 256, so a grey keeps its value: white gives (65280 + 128)
  // >> 8 = 255, with no clamp needed.
  return (ChannelOf(argb, 16) * 77 + ChannelOf(argb, 8) * 150 + ChannelOf(argb, 0) * 29 + 128) >> 8;
}

int NearestPaletteEntry(uint32_t argb, const PALETTEENTRY* palette) {
  if (!palette) return 0;
  int best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 always replaces it.
  // The strict comparison below then keeps the first of equally near entries.
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int dr = palette[i].peRed - ChannelOf(argb, 16);
    const int dg = palette[i].peGreen - ChannelOf(argb, 8);
    const int db = palette[i].peBlue - ChannelOf(argb, 0);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------------------
// DXT blocks
// ---------------------------------------------------------------------------------------------

struct Rgb8 {
  int R, G, B;
};

Rgb8 Expand565(uint16_t c) {
  return {Expand((c >> 11) & 31, 5), Expand((c >> 5) & 63, 6), Expand(c & 31, 5)};
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The four colours of a colour block; `threeColour` for a DXT1 block with c0 <= c1, whose code
// 3 is transparent black.
void ColourPalette(const uint8_t* block, bool dxt1, uint32_t colours[4]) {
  // The mode depends on the order of the raw 16-bit words, not of the widened colours. Only DXT1
  // has the three-colour mode; for the other formats dxt1 is false and the order is ignored.
  const uint16_t w0 = Read16(block), w1 = Read16(block + 2);
  const Rgb8 c0 = Expand565(w0), c1 = Expand565(w1);
  colours[0] = Pack(c0.R, c0.G, c0.B, 255);
  colours[1] = Pack(c1.R, c1.G, c1.B, 255);
  if (!dxt1 || w0 > w1) {
    // Codes 2 and 3 lie one third and two thirds of the way from c0 to c1. With a channel of 255
    // in c0 and 0 in c1 they read 511 / 3 = 170 and 256 / 3 = 85.
    colours[2] = Pack((2 * c0.R + c1.R + 1) / 3, (2 * c0.G + c1.G + 1) / 3,
                      (2 * c0.B + c1.B + 1) / 3, 255);
    colours[3] = Pack((c0.R + 2 * c1.R + 1) / 3, (c0.G + 2 * c1.G + 1) / 3,
                      (c0.B + 2 * c1.B + 1) / 3, 255);
  } else {
    colours[2] = Pack((c0.R + c1.R) / 2, (c0.G + c1.G) / 2, (c0.B + c1.B) / 2, 255);
    colours[3] = 0;
  }
}

void DecodeColourBlock(const uint8_t* block, bool dxt1, uint32_t out[16]) {
  uint32_t colours[4];
  ColourPalette(block, dxt1, colours);
  // Two bits per texel, texel 0 in the lowest bits, following the two endpoint words. Alpha comes
  // out as 255 except for DXT1's code 3; DecodeBlock overwrites it for the formats with an alpha
  // block.
  const uint32_t codes = ReadBits(block + 4, 4);
  for (int k = 0; k < 16; ++k) out[k] = colours[(codes >> (2 * k)) & 3];
}

// The eight alpha values of a DXT4/DXT5 alpha block.
void AlphaPalette(int a0, int a1, int alphas[8]) {
  alphas[0] = a0;
  alphas[1] = a1;
  // The order of the endpoints selects the mode. With a0 > a1 six values are interpolated: 255 and
  // 0 give 219 for code 2 and 36 for code 7. Otherwise only four are, and codes 6 and 7 are fixed
  // at 0 and 255; 0 and 255 as endpoints give 51 for code 2.
  if (a0 > a1) {
    for (int c = 2; c < 8; ++c) alphas[c] = ((8 - c) * a0 + (c - 1) * a1 + 3) / 7;
  } else {
    for (int c = 2; c < 6; ++c) alphas[c] = ((6 - c) * a0 + (c - 1) * a1 + 2) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
}

// Sixteen 3-bit codes fill exactly these 6 bytes. They are read one by one because an 8-byte copy
// would run 2 bytes past the alpha part of the block.
uint64_t Read48(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 6; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

void SetAlpha(uint32_t& argb, int a) { argb = (argb & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24); }

// ---------------------------------------------------------------------------------------------
// DXT compression
// ---------------------------------------------------------------------------------------------

uint16_t To565(uint32_t argb) {
  return static_cast<uint16_t>((Reduce(ChannelOf(argb, 16), 5) << 11) |
                               (Reduce(ChannelOf(argb, 8), 6) << 5) | Reduce(ChannelOf(argb, 0), 5));
}

// Squared distance over red, green and blue. Alpha is left out, as the alpha of a texel is coded
// separately from its colour.
int ColourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) {
    const int c = ChannelOf(a, shift) - ChannelOf(b, shift);
    d += c * c;
  }
  return d;
}

void EncodeColourBlock(const uint32_t in[16], bool dxt1, uint8_t* block) {
  bool transparent[16];
  bool anyTransparent = false;
  for (int k = 0; k < 16; ++k) {
    // Only DXT1 can store transparency in the colour block. For the other formats every texel
    // counts as opaque here, so its colour is matched even where its alpha is 0.
    transparent[k] = dxt1 && ChannelOf(in[k], 24) < 128;
    anyTransparent |= transparent[k];
  }
  // The widest of red, green and blue over the opaque texels picks the two endpoints.
  int widest = 16, widestRange = -1;
  for (int shift : {16, 8, 0}) {
    int lo = 256, hi = -1;
    for (int k = 0; k < 16; ++k) {
      if (transparent[k]) continue;
      lo = ChannelOf(in[k], shift) < lo ? ChannelOf(in[k], shift) : lo;
      hi = ChannelOf(in[k], shift) > hi ? ChannelOf(in[k], shift) : hi;
    }
    // If every texel is transparent, hi - lo is -257 and no channel wins, so widest keeps its
    // initial value. Both endpoints then stay 0 and all the codes become 3.
    if (hi - lo > widestRange) {
      widestRange = hi - lo;
      widest = shift;
    }
  }
  uint32_t low = 0, high = 0;
  int lo = 256, hi = -1;
  for (int k = 0; k < 16; ++k) {
    if (transparent[k]) continue;
    const int c = ChannelOf(in[k], widest);
    if (c < lo) { lo = c; low = in[k]; }
    if (c > hi) { hi = c; high = in[k]; }
  }
  uint16_t w0 = To565(high), w1 = To565(low);
  // DXT1 picks its mode by the order of the endpoints: c0 > c1 for four colours, c0 <= c1 for
  // three and transparent. The other formats always read four colours.
  if (anyTransparent ? w0 > w1 : w0 < w1) {
    const uint16_t t = w0;
    w0 = w1;
    w1 = t;
  }
  block[0] = static_cast<uint8_t>(w0);
  block[1] = static_cast<uint8_t>(w0 >> 8);
  block[2] = static_cast<uint8_t>(w1);
  block[3] = static_cast<uint8_t>(w1 >> 8);
  uint32_t colours[4];
  // Matches against the colours a decoder will produce, after the loss to 5:6:5, rather than the
  // original endpoints. The endpoint bytes must therefore be in the block before this call.
  ColourPalette(block, dxt1, colours);
  // Tested on the words, not on anyTransparent: an opaque block of one colour has w0 == w1 and is
  // also read in three-colour mode. Leaving code 3 out of the search keeps its opaque texels from
  // turning transparent.
  const bool threeColour = dxt1 && w0 <= w1;
  uint32_t codes = 0;
  for (int k = 0; k < 16; ++k) {
    uint32_t code = 3;
    if (!transparent[k]) {
      int best = 1 << 30;
      for (uint32_t c = 0; c < (threeColour ? 3u : 4u); ++c) {
        const int d = ColourDistance(in[k], colours[c]);
        if (d < best) {
          best = d;
          code = c;
        }
      }
    }
    codes |= code << (2 * k);
  }
  std::memcpy(block + 4, &codes, 4);
}

void EncodeAlpha4(const uint32_t in[16], uint8_t* block) {
  uint64_t bits = 0;
  // Four bits per texel, texel 0 lowest. An alpha of 128 is stored as (1920 + 127) / 255 = 8 and
  // reads back as 8 * 17 = 136.
  for (int k = 0; k < 16; ++k) bits |= static_cast<uint64_t>(Reduce(ChannelOf(in[k], 24), 4)) << (4 * k);
  std::memcpy(block, &bits, 8);
}

void EncodeAlpha8(const uint32_t in[16], uint8_t* block) {
  // Starting from the opposite extremes makes a0 the highest alpha and a1 the lowest, so a block
  // with varying alpha gets the eight-value mode. When all are equal the six-value mode applies,
  // but code 0 is still an exact match.
  int a0 = 0, a1 = 255;
  for (int k = 0; k < 16; ++k) {
    const int a = ChannelOf(in[k], 24);
    a0 = a > a0 ? a : a0;
    a1 = a < a1 ? a : a1;
  }
  int alphas[8];
  AlphaPalette(a0, a1, alphas);
  uint64_t codes = 0;
  for (int k = 0; k < 16; ++k) {
    const int a = ChannelOf(in[k], 24);
    int best = 1 << 30;
    uint64_t code = 0;
    for (int c = 0; c < 8; ++c) {
      const int d = (alphas[c] - a) * (alphas[c] - a);
      if (d < best) {
        best = d;
        code = static_cast<uint64_t>(c);
      }
    }
    codes |= code << (3 * k);
  }
  block[0] = static_cast<uint8_t>(a0);
  block[1] = static_cast<uint8_t>(a1);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(codes >> (8 * i));
}

// Doubles as the test for a DXT format: 0 means the format has no blocks, and callers branch on
// it.
int BlockBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1: return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return 16;
    default: return 0;
  }
}

}  // namespace

void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t out[16]) {
  switch (format) {
    case D3DFMT_DXT1:
      DecodeColourBlock(block, true, out);
      return;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: {
      // The colour half goes first because it fills whole texels with alpha 255; the alpha from
      // the first 8 bytes then replaces only the top byte.
      DecodeColourBlock(block + 8, false, out);
      uint64_t alpha;
      std::memcpy(&alpha, block, 8);
      for (int k = 0; k < 16; ++k) SetAlpha(out[k], static_cast<int>((alpha >> (4 * k)) & 15) * 17);
      return;
    }
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: {
      DecodeColourBlock(block + 8, false, out);
      int alphas[8];
      AlphaPalette(block[0], block[1], alphas);
      const uint64_t codes = Read48(block + 2);
      for (int k = 0; k < 16; ++k) SetAlpha(out[k], alphas[(codes >> (3 * k)) & 7]);
      return;
    }
    default:
      for (int k = 0; k < 16; ++k) out[k] = 0xFF000000u;
      return;
  }
}

uint32_t DecodeTexel(D3DFORMAT format, const uint8_t* bits, int pitch, int x, int y,
                     const PALETTEENTRY* palette) {
  if (const Layout* l = FindLayout(format))
    return DecodeLayout(*l, bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * l->Bytes,
                        palette);
  if (const int bytes = BlockBytes(format)) {
    uint32_t texels[16];
    // For DXT, pitch is the distance between rows of blocks, not of texels. Texel (5, 6) lies in
    // block (1, 1) at index 2 * 4 + 1 = 9.
    DecodeBlock(format, bits + static_cast<size_t>(y / 4) * pitch + static_cast<size_t>(x / 4) * bytes,
                texels);
    return texels[(y % 4) * 4 + x % 4];
  }
  return 0xFF000000u;
}

void DecodeSurface(D3DFORMAT format, const uint8_t* bits, int pitch, int width, int height,
                   const PALETTEENTRY* palette, uint8_t* dst, int dstPitch) {
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstPitch); };
  if (const int bytes = BlockBytes(format)) {
    for (int by = 0; by < height; by += 4) {
      for (int bx = 0; bx < width; bx += 4) {
        uint32_t texels[16];
        DecodeBlock(format, bits + static_cast<size_t>(by / 4) * pitch + static_cast<size_t>(bx / 4) * bytes,
                    texels);
        // A block is always decoded whole, but texels past the right or bottom edge are dropped.
        // This lets mip levels smaller than 4 x 4, and sizes that are not multiples of 4, decode
        // without writing outside dst.
        for (int y = by; y < by + 4 && y < height; ++y)
          for (int x = bx; x < bx + 4 && x < width; ++x) row(y)[x] = texels[(y - by) * 4 + (x - bx)];
      }
    }
    return;
  }
  // Gives the same result as DecodeLayout: 8-bit fields need no widening, and the missing alpha
  // reads 255.
  if (format == D3DFMT_R8G8B8) {  // stored B, G, R: three bytes, no table
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = bits + static_cast<size_t>(y) * pitch;
      uint32_t* out = row(y);
      for (int x = 0; x < width; ++x, src += 3)
        out[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
    }
    return;
  }
  const Layout* l = FindLayout(format);
  // One- and two-byte texels go through a table of every value they can take, once the surface
  // has more texels than the table has entries.
  const size_t texels = static_cast<size_t>(width) * height;
  // One-byte formats use the table at any size, as it has just 256 entries. Two-byte formats need
  // 65536, so they use it from 256 x 256 texels upward. Both paths must give identical colours,
  // which holds because DecodeLayout fills the table.
  if (l && (l->Bytes == 1 || (l->Bytes == 2 && texels >= 65536))) {
    std::vector<uint32_t> table(size_t(1) << (8 * l->Bytes));
    for (uint32_t v = 0; v < table.size(); ++v) {
      const uint8_t texel[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
      table[v] = DecodeLayout(*l, texel, palette);
    }
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = bits + static_cast<size_t>(y) * pitch;
      uint32_t* out = row(y);
      if (l->Bytes == 1) {
        for (int x = 0; x < width; ++x) out[x] = table[src[x]];
      } else {
        for (int x = 0; x < width; ++x) out[x] = table[src[2 * x] | (src[2 * x + 1] << 8)];
      }
    }
    return;
  }
  // What remains is four-byte texels, two-byte surfaces below the table's threshold, and unknown
  // formats, which are filled with opaque black.
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = bits + static_cast<size_t>(y) * pitch;
    uint32_t* out = row(y);
    for (int x = 0; x < width; ++x)
      out[x] = l ? DecodeLayout(*l, src + static_cast<size_t>(x) * l->Bytes, palette) : 0xFF000000u;
  }
}

bool DecodeBumpTexel(D3DFORMAT format, const uint8_t* texel, BumpTexel* out) {
  const Layout* l = FindLayout(format);
  if (!l || l->Type != Kind::Signed) return false;
  const uint32_t v = ReadBits(texel, l->Bytes);
  auto normalise = [](uint32_t c, int bits) {
    // The most negative code lies just beyond the range, -128 / 127 = -1.008 for 8 bits, and is
    // clamped to -1.
    const float n = static_cast<float>(SignExtend(c, bits)) / static_cast<float>((1 << (bits - 1)) - 1);
    return n < -1.0f ? -1.0f : n;
  };
  out->Du = normalise(Field(v, l->R), l->R.Bits);
  out->Dv = normalise(Field(v, l->G), l->G.Bits);
  // V8U8 has a luminance field of 0 bits, for which Expand gives 255, so it acts as full
  // luminance.
  out->L = Expand(Field(v, l->B), l->B.Bits);
  return true;
}

bool CanEncodeTexel(D3DFORMAT format) { return FindLayout(format) != nullptr; }

void EncodeTexel(D3DFORMAT format, uint32_t argb, const PALETTEENTRY* palette, uint8_t* texel) {
  const Layout* l = FindLayout(format);
  if (!l) return;
  const int r = ChannelOf(argb, 16), g = ChannelOf(argb, 8), b = ChannelOf(argb, 0),
            a = ChannelOf(argb, 24);
  auto put = [](Channel c, uint32_t value) { return c.Bits ? value << c.Shift : 0u; };
  uint32_t v = 0;
  switch (l->Type) {
    case Kind::Rgb:
      v = put(l->R, Reduce(r, l->R.Bits)) | put(l->G, Reduce(g, l->G.Bits)) |
          put(l->B, Reduce(b, l->B.Bits)) | put(l->A, Reduce(a, l->A.Bits));
      // X bits are stored as ones, as the back ends store them.
      if (l->A.Bits == 0 && l->Bytes * 8 > l->R.Shift + l->R.Bits)
        v |= ~((1u << (l->R.Shift + l->R.Bits)) - 1u) & (l->Bytes == 4 ? 0xFFFFFFFFu : ((1u << (8 * l->Bytes)) - 1u));
      break;
    case Kind::Alpha:
      v = put(l->A, Reduce(a, l->A.Bits));
      break;
    case Kind::Luminance:
      v = put(l->R, Reduce(Luminance(argb), l->R.Bits)) | put(l->A, Reduce(a, l->A.Bits));
      break;
    case Kind::Palette:
      v = static_cast<uint32_t>(NearestPaletteEntry(argb, palette));
      break;
    case Kind::Signed: {
      auto signedField = [](int c, Channel ch) {
        const int max = (1 << (ch.Bits - 1)) - 1;
        // Colours run from 0 to 255, so only the non-negative half of the signed range is ever
        // written: 255 becomes 127 in 8 bits and 0 stays 0.
        return (static_cast<uint32_t>((c * max + 127) / 255) & ((1u << ch.Bits) - 1u)) << ch.Shift;
      };
      v = signedField(r, l->R) | signedField(g, l->G) | put(l->B, Reduce(b, l->B.Bits));
      break;
    }
  }
  std::memcpy(texel, &v, static_cast<size_t>(l->Bytes));
}

// Writes 8 bytes for DXT1 and 16 for the others, alpha half first, in the layout DecodeBlock
// reads. For any other format the block is left untouched.
void EncodeBlock(D3DFORMAT format, const uint32_t in[16], uint8_t* block) {
  switch (format) {
    case D3DFMT_DXT1:
      EncodeColourBlock(in, true, block);
      return;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
      EncodeAlpha4(in, block);
      EncodeColourBlock(in, false, block + 8);
      return;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      EncodeAlpha8(in, block);
      EncodeColourBlock(in, false, block + 8);
      return;
    default:
      return;
  }
}

}  // namespace qm::d3d8
