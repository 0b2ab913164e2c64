// The SIMD path: one sample per pixel, a 32-bit colour target, no depth test. A triangle's part
// inside a tile is walked in rows of four-pixel groups aligned to multiples of four; coverage
// comes from the edge functions reduced to whole pixels in 32-bit lanes, attributes from the
// shared planes evaluated exactly as the reference evaluates them, and the stages, the alpha
// test and the blend from the SSE2 forms in hal_simd.h.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/hal/hal_simd.h"

namespace qm::raster::hal {

namespace {

// An edge function at pixel centres: for one sample at the centre, E >= 0 exactly when
// F = Dx * j - Dy * i + floor(C / 256) >= 0 (E is 256 times an integer plus C).
struct PixelEdge {
  // DrawTriangleSimd stores the already floored C here, so one pixel to the right subtracts Dy and
  // one row down adds Dx, both as whole numbers.
  int64_t Dx, Dy, C;
  int64_t At(int64_t i, int64_t j) const { return Dx * j - Dy * i + C; }
};

// Plain division truncates toward zero, which would move negative values up and change coverage.
// Here -1 gives -(256 / 256) = -1, -256 gives -(511 / 256) = -1 and -257 gives -2.
int64_t FloorDiv256(int64_t a) { return a >= 0 ? a / 256 : -((-a + 255) / 256); }

// 2^30, half the int32_t range. Edge values and four-pixel steps beyond it make DrawTriangleSimd
// decline the triangle, so the narrowing to 32-bit lanes loses nothing.
constexpr int64_t kLaneLimit = int64_t(1) << 30;

struct PlaneV {
  __m128 A, Dx, Dy;
};
inline PlaneV Load(const Plane& p) { return {_mm_set1_ps(p.A), _mm_set1_ps(p.Dx), _mm_set1_ps(p.Dy)}; }
// (A + Dx * fx) + Dy * fy, in that order, as the reference.
inline __m128 Eval(const PlaneV& p, __m128 fx, __m128 dyfy) {
  // dyfy is Dy * fy, formed by the caller. Float addition is not associative, so regrouping these
  // sums could change the last bit and with it a rounded colour or texel.
  return _mm_add_ps(_mm_add_ps(p.A, _mm_mul_ps(p.Dx, fx)), dyfy);
}

// Per-triangle constants of the walk.
struct Walk {
  // Both pointers are borrowed and must outlive the walk, which lasts for one DrawTriangleSimd
  // call.
  const DrawRecord* D;
  const TriangleRecord* T;
  bool Perspective;
  // Color is in the order R, G, B, A. Tex is indexed by coordinate set, then 0 for u and 1 for v.
  PlaneV Rhw, Color[4], Tex[2][2];
  // Indexed by stage; entries from StageCount on are false.
  bool Linear[8];
  Px Diffuse;  // when flat
  Px TFactor;
};

// Samples a stage's texture at four (u, v): packed ARGB.
__m128i SampleStage(const SimdSampler& sm, bool linear, __m128 u, __m128 v) {
  // A stage without texels samples opaque black.
  if (!sm.Pixels) return _mm_set1_epi32(int(0xFF000000u));
  alignas(16) int32_t xs[4], ys[4];
  alignas(16) uint32_t out[4];
  // Filtering runs through the scalar sampler one lane at a time. It uses a copy because Linear is
  // decided per triangle, while the draw record is shared and const.
  if (linear) {
    alignas(16) float us[4], vs[4];
    _mm_store_ps(us, u);
    _mm_store_ps(vs, v);
    ref::Sampler s = sm.Scalar;
    s.Linear = true;
    for (int k = 0; k < 4; ++k) out[k] = PackArgb(s.Sample(us[k], vs[k]));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
  }
  // Lanes outside the triangle are sampled too and may hold any value, even NaN. FloorToTexel
  // bounds them before they become indices.
  __m128i iu = FloorToTexel(_mm_mul_ps(u, _mm_set1_ps(float(sm.Width))));
  __m128i iv = FloorToTexel(_mm_mul_ps(v, _mm_set1_ps(float(sm.Height))));
  // Other address modes and sizes that are not powers of two need the scalar addressing, which
  // takes the unwrapped indices.
  if (!sm.WrapPow2) {
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), iu);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), iv);
    for (int k = 0; k < 4; ++k) out[k] = PackArgb(sm.Scalar.Texel(xs[k], ys[k]));
    return _mm_load_si128(reinterpret_cast<const __m128i*>(out));
  }
  // Masking wraps negative indices as well: with width 64, u = 1.25 gives 80 and then 16, and u =
  // -0.25 gives -16 and then 48.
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
      // The top byte of an X8 texel carries no alpha, so it is forced to 255 before a stage can
      // read it.
      if (sm.Format == FormatX8R8G8B8) p = _mm_or_si128(p, _mm_set1_epi32(int(0xFF000000u)));
      return p;
    }
    case FormatA4R4G4B4: {
      for (int k = 0; k < 4; ++k) {
        uint16_t t;
        std::memcpy(&t, base + size_t(ys[k]) * sm.Pitch + size_t(xs[k]) * 2, 2);
        // The widening clears the upper 16 bits, which DecodeA4R4G4B4 relies on: it takes alpha as
        // v >> 12 without a mask.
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

// Modifiers act on the selected source: with both set, an alpha of 64 becomes 191 in all four
// channels. An unknown selector counts as zero before the modifiers.
inline Px SelectArg(uint32_t arg, const Px& diffuse, const Px& current, const Px& texture,
                    const Px& tfactor) {
  Px c;
  switch (arg & TaSelectMask) {
    case TaDiffuse: c = diffuse; break;
    case TaCurrent: c = current; break;
    case TaTexture: c = texture; break;
    case TaTFactor: c = tfactor; break;
    default: c = {_mm_setzero_si128(), _mm_setzero_si128()}; break;
  }
  if (arg & TaAlphaReplicate) c = ReplicateAlpha(c);
  if (arg & TaComplement) c = Complement(c);
  return c;
}

// Lanes enter and leave in 0..255. The modulate variants scale after Mul8 has rounded, so 10 * 10
// stays 0 even under MODULATE4X, while 200 * 200 gives 157, doubled to 314 and capped at 255.
inline __m128i CombineHalf(uint32_t op, __m128i a, __m128i b) {
  switch (op) {
    case TopSelectArg1: return a;
    case TopSelectArg2: return b;
    case TopModulate: return Mul8(a, b);
    case TopModulate2X: return Min255(_mm_slli_epi16(Mul8(a, b), 1));
    case TopModulate4X: return Min255(_mm_slli_epi16(Mul8(a, b), 2));
    case TopAdd: return Min255(_mm_add_epi16(a, b));
    default: return a;
  }
}
inline Px Combine(uint32_t op, const Px& a, const Px& b) {
  return {CombineHalf(op, a.Lo, b.Lo), CombineHalf(op, a.Hi, b.Hi)};
}

// The stages, as ref::RunStages.
Px RunStages(const DrawRecord& d, const Px& diffuse, const Px* textures, const Px& tfactor) {
  // The first stage sees the diffuse colour when it asks for the current one.
  Px current = diffuse;
  const Px none = Splat(0xFF000000u);
  for (int s = 0; s < d.StageCount; ++s) {
    const SimdStage& st = d.Stages[s];
    // TextureFrom names the stage whose sample is read, possibly another one. ShadeGroup must have
    // filled that entry of textures before this call.
    const Px& tex = st.TextureFrom >= 0 ? textures[st.TextureFrom] : none;
    const Px c1 = SelectArg(st.ColorArg1, diffuse, current, tex, tfactor);
    const Px c2 = SelectArg(st.ColorArg2, diffuse, current, tex, tfactor);
    // The dot product fills alpha as well, so the stage's alpha operation is skipped.
    if (st.ColorOp == TopDotProduct3) {
      current = DotProduct3(c1, c2);
      continue;
    }
    const Px color = Combine(st.ColorOp, c1, c2);
    // Combine works on all four channels alike, so its alpha lane already holds the result and a
    // second pass would repeat it.
    if (st.AlphaSameAsColor) {
      current = color;
      continue;
    }
    // With AlphaOp 0 the incoming alpha passes through. current is replaced only after both halves
    // are done, so the alpha arguments still see the previous stage's result.
    Px alpha = current;
    if (st.AlphaOp != 0) {
      const Px a1 = SelectArg(st.AlphaArg1, diffuse, current, tex, tfactor);
      const Px a2 = SelectArg(st.AlphaArg2, diffuse, current, tex, tfactor);
      // DotProduct3 ignores the alpha lane of its inputs, so alpha is first spread into the colour
      // lanes. Two alphas of 128 give 3 * (1 * 1) = 3, which rounds to 0; two alphas of 0 give 3 *
      // 65025, which saturates to 255.
      alpha = st.AlphaOp == TopDotProduct3 ? DotProduct3(ReplicateAlpha(a1), ReplicateAlpha(a2))
                                           : Combine(st.AlphaOp, a1, a2);
    }
    current = MergeAlpha(color, alpha);
  }
  return current;
}

inline Px BlendFactor(uint32_t factor, const Px& src, const Px& dst) {
  const __m128i z = _mm_setzero_si128();
  switch (factor) {
    case BlendZero: return {z, z};
    case BlendOne: return {_mm_set1_epi16(255), _mm_set1_epi16(255)};
    case BlendSrcColor: return src;
    case BlendInvSrcColor: return Complement(src);
    case BlendSrcAlpha: return ReplicateAlpha(src);
    case BlendInvSrcAlpha: return Complement(ReplicateAlpha(src));
    case BlendDestAlpha: return ReplicateAlpha(dst);
    case BlendInvDestAlpha: return Complement(ReplicateAlpha(dst));
    case BlendDestColor: return dst;
    case BlendInvDestColor: return Complement(dst);
    // Colour is scaled by the smaller of source alpha and the destination's remaining alpha, and
    // alpha by 255. Source alpha 200 over destination alpha 100 gives min(200, 155) = 155.
    case BlendSrcAlphaSat: {
      const Px sa = ReplicateAlpha(src), ida = Complement(ReplicateAlpha(dst));
      const Px f{_mm_min_epi16(sa.Lo, ida.Lo), _mm_min_epi16(sa.Hi, ida.Hi)};
      const Px one{_mm_set1_epi16(255), _mm_set1_epi16(255)};
      return MergeAlpha(f, one);
    }
    default: return {z, z};
  }
}

// Shades the covered lanes of one group of four pixels and writes those that pass.
void ShadeGroup(const Walk& w, int gx, int j, __m128 fy, unsigned lanes, uint8_t* row) {
  const DrawRecord& d = *w.D;
  const TriangleSetup& t = w.T->Setup;
  const DrawState& state = d.State;
  const bool x8 = d.Target.Color.Format == FormatX8R8G8B8;
  // ORed into destination reads and final writes, this makes an X8 target's top byte 255; for
  // other formats it is zero and changes nothing.
  const __m128i xbits = _mm_set1_epi32(x8 ? int(0xFF000000u) : 0);

  // Offsets are taken from the triangle's origin in integers before conversion: gx = 100 with
  // OriginX = 97 gives 3, 4, 5, 6 for lanes 0 to 3.
  const __m128 fx = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(gx - t.OriginX), _mm_set_epi32(3, 2, 1, 0)));
  __m128 wv = _mm_set1_ps(1.0f);
  if (w.Perspective) {
    // With perspective the planes hold attributes already multiplied by rhw, so each is multiplied
    // by 1 / rhw at the pixel. One division serves all attributes of the group.
    wv = _mm_div_ps(_mm_set1_ps(1.0f), Eval(w.Rhw, fx, _mm_mul_ps(w.Rhw.Dy, fy)));
  }
  auto attribute = [&](const PlaneV& p) {
    const __m128 v = Eval(p, fx, _mm_mul_ps(p.Dy, fy));
    return w.Perspective ? _mm_mul_ps(v, wv) : v;
  };

  // Texture samples, the zero-alpha stage first so that empty texels end the group early.
  Px textures[8];
  bool sampled[8] = {};
  auto sample = [&](int s) {
    const SimdSampler& sm = d.SimdSamplers[s];
    __m128 u = _mm_setzero_ps(), v = _mm_setzero_ps();
    // Only two coordinate sets have planes; a stage with any other set samples at (0, 0).
    if (sm.TexSet < 2) {
      u = attribute(w.Tex[sm.TexSet][0]);
      v = attribute(w.Tex[sm.TexSet][1]);
    }
    return SampleStage(sm, w.Linear[s], u, v);
  };

  const int width = d.Target.Color.Width;
  // A group can cross the right edge of the target. Then loads and stores go pixel by pixel, so
  // nothing at or past width is touched.
  const bool full = gx + 4 <= width;
  uint8_t* p = row + size_t(gx) * 4;
  alignas(16) uint32_t laneBuf[4];
  auto loadDst = [&]() -> __m128i {
    if (full) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    for (int k = 0; k < 4; ++k) laneBuf[k] = 0;
    for (int k = 0; k < 4 && gx + k < width; ++k) std::memcpy(&laneBuf[k], p + 4 * k, 4);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(laneBuf));
  };
  auto store = [&](__m128i value, unsigned mask) {
    if (full && mask == 0xF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
      return;
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(laneBuf), value);
    for (int k = 0; k < 4; ++k) {
      if (mask & (1u << k)) std::memcpy(p + 4 * k, &laneBuf[k], 4);
    }
  };

  if (d.ZeroAlphaKills) {
    const int z = d.ZeroAlphaStage;
    const __m128i packed = sample(z);
    const unsigned zeroLanes =
        unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_srli_epi32(packed, 24), _mm_setzero_si128()))));
    // Only covered lanes count: lanes 0110 with zeroLanes 1110 ends the group, whatever lane 0
    // holds.
    if ((zeroLanes & lanes) == lanes) {
      // The full path would write the destination back with its top byte at 255, so the shortcut
      // must do the same unless the alpha test rejects these pixels.
      if (d.ZeroAlphaWritesDest && x8) store(_mm_or_si128(loadDst(), xbits), lanes);
      return;
    }
    textures[z] = Widen(packed);
    sampled[z] = true;
  }
  for (int s = 0; s < d.StageCount; ++s) {
    // Stages that borrow another stage's sample are skipped here, and the zero-alpha stage is not
    // sampled twice.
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
    // Rounded channels are at most 255, so the shifted values cannot overlap and plain ORs build
    // the ARGB pixel.
    diffuse = Widen(_mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)),
                                 _mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(a, 24))));
  }

  const Px src = RunStages(d, diffuse, textures, w.TFactor);
  __m128i out = Narrow(src);

  // The test uses the alpha left by the stages, before blending changes it, and compares against
  // the low 8 bits of AlphaRef.
  if (state.AlphaTestEnable) {
    const __m128i pass = CompareMask(state.AlphaFunc, _mm_srli_epi32(out, 24),
                                     _mm_set1_epi32(int(state.AlphaRef & 0xFF)));
    lanes &= unsigned(_mm_movemask_ps(_mm_castsi128_ps(pass)));
    if (!lanes) return;
  }
  if (state.AlphaBlendEnable) {
    const Px dst = Widen(_mm_or_si128(loadDst(), xbits));
    const Px fs = BlendFactor(d.SrcBlend, src, dst);
    const Px fd = BlendFactor(d.DestBlend, src, dst);
    // Each product is rounded on its own, then summed; a sum is at most 510 and Narrow caps it at
    // 255. Source 200 with alpha 128 over 100 gives 100 + 50 = 150 under SRCALPHA and INVSRCALPHA.
    const Px a = Mul8(src, fs), b = Mul8(dst, fd);
    out = Narrow({_mm_add_epi16(a.Lo, b.Lo), _mm_add_epi16(a.Hi, b.Hi)});
  }
  out = _mm_or_si128(out, xbits);
  // Uncovered lanes are written back with the values just read, so nothing else may write this
  // group between the load and the store.
  if (lanes != 0xF && full) {
    const __m128i keep = _mm_set_epi32((lanes & 8) ? 0 : -1, (lanes & 4) ? 0 : -1,
                                       (lanes & 2) ? 0 : -1, (lanes & 1) ? 0 : -1);
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    out = _mm_or_si128(_mm_and_si128(keep, dst), _mm_andnot_si128(keep, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
    return;
  }
  store(out, lanes);
}

}  // namespace

