// The texture-stage cascade: operations, arguments and modifiers, DOTPRODUCT3, DISABLE.
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

class CombinerTest : public BackendTest {
 protected:
  // Draws one pixel with the given state and returns it (A8R8G8B8 target, no blending).
  uint32_t Shade(DrawState s, uint32_t diffuse) {
    s.CullMode = CullNone;
    Canvas canvas(1, 1, FormatA8R8G8B8);
    std::vector<Vertex> v;
    AppendFontQuad(v, 0, 0, 1, 1, diffuse, 0, 0, 1, 1);
    Draw(*backend, canvas, s, v);
    return canvas.Raw(0, 0);
  }
};

StageState Stage(uint32_t colorOp, uint32_t c1, uint32_t c2, uint32_t alphaOp, uint32_t a1, uint32_t a2) {
  StageState st;
  st.ColorOp = colorOp;
  st.ColorArg1 = c1;
  st.ColorArg2 = c2;
  st.AlphaOp = alphaOp;
  st.AlphaArg1 = a1;
  st.AlphaArg2 = a2;
  return st;
}

struct OpCase {
  uint32_t Op;
  uint32_t Expected;
};

TEST_P(CombinerTest, OperationsOnEightBitValues) {
  // DIFFUSE (255, 200, 100, 50) with TFACTOR (128, 200, 100, 128):
  //   MODULATE   200*200/255 = 156.9 -> 157, 100*100/255 = 39.2 -> 39, 50*128/255 = 25.1 -> 25,
  //              alpha 255*128/255 = 128
  //   MODULATE2X 314 -> 255, 78, 50, 256 -> 255;  MODULATE4X 255, 156, 100, 255
  //   ADD        400 -> 255, 200, 178, 383 -> 255
  const OpCase cases[] = {
      {TopSelectArg1, 0xFFC86432}, {TopSelectArg2, 0x80C86480}, {TopModulate, 0x809D2719},
      {TopModulate2X, 0xFFFF4E32}, {TopModulate4X, 0xFFFF9C64}, {TopAdd, 0xFFFFC8B2},
  };
  for (const OpCase& c : cases) {
    DrawState s;
    s.TextureFactor = 0x80C86480;
    s.Stages[0] = Stage(c.Op, TaDiffuse, TaTFactor, c.Op, TaDiffuse, TaTFactor);
    EXPECT_EQ(Shade(s, 0xFFC86432), c.Expected) << "op " << c.Op;
  }
}

struct ArgCase {
  const char* Name;
  uint32_t Arg;
  uint32_t Expected;
};

TEST_P(CombinerTest, ArgumentsAndModifiers) {
  const ArgCase cases[] = {
      {"diffuse", TaDiffuse, 0xFFC86432},
      {"current at stage 0 is diffuse", TaCurrent, 0xFFC86432},
      {"texture factor", TaTFactor, 0x80C86480},
      {"complement", TaTFactor | TaComplement, 0x7F379B7F},
      {"alpha replicate", TaTFactor | TaAlphaReplicate, 0x80808080},
      {"both: complement of the replicated alpha", TaTFactor | TaAlphaReplicate | TaComplement, 0x7F7F7F7F},
      {"texture without a texture", TaTexture, 0xFF000000},
      {"specular reads zero", TaSpecular, 0x00000000},
  };
  for (const ArgCase& c : cases) {
    DrawState s;
    s.TextureFactor = 0x80C86480;
    s.Stages[0] = Stage(TopSelectArg1, c.Arg, TaDiffuse, TopSelectArg1, c.Arg, TaDiffuse);
    EXPECT_EQ(Shade(s, 0xFFC86432), c.Expected) << c.Name;
  }
}

struct Dot3Case {
  uint32_t Texel, Factor, Expected;
};

