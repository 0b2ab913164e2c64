// Per-draw and per-triangle preparation: the state resolved once per draw (live stages,
// samplers, blend factors, which path draws it, and the zero-alpha shortcut), and the shared
// triangle setup plus the per-triangle filter choice.
#include <cstring>

#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/ref/ref_combiner.h"
#include "platform/d3d8/raster/ref/ref_output.h"

namespace qm::raster::hal {

namespace {

// Turns a draw's state into the form the drawing paths read, prepares each triangle against it,
// and picks the path. ResolveDraw must run first, since PrepareTriangle uses its samplers and
// plane mask, and DrawTriangleInTile uses its Simd flag. The resolved stages also record which of
// them can share one texture fetch, and whether a texel with alpha 0 leaves the target's colour as
// it was. Two stages share a fetch only if texture, filters, addressing, border colour and
// coordinate set all agree.
bool SameTexture(const StageState& a, const StageState& b) {
  return a.Texture.Pixels == b.Texture.Pixels && a.Texture.Width == b.Texture.Width &&
         a.Texture.Height == b.Texture.Height && a.Texture.Pitch == b.Texture.Pitch &&
         a.Texture.Format == b.Texture.Format && a.MinFilter == b.MinFilter &&
         a.MagFilter == b.MagFilter && a.AddressU == b.AddressU && a.AddressV == b.AddressV &&
         a.BorderColor == b.BorderColor &&
         (a.TexCoordIndex & 0xFFFF) == (b.TexCoordIndex & 0xFFFF);
}

bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Whether an argument's alpha is the zero-alpha texture's own alpha (so it is 0 when that is),
// or the current alpha while that already is.
bool ArgAlphaIsZero(uint32_t arg, const DrawRecord& d, int stage, bool currentZero) {
  // A complemented 0 is 255, so such an argument can't carry the zero on.
  if (arg & TaComplement) return false;
  switch (arg & TaSelectMask) {
    // Compares the fetch source, not the stage number, so a later stage that shares the deciding
    // stage's fetch counts too.
    case TaTexture: return d.Stages[stage].TextureFrom == d.ZeroAlphaStage;
    case TaCurrent: return currentZero;
    default: return false;
  }
}

// Follows the alpha through the stages: true when the final alpha is 0 whenever the sample of
// ZeroAlphaStage has alpha 0.
bool FinalAlphaFollowsTexture(const DrawRecord& d) {
  bool zero = false;  // the current alpha starts as the diffuse alpha
  for (int s = 0; s < d.StageCount; ++s) {
    const SimdStage& st = d.Stages[s];
    if (st.ColorOp == TopDotProduct3) {
      zero = false;
      continue;
    }
    if (st.AlphaOp == 0) continue;  // keeps the current alpha
    const bool z1 = ArgAlphaIsZero(st.AlphaArg1, d, s, zero);
    const bool z2 = ArgAlphaIsZero(st.AlphaArg2, d, s, zero);
    switch (st.AlphaOp) {
      case TopSelectArg1: zero = z1; break;
      case TopSelectArg2: zero = z2; break;
      case TopModulate:
      case TopModulate2X:
      // One zero factor is enough, and scaling by 2 or 4 keeps it 0.
      case TopModulate4X: zero = z1 || z2; break;
      // A sum is 0 only when both terms are.
      case TopAdd: zero = z1 && z2; break;
      default: zero = false; break;  // DOTPRODUCT3 of alphas: 0 gives 255 * 3 > 0
    }
  }
  return zero;
}

}  // namespace

// Fills the record from d.State and d.Target, which must be set beforehand. The fields for the
// scalar path come first; the SIMD fields follow only when that path can take the draw.
void ResolveDraw(DrawRecord* draw) {
  DrawRecord& d = *draw;
  const DrawState& state = d.State;
  d.StageCount = ref::LiveStageCount(state);
  // All eight stages are reset, so those past StageCount keep nothing from an earlier use of the
  // record.
  for (int s = 0; s < 8; ++s) {
    d.StageSamples[s] = false;
    d.Samplers[s] = ref::Sampler{};
  }
  for (int s = 0; s < d.StageCount; ++s) {
    const StageState& st = state.Stages[s];
    d.StageSamples[s] = ref::StageReadsTexture(st);
    ref::Sampler& sm = d.Samplers[s];
    const TextureView& tv = st.Texture;
    if (tv.Pixels && tv.Width > 0 && tv.Height > 0 && IsTextureFormat(tv.Format)) {
      // A pointer into the state's own stage: that stage must stay in place while the sampler is
      // in use.
      sm.Texture = &tv;
      sm.BytesPerTexel = BytesPerPixel(tv.Format);
    }
    sm.AddressU = st.AddressU;
    sm.AddressV = st.AddressV;
    sm.Border = UnpackArgb(st.BorderColor);
  }
  ref::ResolveBlendFactors(state.SrcBlend, state.DestBlend, &d.SrcBlend, &d.DestBlend);
  // Enabling the test without a depth surface counts as no test, so later code may use the surface
  // whenever DepthTest is set.
  d.DepthTest = state.ZEnable && d.Target.Depth.Pixels != nullptr;
  const uint32_t f = d.Target.Color.Format;
  d.Dither = state.DitherEnable && (f == FormatR5G6B5 || f == FormatX1R5G5B5);
  d.ColorBytes = BytesPerPixel(f);
  d.Samples = SampleCount(d.Target.Color.Samples);
  // Colour always (a flat colour costs no division); texture sets only where a stage samples;
  // depth only for the depth test.
  d.SetupPlanes = PlaneRhw | PlaneColor | (d.DepthTest ? PlaneZ : 0u);
  for (int s = 0; s < d.StageCount; ++s) {
    const uint32_t set = state.Stages[s].TexCoordIndex & 0xFFFF;
    // Set 0 asks for PlaneTex0 and set 1 for the next bit; higher sets read (0, 0) and need no
    // plane.
    if (d.StageSamples[s] && set < 2) d.SetupPlanes |= PlaneTex0 << set;
  }

  d.Simd = d.Samples == 1 && !d.DepthTest && IsColorTargetFormat(f);
  d.ZeroAlphaKills = false;
  d.ZeroAlphaWritesDest = false;
  d.ZeroAlphaRewrites = false;
  d.ZeroAlphaStage = -1;
  d.FastKernel = Kernel::None;
  // Stages and SimdSamplers are left unfilled here, so they may be read only when Simd is true.
  if (!d.Simd) return;

  for (int s = 0; s < d.StageCount; ++s) {
    const StageState& st = state.Stages[s];
    SimdStage& ss = d.Stages[s];
    ss.ColorOp = st.ColorOp;
    ss.ColorArg1 = st.ColorArg1;
    ss.ColorArg2 = st.ColorArg2;
    // An unknown operation becomes 0, which FinalAlphaFollowsTexture takes as keeping the current
    // alpha.
    ss.AlphaOp = ref::IsKnownOp(st.AlphaOp) ? st.AlphaOp : 0;
    ss.AlphaArg1 = st.AlphaArg1;
    ss.AlphaArg2 = st.AlphaArg2;
    ss.AlphaSameAsColor = ss.AlphaOp == ss.ColorOp && st.AlphaArg1 == st.ColorArg1 &&
                          st.AlphaArg2 == st.ColorArg2 && ss.ColorOp != TopDotProduct3;
    ss.TextureFrom = -1;
    if (d.StageSamples[s]) {
      ss.TextureFrom = s;
      for (int e = 0; e < s; ++e) {
        // Only a stage that fetches for itself can be the source, so TextureFrom leads to the
        // fetch in one step. If stages 0, 1 and 2 all match, both 1 and 2 get 0.
        if (d.StageSamples[e] && d.Stages[e].TextureFrom == e && SameTexture(state.Stages[e], st)) {
          ss.TextureFrom = e;
          break;
        }
      }
    }

    SimdSampler& sm = d.SimdSamplers[s];
    sm = SimdSampler{};
    sm.Scalar = d.Samplers[s];
    const int set = int(st.TexCoordIndex & 0xFFFF);
    sm.TexSet = set < 2 ? set : 2;
    sm.MinLinear = st.MinFilter > FilterPoint;
    sm.MagLinear = st.MagFilter > FilterPoint;
    if (d.Samplers[s].Texture) {
      const TextureView& tv = st.Texture;
      sm.Pixels = tv.Pixels;
      sm.Width = tv.Width;
      sm.Height = tv.Height;
      sm.Pitch = tv.Pitch;
      sm.BytesPerTexel = BytesPerPixel(tv.Format);
      sm.Format = tv.Format;
      sm.AddressU = st.AddressU;
      sm.AddressV = st.AddressV;
      // Any mode not listed counts as wrapping, unknown values included.
      auto wraps = [](uint32_t mode) {
        return mode != AddressMirror && mode != AddressClamp && mode != AddressBorder &&
               mode != AddressMirrorOnce;
      };
      sm.WrapPow2 = wraps(st.AddressU) && wraps(st.AddressV) && IsPow2(tv.Width) && IsPow2(tv.Height);
      // Usable as a mask only when WrapPow2 holds: for width 256 it is 255, and texel -1 masks to
      // 255, the last column.
      sm.MaskU = tv.Width - 1;
      sm.MaskV = tv.Height - 1;
    }
  }

  // The zero-alpha shortcut: the first sampling stage's texture decides.
  for (int s = 0; s < d.StageCount; ++s) {
    // The stage needs a real texture: without one it samples alpha 255, which is never 0.
    if (d.Stages[s].TextureFrom == s && d.Samplers[s].Texture) {
      d.ZeroAlphaStage = s;
      break;
    }
  }
  if (d.ZeroAlphaStage >= 0 && FinalAlphaFollowsTexture(d)) {
    // With GREATER and a reference of 0, alpha 0 fails and the pixel is dropped; with GREATEREQUAL
    // it passes, and only the blend can keep the target.
    const bool testRejectsZero =
        state.AlphaTestEnable && !Compare(state.AlphaFunc, 0, state.AlphaRef & 0xFF);
    // With source alpha 0 this blend gives src * 0 + dest * 1, the destination itself.
    const bool blendKeepsDest =
        state.AlphaBlendEnable && d.SrcBlend == BlendSrcAlpha && d.DestBlend == BlendInvSrcAlpha;
    d.ZeroAlphaKills = testRejectsZero || blendKeepsDest;
    // Means something only together with ZeroAlphaKills: the pixel then passes the alpha test and
    // blends to the destination.
    d.ZeroAlphaWritesDest = !testRejectsZero;
    // Written back unchanged only by A8R8G8B8 and by R5G6B5 without dither.
    d.ZeroAlphaRewrites = d.ZeroAlphaWritesDest && f != FormatA8R8G8B8 && !(f == FormatR5G6B5 && !d.Dither);
  }
  ResolveKernel(&d);
  // The kernels read stage 0's coordinates.
  if (d.FastKernel != Kernel::None && d.SimdSamplers[0].TexSet < 2) d.SetupPlanes |= PlaneTex0 << d.SimdSamplers[0].TexSet;
}

// Returns false when set-up leaves nothing to draw, and out must not be drawn then. Linear is
// written only for the live stages.
bool PrepareTriangle(const DrawRecord& d, const Vertex& v0, const Vertex& v1, const Vertex& v2,
                     TriangleRecord* out) {
  const SurfaceView& color = d.Target.Color;
  const DrawState& st = d.State;
  TriangleSetup& t = out->Setup;
  if (SetupTriangle(v0, v1, v2, st.CullMode, color.Samples, color.Width, color.Height, st.ClipX0,
                    st.ClipY0, st.ClipX1, st.ClipY1, &t, d.SetupPlanes) != SetupResult::Ready) {
    return false;
  }
  for (int s = 0; s < d.StageCount; ++s) {
    out->Linear[s] = false;
    const ref::Sampler& sm = d.Samplers[s];
    if (!sm.Texture) continue;
    const StageState& ss = st.Stages[s];
    const int set = int(ss.TexCoordIndex & 0xFFFF);
    // Compares the triangle's area in texels with its area on screen. A 64 x 64 texture with a
    // TexArea of 1 gives 4096: a ScreenArea of 1000 takes MinFilter, one of 5000 takes MagFilter,
    // and a tie takes MagFilter.
    const bool minify =
        set < 2 && double(sm.Texture->Width) * sm.Texture->Height * t.TexArea[set] > t.ScreenArea;
    out->Linear[s] = (minify ? ss.MinFilter : ss.MagFilter) > FilterPoint;
  }
  // One colour without perspective is flat, and its planes hold the channels themselves.
  if (!t.Perspective && v0.Diffuse == v1.Diffuse && v1.Diffuse == v2.Diffuse) {
    out->FlatDiffuse = true;
    out->Diffuse = v0.Diffuse;
    return true;
  }
  // Perspective rules out a flat colour even for equal vertices, as the planes then hold colour
  // times rhw.
  out->FlatDiffuse = !t.Perspective;
  for (int c = 0; c < 4 && out->FlatDiffuse; ++c) {
    out->FlatDiffuse = t.Color[c].Dx == 0.0f && t.Color[c].Dy == 0.0f;
  }
  if (out->FlatDiffuse) {
    // Same clamp and rounding as the scalar path's RoundColor, so a flat colour matches what that
    // path computes per pixel.
    auto round = [](float c) {
      c = c > 0.0f ? c : 0.0f;
      c = c < 255.0f ? c : 255.0f;
      return uint32_t(int(c + 0.5f));
    };
    // With both gradients 0, the plane's constant A is the channel everywhere. Planes 0 to 2 go to
    // bits 16, 8 and 0, and plane 3, the alpha, on top: 128, 64, 0 and 255 pack to 0xFF804000.
    out->Diffuse = (round(t.Color[3].A) << 24) | (round(t.Color[0].A) << 16) |
                   (round(t.Color[1].A) << 8) | round(t.Color[2].A);
  }
  return true;
}

// The scalar path takes the whole triangle if the draw is not Simd or the SIMD path returns false.
// That path must therefore decline before it writes anything, or blended pixels would be blended
// twice.
void DrawTriangleInTile(const DrawRecord& draw, const TriangleRecord& tri, const Rect& tile,
                        bool targetXOnes) {
  if (draw.Simd && DrawTriangleSimd(draw, tri, tile, targetXOnes)) return;
  DrawTriangleGeneral(draw, tri, tile);
}

}  // namespace qm::raster::hal
