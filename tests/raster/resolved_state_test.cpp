// The draw state both back ends start from: the API's indirections are taken out once (BOTH*
// blend factors, unknown operations, a depth buffer that cannot be used), and what the pixel
// rules read is decided there (live stages, shared samples, the planes set-up makes).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d8/raster/resolved_state.h"
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

// A BOTH* source factor sets both halves of the pair, so the caller's DestBlend is dropped:
// BothSrcAlpha with One must come out as SrcAlpha and InvSrcAlpha. The first row checks that an
// ordinary pair passes through as given.
TEST(ResolvedState, BlendFactorsAreSplitOnce) {
  struct Case {
    uint32_t Src, Dest, WantSrc, WantDest;
  };
  const Case cases[] = {
      {BlendSrcAlpha, BlendOne, BlendSrcAlpha, BlendOne},
      {BlendBothSrcAlpha, BlendOne, BlendSrcAlpha, BlendInvSrcAlpha},
      {BlendBothInvSrcAlpha, BlendZero, BlendInvSrcAlpha, BlendSrcAlpha},
  };
  Canvas canvas(8, 8, FormatX8R8G8B8);
  for (const Case& c : cases) {
    DrawState state;
    state.AlphaBlendEnable = true;
    state.SrcBlend = c.Src;
    state.DestBlend = c.Dest;
    ResolvedDraw d;
    // ASSERT rather than EXPECT, since the fields of d mean something only after a successful
    // resolve.
    ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
    EXPECT_EQ(d.SrcBlend, c.WantSrc);
    EXPECT_EQ(d.DestBlend, c.WantDest);
  }
}

// Stages count from 0 up to the first one whose colour op is disabled or unknown; the alpha op
// never shortens the chain. An unknown alpha op becomes TopDisable instead, and its stage stays
// live.
TEST(ResolvedState, StagesEndAtTheFirstDisabledOrUnknownColorOp) {
  struct Case {
    const char* Name;
    // Edits a default DrawState built afresh for each row, so a row states only what differs from
    // the defaults.
    std::function<void(DrawState&)> Set;
    int WantStages;
    uint32_t WantAlphaOp0;
  };
  const Case cases[] = {
      {"defaults", [](DrawState&) {}, 1, TopSelectArg1},
      {"two stages", [](DrawState& s) { s.Stages[1].ColorOp = TopAdd; }, 2, TopSelectArg1},
      {"unknown colour op ends the chain", [](DrawState& s) { s.Stages[0].ColorOp = 99; }, 0, TopSelectArg1},
      {"unknown alpha op keeps the current alpha", [](DrawState& s) { s.Stages[0].AlphaOp = 99; }, 1, TopDisable},
  };
  Canvas canvas(8, 8, FormatX8R8G8B8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DrawState state;
    c.Set(state);
    ResolvedDraw d;
    ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
    EXPECT_EQ(d.StageCount, c.WantStages);
    // With no live stage there is no stage 0 result to compare, so WantAlphaOp0 is just a filler
    // in rows that expect 0 stages.
    if (d.StageCount > 0) {
      EXPECT_EQ(d.Stages[0].AlphaOp, c.WantAlphaOp0);
    }
  }
}

// These ops have names, unlike the 99 above, but no use in the place where they are set. The
// outcome depends on the slot: as a colour op it ends the chain, as an alpha op it turns into
// TopDisable. The LERP row guards against rejecting too much, and the eight-stage row has no
// disabled stage to stop the count.
TEST(ResolvedState, OperationsWithoutAMeaningAreTakenOut) {
  struct Case {
    const char* Name;
    std::function<void(DrawState&)> Set;
    int WantStages;
    uint32_t WantAlphaOp0;
  };
  const Case cases[] = {
      {"bump mapping ends the chain", [](DrawState& s) { s.Stages[0].ColorOp = TopBumpEnvMap; }, 0, TopSelectArg1},
      {"a colour-with-alpha op as the alpha op keeps the alpha",
       [](DrawState& s) { s.Stages[0].AlphaOp = TopModulateAlphaAddColor; }, 1, TopDisable},
      {"LERP as the alpha op", [](DrawState& s) { s.Stages[0].AlphaOp = TopLerp; }, 1, TopLerp},
      {"eight stages", [](DrawState& s) { for (StageState& st : s.Stages) st.ColorOp = TopSubtract; }, 8, TopSelectArg1},
  };
  Canvas canvas(8, 8, FormatX8R8G8B8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DrawState state;
    c.Set(state);
    ResolvedDraw d;
    ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
    EXPECT_EQ(d.StageCount, c.WantStages);
    if (d.StageCount > 0) {
      EXPECT_EQ(d.Stages[0].AlphaOp, c.WantAlphaOp0);
    }
  }
}

