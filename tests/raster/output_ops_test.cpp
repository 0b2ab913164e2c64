// The output states beyond the blend factors: blend operations, COLORWRITEENABLE, the stencil
// buffer, ZBIAS, specular add and fog; expected values by hand from the published definitions.
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

class OutputOpsTest : public BackendTest {
 protected:
  // One pixel of `src` drawn over the raw `dst` of a 1 x 1 target.
  uint32_t Over(uint32_t format, uint32_t dst, uint32_t src, const DrawState& s, uint32_t specular = 0, float rhw = 1.0f) {
    Canvas canvas(1, 1, format);
    canvas.Fill(dst);
    std::vector<Vertex> v;
    AppendFontQuad(v, 0, 0, 1, 1, src);
    for (Vertex& x : v) {
      x.Specular = specular;
      x.Rhw = rhw;
    }
    Draw(*backend, canvas, s, v);
    return canvas.Raw(0, 0);
  }
};

struct BlendOpCase {
  const char* Name;
  uint32_t Op, Expected;
};

TEST_P(OutputOpsTest, BlendOperations) {
  // Source (128, 255, 64, 16) over (64, 32, 96, 128) by SRCALPHA / INVSRCALPHA:
  //   ADD r P(255, 128) + P(32, 127) = 128 + 16 = 144; a P(128, 128) + P(64, 127) = 64 + 32 = 96
  //   SUBTRACT r 128 - 16 = 112; REVSUBTRACT b P(128, 127) - P(16, 128) = 64 - 8 = 56
  //   MIN and MAX per channel, factors ignored
  const BlendOpCase cases[] = {
      {"ADD", BlendOpAdd, 0x60905048},       {"SUBTRACT", BlendOpSubtract, 0x20700000},
      {"REVSUBTRACT", BlendOpRevSubtract, 0x00001038}, {"MIN", BlendOpMin, 0x40204010},
      {"MAX", BlendOpMax, 0x80FF6080},       {"unknown adds", 77, 0x60905048},
  };
  for (const BlendOpCase& c : cases) {
    DrawState s = DiffuseOnly();
    s.AlphaBlendEnable = true;
    s.SrcBlend = BlendSrcAlpha;
    s.DestBlend = BlendInvSrcAlpha;
    s.BlendOperation = c.Op;
    EXPECT_EQ(Over(FormatA8R8G8B8, 0x40206080, 0x80FF4010, s), c.Expected) << c.Name;
  }
}

TEST_P(OutputOpsTest, ColorWriteEnableKeepsTheOtherChannels) {
  struct Case {
    uint32_t Format, Mask, Dst, Expected;
  } cases[] = {
      {FormatA8R8G8B8, 0xF, 0x11223344, 0xAABBCCDD},
      {FormatA8R8G8B8, 1 | 8, 0x11223344, 0xAABB3344},   // red and alpha
      {FormatA8R8G8B8, 4, 0x11223344, 0x112233DD},       // blue
      {FormatA8R8G8B8, 0, 0x11223344, 0x11223344},       // nothing
      {FormatR5G6B5, 2, 0x1234, 0x17F4},                 // green's six bits only
      {FormatX1R5G5B5, 1, 0x0234, 0x7E34},               // red's five bits; X kept as it was
  };
  for (const Case& c : cases) {
    DrawState s = DiffuseOnly();
    s.ColorWriteEnable = c.Mask;
    const uint32_t src = c.Format == FormatA8R8G8B8 ? 0xAABBCCDD : 0xFFFFFFFF;
    EXPECT_EQ(Over(c.Format, c.Dst, src, s), c.Expected) << std::hex << c.Format << " mask " << c.Mask;
  }
}

// A D24S8 pixel holding depth 0.5 and a stencil value, drawn over at z 0.5 (ZFUNC decides the
// depth test), returning the stencil left and whether the colour was written.
struct StencilRun {
  uint32_t Stencil;
  bool Drawn;
};

