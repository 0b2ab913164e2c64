// What happens to a shaded pixel: alpha test, blending, dither, depth.
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

class OutputTest : public BackendTest {};

// One pixel of colour `src` over a target holding `dst` (raw), with state `s`.
uint32_t DrawOver(Backend& backend, uint32_t format, uint32_t dst, uint32_t src, DrawState s) {
  Canvas canvas(1, 1, format);
  canvas.Fill(dst);
  std::vector<Vertex> v;
  AppendFontQuad(v, 0, 0, 1, 1, src);
  Draw(backend, canvas, s, v);
  return canvas.Raw(0, 0);
}

struct AlphaTestCase {
  uint32_t Func;
  bool At7, At8, At9;  // drawn with alpha 7, 8, 9 against ALPHAREF 8
};

TEST_P(OutputTest, AlphaTestComparesTheFinalAlphaWithTheReference) {
  const AlphaTestCase cases[] = {
      {CmpGreaterEqual, false, true, true}, {CmpGreater, false, false, true},
      {CmpLess, true, false, false},        {CmpLessEqual, true, true, false},
      {CmpEqual, false, true, false},       {CmpNotEqual, true, false, true},
      {CmpNever, false, false, false},      {CmpAlways, true, true, true},
  };
  for (const AlphaTestCase& c : cases) {
    DrawState s = DiffuseOnly();
    s.AlphaTestEnable = true;
    s.AlphaRef = 8;
    s.AlphaFunc = c.Func;
    const bool expected[3] = {c.At7, c.At8, c.At9};
    for (uint32_t alpha = 7; alpha <= 9; ++alpha) {
      const uint32_t src = alpha << 24 | 0x00ABCDEF;
      const uint32_t got = DrawOver(*backend, FormatA8R8G8B8, 0x11223344, src, s);
      EXPECT_EQ(got == src, expected[alpha - 7]) << "func " << c.Func << " alpha " << alpha;
      if (got != src) {
        EXPECT_EQ(got, 0x11223344u);
      }
    }
  }
  // Disabled: everything is drawn.
  DrawState s = DiffuseOnly();
  s.AlphaRef = 8;
  s.AlphaFunc = CmpNever;
  EXPECT_EQ(DrawOver(*backend, FormatA8R8G8B8, 0, 0x00ABCDEF, s), 0x00ABCDEFu);
}

struct BlendCase {
  const char* Name;
  uint32_t Format, Src, Dst, SrcBlend, DestBlend, Expected;
};

TEST_P(OutputTest, BlendsEachProductRoundedWithASaturatedSum) {
  const BlendCase cases[] = {
      // r: 255*128/255 + 0 = 128; b: 0 + 255*127/255 = 127; a: 128*128/255 = 64.3 -> 64,
      // 64*127/255 = 31.9 -> 32, sum 96.
      {"src alpha over A8R8G8B8", FormatA8R8G8B8, 0x80FF0000, 0x400000FF, BlendSrcAlpha, BlendInvSrcAlpha, 0x6080007F},
      // The X8 target reads destination alpha 255 and stores its X bits as ones.
      {"src alpha over X8R8G8B8", FormatX8R8G8B8, 0x80FF0000, 0x000000FF, BlendSrcAlpha, BlendInvSrcAlpha, 0xFF80007F},
      {"both src alpha ignores DESTBLEND", FormatA8R8G8B8, 0x80FF0000, 0x400000FF, BlendBothSrcAlpha, BlendOne, 0x6080007F},
      {"one one saturates", FormatA8R8G8B8, 0x80FF0080, 0x400000FF, BlendOne, BlendOne, 0xC0FF00FF},
      {"zero one keeps the target", FormatA8R8G8B8, 0x80FF0080, 0x400000FF, BlendZero, BlendOne, 0x400000FF},
      // Multiply: dst x src. g: 128*64/255 = 32.1 -> 32; a 64*128/255 -> 32.
      {"zero src colour", FormatA8R8G8B8, 0x80FF4000, 0x40808080, BlendZero, BlendSrcColor, 0x20802000},
      // Destination alpha 64: r 255*64/255 = 64, g 64*64/255 = 16.1 -> 16, a 128*64/255 -> 32.
      {"dest alpha", FormatA8R8G8B8, 0x80FF4000, 0x40808080, BlendDestAlpha, BlendZero, 0x20401000},
      {"dest alpha of X8 is 255", FormatX8R8G8B8, 0x80FF4000, 0x00808080, BlendDestAlpha, BlendZero, 0xFFFF4000},
      // 1 - dest colour = 127: r 127, g 64*127/255 = 31.9 -> 32; a 128*191/255 = 95.9 -> 96.
      {"inv dest colour", FormatA8R8G8B8, 0x80FF4000, 0x40808080, BlendInvDestColor, BlendZero, 0x607F2000},
      // A transparent source leaves the colour, but the stored X bits become ones.
      {"transparent over X8R8G8B8", FormatX8R8G8B8, 0x00FF0000, 0x00123456, BlendSrcAlpha, BlendInvSrcAlpha, 0xFF123456},
      {"transparent over X1R5G5B5", FormatX1R5G5B5, 0x00FF0000, 0x1234, BlendSrcAlpha, BlendInvSrcAlpha, 0x9234},
      {"transparent over A8R8G8B8", FormatA8R8G8B8, 0x00FF0000, 0x00123456, BlendSrcAlpha, BlendInvSrcAlpha, 0x00123456},
      // R5G6B5 destination blue 31 -> 255; result r 128 >> 3 = 16, b 127 >> 3 = 15.
      {"src alpha over R5G6B5", FormatR5G6B5, 0x80FF0000, 0x001F, BlendSrcAlpha, BlendInvSrcAlpha, 0x800F},
  };
  for (const BlendCase& c : cases) {
    DrawState s = DiffuseOnly();
    s.AlphaBlendEnable = true;
    s.SrcBlend = c.SrcBlend;
    s.DestBlend = c.DestBlend;
    EXPECT_EQ(DrawOver(*backend, c.Format, c.Dst, c.Src, s), c.Expected) << c.Name;
  }
}

