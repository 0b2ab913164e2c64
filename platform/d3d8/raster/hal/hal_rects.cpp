// Textured rectangles: flat-coloured, affine, point-sampled triangles whose texture maps along
// the axes, above all the two halves of an axis-aligned rectangle drawn together, in the stage
// combinations keyed by RectCombine (chosen once per draw): texture times diffuse, a DOTPRODUCT3
// of texture and TFACTOR times diffuse (MODULATE or MODULATE2X, with its alpha variants), and the
// texture itself; with alpha test and SRCALPHA / INVSRCALPHA blending. Each is the general SIMD
// shader with the state's choices made at compile time; the arithmetic is the same.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/hal/hal_rect_rows.h"
#include "platform/d3d8/raster/hal/hal_simd.h"
#include "platform/d3d8/raster/hal/hal_texel_fetch.h"
#include "platform/d3d8/raster/hal/hal_walk.h"
#include "platform/d3d8/raster/ref/ref_sampler.h"

namespace qm::raster::hal {

namespace {

bool IsPair(uint32_t a1, uint32_t a2, uint32_t x, uint32_t y) {
  return (a1 == x && a2 == y) || (a1 == y && a2 == x);
}

// Cuts the pixel span first..last to the pixels whose texel column (col[x - base], monotonic
// along the span) lies in lo..hi; false when none does (pixels may step over texels).
// pixelsPerTexel (at least 0) sets the first guesses; the result does not depend on it.
bool TrimToTexels(const int32_t* col, int base, int lo, int hi, float pixelsPerTexel, int* first, int* last) {
  const int a = *first, b = *last;
  const bool up = col[a - base] <= col[b - base];
  auto before = [&](int x) { return up ? col[x - base] < lo : col[x - base] > hi; };  // left of lo..hi
  auto after = [&](int x) { return up ? col[x - base] > hi : col[x - base] < lo; };   // right of it
  auto step = [&](int texels) { return int(float(texels) * pixelsPerTexel); };
  int g = std::clamp(a + step(up ? lo - col[a - base] : col[a - base] - hi), a, b + 1);
  while (g > a && !before(g - 1)) --g;
  while (g <= b && before(g)) ++g;
  if (g > b || after(g)) return false;
  int h = std::clamp(b - step(up ? col[b - base] - hi : lo - col[b - base]), g, b);
  while (h < b && !after(h + 1)) ++h;
  while (after(h)) --h;  // stops at g at the latest
  *first = g;
  *last = h;
  return true;
}

template <RectCombine K, uint32_t Format, bool Blend, int TargetBits>
bool Run(const DrawRecord& d, const TriangleRecord& tri, const TriangleRecord* other, const Rect& strip,
         bool targetXOnes) {
  const TriangleSetup& t = tri.Setup;
  const SimdSampler& sm = d.SimdSamplers[0];
  const SurfaceView& color = d.Target.Color;
  const PlaneV pu = LoadPlane(t.Tex[sm.TexSet][0]), pv = LoadPlane(t.Tex[sm.TexSet][1]);
  const Px diffuse = Splat(tri.Diffuse);
  const Px tfactor = Dot3Operand(Splat(d.TextureFactor));
  const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const Px diffuseColor{_mm_andnot_si128(alphaLane, diffuse.Lo), _mm_andnot_si128(alphaLane, diffuse.Hi)};
  const bool alphaTest = d.AlphaTest;
  const uint32_t alphaFunc = d.AlphaFunc;
  const __m128i alphaRef = _mm_set1_epi32(int(d.AlphaRef));
  const bool zeroKills = d.Key.ZeroAlphaKills;
  const bool zeroWrites = zeroKills && d.Key.ZeroAlphaRewrites && !(color.Format == FormatX8R8G8B8 && targetXOnes);
  const __m128i lane0123 = _mm_set_epi32(3, 2, 1, 0);
  const __m128 texW = _mm_set1_ps(float(sm.Width));
  const __m128i maskU = _mm_set1_epi32(sm.MaskU);

  // Dot3, stage 1: colour = diffuse * dot, alpha = texture alpha * dot (or the texture alpha, or
  // the dot itself); one Mul8 does both when the alpha lane carries the texture's alpha, and
  // MODULATE2X doubles the lanes it applies to.
  const int alphaMode = d.Key.Dot3AlphaMode;
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i doubled =
      _mm_or_si128(d.Key.Dot3Color2X ? _mm_andnot_si128(alphaLanes, _mm_set1_epi16(-1)) : _mm_setzero_si128(),
                   alphaMode == 1 ? alphaLanes : _mm_setzero_si128());
  const bool anyDoubled = d.Key.Dot3Color2X || alphaMode == 1;

  // Textured rectangles usually map texels to pixels along the axes: v then depends on the row
  // alone (one value for the whole row) and u on the column alone, so four neighbouring pixels
  // usually read four neighbouring texels of one row, which one load fetches. u is still computed
  // per pixel as the reference computes it.
  const bool axisAligned = t.Tex[sm.TexSet][0].Dy == 0.0f && t.Tex[sm.TexSet][1].Dx == 0.0f;

  // A rectangle's two halves (other set) are drawn in one pass per row when both triangles give
  // every pixel of the pair's box the same texel: the texel index is then all that the pixel's
  // value depends on (the colour is flat and equal), whichever triangle the reference takes it
  // from. Otherwise nothing is drawn here and the triangles go one by one.
  const bool otherAxisAligned =
      other && other->Setup.Tex[sm.TexSet][0].Dy == 0.0f && other->Setup.Tex[sm.TexSet][1].Dx == 0.0f;
  if (other && !(axisAligned && otherAxisAligned)) return false;
  int bx0 = t.MinX, bx1 = t.MaxX, by0 = t.MinY, by1 = t.MaxY;
  if (other) {
    const TriangleSetup& o = other->Setup;
    bx0 = std::min(bx0, o.MinX);
    bx1 = std::max(bx1, o.MaxX);
    by0 = std::min(by0, o.MinY);
    by1 = std::max(by1, o.MaxY);
  }
  const int x0 = std::max(bx0, strip.X1), x1 = std::min(bx1, strip.X2 - 1);
  const int rowBase = std::max(by0, strip.Y1);
  const int rowCount = std::min(by1, strip.Y2 - 1) - rowBase + 1;

  // With u's Dy zero, u (A + Dx * fx) + Dy * fy depends on the column alone: Dy * fy is a
  // signed zero, and adding it changes no floor. The texel column of every pixel column is then
  // computed once for the triangle, not once per row, as FloorToTexel computes it, unwrapped
  // (the row's bounds check reads it so); and for each group of four, whether its four wrapped
  // columns are neighbours, which one load fetches.
  constexpr int kMaxColumns = 512;
  // (Eight-pixel groups: the wide rows read the table a group at a time.)
  alignas(32) int32_t colU[kMaxColumns];
  int32_t colRun[kMaxColumns / 4];  // the group's first wrapped column, -1 when not neighbours
  const int colBase = x0 & ~7;
  const int colCount = (x1 | 7) - colBase + 1;
  const bool colTable = axisAligned && x0 <= x1 && colCount <= kMaxColumns;
  auto columns = [&](const TriangleSetup& s, int32_t* out, int32_t* run) {
    const __m128 a = _mm_set1_ps(s.Tex[sm.TexSet][0].A), dx = _mm_set1_ps(s.Tex[sm.TexSet][0].Dx);
    for (int c = 0; c < colCount; c += 4) {
      const __m128 cx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(colBase + c - s.OriginX), lane0123));
      const __m128i iu = FloorToTexel(_mm_mul_ps(_mm_add_ps(a, _mm_mul_ps(dx, cx)), texW));
      _mm_store_si128(reinterpret_cast<__m128i*>(out + c), iu);
      if (!run) continue;
      const __m128i wrapped = _mm_and_si128(iu, maskU);
      const int u0 = _mm_cvtsi128_si32(wrapped);
      run[c >> 2] =
          _mm_movemask_epi8(_mm_cmpeq_epi32(wrapped, _mm_add_epi32(_mm_set1_epi32(u0), lane0123))) == 0xFFFF ? u0 : -1;
    }
  };

