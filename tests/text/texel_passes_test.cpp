// The fonts' per-texel passes on hand-made atlases: coverage to A4R4G4B4, the Dot3 height field
// and the coverage alpha of the normal map.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "text/atlas_texels.h"
#include "text/d3d_font_dot3.h"
#include "text/dot3_height_field.h"

namespace {

TEST(CoverageToTexel, FollowsTheConversionTable) {
  struct Case {
    uint32_t pixel;
    uint16_t texel;
  };
  const Case cases[] = {
      {0x00000000, 0x0000}, {0x000F0F0F, 0x0000}, {0x00FFFF0F, 0x0000},  // only the blue byte counts
      {0x00101010, 0x1FFF}, {0x001F1F1F, 0x1FFF}, {0x00808080, 0x8FFF}, {0x008F8F8F, 0x8FFF},
      {0x00F0F0F0, 0xFFFF}, {0x00FFFFFF, 0xFFFF}, {0xFF0000FF, 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(CoverageToTexel(c.pixel), c.texel) << std::hex << c.pixel;
}

TEST(CoverageToTexel, ConvertsRowsIntoAPitchedSurface) {
  const uint32_t pixels[2 * 3] = {0x00, 0x10, 0xFF, 0x80, 0x0F, 0xF0};
  uint16_t texels[2][5];  // 10-byte pitch: two texels of padding per row
  for (auto& row : texels)
    for (auto& t : row) t = 0xABCD;
  ConvertCoverageToTexels(pixels, 3, 2, texels, sizeof(texels[0]));
  EXPECT_EQ(texels[0][0], 0x0000);
  EXPECT_EQ(texels[0][1], 0x1FFF);
  EXPECT_EQ(texels[0][2], 0xFFFF);
  EXPECT_EQ(texels[1][0], 0x8FFF);
  EXPECT_EQ(texels[1][1], 0x0000);
  EXPECT_EQ(texels[1][2], 0xFFFF);
  EXPECT_EQ(texels[0][3], 0xABCD) << "padding after a row is not written";
  EXPECT_EQ(texels[1][4], 0xABCD);
}

// A small atlas of A4R4G4B4 texels with its height field.
struct HeightFieldCase {
  static constexpr DWORD W = 6, H = 5;
  uint16_t atlas[H][W] = {};
  uint32_t heights[H][W] = {};

  void Set(DWORD x, DWORD y, uint16_t nibble) { atlas[y][x] = static_cast<uint16_t>((nibble << 12) | 0x0FFF); }
  void Build() { BuildGlyphHeightField(atlas, sizeof(atlas[0]), heights, sizeof(heights[0]), W, H); }
  uint32_t S(DWORD x, DWORD y) const {
    EXPECT_EQ(heights[y][x] & 0x00FFFFFFu, 0u) << "colour channels stay 0";
    return heights[y][x] >> 24;
  }
};

TEST(GlyphHeightField, FullyCoveredInteriorSumsTo135) {
  HeightFieldCase c;
  for (DWORD y = 0; y < c.H; ++y)
    for (DWORD x = 0; x < c.W; ++x) c.Set(x, y, 15);
  c.Build();
  EXPECT_EQ(c.S(2, 2), 135u);
  EXPECT_EQ(c.S(3, 1), 135u);
  // The top row sums only its own row and the row below: 6 terms.
  EXPECT_EQ(c.S(2, 0), 90u);
  // Column 0 still has three terms per row: its left neighbour is the row above's last texel.
  EXPECT_EQ(c.S(0, 2), 135u);
  // The very first texel: the row above is outside, its left neighbour (index -1) too.
  EXPECT_EQ(c.S(0, 0), 75u);
  // The very last texel: the row below is outside and so is its right neighbour.
  EXPECT_EQ(c.S(c.W - 1, c.H - 1), 75u);
}

TEST(GlyphHeightField, LoneTexelReachesItselfAndItsEightNeighbours) {
  HeightFieldCase c;
  c.Set(2, 2, 15);
  c.Build();
  for (DWORD y = 0; y < c.H; ++y) {
    for (DWORD x = 0; x < c.W; ++x) {
      const bool neighbour = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      EXPECT_EQ(c.S(x, y), neighbour ? 15u : 0u) << x << "," << y;
    }
  }
}

TEST(GlyphHeightField, RowEndsWrapIntoTheNeighbouringRows) {
  HeightFieldCase c;
  c.Set(c.W - 1, 1, 7);  // last texel of row 1
  c.Build();
  // Column 0 of row 2 has index (2 * W + 0); its left neighbour index (2 * W - 1) is that texel,
  // and so are the upper-left neighbours of column 0 in row 3 and (for row 1) the plain left one.
  EXPECT_EQ(c.S(0, 2), 7u);
  EXPECT_EQ(c.S(0, 3), 7u);
  EXPECT_EQ(c.S(0, 1), 7u);
  // The ordinary neighbours to its left.
  EXPECT_EQ(c.S(c.W - 2, 0), 7u);
  EXPECT_EQ(c.S(c.W - 2, 2), 7u);
  // Column 1 is two indices away: untouched.
  EXPECT_EQ(c.S(1, 2), 0u);

  HeightFieldCase d;
  d.Set(0, 2, 9);  // first texel of row 2: the right neighbour of row 1's last texel
  d.Build();
  EXPECT_EQ(d.S(d.W - 1, 1), 9u);
  EXPECT_EQ(d.S(d.W - 1, 0), 9u);
  EXPECT_EQ(d.S(d.W - 1, 2), 9u);
  EXPECT_EQ(d.S(d.W - 2, 1), 0u);
}

TEST(GlyphHeightField, TopAndBottomRowsSeeNothingBeyondTheAtlas) {
  HeightFieldCase c;
  c.Set(0, 0, 15);
  c.Build();
  EXPECT_EQ(c.S(0, 0), 15u);
  EXPECT_EQ(c.S(1, 0), 15u);
  EXPECT_EQ(c.S(0, 1), 15u);
  EXPECT_EQ(c.S(1, 1), 15u);
  // The last texel of the atlas is index W*H-1; texel 0 is not its neighbour (no wrap around).
  EXPECT_EQ(c.S(c.W - 1, c.H - 1), 0u);
  // The last texel of row 0 (index W-1) does reach texel 0: its upper-right neighbour has the
  // index W-1 - W + 1 = 0, which lies inside the atlas.
  EXPECT_EQ(c.S(c.W - 1, 0), 15u);
  EXPECT_EQ(c.S(c.W - 2, 0), 0u);
}

TEST(CoverageAlpha, OpaqueWhereverTheAtlasHasCoverage) {
  const uint16_t atlas[1][4] = {{0x0000, 0x1FFF, 0x0FFF, 0xFFFF}};
  uint32_t normals[1][4] = {{0xFF123456, 0x00808080, 0x7F8080FF, 0x00000000}};
  ApplyCoverageAlpha(normals, sizeof(normals[0]), atlas, sizeof(atlas[0]), 4, 1);
  EXPECT_EQ(normals[0][0], 0x00123456u);
  EXPECT_EQ(normals[0][1], 0xFF808080u);
  EXPECT_EQ(normals[0][2], 0x008080FFu) << "0x0FFF has alpha nibble 0";
  EXPECT_EQ(normals[0][3], 0xFF000000u);
}

TEST(VectorToColor, PacksWithTiesToEven) {
  struct Case {
    D3DXVECTOR3 v;
    float height;
    D3DCOLOR expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1.0f, 0xFF808080}, {{0, 0, 1}, 1.0f, 0xFF8080FF}, {{1, 0, 0}, 1.0f, 0xFFFF8080},
      {{-1, 0, 0}, 1.0f, 0xFF018080}, {{0.5f, 0, 0}, 1.0f, 0xFFC08080}, {{-0.5f, 0, 0}, 1.0f, 0xFF408080},
      {{0, 0.5f, -0.5f}, 1.0f, 0xFF80C040}, {{0, 0, 0}, 0.0f, 0x00808080}, {{0, 0, 0}, 0.5f, 0x80808080},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VectorToColor(c.v, c.height), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z << " " << c.height;
  }
}

TEST(VectorToColor, OutOfRangeInputStaysInsideItsChannel) {
  // Never given by the font, but a stray value must not carry into the neighbouring channel.
  EXPECT_EQ(VectorToColor({2, 0, 0}, 1.0f), 0xFFFF8080u);
  EXPECT_EQ(VectorToColor({-2, 0, 0}, 1.0f), 0xFF008080u);
  EXPECT_EQ(VectorToColor({0, 0, 0}, 2.0f), 0xFF808080u);
}

TEST(FontVertex, MakeFontVertexKeepsTheFieldOrder) {
  const FontVertex v = MakeFontVertex({1.5f, 2.5f, 0.9f, 1.0f}, 0xFF00FF00, 0.25f, 0.75f);
  const auto* raw = reinterpret_cast<const unsigned char*>(&v);
  float f;
  std::memcpy(&f, raw + 0, 4);
  EXPECT_EQ(f, 1.5f);
  std::memcpy(&f, raw + 4, 4);
  EXPECT_EQ(f, 2.5f);
  std::memcpy(&f, raw + 8, 4);
  EXPECT_EQ(f, 0.9f);
  std::memcpy(&f, raw + 12, 4);
  EXPECT_EQ(f, 1.0f);
  DWORD c;
  std::memcpy(&c, raw + 16, 4);
  EXPECT_EQ(c, 0xFF00FF00u);
  std::memcpy(&f, raw + 20, 4);
  EXPECT_EQ(f, 0.25f);
  std::memcpy(&f, raw + 24, 4);
  EXPECT_EQ(f, 0.75f);
  EXPECT_EQ(FontVertexFvf, 0x144u);
}

}  // namespace