TEST_P(OutputTest, DithersSixteenBitTargetsWithTheOrderedMatrix) {
  // Red 100 is 12.5 steps of 8: the dither offset (matrix value / 2) reaches the next step where
  // the matrix holds 8 or more. Green 100 is exactly 25 steps of 4 and never moves.
  const int ditheredRed[4][4] = {{12, 13, 12, 13}, {13, 12, 13, 12}, {12, 13, 12, 13}, {13, 12, 13, 12}};
  for (bool dither : {false, true}) {
    Canvas canvas(8, 8, FormatR5G6B5);
    DrawState s = DiffuseOnly();
    s.DitherEnable = dither;
    std::vector<Vertex> v;
    AppendFontQuad(v, 0, 0, 8, 8, 0xFF646400);
    AppendFontQuad(v, 0, 0, 8, 8, 0xFF646400);
    Draw(*backend, canvas, s, v);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int red = dither ? ditheredRed[y & 3][x & 3] : 12;
        EXPECT_EQ(canvas.Raw(x, y), uint32_t(red << 11 | 25 << 5)) << x << "," << y << " dither " << dither;
      }
    }
  }
  // White stays white (the offset saturates), and a 32-bit target ignores dithering.
  DrawState s = DiffuseOnly();
  s.DitherEnable = true;
  EXPECT_EQ(DrawOver(*backend, FormatR5G6B5, 0, 0xFFFFFFFF, s), 0xFFFFu);
  EXPECT_EQ(DrawOver(*backend, FormatX1R5G5B5, 0, 0x00000000, s), 0x8000u);
  EXPECT_EQ(DrawOver(*backend, FormatA8R8G8B8, 0, 0x12345679, s), 0x12345679u);
}

TEST_P(OutputTest, DepthTestAndWrite) {
  Canvas canvas(4, 1, FormatA8R8G8B8, 1, FormatD16);
  backend->Clear(canvas.target, ClearZBuffer, 0, 1.0f, 0, nullptr, 0);
  DrawState s = DiffuseOnly();
  s.ZEnable = true;
  s.ZFunc = CmpLessEqual;
  auto quad = [&](uint32_t color, float z) {
    std::vector<Vertex> v;
    AppendFontQuad(v, 0, 0, 4, 1, color, 0, 0, 1, 1, z);
    Draw(*backend, canvas, s, v);
  };
  quad(0xFF000001, 0.5f);
  EXPECT_EQ(canvas.Raw(0, 0), 0xFF000001u);
  EXPECT_EQ(canvas.Depth(0, 0), 32768u);  // 0.5 * 65535 + 0.5
  quad(0xFF000002, 0.75f);                // behind: rejected
  EXPECT_EQ(canvas.Raw(1, 0), 0xFF000001u);
  s.ZWriteEnable = false;
  quad(0xFF000003, 0.25f);                // in front, drawn, depth kept
  EXPECT_EQ(canvas.Raw(2, 0), 0xFF000003u);
  EXPECT_EQ(canvas.Depth(2, 0), 32768u);
  s.ZEnable = false;
  s.ZWriteEnable = true;
  quad(0xFF000004, 0.9f);                 // no test, no write
  EXPECT_EQ(canvas.Raw(3, 0), 0xFF000004u);
  EXPECT_EQ(canvas.Depth(3, 0), 32768u);
  // A pixel the alpha test discards writes no depth.
  s.ZEnable = true;
  s.AlphaTestEnable = true;
  s.AlphaFunc = CmpGreater;
  s.AlphaRef = 0x80;
  quad(0x10000005, 0.0f);
  EXPECT_EQ(canvas.Raw(0, 0), 0xFF000004u);
  EXPECT_EQ(canvas.Depth(0, 0), 32768u);
}

