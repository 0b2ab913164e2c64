// General triangles in SIMD: one sample per pixel, no depth test, any stages, sampling, alpha
// test and blend. A triangle's part inside a strip is walked in rows of four-pixel groups
// (hal_walk.h); attributes come from the shared planes evaluated exactly as the reference
// evaluates them, the stages, the alpha test and the blend from the SSE2 forms in hal_simd.h.
// Textured rectangles in the states that have a kernel go to hal_rects.cpp instead.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/hal/hal_simd.h"
#include "platform/d3d8/raster/hal/hal_texel_fetch.h"
#include "platform/d3d8/raster/hal/hal_walk.h"
#include "platform/d3d8/raster/ref/ref_sampler.h"

namespace qm::raster::hal {

namespace {

// Per-triangle constants of the walk.
struct Walk {
  const DrawRecord* D;
  const TriangleRecord* T;
  bool Perspective;
  // Color holds the planes of red, green, blue and alpha in that order; Tex is indexed by
  // coordinate set, then 0 for u and 1 for v.
  PlaneV Rhw, Color[4], Tex[2][2];
  bool Linear[8];
  Px Diffuse;  // when flat
  Px TFactor;
  bool XOnes;  // the target's X bits are known to be ones already
};

// Samples a stage's texture at four (u, v): packed ARGB.
__m128i SampleStage(const SimdSampler& sm, bool linear, __m128 u, __m128 v) {
  // A stage without a texture reads as opaque black, the same value RunStages uses when
  // TextureFrom is negative.
  if (!sm.Pixels) return _mm_set1_epi32(int(0xFF000000u));
  alignas(16) int32_t xs[4], ys[4];
  alignas(16) uint32_t out[4];
  // Filtering goes lane by lane through the reference sampler, so a filtered texel is the
  // reference's own result.
  if (linear) {
    alignas(16) float us[4], vs[4];
    _mm_store_ps(us, u);
    _mm_store_ps(vs, v);
    for (int k = 0; k < 4; ++k) out[k] = PackArgb(ref::Sample(*sm.Scalar, true, us[k], vs[k]));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
  }
  // The steps below serve what the quick path refuses: sizes that do not wrap with a mask, a
  // width, height or pitch beyond 16-bit multiplies, and other formats.
  if (CanFetchWrapped(sm)) return FetchWrappedAny(sm, u, v);
  __m128i iu = FloorToTexel(_mm_mul_ps(u, _mm_set1_ps(float(sm.Width))));
  __m128i iv = FloorToTexel(_mm_mul_ps(v, _mm_set1_ps(float(sm.Height))));
  // The indices go to ref::Texel unwrapped, since a mask cannot do the addressing here.
  if (!sm.WrapPow2) {
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), iu);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), iv);
    for (int k = 0; k < 4; ++k) out[k] = PackArgb(ref::Texel(*sm.Scalar, xs[k], ys[k]));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
  }
  // The mask also wraps negative indices, thanks to two's complement: with a mask of 63, -1
  // becomes 63 and 64 becomes 0.
  iu = _mm_and_si128(iu, _mm_set1_epi32(sm.MaskU));
  iv = _mm_and_si128(iv, _mm_set1_epi32(sm.MaskV));
  _mm_store_si128(reinterpret_cast<__m128i*>(xs), iu);
  _mm_store_si128(reinterpret_cast<__m128i*>(ys), iv);
  const uint8_t* base = sm.Pixels;
  switch (sm.Format) {
    case FormatA8R8G8B8:
    case FormatX8R8G8B8: {
      for (int k = 0; k < 4; ++k) {
        std::memcpy(&out[k], base + size_t(ys[k]) * sm.Pitch + size_t(xs[k]) * 4, 4);
      }
      __m128i p = _mm_load_si128(reinterpret_cast<const __m128i*>(out));
      if (sm.Format == FormatX8R8G8B8) p = _mm_or_si128(p, _mm_set1_epi32(int(0xFF000000u)));
      return p;
    }
    case FormatA4R4G4B4: {
      for (int k = 0; k < 4; ++k) {
        uint16_t t;
        std::memcpy(&t, base + size_t(ys[k]) * sm.Pitch + size_t(xs[k]) * 2, 2);
        // Each texel is zero-extended to a 32-bit lane of its own, unlike the packed 16-bit form
        // that GatherRaw returns.
        out[k] = t;
      }
      return DecodeA4R4G4B4(_mm_load_si128(reinterpret_cast<const __m128i*>(out)));
    }
    default: {
      for (int k = 0; k < 4; ++k) {
        out[k] = PackArgb(DecodePixel(sm.Format, base + size_t(ys[k]) * sm.Pitch +
                                                     size_t(xs[k]) * sm.BytesPerTexel));
      }
      return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
    }
  }
}