// The premodulate flag lands on the stage after the one that asks for it, and only if that stage
// has a texture. Colour and alpha are tracked apart: stage 0's colour op marks the colour of stage
// 1, and stage 1's alpha op marks the alpha of stage 2.
TEST(ResolvedState, PremodulateMakesTheNextTexturedStageSample) {
  Texture tex(1, 1, FormatA8R8G8B8, {0xFF808080});
  DrawState state;
  state.Stages[0].ColorOp = TopPremodulate;
  state.Stages[1].ColorOp = TopSelectArg1;
  // CURRENT as the argument keeps the colour op itself from asking for the texture.
  state.Stages[1].ColorArg1 = TaCurrent;
  state.Stages[1].AlphaOp = TopPremodulate;
  state.Stages[2].ColorOp = TopSelectArg1;
  state.Stages[2].ColorArg1 = TaCurrent;
  Canvas canvas(8, 8, FormatX8R8G8B8);
  ResolvedDraw d;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_FALSE(d.Stages[1].PremodulateColor) << "no texture on stage 1";
  state.Stages[1].Texture = tex.view;
  state.Stages[2].Texture = tex.view;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_TRUE(d.Stages[1].PremodulateColor);
  EXPECT_FALSE(d.Stages[1].PremodulateAlpha);
  EXPECT_TRUE(d.Stages[1].ReadsTexture);
  EXPECT_FALSE(d.Stages[2].PremodulateColor);
  EXPECT_TRUE(d.Stages[2].PremodulateAlpha);
}

// Reference and mask are cut to the buffer's 8 bits: 0x1234 & 0xFF = 0x34 and 0xFFFFFF0F & 0xFF =
// 0x0F.
TEST(ResolvedState, StencilNeedsStencilBitsAndIsCutToThem) {
  DrawState state;
  state.StencilEnable = true;
  state.StencilRef = 0x1234;
  state.StencilMask = 0xFFFFFF0F;
  Canvas withStencil(8, 8, FormatX8R8G8B8, 1, FormatD24S8);
  ResolvedDraw d;
  ASSERT_TRUE(ResolveDraw(withStencil.target, state, &d));
  EXPECT_TRUE(d.StencilTest);
  EXPECT_EQ(d.StencilMax, 0xFFu);
  EXPECT_EQ(d.StencilRef, 0x34u);
  EXPECT_EQ(d.StencilMask, 0x0Fu);
  // D24X8 is as wide as D24S8 but has no stencil bits. The same d is reused, so StencilTest left
  // true by the resolve above must be overwritten.
  for (uint32_t format : {uint32_t(FormatD24X8), uint32_t(FormatD16), uint32_t(FormatD32)}) {
    Canvas without(8, 8, FormatX8R8G8B8, 1, format);
    ASSERT_TRUE(ResolveDraw(without.target, state, &d));
    EXPECT_FALSE(d.StencilTest) << format;
  }
}

