// Every texture operation of the stages, the SPECULAR and TEMP arguments, RESULTARG, ARG0 and
// PREMODULATE, computed by hand from the published definitions with P(a, b) = a * b / 255 rounded
// and every result saturated.
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

// The inputs of every case: DIFFUSE (a 96, r 200, g 100, b 30), TFACTOR (160, 80, 180, 250),
// SPECULAR (64, 10, 128, 240) and a one-texel texture (48, 0x11, 0x22, 0x33).
constexpr uint32_t kDiffuse = 0x60C8641E, kFactor = 0xA050B4FA, kSpecular = 0x400A80F0, kTexel = 0x30112233;

class StageOpsTest : public BackendTest {
 protected:
  uint32_t Shade(DrawState s, uint32_t factor = kFactor) {
    s.CullMode = CullNone;
    s.TextureFactor = factor;
    Canvas canvas(1, 1, FormatA8R8G8B8);
    std::vector<Vertex> v;
    AppendFontQuad(v, 0, 0, 1, 1, kDiffuse);
    for (Vertex& x : v) x.Specular = kSpecular;
    Draw(*backend, canvas, s, v);
    return canvas.Raw(0, 0);
  }
  Texture texture{1, 1, FormatA8R8G8B8, {kTexel}};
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
  const char* Name;
  uint32_t Op;
  uint32_t Expected;
};

TEST_P(StageOpsTest, EveryOperationOnColourAndAlpha) {
  // ARG1 DIFFUSE, ARG2 TFACTOR, ARG0 SPECULAR, the same op on colour and alpha.
  const OpCase cases[] = {
      {"SELECTARG1", TopSelectArg1, 0x60C8641E},
      {"SELECTARG2", TopSelectArg2, 0xA050B4FA},
      // r P(200, 80) = 62.9 -> 63; a P(96, 160) = 60.4 -> 60
      {"MODULATE", TopModulate, 0x3C3F471D},
      {"MODULATE2X", TopModulate2X, 0x787E8E3A},
      {"MODULATE4X", TopModulate4X, 0xF0FCFF74},
      {"ADD", TopAdd, 0xFFFFFFFF},
      // r 200 + 80 - 128 = 152; a 96 + 160 - 128 = 128
      {"ADDSIGNED", TopAddSigned, 0x80989898},
      {"ADDSIGNED2X", TopAddSigned2X, 0xFFFFFFFF},
      // r 200 - 80 = 120; the others below 0
      {"SUBTRACT", TopSubtract, 0x00780000},
      // r 200 + P(80, 55) = 217.3 -> 217 (0xD9)
      {"ADDSMOOTH", TopAddSmooth, 0xC4D9D1FB},
      // by the diffuse alpha 96: r P(200, 96) + P(80, 159) = 75 + 50 = 125
      {"BLENDDIFFUSEALPHA", TopBlendDiffuseAlpha, 0x887D96A7},
      // by the texture alpha 48: r P(200, 48) + P(80, 207) = 38 + 65 = 103
      {"BLENDTEXTUREALPHA", TopBlendTextureAlpha, 0x9467A5D1},
      // by the factor alpha 160: r P(200, 160) + P(80, 95) = 125 + 30 = 155
      {"BLENDFACTORALPHA", TopBlendFactorAlpha, 0x789B8270},
      // r 200 + P(80, 207) = 265 -> 255
      {"BLENDTEXTUREALPHAPM", TopBlendTextureAlphaPM, 0xE2FFF6E9},
      // CURRENT at stage 0 is the diffuse: as BLENDDIFFUSEALPHA
      {"BLENDCURRENTALPHA", TopBlendCurrentAlpha, 0x887D96A7},
      // ARG0 + P(ARG1, ARG2): r 10 + 63 = 73; a 64 + 60 = 124
      {"MULTIPLYADD", TopMultiplyAdd, 0x7C49C7FF},
      // P(ARG0, ARG1) + P(255 - ARG0, ARG2): a P(64, 96) + P(191, 160) = 24 + 120 = 144
      {"LERP", TopLerp, 0x90558C2B},
  };
  for (const OpCase& c : cases) {
    DrawState s;
    s.Stages[0] = Stage(c.Op, TaDiffuse, TaTFactor, c.Op, TaDiffuse, TaTFactor);
    s.Stages[0].ColorArg0 = s.Stages[0].AlphaArg0 = TaSpecular;
    s.Stages[0].Texture = texture.view;
    EXPECT_EQ(Shade(s), c.Expected) << c.Name;
  }
}

