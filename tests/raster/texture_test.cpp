// Texturing: texel formats, point and linear sampling, addressing, the fonts' texel alignment,
// and perspective-correct interpolation.
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

class TextureTest : public BackendTest {};

// Draws a font-style quad with state `s` and returns the canvas.
Canvas DrawQuad(Backend& backend, const DrawState& s, int w, int h, float x, float y, float cw,
                float ch, uint32_t diffuse = 0xFFFFFFFF, float l = 0, float t = 0, float r = 1,
                float b = 1) {
  Canvas canvas(w, h, FormatA8R8G8B8);
  std::vector<Vertex> v;
  AppendFontQuad(v, x, y, cw, ch, diffuse, l, t, r, b);
  Draw(backend, canvas, s, v);
  return canvas;
}

struct TexelFormatCase {
  uint32_t Format;
  uint32_t Texel;
  uint32_t Expected;
};

TEST_P(TextureTest, ExpandsTexelsByBitReplication) {
  const TexelFormatCase cases[] = {
      {FormatA8R8G8B8, 0x12345678, 0x12345678},
      {FormatX8R8G8B8, 0x12345678, 0xFF345678},  // no alpha: 255
      {FormatR5G6B5, 0xF81F, 0xFFFF00FF},
      {FormatR5G6B5, 0x8410, 0xFF848284},        // 16 -> 0x84, 32 -> 0x82
      {FormatX1R5G5B5, 0x7FFF, 0xFFFFFFFF},
      {FormatX1R5G5B5, 0x0421, 0xFF080808},      // 1 -> 8 (1 << 3 | 1 >> 2)
      {FormatA1R5G5B5, 0x0421, 0x00080808},
      {FormatA1R5G5B5, 0x8000, 0xFF000000},
      {FormatA4R4G4B4, 0x5A3C, 0x55AA33CC},      // c -> c * 17
  };
  for (const TexelFormatCase& c : cases) {
    Texture tex(1, 1, c.Format, {c.Texel});
    Canvas canvas = DrawQuad(*backend, TextureOnly(tex.view), 3, 3, 1, 1, 1, 1);
    EXPECT_EQ(canvas.Raw(1, 1), c.Expected) << "format " << c.Format;
  }
}

TEST_P(TextureTest, AStageWithoutTextureSamplesOpaqueBlack) {
  Canvas canvas = DrawQuad(*backend, TextureOnly(TextureView{}), 3, 3, 1, 1, 1, 1);
  EXPECT_EQ(canvas.Raw(1, 1), 0xFF000000u);
}

TEST_P(TextureTest, PointSampledA4R4G4B4QuadModulatedWithItsColour) {
  // The atlas font's stage setup: colour and alpha MODULATE of TEXTURE and DIFFUSE.
  //   0xF84C (255, 136, 68, 204) x (128, 255, 128, 64) -> (128, 136, 34, 51)
  //   0x0FFF (0, 255, 255, 255)                         -> (0, 255, 128, 64)
  //   0x8123 (136, 17, 34, 51)                          -> (68, 17, 17, 13)
  //   0x7000 (119, 0, 0, 0)                             -> (60, 0, 0, 0)
  Texture tex(2, 2, FormatA4R4G4B4, {0xF84C, 0x0FFF, 0x8123, 0x7000});
  DrawState s;
  s.Stages[0].ColorOp = TopModulate;
  s.Stages[0].ColorArg1 = TaTexture;
  s.Stages[0].ColorArg2 = TaDiffuse;
  s.Stages[0].AlphaOp = TopModulate;
  s.Stages[0].AlphaArg1 = TaTexture;
  s.Stages[0].AlphaArg2 = TaDiffuse;
  s.Stages[0].Texture = tex.view;
  Canvas canvas = DrawQuad(*backend, s, 4, 4, 1, 1, 2, 2, 0x80FF8040);
  EXPECT_EQ(canvas.Raw(1, 1), 0x80882233u);
  EXPECT_EQ(canvas.Raw(2, 1), 0x00FF8040u);
  EXPECT_EQ(canvas.Raw(1, 2), 0x4411110Du);
  EXPECT_EQ(canvas.Raw(2, 2), 0x3C000000u);
  EXPECT_EQ(canvas.Raw(0, 0), 0u);
  EXPECT_EQ(canvas.Raw(3, 3), 0u);
}