  // Likewise v depends on the row alone (its Dx * fx is a signed zero): the texel row of every
  // pixel row, wrapped, once for the triangle, four rows at a time.
  constexpr int kMaxRows = 256;
  alignas(16) int32_t rowV[kMaxRows];
  const bool rowTable = axisAligned && rowCount > 0 && rowCount <= kMaxRows;
  auto rows = [&](const TriangleSetup& s, int32_t* out) {
    const Plane& p = s.Tex[sm.TexSet][1];
    const __m128 a = _mm_set1_ps(p.A), dy = _mm_set1_ps(p.Dy), texH = _mm_set1_ps(float(sm.Height));
    const __m128i maskV = _mm_set1_epi32(sm.MaskV);
    for (int r = 0; r < rowCount; r += 4) {
      const __m128 ry = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(rowBase + r - s.OriginY), lane0123));
      const __m128 v = _mm_add_ps(a, _mm_mul_ps(dy, ry));
      _mm_store_si128(reinterpret_cast<__m128i*>(out + r), _mm_and_si128(FloorToTexel(_mm_mul_ps(v, texH)), maskV));
    }
  };
  // Eight pixels a step where the processor can and the column table gives every texel (those
  // rows find their runs of neighbouring texels themselves).
  const RectRowFn wideRow = TargetBits == 32 && colTable ? ChooseWideRectRow(K, Format, Blend) : nullptr;
  if (colTable) columns(t, colU, wideRow ? nullptr : colRun);
  if (rowTable) rows(t, rowV);
  if (other) {
    if (!colTable || !rowTable) return false;
    alignas(32) int32_t otherU[kMaxColumns];
    alignas(16) int32_t otherV[kMaxRows];
    columns(other->Setup, otherU, nullptr);
    rows(other->Setup, otherV);
    if (std::memcmp(colU, otherU, sizeof(int32_t) * size_t(colCount)) != 0 ||
        std::memcmp(rowV, otherV, sizeof(int32_t) * size_t(rowCount)) != 0) {
      return false;
    }
  }

  // The column table's own rate, for the guesses of TrimToTexels (texel distances within one
  // row of the texture, far below 2^24: the float products are small integers plus a fraction).
  float pixelsPerTexel = 0.0f;
  bool unitColumns = false;  // pixel column x reads texel column colU[0] + (x - colBase): texels drawn one to one
  if (colTable) {
    const int run = std::abs(colU[colCount - 1] - colU[0]);
    if (run > 0 && run < (1 << 24)) pixelsPerTexel = float(colCount - 1) / float(run);
    if (run == colCount - 1) {
      unitColumns = true;
      for (int k = 1; k < colCount; ++k) unitColumns &= colU[k] == colU[0] + k;
    }
  }

  RectRowParams wide;
  if (wideRow) {
    wide.ColU = colU;
    wide.ColBase = colBase;
    wide.MaskU = sm.MaskU;
    wide.TargetWidth = color.Width;
    wide.XBits = color.Format == FormatX8R8G8B8;
    wide.Diffuse = tri.Diffuse;
    wide.TextureFactor = d.TextureFactor;
    wide.Dot3Color2X = d.Key.Dot3Color2X;
    wide.Dot3AlphaMode = d.Key.Dot3AlphaMode;
    wide.AlphaTest = alphaTest;
    wide.AlphaFunc = alphaFunc;
    wide.AlphaRef = d.AlphaRef;
    wide.ZeroKills = zeroKills;
    wide.ZeroWrites = zeroWrites;
  }

  auto drawRow = [&](int j, int first, int last) {
    uint8_t* dstRow = color.Pixels + size_t(j) * color.Pitch;
    const __m128i dither = d.Dither ? DitherRow(true, color.Format, j) : _mm_setzero_si128();
    const __m128 fy = _mm_set1_ps(float(j - t.OriginY));
    const __m128 uRow = _mm_mul_ps(pu.Dy, fy);
    int v0 = 0;
    const uint8_t* texRow = nullptr;
    bool truncates = false;  // every covered pixel has 0 <= u * W < W: floor is truncation
    if (axisAligned) {
      // v = (A + Dx * fx) + Dy * fy with Dx zero: the same for every pixel of the row, and the
      // reference's own scalar texel index of it.
      const Plane& p = t.Tex[sm.TexSet][1];
      if (rowTable) {
        v0 = rowV[j - rowBase];
      } else {
        const float v = (p.A + p.Dx * float((first & ~3) - t.OriginX)) + p.Dy * float(j - t.OriginY);
        v0 = ref::FloorToIndex(v * float(sm.Height)) & sm.MaskV;
      }
      texRow = sm.Pixels + size_t(v0) * sm.Pitch;
      // u is monotonic along the row, so when the texels at both ends lie inside the texture
      // without wrapping, every pixel between reads a texel between them. Where a pixel whose
      // texel has alpha 0 leaves the target as it was, the row is cut to the pixels whose texels
      // lie between its first and last texel with alpha (a row whose texels all have alpha 0
      // draws nothing at all).
      int ua, ub;
      if (colTable) {
        ua = colU[first - colBase];
        ub = colU[last - colBase];
      } else {
        const __m128 ends = _mm_cvtepi32_ps(_mm_set_epi32(0, 0, last - t.OriginX, first - t.OriginX));
        const __m128i iu = FloorToTexel(_mm_mul_ps(_mm_add_ps(_mm_add_ps(pu.A, _mm_mul_ps(pu.Dx, ends)), uRow), texW));
        ua = _mm_cvtsi128_si32(iu);
        ub = _mm_cvtsi128_si32(_mm_shuffle_epi32(iu, 1));
      }
      if (ua > ub) std::swap(ua, ub);
      truncates = ua >= 0 && ub < sm.Width;
      if (truncates && zeroKills && !zeroWrites) {
        int visibleFirst, visibleLast;
        if (!VisibleBounds<Format>(texRow, ua, ub, &visibleFirst, &visibleLast)) return;
        if (unitColumns) {
          // The visible texels lie between those of first and last, one texel per pixel.
          last -= colU[last - colBase] - visibleLast;
          first += visibleFirst - colU[first - colBase];
        } else if (colTable && !TrimToTexels(colU, colBase, visibleFirst, visibleLast, pixelsPerTexel, &first, &last)) {
          return;
        }
      }
    }
    if (wideRow) {
      wideRow(wide, dstRow, texRow, first, last);
      return;
    }
    const int g0 = first & ~3;
    __m128 fx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(g0 - t.OriginX), lane0123));
    for (int gx = g0; gx <= last; gx += 4) {
      if (gx != g0) fx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(gx - t.OriginX), lane0123));
      unsigned lanes = GroupLanes(gx, first, last);
      const TargetGroupT<TargetBits> g(dstRow, gx, color.Width, color.Format, dither);

      __m128i raw;
      if (colTable) {
        // (Lanes outside the span read the texel of their own column too; they are not drawn.)
        const int group = (gx - colBase) >> 2;
        const int u0 = colRun[group];
        if (u0 >= 0) {
          raw = LoadRawRun<Format>(texRow + size_t(u0) * TexelBytes<Format>());
        } else {
          const __m128i iu = _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(colU + 4 * group)), maskU);
          raw = GatherRaw<Format>(sm, {iu, _mm_set1_epi32(v0)});
        }
      } else if (axisAligned) {
        const __m128 u = _mm_add_ps(_mm_add_ps(pu.A, _mm_mul_ps(pu.Dx, fx)), uRow);
        // (Lanes outside the span may truncate where they should floor; they are not drawn,
        // and the mask keeps their texel inside the texture.)
        const __m128 ut = _mm_mul_ps(u, texW);
        const __m128i iu = _mm_and_si128(truncates ? _mm_cvttps_epi32(ut) : FloorToTexel(ut), maskU);
        const int u0 = _mm_cvtsi128_si32(iu);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(iu, _mm_add_epi32(_mm_set1_epi32(u0), lane0123))) == 0xFFFF) {
          raw = LoadRawRun<Format>(texRow + size_t(u0) * TexelBytes<Format>());
        } else {
          raw = GatherRaw<Format>(sm, {iu, _mm_set1_epi32(v0)});
        }
      } else {
        raw = GatherRaw<Format>(sm, WrappedIndex(sm, EvalPlane(pu, fx, fy), EvalPlane(pv, fx, fy)));
      }

      const __m128i tex = DecodeRaw<Format>(raw);
      if (zeroKills) {
        const __m128i zeroAlpha = _mm_cmpeq_epi32(_mm_srli_epi32(tex, 24), _mm_setzero_si128());
        const unsigned zero = unsigned(_mm_movemask_ps(_mm_castsi128_ps(zeroAlpha)));
        if ((zero & lanes) == lanes) {
          if (zeroWrites) g.Store(g.Load(), lanes);
          continue;
        }
      }

      Px src;
      if constexpr (K == RectCombine::ModulateTexture) {
        src = Mul8(Widen(tex), diffuse);
      } else if constexpr (K == RectCombine::SelectTexture) {
        src = Widen(tex);
      } else {
        const Px texel = Widen(tex);
        const Px dot = DotProduct3WithOperand(texel, tfactor);
        if (alphaMode <= 1) {
          const Px merged{_mm_or_si128(diffuseColor.Lo, _mm_and_si128(alphaLane, texel.Lo)),
                          _mm_or_si128(diffuseColor.Hi, _mm_and_si128(alphaLane, texel.Hi))};
          src = Mul8(merged, dot);
        } else {
          src = MergeAlpha(Mul8(diffuse, dot), alphaMode == 2 ? texel : dot);
        }
        if (anyDoubled) {
          src = {Min255(_mm_add_epi16(src.Lo, _mm_and_si128(src.Lo, doubled))),
                 Min255(_mm_add_epi16(src.Hi, _mm_and_si128(src.Hi, doubled)))};
        }
      }
      __m128i out = Narrow(src);
      if (alphaTest) {
        lanes &= unsigned(_mm_movemask_ps(_mm_castsi128_ps(CompareMask(alphaFunc, _mm_srli_epi32(out, 24), alphaRef))));
        if (!lanes) continue;
      }
      if constexpr (Blend) {
        const Px dst = Widen(g.Load());
        const Px a = ReplicateAlpha(src);
        const Px s1 = Mul8(src, a), d1 = Mul8(dst, Complement(a));
        out = Narrow({_mm_add_epi16(s1.Lo, d1.Lo), _mm_add_epi16(s1.Hi, d1.Hi)});
      }
      g.Store(out, lanes);
    }
  };
  if (other) {
    WalkRowsPair(t, other->Setup, strip, drawRow);
  } else {
    WalkRows(t, strip, drawRow);
  }
  return true;
}

