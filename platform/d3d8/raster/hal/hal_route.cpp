// HAL's route for a draw, chosen once from the resolved state: REF's pixel pipeline, the general
// SIMD shader or a rectangle kernel, with what the SIMD paths read (their samplers, the zero-alpha
// shortcut); and the dispatch of a triangle or a pair of them to the chosen path.
#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/hal/hal_simd.h"
#include "platform/d3d8/raster/ref/ref_rasterizer.h"

namespace qm::raster::hal {

namespace {

bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Whether an argument's alpha is the zero-alpha texture's own alpha (so it is 0 when that is),
// or the current alpha while that already is.
bool ArgAlphaIsZero(uint32_t arg, const DrawRecord& d, int stage, bool currentZero) {
  if (arg & TaComplement) return false;
  switch (arg & TaSelectMask) {
    case TaTexture: return d.Stages[stage].TextureFrom == d.Key.ZeroAlphaStage;
    case TaCurrent: return currentZero;
    default: return false;
  }
}

// Follows the alpha through the stages: true when the final alpha is 0 whenever the sample of
// ZeroAlphaStage has alpha 0.
bool FinalAlphaFollowsTexture(const DrawRecord& d) {
  bool zero = false;  // the current alpha starts as the diffuse alpha
  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    if (st.ColorOp == TopDotProduct3) {
      zero = false;
      continue;
    }
    if (st.AlphaOp == TopDisable) continue;  // keeps the current alpha
    const bool z1 = ArgAlphaIsZero(st.AlphaArg1, d, s, zero);
    const bool z2 = ArgAlphaIsZero(st.AlphaArg2, d, s, zero);
    switch (st.AlphaOp) {
      case TopSelectArg1: zero = z1; break;
      case TopSelectArg2: zero = z2; break;
      case TopModulate:
      case TopModulate2X:
      case TopModulate4X: zero = z1 || z2; break;
      case TopAdd: zero = z1 && z2; break;
      default: zero = false; break;  // DOTPRODUCT3 of alphas: 0 gives 255 * 3 > 0
    }
  }
  return zero;
}

// Whether the SIMD rules (hal_simd.h) carry out everything the draw's pixels need; anything
// else, now or added later, is drawn by REF's pipeline until it has a SIMD rule.
bool SimdDraws(const ResolvedDraw& d) {
  if (d.Samples != 1 || d.DepthTest || d.StencilTest || d.Fog || d.SpecularAdd || d.ColorWriteMask != 0xF) return false;
  const uint32_t f = d.Target.Color.Format;
  if (f != FormatA8R8G8B8 && f != FormatX8R8G8B8 && f != FormatR5G6B5 && f != FormatX1R5G5B5) return false;
  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    if (st.ResultToTemp || st.PremodulateColor || st.PremodulateAlpha) return false;
    if (st.ReadsTexture && st.Sampler.Mipmapped) return false;  // the level is chosen per pixel
    if (!SimdHasOp(st.ColorOp) || !SimdHasArg(st.ColorArg1) || !SimdHasArg(st.ColorArg2)) return false;
    if (IsTriadic(st.ColorOp) && !SimdHasArg(st.ColorArg0)) return false;
    const bool alphaLive = st.ColorOp != TopDotProduct3 && st.AlphaOp != TopDisable;
    if (alphaLive && (!SimdHasOp(st.AlphaOp) || !SimdHasArg(st.AlphaArg1) || !SimdHasArg(st.AlphaArg2))) return false;
    if (alphaLive && IsTriadic(st.AlphaOp) && !SimdHasArg(st.AlphaArg0)) return false;
  }
  return !d.Blend || (d.BlendOperation == BlendOpAdd && SimdHasFactor(d.SrcBlend) && SimdHasFactor(d.DestBlend));
}

}  // namespace

bool ResolveHalDraw(const Target& target, const DrawState& state, DrawRecord* draw) {
  DrawRecord& d = *draw;
  const bool draws = ResolveDraw(target, state, &d);
  d.Key = PathKey{};
  // The SIMD paths draw one sample without a depth test, in the states their rules know; REF's
  // pipeline the rest.
  if (!draws || !SimdDraws(d)) return draws;
  d.Key.Path = Route::Triangles;

  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    SimdSampler& sm = d.SimdSamplers[s];
    sm = SimdSampler{};
    sm.Scalar = &st.Sampler;
    sm.TexSet = st.TexSet;
    if (st.Sampler.HasTexture()) {
      const TextureView& tv = st.Sampler.Texture;
      sm.Pixels = tv.Pixels;
      sm.Width = tv.Width;
      sm.Height = tv.Height;
      sm.Pitch = tv.Pitch;
      sm.BytesPerTexel = st.Sampler.BytesPerTexel;
      sm.Format = tv.Format;
      auto wraps = [](uint32_t mode) {
        return mode != AddressMirror && mode != AddressClamp && mode != AddressBorder &&
               mode != AddressMirrorOnce;
      };
      sm.WrapPow2 = wraps(st.Sampler.AddressU) && wraps(st.Sampler.AddressV) && IsPow2(tv.Width) && IsPow2(tv.Height);
      sm.MaskU = tv.Width - 1;
      sm.MaskV = tv.Height - 1;
    }
  }

  // The zero-alpha shortcut: the first sampling stage's texture decides.
  for (int s = 0; s < d.StageCount; ++s) {
    if (d.Stages[s].TextureFrom == s && d.Stages[s].Sampler.HasTexture()) {
      d.Key.ZeroAlphaStage = s;
      break;
    }
  }
  const uint32_t f = d.Target.Color.Format;
  if (d.Key.ZeroAlphaStage >= 0 && FinalAlphaFollowsTexture(d)) {
    const bool testRejectsZero = d.AlphaTest && !Compare(d.AlphaFunc, 0, d.AlphaRef);
    const bool blendKeepsDest = d.Blend && d.SrcBlend == BlendSrcAlpha && d.DestBlend == BlendInvSrcAlpha;
    d.Key.ZeroAlphaKills = testRejectsZero || blendKeepsDest;
    d.Key.ZeroAlphaWritesDest = !testRejectsZero;
    // Written back unchanged only by A8R8G8B8 and by R5G6B5 without dither.
    d.Key.ZeroAlphaRewrites = d.Key.ZeroAlphaWritesDest && f != FormatA8R8G8B8 && !(f == FormatR5G6B5 && !d.Dither);
  }
  ChooseRectKernel(&d);
  // The kernels read stage 0's coordinates.
  if (d.Key.Rects != RectCombine::None && d.SimdSamplers[0].TexSet < 2) d.SetupPlanes |= PlaneTex0 << d.SimdSamplers[0].TexSet;
  return true;
}

void DrawTriangleInStrip(const DrawRecord& d, const TriangleRecord& tri, const Rect& strip, bool targetXOnes) {
  switch (d.Key.Path) {
    case Route::Triangles:
      if (!DrawTriangleRects(d, tri, strip, targetXOnes)) DrawTriangleSimd(d, tri, strip, targetXOnes);
      return;
    case Route::Reference:
      ref::DrawTriangle(d, tri, strip);
      return;
  }
}

void DrawPairInStrip(const DrawRecord& d, const TriangleRecord& a, const TriangleRecord& b, const Rect& strip,
                     bool targetXOnes) {
  if (DrawPairRects(d, a, b, strip, targetXOnes)) return;
  DrawTriangleInStrip(d, a, strip, targetXOnes);
  DrawTriangleInStrip(d, b, strip, targetXOnes);
}

}  // namespace qm::raster::hal