TEST_P(TextureTest, FontQuadsCopyTheirTexelsOneToOne) {
  // Glyph cells anywhere in a 1024-wide atlas, drawn at x - 0.5 .. x + w - 0.5 with texture
  // coordinates on the texel edges, land texel for pixel.
  const int tw = 1024, th = 32;
  std::vector<uint32_t> texels(size_t(tw) * th);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) texels[size_t(y) * tw + x] = 0xFF000000u | uint32_t(y) << 16 | uint32_t(x);
  Texture atlas(tw, th, FormatA8R8G8B8, texels);
  const int cells[][4] = {{0, 0, 9, 7}, {3, 5, 11, 9}, {517, 2, 538, 30}, {1000, 20, 1024, 32}, {255, 1, 256, 2}};
  const float positions[][2] = {{2, 1}, {20, 75}, {37, 3}};
  for (const auto& c : cells) {
    for (const auto& p : positions) {
      const int w = c[2] - c[0], h = c[3] - c[1];
      Canvas canvas = DrawQuad(*backend, TextureOnly(atlas.view), 80, 110, p[0], p[1], float(w), float(h),
                               0xFFFFFFFF, float(c[0]) / tw, float(c[1]) / th, float(c[2]) / tw,
                               float(c[3]) / th);
      int wrong = 0, drawn = 0;
      for (int y = 0; y < 110; ++y) {
        for (int x = 0; x < 80; ++x) {
          const int k = x - int(p[0]), m = y - int(p[1]);
          const bool inside = k >= 0 && k < w && m >= 0 && m < h;
          const uint32_t expected = inside ? texels[size_t(c[1] + m) * tw + c[0] + k] : 0u;
          wrong += canvas.Raw(x, y) != expected;
          drawn += inside;
        }
      }
      EXPECT_EQ(wrong, 0) << "cell at " << c[0] << "," << c[1] << " drawn at " << p[0] << "," << p[1];
      EXPECT_EQ(drawn, (c[2] - c[0]) * (c[3] - c[1]));
    }
  }
}

struct AddressCase {
  uint32_t Mode;
  const char* Expected;  // texels A..D per pixel, X for the border colour
};

TEST_P(TextureTest, AddressesOutsideTheTextureByMode) {
  // u from -1 to 2 over 12 pixels: pixel k samples texel k - 4.
  Texture tex(4, 1, FormatA8R8G8B8, {0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD});
  const AddressCase cases[] = {
      {AddressWrap, "ABCDABCDABCD"},   {AddressClamp, "AAAAABCDDDDD"},
      {AddressMirror, "DCBAABCDDCBA"}, {AddressMirrorOnce, "DCBAABCDDDDD"},
      {AddressBorder, "XXXXABCDXXXX"},
  };
  for (const AddressCase& c : cases) {
    DrawState s = TextureOnly(tex.view);
    s.Stages[0].AddressU = c.Mode;
    s.Stages[0].BorderColor = 0x80123456;
    Canvas canvas = DrawQuad(*backend, s, 12, 1, 0, 0, 12, 1, 0xFFFFFFFF, -1, 0, 2, 1);
    for (int k = 0; k < 12; ++k) {
      const char e = c.Expected[k];
      const uint32_t expected = e == 'X' ? 0x80123456u : 0xFF000000u | uint32_t(0xAA + 0x11 * (e - 'A'));
      EXPECT_EQ(canvas.Raw(k, 0), expected) << "mode " << c.Mode << " pixel " << k;
    }
  }
}

struct LinearCase {
  uint32_t Mode;
  int Expected[4];
};