class StencilTest : public BackendTest {
 protected:
  StencilRun Run(uint32_t stored, const DrawState& s) {
    Canvas canvas(1, 1, FormatA8R8G8B8, 1, FormatD24S8);
    backend->Clear(canvas.target, ClearTarget | ClearZBuffer | ClearStencil, 0xFF000000, 0.5f, stored, nullptr, 0);
    std::vector<Vertex> v;
    AppendFontQuad(v, 0, 0, 1, 1, 0xFFFFFFFF, 0, 0, 1, 1, 0.5f);
    Draw(*backend, canvas, s, v);
    return {canvas.RawDepth(0, 0) & 0xFF, canvas.Raw(0, 0) == 0xFFFFFFFF};
  }
  static DrawState Base() {
    DrawState s = DiffuseOnly();
    s.StencilEnable = true;
    s.StencilRef = 0x3C;
    s.ZEnable = true;
    s.ZFunc = CmpLessEqual;
    return s;
  }
};

TEST_P(StencilTest, EveryOperation) {
  struct Case {
    uint32_t Op;
    uint32_t From5, From255, From0;
  } cases[] = {
      {StencilKeep, 5, 255, 0},         {StencilZero, 0, 0, 0},
      {StencilReplace, 0x3C, 0x3C, 0x3C}, {StencilIncrSat, 6, 255, 1},
      {StencilDecrSat, 4, 254, 0},      {StencilInvert, 0xFA, 0, 0xFF},
      {StencilIncr, 6, 0, 1},           {StencilDecr, 4, 254, 0xFF},
  };
  for (const Case& c : cases) {
    // PASS: both tests pass, the colour is written.
    DrawState s = Base();
    s.StencilPass = c.Op;
    EXPECT_EQ(Run(5, s).Stencil, c.From5) << "pass op " << c.Op;
    EXPECT_EQ(Run(255, s).Stencil, c.From255) << "pass op " << c.Op;
    EXPECT_EQ(Run(0, s).Stencil, c.From0) << "pass op " << c.Op;
    EXPECT_TRUE(Run(5, s).Drawn);
    // FAIL: the stencil test fails, nothing is drawn.
    s = Base();
    s.StencilFunc = CmpNever;
    s.StencilFail = c.Op;
    s.StencilPass = StencilZero;
    EXPECT_EQ(Run(5, s).Stencil, c.From5) << "fail op " << c.Op;
    EXPECT_FALSE(Run(5, s).Drawn);
    // ZFAIL: the stencil passes and the depth test fails.
    s = Base();
    s.ZFunc = CmpLess;
    s.StencilZFail = c.Op;
    s.StencilPass = StencilZero;
    EXPECT_EQ(Run(5, s).Stencil, c.From5) << "zfail op " << c.Op;
    EXPECT_FALSE(Run(5, s).Drawn);
  }
}

TEST_P(StencilTest, ComparesTheMaskedReferenceWithTheMaskedStoredValue) {
  struct Case {
    uint32_t Func, Ref, Mask, Stored;
    bool Passes;
  } cases[] = {
      {CmpLess, 4, 0xFF, 5, true},           // the reference on the left: 4 < 5
      {CmpGreater, 4, 0xFF, 5, false},
      {CmpLess, 0x14, 0x0F, 0x05, true},     // 4 < 5 after the mask
      {CmpEqual, 0x35, 0x0F, 0xA5, true},
      {CmpNotEqual, 0x35, 0x0F, 0xA5, false},
      {CmpGreaterEqual, 0x105, 0xFF, 0x05, true},  // the reference cut to the 8 stencil bits
      {CmpLessEqual, 6, 0xFF, 5, false},
      {CmpNever, 0, 0, 0, false},
      {CmpAlways, 9, 0xFF, 1, true},
  };
  for (const Case& c : cases) {
    DrawState s = Base();
    s.StencilFunc = c.Func;
    s.StencilRef = c.Ref;
    s.StencilMask = c.Mask;
    EXPECT_EQ(Run(c.Stored, s).Drawn, c.Passes) << "func " << c.Func << " ref " << c.Ref;
  }
}

TEST_P(StencilTest, WriteMaskAndStencilWithoutDepth) {
  DrawState s = Base();
  s.StencilPass = StencilReplace;
  s.StencilRef = 0x0F;
  s.StencilWriteMask = 0x3C;
  // (0xF0 & ~0x3C) | (0x0F & 0x3C) = 0xC0 | 0x0C
  EXPECT_EQ(Run(0xF0, s).Stencil, 0xCCu);
  // ZENABLE FALSE: the depth test counts as passed.
  s = Base();
  s.ZEnable = false;
  s.ZFunc = CmpNever;
  s.StencilPass = StencilIncr;
  const StencilRun r = Run(7, s);
  EXPECT_EQ(r.Stencil, 8u);
  EXPECT_TRUE(r.Drawn);
  // STENCILENABLE FALSE: the stencil is untouched.
  s.StencilEnable = false;
  EXPECT_EQ(Run(7, s).Stencil, 7u);
}