TEST_P(StageOpsTest, ColourWithAlphaOperations) {
  // Colour only; the alpha is SELECTARG1 DIFFUSE (96). ARG1 DIFFUSE, ARG2 TFACTOR.
  const OpCase cases[] = {
      // r 200 + P(96, 80) = 230
      {"MODULATEALPHA_ADDCOLOR", TopModulateAlphaAddColor, 0x60E6A87C},
      // r P(200, 80) + 96 = 159
      {"MODULATECOLOR_ADDALPHA", TopModulateColorAddAlpha, 0x609FA77D},
      // r 200 + P(159, 80) = 250
      {"MODULATEINVALPHA_ADDCOLOR", TopModulateInvAlphaAddColor, 0x60FAD4BA},
      // r P(55, 80) + 96 = 113
      {"MODULATEINVCOLOR_ADDALPHA", TopModulateInvColorAddAlpha, 0x6071CDFF},
  };
  for (const OpCase& c : cases) {
    DrawState s;
    s.Stages[0] = Stage(c.Op, TaDiffuse, TaTFactor, TopSelectArg1, TaDiffuse, TaTFactor);
    EXPECT_EQ(Shade(s), c.Expected) << c.Name;
    // As an alpha operation it keeps the current alpha (the diffuse's at stage 0).
    s.Stages[0] = Stage(TopSelectArg1, TaTFactor, TaTFactor, c.Op, TaTFactor, TaTFactor);
    EXPECT_EQ(Shade(s), 0x6050B4FAu) << c.Name << " as the alpha op";
  }
}

TEST_P(StageOpsTest, SpecularTempAndResultArg) {
  DrawState s;
  s.Stages[0] = Stage(TopSelectArg1, TaSpecular, TaDiffuse, TopSelectArg1, TaSpecular, TaDiffuse);
  EXPECT_EQ(Shade(s), kSpecular) << "SPECULAR";

  // TEMP starts as zero.
  s.Stages[0] = Stage(TopAdd, TaTemp, TaDiffuse, TopAdd, TaTemp | TaComplement, TaDiffuse);
  EXPECT_EQ(Shade(s), 0xFFC8641Eu) << "TEMP is (0, 0, 0, 0) at first";

  // Stage 0 writes TFACTOR to TEMP and leaves CURRENT the diffuse; stage 1 modulates the two.
  s.Stages[0] = Stage(TopSelectArg1, TaTFactor, TaDiffuse, TopSelectArg1, TaTFactor, TaDiffuse);
  s.Stages[0].ResultArg = TaTemp;
  s.Stages[1] = Stage(TopModulate, TaCurrent, TaTemp, TopModulate, TaCurrent, TaTemp);
  EXPECT_EQ(Shade(s), 0x3C3F471Du) << "RESULTARG TEMP";

  // The last stage writing TEMP: the output is CURRENT as it was.
  s.Stages[1].ResultArg = TaTemp;
  EXPECT_EQ(Shade(s), kDiffuse) << "last stage to TEMP";
}

TEST_P(StageOpsTest, PremodulateMultipliesTheNextStagesCurrentByItsTexture) {
  DrawState s;
  s.Stages[0] = Stage(TopPremodulate, TaDiffuse, TaTFactor, TopPremodulate, TaDiffuse, TaTFactor);
  s.Stages[1] = Stage(TopSelectArg1, TaCurrent, TaDiffuse, TopSelectArg1, TaCurrent, TaDiffuse);
  // Without a texture on stage 1 the current colour is stage 0's result, ARG1.
  EXPECT_EQ(Shade(s), kDiffuse);
  // With one: P(diffuse, texel) per channel: r P(200, 17) = 13.3 -> 13, a P(96, 48) = 18.
  s.Stages[1].Texture = texture.view;
  EXPECT_EQ(Shade(s), 0x120D0D06u);
}

TEST_P(StageOpsTest, AllEightStagesRun) {
  // Each stage adds TFACTOR (blue 8) to CURRENT: 30 + 8 x 8 = 94 after eight stages.
  DrawState s;
  for (int k = 0; k < 8; ++k) s.Stages[k] = Stage(TopAdd, TaCurrent, TaTFactor, TopSelectArg1, TaCurrent, TaTFactor);
  EXPECT_EQ(Shade(s, 0x00000008), 0x60C8645Eu);
  // A disabled stage 5 ends the chain after five: 30 + 40 = 70.
  s.Stages[5].ColorOp = TopDisable;
  EXPECT_EQ(Shade(s, 0x00000008), 0x60C86446u);
}

INSTANTIATE_TEST_SUITE_P(Backends, StageOpsTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