TEST_P(TextureTest, LinearFilteringWeighsFourTexelsInSteps) {
  // Texels black, white; 4 pixels across: s = u * 2 - 0.5 = -0.25, 0.25, 0.75, 1.25, weights
  // 192, 64, 192, 64 of 256. (255 * 64 * 256 + 32768) >> 16 = 64; 255 * 192 -> 191.
  Texture tex(2, 1, FormatA8R8G8B8, {0xFF000000, 0xFFFFFFFF});
  const LinearCase cases[] = {{AddressClamp, {0, 64, 191, 255}}, {AddressWrap, {64, 64, 191, 191}}};
  for (const LinearCase& c : cases) {
    DrawState s = TextureOnly(tex.view);
    s.Stages[0].MinFilter = s.Stages[0].MagFilter = FilterLinear;
    s.Stages[0].AddressU = s.Stages[0].AddressV = c.Mode;
    Canvas canvas = DrawQuad(*backend, s, 4, 1, 0, 0, 4, 1);
    for (int k = 0; k < 4; ++k) {
      const uint32_t v = uint32_t(c.Expected[k]);
      EXPECT_EQ(canvas.Raw(k, 0), 0xFF000000u | v << 16 | v << 8 | v) << "mode " << c.Mode << " pixel " << k;
    }
  }
  // Two dimensions: the centre of a 2 x 2 checker is the mean of all four.
  Texture checker(2, 2, FormatA8R8G8B8, {0xFF000000, 0xFFFF0000, 0xFFFF0000, 0xFF000000});
  DrawState s = TextureOnly(checker.view);
  s.Stages[0].MinFilter = s.Stages[0].MagFilter = FilterLinear;
  Canvas canvas = DrawQuad(*backend, s, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(canvas.Raw(0, 0), 0xFF800000u);
  // Point sampling of the same pixel takes texel (floor(0.5 * 2), floor(0.5 * 2)) = (1, 1).
  canvas = DrawQuad(*backend, TextureOnly(checker.view), 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(canvas.Raw(0, 0), 0xFF000000u);
}

TEST_P(TextureTest, InterpolatesPerspectiveCorrectlyByRhw) {
  // Four pixels; the left edge has rhw 1 and red 0 (u 0), the right edge rhw 0.25 and red 255
  // (u 1). At screen fraction f = (i + 0.5) / 4 the red is 63.75 f / (1 - 0.75 f):
  // 8.79, 33.26, 75.0, 162.27 -> 9, 33, 75, 162 (affine would be 32, 96, 159, 223).
  Texture tex(4, 1, FormatA8R8G8B8, {0xFF000000, 0xFF000011, 0xFF000022, 0xFF000033});
  DrawState s;
  s.CullMode = CullNone;
  s.Stages[0].ColorOp = TopAdd;
  s.Stages[0].ColorArg1 = TaDiffuse;
  s.Stages[0].ColorArg2 = TaTexture;
  s.Stages[0].AlphaOp = TopSelectArg1;
  s.Stages[0].AlphaArg1 = TaDiffuse;
  s.Stages[0].Texture = tex.view;
  const Vertex l0 = MakeVertex(-0.5f, -0.5f, 0xFF000000, 0, 0, 0.5f, 1.0f);
  const Vertex l1 = MakeVertex(-0.5f, 0.5f, 0xFF000000, 0, 1, 0.5f, 1.0f);
  const Vertex r0 = MakeVertex(3.5f, -0.5f, 0xFFFF0000, 1, 0, 0.5f, 0.25f);
  const Vertex r1 = MakeVertex(3.5f, 0.5f, 0xFFFF0000, 1, 1, 0.5f, 0.25f);
  Canvas canvas(4, 1, FormatA8R8G8B8);
  Draw(*backend, canvas, s, {l0, r0, l1, r0, r1, l1});
  // u follows the same curve: u * 4 = 0.14, 0.52, 1.18, 2.55 -> texels 0, 0, 1, 2.
  const uint32_t expected[4] = {0xFF090000, 0xFF210000, 0xFF4B0011, 0xFFA20022};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(canvas.Raw(k, 0), expected[k]) << std::hex << canvas.Raw(k, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, TextureTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