// The stages, as ref::RunStages.
Px RunStages(const DrawRecord& d, const Px& diffuse, const Px* textures, const Px& tfactor) {
  // With no stages the diffuse colour comes out unchanged.
  Px current = diffuse;
  const Px none = Splat(0xFF000000u);
  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    // TextureFrom may name another stage's sample, but it must be one that ShadeGroup has filled.
    const Px& tex = st.TextureFrom >= 0 ? textures[st.TextureFrom] : none;
    const Px c1 = SelectArg(st.ColorArg1, diffuse, current, tex, tfactor);
    const Px c2 = SelectArg(st.ColorArg2, diffuse, current, tex, tfactor);
    // The dot product supplies alpha as well as colour, so this stage's alpha operation is
    // skipped.
    if (st.ColorOp == TopDotProduct3) {
      current = DotProduct3(c1, c2);
      continue;
    }
    // The third operand depends on the operation: triadic ones take ColorArg0, the others the
    // alpha that BlendAlphaOf picks.
    const Px color = Combine(st.ColorOp, c1, c2,
                             IsTriadic(st.ColorOp) ? SelectArg(st.ColorArg0, diffuse, current, tex, tfactor)
                                                   : BlendAlphaOf(st.ColorOp, diffuse, current, tex, tfactor));
    if (st.AlphaSameAsColor) {
      current = color;
      continue;
    }
    // A disabled alpha operation passes on the alpha of the stage before while the colour still
    // changes.
    Px alpha = current;
    if (st.AlphaOp != TopDisable) {
      const Px a1 = SelectArg(st.AlphaArg1, diffuse, current, tex, tfactor);
      const Px a2 = SelectArg(st.AlphaArg2, diffuse, current, tex, tfactor);
      alpha = st.AlphaOp == TopDotProduct3
                  ? DotProduct3(ReplicateAlpha(a1), ReplicateAlpha(a2))
                  : Combine(st.AlphaOp, a1, a2,
                            IsTriadic(st.AlphaOp) ? SelectArg(st.AlphaArg0, diffuse, current, tex, tfactor)
                                                  : BlendAlphaOf(st.AlphaOp, diffuse, current, tex, tfactor));
    }
    current = MergeAlpha(color, alpha);
  }
  return current;
}