// Returns false, with nothing drawn, when the edges do not fit the 32-bit walk; the caller must
// then draw the triangle another way. True means done, including when the triangle misses the
// tile.
bool DrawTriangleSimd(const DrawRecord& d, const TriangleRecord& tri, const Rect& tile) {
  const TriangleSetup& t = tri.Setup;
  // MaxX and MaxY are inclusive, while the tile's X2 and Y2 are exclusive.
  const int x0 = std::max(t.MinX, tile.X1), x1 = std::min(t.MaxX, tile.X2 - 1);
  const int y0 = std::max(t.MinY, tile.Y1), y1 = std::min(t.MaxY, tile.Y2 - 1);
  if (x0 > x1 || y0 > y1) return true;
  // Groups start at multiples of four, so the walk may begin left of x0 and end right of x1. For
  // x0 = 5 and x1 = 9 it visits 4..11, within the checked range gx0 = 4 to xr = 12.
  const int gx0 = x0 & ~3;
  const int xr = x1 + 3;

  // The edges at whole pixels, and the check that every value the walk meets fits in 32 bits
  // (an edge is linear, so the corners of the walked box bound it).
  PixelEdge e[3];
  for (int k = 0; k < 3; ++k) {
    e[k] = {t.Edges[k].Dx, t.Edges[k].Dy, FloorDiv256(t.Edges[k].C)};
    // Dy is checked times four because the walk advances a whole group at a time.
    if (e[k].Dx > kLaneLimit || -e[k].Dx > kLaneLimit || 4 * e[k].Dy > kLaneLimit ||
        -4 * e[k].Dy > kLaneLimit) {
      return false;
    }
    const int64_t c[4] = {e[k].At(gx0, y0), e[k].At(xr, y0), e[k].At(gx0, y1), e[k].At(xr, y1)};
    for (int64_t v : c) {
      if (v > kLaneLimit || -v > kLaneLimit) return false;
    }
  }

  Walk w;
  w.D = &d;
  w.T = &tri;
  w.Perspective = t.Perspective;
  w.Rhw = Load(t.Rhw);
  for (int c = 0; c < 4; ++c) w.Color[c] = Load(t.Color[c]);
  for (int s = 0; s < 2; ++s) {
    w.Tex[s][0] = Load(t.Tex[s][0]);
    w.Tex[s][1] = Load(t.Tex[s][1]);
  }
  for (int s = 0; s < 8; ++s) w.Linear[s] = s < d.StageCount && tri.Linear[s];
  w.Diffuse = Splat(tri.FlatDiffuse ? tri.Diffuse : 0u);
  w.TFactor = Splat(d.State.TextureFactor);

  const SurfaceView& color = d.Target.Color;
  __m128i step[3], laneOffset[3];
  for (int k = 0; k < 3; ++k) {
    const int32_t dy = int32_t(e[k].Dy);
    // Lane k stands for pixel gx + k, where the edge value is k * Dy lower.
    laneOffset[k] = _mm_set_epi32(-3 * dy, -2 * dy, -dy, 0);
    step[k] = _mm_set1_epi32(-4 * dy);
  }

  for (int j = y0; j <= y1; ++j) {
    __m128i f[3];
    for (int k = 0; k < 3; ++k) {
      // Each row starts afresh from the 64-bit form, which the corner check has bounded.
      f[k] = _mm_add_epi32(_mm_set1_epi32(int32_t(e[k].At(gx0, j))), laneOffset[k]);
    }
    uint8_t* row = color.Pixels + size_t(j) * color.Pitch;
    const __m128 fy = _mm_set1_ps(float(j - t.OriginY));
    for (int gx = gx0; gx <= x1; gx += 4) {
      const __m128i any = _mm_or_si128(f[0], _mm_or_si128(f[1], f[2]));
      // The OR has its sign bit set where at least one edge is negative. Inverting leaves the
      // lanes where all three are zero or more, so a pixel exactly on F = 0 is covered.
      unsigned lanes = ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(any))) & 0xFu;
      // The edges advance before the skips below, or they would fall out of step with gx.
      for (int k = 0; k < 3; ++k) f[k] = _mm_add_epi32(f[k], step[k]);
      if (!lanes) continue;
      // Lanes outside the clipped box are dropped: with x0 = 5 and gx = 4 lane 0 goes, and with x1
      // = 9 and gx = 8 the shift by 2 leaves lanes 0 and 1.
      if (gx < x0) lanes &= 0xFu << (x0 - gx);
      if (gx + 3 > x1) lanes &= 0xFu >> (gx + 3 - x1);
      if (!lanes) continue;
      ShadeGroup(w, gx, j, fy, lanes, row);
    }
  }
  return true;
}

}  // namespace qm::raster::hal