using RectFn = bool (*)(const DrawRecord&, const TriangleRecord&, const TriangleRecord*, const Rect&, bool);

template <RectCombine K, bool Blend, int TargetBits>
RectFn ForFormat(uint32_t format) {
  switch (format) {
    case FormatA8R8G8B8: return &Run<K, FormatA8R8G8B8, Blend, TargetBits>;
    case FormatX8R8G8B8: return &Run<K, FormatX8R8G8B8, Blend, TargetBits>;
    default: return &Run<K, FormatA4R4G4B4, Blend, TargetBits>;
  }
}

template <RectCombine K, int TargetBits>
RectFn ForTexture(bool blend, uint32_t format) {
  return blend ? ForFormat<K, true, TargetBits>(format) : ForFormat<K, false, TargetBits>(format);
}

template <RectCombine K>
RectFn ForBlend(bool blend, uint32_t format, uint32_t target) {
  return WithTargetBits(target, [&](auto bits) { return ForTexture<K, decltype(bits)::value>(blend, format); });
}

}  // namespace

void ChooseRectKernel(DrawRecord* draw) {
  DrawRecord& d = *draw;
  d.Key.Rects = RectCombine::None;
  if (d.Key.Path != Route::Triangles || d.StageCount < 1 || !CanFetchWrapped(d.SimdSamplers[0]) || d.SimdSamplers[0].TexSet > 1) return;
  if (d.Stages[0].TextureFrom != 0) return;
  if (d.Blend && !(d.SrcBlend == BlendSrcAlpha && d.DestBlend == BlendInvSrcAlpha)) return;
  d.Key.RectBlend = d.Blend;

  const ResolvedStage& s0 = d.Stages[0];
  if (d.StageCount == 1) {
    if (s0.ColorOp == TopModulate && IsPair(s0.ColorArg1, s0.ColorArg2, TaTexture, TaDiffuse) &&
        s0.AlphaOp == TopModulate && IsPair(s0.AlphaArg1, s0.AlphaArg2, TaTexture, TaDiffuse)) {
      d.Key.Rects = RectCombine::ModulateTexture;
    }
    const bool colorTex = (s0.ColorOp == TopSelectArg1 && s0.ColorArg1 == TaTexture) ||
                          (s0.ColorOp == TopSelectArg2 && s0.ColorArg2 == TaTexture);
    const bool alphaTex = (s0.AlphaOp == TopSelectArg1 && s0.AlphaArg1 == TaTexture) ||
                          (s0.AlphaOp == TopSelectArg2 && s0.AlphaArg2 == TaTexture);
    if (colorTex && alphaTex) d.Key.Rects = RectCombine::SelectTexture;
    return;
  }
  if (d.StageCount != 2) return;
  const ResolvedStage& s1 = d.Stages[1];
  if (s0.ColorOp != TopDotProduct3 || !IsPair(s0.ColorArg1, s0.ColorArg2, TaTexture, TaTFactor)) return;
  if ((s1.ColorOp != TopModulate && s1.ColorOp != TopModulate2X) ||
      !IsPair(s1.ColorArg1, s1.ColorArg2, TaDiffuse, TaCurrent)) {
    return;
  }
  d.Key.Dot3Color2X = s1.ColorOp == TopModulate2X;
  const bool usesTexture = s1.TextureFrom == 0;  // the same sample as stage 0
  if ((s1.AlphaOp == TopModulate || s1.AlphaOp == TopModulate2X) &&
      IsPair(s1.AlphaArg1, s1.AlphaArg2, TaTexture, TaCurrent) && usesTexture) {
    d.Key.Dot3AlphaMode = s1.AlphaOp == TopModulate ? 0 : 1;
  } else if (((s1.AlphaOp == TopSelectArg1 && s1.AlphaArg1 == TaTexture) ||
              (s1.AlphaOp == TopSelectArg2 && s1.AlphaArg2 == TaTexture)) && usesTexture) {
    d.Key.Dot3AlphaMode = 2;
  } else if (s1.AlphaOp == TopDisable || (s1.AlphaOp == TopSelectArg1 && s1.AlphaArg1 == TaCurrent) ||
             (s1.AlphaOp == TopSelectArg2 && s1.AlphaArg2 == TaCurrent)) {
    d.Key.Dot3AlphaMode = 3;
  } else {
    return;
  }
  d.Key.Rects = RectCombine::Dot3;
}