// Shades the covered lanes of one group of four pixels and writes those that pass.
template <int TargetBits>
void ShadeGroup(const Walk& w, int gx, int j, __m128 fy, unsigned lanes, uint8_t* row) {
  const DrawRecord& d = *w.D;
  const TriangleSetup& t = w.T->Setup;
  const uint32_t format = d.Target.Color.Format;

  // Lane k is pixel gx + k, relative to the origin of the planes: gx = 8 with OriginX = 5 gives 3,
  // 4, 5, 6. Bit k of `lanes` stands for the same pixel.
  const __m128 fx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(gx - t.OriginX), _mm_set_epi32(3, 2, 1, 0)));
  __m128 wv = _mm_set1_ps(1.0f);
  // One division per group serves all the attributes; each is then only multiplied by the
  // reciprocal.
  if (w.Perspective) {
    wv = _mm_div_ps(_mm_set1_ps(1.0f), EvalPlane(w.Rhw, fx, fy));
  }
  auto attribute = [&](const PlaneV& p) {
    const __m128 v = EvalPlane(p, fx, fy);
    return w.Perspective ? _mm_mul_ps(v, wv) : v;
  };

  // Texture samples, the zero-alpha stage first so that empty texels end the group early.
  Px textures[8];
  // Entries of `textures` not marked here are uninitialised and must not be read.
  bool sampled[8] = {};
  auto sample = [&](int s) {
    const SimdSampler& sm = d.SimdSamplers[s];
    __m128 u = _mm_setzero_ps(), v = _mm_setzero_ps();
    // A coordinate set beyond the two interpolated ones samples at (0, 0).
    if (sm.TexSet < 2) {
      u = attribute(w.Tex[sm.TexSet][0]);
      v = attribute(w.Tex[sm.TexSet][1]);
    }
    return SampleStage(sm, w.Linear[s], u, v);
  };

  const TargetGroupT<TargetBits> g(row, gx, d.Target.Color.Width, format, DitherRow(d.Dither, format, j));
  auto loadDst = [&] { return g.Load(); };
  auto store = [&](__m128i value, unsigned mask) { g.Store(value, mask); };

  if (d.Key.ZeroAlphaKills) {
    const int z = d.Key.ZeroAlphaStage;
    const __m128i packed = sample(z);
    const unsigned zeroLanes =
        unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(packed, 24), _mm_setzero_si128()))));
    // Only covered lanes count: lanes = 0110 and zeroLanes = 1110 end the group, though lane 0 has
    // alpha.
    if ((zeroLanes & lanes) == lanes) {
      // Some states need the destination written back even where nothing is drawn, as a store can
      // change its bits. On an X8R8G8B8 target whose X bits are already ones it would change
      // nothing, so it is left out.
      if (d.Key.ZeroAlphaRewrites && !(format == FormatX8R8G8B8 && w.XOnes)) store(loadDst(), lanes);
      return;
    }
    textures[z] = Widen(packed);
    sampled[z] = true;
  }
  for (int s = 0; s < d.StageCount; ++s) {
    // A texture is sampled once, at the stage that owns it, and not again if the zero-alpha check
    // above already did so.
    if (d.Stages[s].TextureFrom == s && !sampled[s]) {
      textures[s] = Widen(sample(s));
      sampled[s] = true;
    }
  }

  Px diffuse = w.Diffuse;
  if (!w.T->FlatDiffuse) {
    const __m128i r = RoundColor(attribute(w.Color[0]));
    const __m128i g = RoundColor(attribute(w.Color[1]));
    const __m128i b = RoundColor(attribute(w.Color[2]));
    const __m128i a = RoundColor(attribute(w.Color[3]));
    // Packing with OR needs each channel within 0..255; a larger value would spill into its
    // neighbour.
    diffuse = Widen(_mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)),
                                 _mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(a, 24))));
  }

  const Px src = RunStages(d, diffuse, textures, w.TFactor);
  __m128i out = Narrow(src);

  // The test uses the source alpha before blending, and a group that fails entirely leaves before
  // the destination is read for the blend.
  if (d.AlphaTest) {
    const __m128i pass = CompareMask(d.AlphaFunc, _mm_srli_epi32(out, 24), _mm_set1_epi32(int(d.AlphaRef)));
    lanes &= unsigned(_mm_movemask_ps(_mm_castsi128_ps(pass)));
    if (!lanes) return;
  }
  if (d.Blend) {
    const Px dst = Widen(loadDst());
    const Px fs = BlendFactor(d.SrcBlend, src, dst);
    const Px fd = BlendFactor(d.DestBlend, src, dst);
    const Px a = Mul8(src, fs), b = Mul8(dst, fd);
    // The sum is formed in 16-bit lanes, where 200 + 100 stays 300 instead of wrapping to 44,
    // before Narrow packs it.
    out = Narrow({_mm_add_epi16(a.Lo, b.Lo), _mm_add_epi16(a.Hi, b.Hi)});
  }
  // The mask now leaves out lanes that failed the alpha test, so their pixels keep their old
  // contents.
  store(out, lanes);
}

}  // namespace

// Loads the triangle's planes and constants once, then lets WalkTriangle call ShadeGroup for each
// group it finds inside the strip. The Walk lives on this stack frame and only points to the draw
// and the triangle, so both must outlive the call.
void DrawTriangleSimd(const DrawRecord& d, const TriangleRecord& tri, const Rect& strip, bool targetXOnes) {
  const TriangleSetup& t = tri.Setup;
  Walk w;
  w.D = &d;
  w.T = &tri;
  w.Perspective = t.Perspective;
  w.Rhw = LoadPlane(t.Rhw);
  for (int c = 0; c < 4; ++c) w.Color[c] = LoadPlane(t.Color[c]);
  for (int s = 0; s < 2; ++s) {
    w.Tex[s][0] = LoadPlane(t.Tex[s][0]);
    w.Tex[s][1] = LoadPlane(t.Tex[s][1]);
  }
  // Stages past StageCount are set to false without reading the triangle's flag for them.
  for (int s = 0; s < 8; ++s) w.Linear[s] = s < d.StageCount && tri.Linear[s];
  w.Diffuse = Splat(tri.FlatDiffuse ? tri.Diffuse : 0u);
  w.TFactor = Splat(d.TextureFactor);
  w.XOnes = targetXOnes;
  const SurfaceView& color = d.Target.Color;
  // The target's pixel size is chosen once per triangle, so ShadeGroup has it as a compile-time
  // constant.
  WithTargetBits(color.Format, [&](auto bits) {
    WalkTriangle(t, strip, [&](int gx, int j, unsigned lanes) {
      ShadeGroup<decltype(bits)::value>(w, gx, j, _mm_set1_ps(float(j - t.OriginY)), lanes,
                                        color.Pixels + size_t(j) * color.Pitch);
    });
    return 0;
  });
}

}  // namespace qm::raster::hal