TEST_P(CombinerTest, DotProduct3FillsAllFourChannels) {
  // Stage 0 as the Dot3 font sets it: DOTPRODUCT3 of TEXTURE and TFACTOR, alpha op SELECTARG1
  // TEXTURE, which the dot product overrides (the texels' alpha is 0 here).
  const Dot3Case cases[] = {
      // (1*1 + 1*1 + 255*255) / 255 = 255.0
      {0x008080FF, 0xFF8080FF, 0xFFFFFFFF},
      // (255*1 + 1*1 + 1*255) / 255 = 2.004 -> 2
      {0x00FF8080, 0xFF8080FF, 0x02020202},
      // (129*255 + 1 + 1) / 255 = 129.008 -> 129
      {0x00C08080, 0xFFFF8080, 0x81818181},
      // (-255*255 + 1 + 1) < 0 -> 0
      {0x00008080, 0xFFFF8080, 0x00000000},
      // (255*255 * 3) / 255 = 765 -> saturated to 255
      {0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Dot3Case& c : cases) {
    Texture tex(1, 1, FormatA8R8G8B8, {c.Texel});
    DrawState s;
    s.TextureFactor = c.Factor;
    s.Stages[0] = Stage(TopDotProduct3, TaTexture, TaTFactor, TopSelectArg1, TaTexture, TaTFactor);
    s.Stages[0].Texture = tex.view;
    EXPECT_EQ(Shade(s, 0xFF0000FF), c.Expected) << std::hex << c.Texel << " . " << c.Factor;
  }
}

TEST_P(CombinerTest, TheDot3FontsTwoStages) {
  // Stage 1: colour DIFFUSE x CURRENT, alpha TEXTURE x CURRENT, by MODULATE or MODULATE2X.
  // Diffuse blue (255, 0, 0, 255); light straight on (0xFF8080FF).
  struct Row {
    uint32_t Texel, Op, Expected;
  } rows[] = {
      // dot 255: the diffuse colour, alpha 255 x 255
      {0xFF8080FF, TopModulate, 0xFF0000FF},
      // dot 2: blue 255 x 2 / 255 = 2, alpha 0 x 2 = 0
      {0x00FF8080, TopModulate, 0x00000002},
      // dot 2 doubled: blue 4, alpha 2 x (255 x 2 / 255) = 4
      {0xFFFF8080, TopModulate2X, 0x04000004},
      // dot (129 + 1 + 65025) / 255 = 255.5 -> 256, saturated to 255; doubled, saturated again
      {0xFFC080FF, TopModulate2X, 0xFF0000FF},
  };
  for (const Row& r : rows) {
    Texture tex(1, 1, FormatA8R8G8B8, {r.Texel});
    DrawState s;
    s.TextureFactor = 0xFF8080FF;
    s.Stages[0] = Stage(TopDotProduct3, TaTexture, TaTFactor, TopSelectArg1, TaTexture, TaTFactor);
    s.Stages[0].Texture = tex.view;
    s.Stages[1] = Stage(r.Op, TaDiffuse, TaCurrent, r.Op, TaTexture, TaCurrent);
    s.Stages[1].Texture = tex.view;
    EXPECT_EQ(Shade(s, 0xFF0000FF), r.Expected) << std::hex << r.Texel;
  }
}

TEST_P(CombinerTest, DisableEndsTheChainAndKeepsAlpha) {
  DrawState s;
  s.TextureFactor = 0x80C86480;
  // COLOROP DISABLE at stage 0: the diffuse colour passes.
  s.Stages[0] = Stage(TopDisable, TaTFactor, TaTFactor, TopSelectArg1, TaTFactor, TaTFactor);
  EXPECT_EQ(Shade(s, 0xFFC86432), 0xFFC86432u);
  // ALPHAOP DISABLE with a live COLOROP: rgb from the op, alpha the current (diffuse) alpha.
  s.Stages[0] = Stage(TopSelectArg1, TaTFactor, TaDiffuse, TopDisable, TaTFactor, TaTFactor);
  EXPECT_EQ(Shade(s, 0xFFC86432), 0xFFC86480u);
  // Stage 1 adds the diffuse to the current colour and keeps stage 0's alpha.
  s.Stages[0] = Stage(TopSelectArg1, TaTFactor, TaDiffuse, TopSelectArg1, TaTFactor, TaDiffuse);
  s.Stages[1] = Stage(TopAdd, TaCurrent, TaDiffuse, TopDisable, TaDiffuse, TaDiffuse);
  EXPECT_EQ(Shade(s, 0xFFC86432), 0x80FFC8B2u);
  // A disabled stage 1 hides everything after it.
  s.Stages[1].ColorOp = TopDisable;
  s.Stages[2] = Stage(TopSelectArg1, TaDiffuse, TaDiffuse, TopSelectArg1, TaDiffuse, TaDiffuse);
  EXPECT_EQ(Shade(s, 0xFFC86432), 0x80C86480u);
  // An unknown operation counts as DISABLE.
  s.Stages[0].ColorOp = 99;
  EXPECT_EQ(Shade(s, 0xFFC86432), 0xFFC86432u);
}

TEST_P(CombinerTest, InterpolatedColoursRoundToEightBits) {
  // Red 0 at the left edge, 255 at the right over 2 pixels: centres at 1/4 and 3/4 give 63.75
  // and 191.25 -> 64 and 191.
  DrawState s;
  s.CullMode = CullNone;
  s.Stages[0] = Stage(TopSelectArg1, TaDiffuse, TaDiffuse, TopSelectArg1, TaDiffuse, TaDiffuse);
  Canvas canvas(2, 1, FormatA8R8G8B8);
  const Vertex a = MakeVertex(-0.5f, -0.5f, 0xFF000000), b = MakeVertex(1.5f, -0.5f, 0xFFFF0000);
  const Vertex c = MakeVertex(-0.5f, 0.5f, 0xFF000000), d = MakeVertex(1.5f, 0.5f, 0xFFFF0000);
  Draw(*backend, canvas, s, {a, b, c, b, d, c});
  EXPECT_EQ(canvas.Raw(0, 0), 0xFF400000u);
  EXPECT_EQ(canvas.Raw(1, 0), 0xFFBF0000u);
}

INSTANTIATE_TEST_SUITE_P(Backends, CombinerTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