// The canvas has no depth buffer, so fog alone can ask for PlaneZ here. The steps build on one
// state, and their order matters.
TEST(ResolvedState, SpecularAndZPlanesOnlyWhereRead) {
  Canvas canvas(8, 8, FormatX8R8G8B8);
  ResolvedDraw d;
  DrawState state;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_FALSE(d.SetupPlanes & PlaneSpecular);
  state.Stages[0].ColorArg2 = TaSpecular;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_TRUE(d.SetupPlanes & PlaneSpecular) << "read by a stage";
  // Drops the specular argument of stage 0, so that the plane can now come only from fog.
  state = DrawState{};
  state.FogEnable = true;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_TRUE(d.SetupPlanes & PlaneSpecular) << "vertex fog";
  EXPECT_FALSE(d.SetupPlanes & PlaneZ);
  // Table fog takes its factor from depth instead of the specular alpha, so the specular plane
  // goes as the z plane comes.
  state.FogTableMode = FogLinear;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_FALSE(d.SetupPlanes & PlaneSpecular);
  EXPECT_TRUE(d.SetupPlanes & PlaneZ) << "z fog";
  state.FogUsesW = true;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_FALSE(d.SetupPlanes & PlaneZ) << "w fog";
  state.BlendOperation = 42;
  ASSERT_TRUE(ResolveDraw(canvas.target, state, &d));
  EXPECT_EQ(d.BlendOperation, uint32_t(BlendOpAdd));
}

TEST(ResolvedState, DepthIsTestedOnlyWithAUsableBuffer) {
  DrawState state;
  state.ZEnable = true;
  Canvas fits(8, 8, FormatX8R8G8B8, 1, FormatD16);
  ResolvedDraw d;
  ASSERT_TRUE(ResolveDraw(fits.target, state, &d));
  EXPECT_TRUE(d.DepthTest);
  EXPECT_TRUE(d.SetupPlanes & PlaneZ);

  // A copy of the view over the same pixels; only the stated width changes, so fits must stay
  // alive.
  Target smaller = fits.target;
  smaller.Depth.Width = 4;  // smaller than the target: ignored rather than overrun
  ASSERT_TRUE(ResolveDraw(smaller, state, &d));
  // The draw still resolves, just without depth: the test is off, the pointer is cleared and no z
  // plane is asked for.
  EXPECT_FALSE(d.DepthTest);
  EXPECT_EQ(d.Target.Depth.Pixels, nullptr);
  EXPECT_FALSE(d.SetupPlanes & PlaneZ);

  Canvas noTarget(8, 8, FormatD16);  // not a colour format: nothing to draw
  EXPECT_FALSE(ResolveDraw(noTarget.target, state, &d));
}

// TextureFrom is the index of the stage whose sample is used, so a stage that samples for itself
// holds its own index. Sharing needs the same texture, sampler state and coordinate set.
TEST(ResolvedState, StagesThatSampleAlikeShareTheirSample) {
  std::vector<uint8_t> texels(4 * 4 * 4, 0xFF);
  TextureView tv{texels.data(), 4, 4, 16, FormatA8R8G8B8};
  // Stage 0 keeps its default addressing and coordinate set, which the first row relies on being
  // wrap and 0.
  auto twoStages = [&](uint32_t addressV1, uint32_t index1) {
    DrawState s;
    s.Stages[0].Texture = tv;
    s.Stages[1].Texture = tv;
    // Stage 1 is off by default and needs a colour op to count as live.
    s.Stages[1].ColorOp = TopModulate;
    s.Stages[1].AddressV = addressV1;
    s.Stages[1].TexCoordIndex = index1;
    return s;
  };
  struct Case {
    const char* Name;
    DrawState State;
    int WantFrom;
    uint32_t WantPlanes;
  };
  // The second row samples twice from one coordinate set, so it still needs only PlaneTex0; planes
  // follow the sets, not the samples.
  const Case cases[] = {
      {"same texture, sampler and set", twoStages(AddressWrap, 0), 0, PlaneTex0},
      {"another addressing", twoStages(AddressClamp, 0), 1, PlaneTex0},
      {"another coordinate set", twoStages(AddressWrap, 1), 1, PlaneTex0 | PlaneTex1},
  };
  Canvas canvas(8, 8, FormatX8R8G8B8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResolvedDraw d;
    ASSERT_TRUE(ResolveDraw(canvas.target, c.State, &d));
    ASSERT_EQ(d.StageCount, 2);
    EXPECT_EQ(d.Stages[0].TextureFrom, 0);
    EXPECT_EQ(d.Stages[1].TextureFrom, c.WantFrom);
    EXPECT_EQ(d.SetupPlanes & (PlaneTex0 | PlaneTex1), c.WantPlanes);
  }
}

}  // namespace
}  // namespace qm::raster::testing