TEST_P(OutputOpsTest, ZBiasDrawsInFrontOfCoplanarGeometry) {
  // Stored 0.25 -> 16384 in D16; z 0.25 with LESS fails, and passes with ZBIAS 1 (16383.75 - 1
  // -> 16383) or 16 (16368).
  for (uint32_t bias : {0u, 1u, 16u}) {
    Canvas canvas(1, 1, FormatA8R8G8B8, 1, FormatD16);
    backend->Clear(canvas.target, ClearTarget | ClearZBuffer, 0xFF000000, 0.25f, 0, nullptr, 0);
    DrawState s = DiffuseOnly();
    s.ZEnable = true;
    s.ZFunc = CmpLess;
    s.ZBias = bias;
    std::vector<Vertex> v;
    AppendFontQuad(v, 0, 0, 1, 1, 0xFFFFFFFF, 0, 0, 1, 1, 0.25f);
    Draw(*backend, canvas, s, v);
    EXPECT_EQ(canvas.Raw(0, 0) == 0xFFFFFFFF, bias > 0) << bias;
    EXPECT_EQ(canvas.Depth(0, 0), 16384u - bias) << bias;
  }
}

TEST_P(OutputOpsTest, SpecularAddsAfterTheStages) {
  DrawState s = DiffuseOnly();
  EXPECT_EQ(Over(FormatA8R8G8B8, 0, 0xFFC86432, s, 0x00408010), 0xFFC86432u);
  s.SpecularEnable = true;
  // r 200 + 64 -> 255, g 100 + 128 = 228, b 50 + 16 = 66; alpha unchanged.
  EXPECT_EQ(Over(FormatA8R8G8B8, 0, 0xFFC86432, s, 0x00408010), 0xFFFFE442u);
}

struct FogCase {
  const char* Name;
  uint32_t Table;
  bool UsesW;
  float Density, Rhw;
  uint32_t Expected;
};

TEST_P(OutputOpsTest, FogBlendsTowardsTheFogColour) {
  // Colour (200, 100, 50), fog colour (10, 20, 250): rgb P(c, f) + P(fog, 255 - f).
  //   vertex fog, f = specular alpha 64: r 50 + 7 = 57
  //   LINEAR from 0.25 to 0.75 at z (or w) 0.5: f = round(127.5) = 128: r 100 + 5 = 105
  //   EXP, density 2, at 0.5: e^-1 = 0.3679 -> 94: r 74 + 6 = 80
  //   EXP2, density 2, at 0.5: e^-1 as well
  const FogCase cases[] = {
      {"vertex", FogNone, false, 1.0f, 1.0f, 0xFF3928C8},
      {"linear z", FogLinear, false, 1.0f, 1.0f, 0xFF693C96},
      {"linear w", FogLinear, true, 1.0f, 2.0f, 0xFF693C96},
      {"exp z", FogExp, false, 2.0f, 1.0f, 0xFF5032B0},
      {"exp2 w", FogExp2, true, 2.0f, 2.0f, 0xFF5032B0},
  };
  for (const FogCase& c : cases) {
    DrawState s = DiffuseOnly();
    s.FogEnable = true;
    s.FogColor = 0x000A14FA;
    s.FogTableMode = c.Table;
    s.FogUsesW = c.UsesW;
    s.FogStart = 0.25f;
    s.FogEnd = 0.75f;
    s.FogDensity = c.Density;
    EXPECT_EQ(Over(FormatA8R8G8B8, 0, 0xFFC86432, s, 0x40000000, c.Rhw), c.Expected) << c.Name;
  }
  DrawState s = DiffuseOnly();
  s.FogColor = 0x000A14FA;
  EXPECT_EQ(Over(FormatA8R8G8B8, 0, 0xFFC86432, s, 0x40000000), 0xFFC86432u) << "FOGENABLE off";
}

INSTANTIATE_TEST_SUITE_P(Backends, OutputOpsTest, QM_RASTER_BACKENDS);
INSTANTIATE_TEST_SUITE_P(Backends, StencilTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