namespace {

bool KernelDraws(const DrawRecord& d, const TriangleRecord& tri) {
  return d.Key.Rects != RectCombine::None && tri.FlatDiffuse && !tri.Setup.Perspective && !tri.Linear[0];
}

RectFn ChooseKernel(const DrawRecord& d) {
  const uint32_t format = d.SimdSamplers[0].Format;
  RectFn fn = nullptr;
  switch (d.Key.Rects) {
    case RectCombine::ModulateTexture: fn = ForBlend<RectCombine::ModulateTexture>(d.Key.RectBlend, format, d.Target.Color.Format); break;
    case RectCombine::SelectTexture: fn = ForBlend<RectCombine::SelectTexture>(d.Key.RectBlend, format, d.Target.Color.Format); break;
    case RectCombine::Dot3: fn = ForBlend<RectCombine::Dot3>(d.Key.RectBlend, format, d.Target.Color.Format); break;
    default: break;
  }
  return fn;
}

}  // namespace

bool DrawTriangleRects(const DrawRecord& d, const TriangleRecord& tri, const Rect& strip, bool targetXOnes) {
  if (!KernelDraws(d, tri)) return false;
  const RectFn fn = ChooseKernel(d);
  return fn && fn(d, tri, nullptr, strip, targetXOnes);
}

bool DrawPairRects(const DrawRecord& d, const TriangleRecord& a, const TriangleRecord& b, const Rect& strip,
                    bool targetXOnes) {
  if (!KernelDraws(d, a) || !KernelDraws(d, b) || a.Diffuse != b.Diffuse) return false;
  const RectFn fn = ChooseKernel(d);
  return fn && fn(d, a, &b, strip, targetXOnes);
}

}  // namespace qm::raster::hal