TEST_P(OutputTest, DepthIsInterpolatedLinearlyOnTheScreen) {
  // z from 0 at x = -0.5 to 1 at x = 3.5, with rhw varying too: the depth ignores rhw.
  Canvas canvas(4, 1, FormatA8R8G8B8, 1, FormatD16);
  backend->Clear(canvas.target, ClearZBuffer, 0, 1.0f, 0, nullptr, 0);
  DrawState s = DiffuseOnly();
  s.ZEnable = true;
  const Vertex a = MakeVertex(-0.5f, -0.5f, 0xFFFFFFFF, 0, 0, 0.0f, 1.0f);
  const Vertex b = MakeVertex(3.5f, -0.5f, 0xFFFFFFFF, 0, 0, 1.0f, 0.25f);
  const Vertex c = MakeVertex(-0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 0.0f, 1.0f);
  const Vertex d = MakeVertex(3.5f, 0.5f, 0xFFFFFFFF, 0, 0, 1.0f, 0.25f);
  Draw(*backend, canvas, s, {a, b, c, b, d, c});
  // z = (i + 0.5) / 4; z * 65535 + 0.5 = 8192.4, 24576.1, 40959.9, 57343.6, truncated.
  const uint32_t expected[4] = {8192, 24576, 40959, 57343};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.Depth(i, 0), expected[i]) << i;
}

TEST_P(OutputTest, DepthIsTestedPerSample) {
  // A near white rectangle whose right edge runs through the centres of column 2 covers two of
  // that pixel's four samples; a far black quad over everything then fills only the other two.
  Canvas canvas(5, 2, FormatX8R8G8B8, 4, FormatD16);
  backend->Clear(canvas.target, ClearTarget | ClearZBuffer, 0, 1.0f, 0, nullptr, 0);
  DrawState s = DiffuseOnly();
  s.ZEnable = true;
  s.ZFunc = CmpLessEqual;
  const float z0 = 0.25f, z1 = 0.75f;
  Draw(*backend, canvas, s,
       {MakeVertex(-1, -1, 0xFFFFFFFF, 0, 0, z0), MakeVertex(2, -1, 0xFFFFFFFF, 0, 0, z0),
        MakeVertex(-1, 5, 0xFFFFFFFF, 0, 0, z0), MakeVertex(2, -1, 0xFFFFFFFF, 0, 0, z0),
        MakeVertex(2, 5, 0xFFFFFFFF, 0, 0, z0), MakeVertex(-1, 5, 0xFFFFFFFF, 0, 0, z0)});
  std::vector<Vertex> far;
  AppendFontQuad(far, 0, 0, 5, 2, 0xFF000000, 0, 0, 1, 1, z1);
  Draw(*backend, canvas, s, far);
  std::vector<uint32_t> out(5 * 2);
  Resolve(canvas.target.Color, out.data(), 5 * 4);
  EXPECT_EQ(out[1], 0xFFFFFFFFu);
  EXPECT_EQ(out[2], 0xFF808080u);  // (255 + 255 + 0 + 0 + 2) / 4
  EXPECT_EQ(out[3], 0xFF000000u);
  // The covered samples of column 2 hold the near depth, the others the far one.
  EXPECT_EQ(canvas.Depth(2, 0, 0), 16384u);  // 0.25 * 65535 + 0.5 = 16384.25
  EXPECT_EQ(canvas.Depth(2, 0, 1), 49151u);  // 0.75 * 65535 + 0.5 = 49151.75
}

INSTANTIATE_TEST_SUITE_P(Backends, OutputTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
