// Texel expansion of every texture format, pixel-exact against values worked out by hand from
// the published bit layouts and DXT block definitions, and packing as the inverse of expansion.
#include "platform/d3d8/formats.h"
#include "platform/d3d8/texel_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qm::d3d8 {
namespace {

// The length of Bytes matters as well as its content: it is compared with the format's
// BytesPerPixel.
struct TexelCase {
  const char* Name;
  D3DFORMAT Format;
  std::vector<uint8_t> Bytes;  // one texel as stored, least significant byte first
  uint32_t Expected;           // A8R8G8B8
};

const PALETTEENTRY* TestPalette() {
  // The flags byte is 0x44 in each entry, so a decoder that took it for alpha would miss the
  // opaque result the P8 case expects.
  static PALETTEENTRY palette[256];
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0x44};
  // Three different small values show a swapped channel at once; the loop alone would have left
  // {2, 253, 1} here.
  palette[2] = {1, 2, 3, 0x44};
  return palette;
}

TEST(TexelDecode, EachFormatExpandsAsPublished) {
  // Narrow channels widen by repeating their top bits. R5G6B5 0x8410 has red 16, green 32, blue
  // 16: (16 << 3) | (16 >> 2) = 0x84 and (32 << 2) | (32 >> 4) = 0x82. In A8R3G3B2 the byte 0xAE
  // is 101 011 10, giving 0xB6, 0x6D and 0xAA. Signed channels scale by their positive maximum, so
  // V8U8's 64 becomes 64 * 255 / 127 = 128.5, expected as 0x81, and negative values read 0.
  const TexelCase cases[] = {
      {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0x11223344},
      {"X8R8G8B8 ignores X", D3DFMT_X8R8G8B8, {0x44, 0x33, 0x22, 0x00}, 0xFF223344},
      {"R8G8B8 stored B, G, R", D3DFMT_R8G8B8, {0x33, 0x22, 0x11}, 0xFF112233},
      {"R5G6B5 red", D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
      {"R5G6B5 green", D3DFMT_R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
      {"R5G6B5 replication", D3DFMT_R5G6B5, {0x10, 0x84}, 0xFF848284},
      {"X1R5G5B5 ignores X", D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0xFFFF0000},
      {"A1R5G5B5 opaque", D3DFMT_A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
      {"A1R5G5B5 clear", D3DFMT_A1R5G5B5, {0x1F, 0x00}, 0x000000FF},
      {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x34, 0x12}, 0x11223344},
      {"X4R4G4B4", D3DFMT_X4R4G4B4, {0x34, 0x12}, 0xFF223344},
      {"A8R3G3B2", D3DFMT_A8R3G3B2, {0xAE, 0x80}, 0x80B66DAA},
      {"R3G3B2 red", D3DFMT_R3G3B2, {0xE0}, 0xFFFF0000},
      {"R3G3B2 blue", D3DFMT_R3G3B2, {0x03}, 0xFF0000FF},
      {"A8 has black colour", D3DFMT_A8, {0x7F}, 0x7F000000},
      {"L8", D3DFMT_L8, {0x80}, 0xFF808080},
      {"A8L8", D3DFMT_A8L8, {0x80, 0x40}, 0x40808080},
      {"A4L4", D3DFMT_A4L4, {0x5A}, 0x55AAAAAA},
      {"P8 reads its entry, opaque", D3DFMT_P8, {0x02}, 0xFF010203},
      {"V8U8: U to red, negative V reads 0", D3DFMT_V8U8, {0x7F, 0x80}, 0xFFFF00FF},
      {"V8U8 half rounds to nearest", D3DFMT_V8U8, {0x40, 0x00}, 0xFF8100FF},
      {"L6V5U5", D3DFMT_L6V5U5, {0xF0, 0xFD}, 0xFF00FFFF},
      {"L6V5U5 positive U", D3DFMT_L6V5U5, {0x0F, 0x00}, 0xFFFF0000},
  };
  for (const TexelCase& c : cases) {
    // Position 0, 0 with pitch 0 makes the decoder read just the texel given.
    EXPECT_EQ(DecodeTexel(c.Format, c.Bytes.data(), 0, 0, 0, TestPalette()), c.Expected) << c.Name;
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(FindFormat(c.Format), nullptr) << c.Name;
    EXPECT_EQ(static_cast<size_t>(FindFormat(c.Format)->BytesPerPixel), c.Bytes.size()) << c.Name;
  }
}

struct BlockCase {
  const char* Name;
  D3DFORMAT Format;
  std::vector<uint8_t> Block;
  uint32_t First[4];  // texels 0..3 (the top row)
};

TEST(TexelDecode, DxtBlocksDecodeAsPublished) {
  // The index byte 0xE4 holds codes 0, 1, 2, 3 from the low bits up, so the top row shows each
  // palette colour once. With red and blue endpoints, code 2 is 2 * 255 / 3 = 0xAA red and 0x55
  // blue. In the first DXT5 case the alpha codes are 0, 1, 2, 7: code 2 gives 6 * 255 / 7, about
  // 219 or 0xDB, and code 7 gives 255 / 7, about 36 or 0x24. In the second they are 2, 6, 7, 5,
  // giving 51, 0, 255 and 204.
  const BlockCase cases[] = {
      {"DXT1 four colours (c0 > c1)", D3DFMT_DXT1, {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0},
       {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
      {"DXT1 three colours and transparent (c0 <= c1)", D3DFMT_DXT1,
       {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0}, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
      {"DXT1 endpoints replicated before interpolating", D3DFMT_DXT1,
       {0x10, 0x84, 0x00, 0x00, 0xE4, 0, 0, 0}, {0xFF848284, 0xFF000000, 0xFF585758, 0xFF2C2B2C}},
      {"DXT3 explicit alpha, four colours whatever the order", D3DFMT_DXT3,
       {0x1F, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0},
       {0xFF0000FF, 0x11FF0000, 0x005500AA, 0x00AA0055}},
      {"DXT5 eight alphas (a0 > a1)", D3DFMT_DXT5,
       {0xFF, 0x00, 0x88, 0x0E, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0},
       {0xFFFFFFFF, 0x00FFFFFF, 0xDBFFFFFF, 0x24FFFFFF}},
      {"DXT5 six alphas, 0 and 255 (a0 <= a1)", D3DFMT_DXT5,
       {0x00, 0xFF, 0xF2, 0x0B, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0},
       {0x33FFFFFF, 0x00FFFFFF, 0xFFFFFFFF, 0xCCFFFFFF}},
  };
  for (const BlockCase& c : cases) {
    uint32_t texels[16];
    DecodeBlock(c.Format, c.Block.data(), texels);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(texels[k], c.First[k]) << c.Name << ", texel " << k;
    // Texels 4..15 carry colour code 0.
    for (int k = 4; k < 16; ++k) EXPECT_EQ(texels[k] & 0xFFFFFFu, texels[0] & 0xFFFFFFu) << c.Name;
    // The premultiplied variants read exactly as their partners.
    const D3DFORMAT partner = c.Format == D3DFMT_DXT3 ? D3DFMT_DXT2 : c.Format == D3DFMT_DXT5 ? D3DFMT_DXT4 : c.Format;
    uint32_t again[16];
    DecodeBlock(partner, c.Block.data(), again);
    EXPECT_EQ(std::memcmp(texels, again, sizeof(texels)), 0) << c.Name;
  }
}

TEST(TexelDecode, BlocksAreAddressedByTexelPosition) {
  // Two DXT1 blocks side by side: red and blue, all code 0.
  const uint8_t row[16] = {0x00, 0xF8, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0, 0, 0, 0, 0, 0};
  // Texel (3, 3) is the last of the first block and (4, 0) the first of the second, so the pair
  // pins the block boundary.
  EXPECT_EQ(DecodeTexel(D3DFMT_DXT1, row, 16, 3, 3, nullptr), 0xFFFF0000u);
  EXPECT_EQ(DecodeTexel(D3DFMT_DXT1, row, 16, 4, 0, nullptr), 0xFF0000FFu);
  std::vector<uint32_t> decoded(6 * 4);
  // Six texels wide cuts the second block in half: only columns 4 and 5 may be written, or the row
  // would run into the next one.
  DecodeSurface(D3DFMT_DXT1, row, 16, 6, 4, nullptr, reinterpret_cast<uint8_t*>(decoded.data()), 6 * 4);
  EXPECT_EQ(decoded[3 * 6 + 3], 0xFFFF0000u);
  EXPECT_EQ(decoded[3 * 6 + 5], 0xFF0000FFu);
}

TEST(TexelDecode, WholeSurfacesDecodeAsTheirTexels) {
  // Large enough that two-byte formats take the table of all their values.
  constexpr int Size = 256;
  const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
                               D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
                               D3DFMT_A8R3G3B2, D3DFMT_R3G3B2, D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8,
                               D3DFMT_A4L4, D3DFMT_P8, D3DFMT_V8U8, D3DFMT_L6V5U5, D3DFMT_DXT1,
                               D3DFMT_DXT3, D3DFMT_DXT5};
  for (D3DFORMAT f : formats) {
    const FormatInfo& info = *FindFormat(f);
    const int pitch = RowPitch(info, Size);
    std::vector<uint8_t> bits(SurfaceSize(info, Size, Size));
    // Seeding from the format gives each format its own bytes and makes a failure repeatable.
    uint32_t seed = static_cast<uint32_t>(f);
    for (uint8_t& b : bits) {
      seed = seed * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      b = static_cast<uint8_t>(seed >> 24);
    }
    std::vector<uint32_t> decoded(Size * Size);
    // DecodeTexel serves as the reference here, its own results being fixed by the tables of the
    // tests above.
    DecodeSurface(f, bits.data(), pitch, Size, Size, TestPalette(), reinterpret_cast<uint8_t*>(decoded.data()), Size * 4);
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x)
        ASSERT_EQ(decoded[y * Size + x], DecodeTexel(f, bits.data(), pitch, x, y, TestPalette()))
            << "format " << f << " texel " << x << ", " << y;
  }
}

TEST(TexelDecode, BumpTexelsAreSignedAndNormalised) {
  BumpTexel t{};
  const uint8_t v8u8[2] = {0x7F, 0x80};
  ASSERT_TRUE(DecodeBumpTexel(D3DFMT_V8U8, v8u8, &t));
  EXPECT_FLOAT_EQ(t.Du, 1.0f);
  EXPECT_FLOAT_EQ(t.Dv, -1.0f);  // -128 / 127, limited to -1
  // V8U8 stores no luminance, so it reads as full.
  EXPECT_EQ(t.L, 255);
  const uint8_t l6v5u5[2] = {0xF0, 0xFD};  // L 63, V 15, U -16
  ASSERT_TRUE(DecodeBumpTexel(D3DFMT_L6V5U5, l6v5u5, &t));
  // -16 / 15 is about -1.07 and is limited to -1, while V reaches 1 exactly as 15 / 15.
  EXPECT_FLOAT_EQ(t.Du, -1.0f);
  EXPECT_FLOAT_EQ(t.Dv, 1.0f);
  EXPECT_EQ(t.L, 255);
  // A format without bump channels is refused through the return value.
  EXPECT_FALSE(DecodeBumpTexel(D3DFMT_A8R8G8B8, v8u8, &t));
}

TEST(TexelEncode, PackingAnExpandedTexelGivesItsBitsBack) {
  const D3DFORMAT formats[] = {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2,
                               D3DFMT_R3G3B2, D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_A4L4,
                               D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_P8};
  PALETTEENTRY distinct[256];
  // Red alone tells all 256 entries apart, so a colour leads back to one index; with two equal
  // entries the P8 round trip could return the other one.
  for (int i = 0; i < 256; ++i) distinct[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i ^ 0x5A), 7, 0};
  for (D3DFORMAT f : formats) {
    const int bytes = FindFormat(f)->BytesPerPixel;
    // All values of the format are tried: 256 for one byte, 65536 for two.
    const uint32_t count = 1u << (8 * bytes);
    for (uint32_t v = 0; v < count; ++v) {
      uint32_t texel = v;
      // Decoding gives opaque alpha whatever the X bits held, so only inputs that already carry
      // ones there can come back unchanged.
      if (f == D3DFMT_X1R5G5B5) texel |= 0x8000;  // X bits are written as ones
      if (f == D3DFMT_X4R4G4B4) texel |= 0xF000;
      if (f == D3DFMT_A8 && texel > 0xFF) continue;
      uint8_t in[4] = {}, out[4] = {};
      std::memcpy(in, &texel, static_cast<size_t>(bytes));
      const uint32_t argb = DecodeTexel(f, in, 0, 0, 0, distinct);
      EncodeTexel(f, argb, distinct, out);
      ASSERT_EQ(std::memcmp(in, out, static_cast<size_t>(bytes)), 0) << "format " << f << " texel " << texel;
    }
  }
}

TEST(TexelEncode, ThirtyTwoAndTwentyFourBitFormats) {
  uint8_t out[4] = {};
  // Alpha 0 goes in, and reading the bytes back as A8R8G8B8 exposes the X byte, which must have
  // been written as 0xFF.
  EncodeTexel(D3DFMT_X8R8G8B8, 0x00123456, nullptr, out);
  EXPECT_EQ(DecodeTexel(D3DFMT_A8R8G8B8, out, 0, 0, 0, nullptr), 0xFF123456u);
  // The alpha of 0x80 has no place in three bytes and is dropped; the rest is stored blue first.
  EncodeTexel(D3DFMT_R8G8B8, 0x80123456, nullptr, out);
  EXPECT_EQ(out[0], 0x56);
  EXPECT_EQ(out[1], 0x34);
  EXPECT_EQ(out[2], 0x12);
  EncodeTexel(D3DFMT_V8U8, 0xFFFF8000, nullptr, out);  // red 255 -> U 127, green 128 -> V 64
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[1], 64);
}

TEST(TexelEncode, DxtBlocksKeepTwoColoursExactly) {
  struct Case {
    D3DFORMAT Format;
    uint32_t A, B;
  } cases[] = {
      {D3DFMT_DXT1, 0xFFFF0000, 0xFF0000FF},
      {D3DFMT_DXT1, 0xFFFFFFFF, 0x00000000},  // a transparent texel takes code 3
      {D3DFMT_DXT3, 0x11FF0000, 0xEE00FF00},
      {D3DFMT_DXT5, 0x20FFFFFF, 0xE0000000},
  };
  for (const Case& c : cases) {
    uint32_t in[16], out[16];
    // Six texels take B and ten take A. The period of three does not line up with rows of four, so
    // both colours occur in each row. The channels are all 0 or 255, which 5 and 6 bits hold
    // exactly.
    for (int k = 0; k < 16; ++k) in[k] = (k % 3) ? c.A : c.B;
    // Sixteen bytes fit a DXT3 or DXT5 block; DXT1 needs eight of them.
    uint8_t block[16];
    EncodeBlock(c.Format, in, block);
    DecodeBlock(c.Format, block, out);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(out[k], in[k]) << "format " << c.Format << " texel " << k;
  }
}

TEST(FormatTable, PitchesAndSizesFollowTheBlocks) {
  // Plain rows are packed without padding: three R8G8B8 texels take 9 bytes. Block formats round
  // up to whole blocks: DXT1 at 5 x 5 is 2 x 2 blocks of 8 bytes, so pitch 16 and size 32, and a 1
  // x 1 DXT3 surface still takes one block of 16.
  struct Case {
    D3DFORMAT Format;
    UINT Width, Height;
    int Pitch;
    size_t Size;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 3, 2, 12, 24},  {D3DFMT_R8G8B8, 3, 2, 9, 18},
      {D3DFMT_R5G6B5, 5, 1, 10, 10},    {D3DFMT_L8, 7, 3, 7, 21},
      {D3DFMT_DXT1, 5, 5, 16, 32},      {D3DFMT_DXT5, 8, 8, 32, 64},
      {D3DFMT_DXT3, 1, 1, 16, 16},      {D3DFMT_D24X4S4, 2, 2, 8, 16},
  };
  for (const Case& c : cases) {
    const FormatInfo* info = FindFormat(c.Format);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(RowPitch(*info, c.Width), c.Pitch) << c.Format;
    EXPECT_EQ(SurfaceSize(*info, c.Width, c.Height), c.Size) << c.Format;
  }
}

}  // namespace
}  // namespace qm::d3d8
