// SSE2 forms of the shared pixel arithmetic, four pixels at a time. Each gives the same numbers
// as its scalar original in pixel_math.h / ref/ for every input (tests/raster_diff holds them
// to it). Four pixels travel either packed (one ARGB pixel per 32-bit lane, as in memory) or
// widened (Px: one channel per 16-bit lane, pixels 0-1 in Lo and 2-3 in Hi, in the memory order
// B, G, R, A).
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "platform/d3d8/raster/backend.h"

namespace qm::raster::hal {

struct Px {
  __m128i Lo, Hi;
};

inline Px Widen(__m128i p) {
  const __m128i z = _mm_setzero_si128();
  return {_mm_unpacklo_epi8(p, z), _mm_unpackhi_epi8(p, z)};
}
// Values above 255 saturate, which is the Sat8 of every sum below.
inline __m128i Narrow(const Px& p) { return _mm_packus_epi16(p.Lo, p.Hi); }

inline Px Splat(uint32_t argb) { return Widen(_mm_set1_epi32(int(argb))); }

// (a * b + 127) / 255 on 16-bit lanes holding 0..255, as ((a * b + 128) * 257) >> 16: the two
// agree for every a and b in 0..255 (checked exhaustively), and a * b + 128 fits 16 bits.
inline __m128i Mul8(__m128i a, __m128i b) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}
inline Px Mul8(const Px& a, const Px& b) { return {Mul8(a.Lo, b.Lo), Mul8(a.Hi, b.Hi)}; }

inline __m128i Min255(__m128i v) { return _mm_min_epi16(v, _mm_set1_epi16(255)); }
// Signed 16-bit lanes limited to 0..255.
inline __m128i Clamp255(__m128i v) { return _mm_max_epi16(Min255(v), _mm_setzero_si128()); }

// 255 - c on every channel (c in 0..255).
inline Px Complement(const Px& p) {
  const __m128i m = _mm_set1_epi16(255);
  return {_mm_xor_si128(p.Lo, m), _mm_xor_si128(p.Hi, m)};
}

// Each pixel's alpha copied to its four channels.
inline __m128i ReplicateAlpha(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}
inline Px ReplicateAlpha(const Px& p) { return {ReplicateAlpha(p.Lo), ReplicateAlpha(p.Hi)}; }

// Colour channels from a, alpha from b.
inline Px MergeAlpha(const Px& color, const Px& alpha) {
  const __m128i am = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  return {_mm_or_si128(_mm_andnot_si128(am, color.Lo), _mm_and_si128(am, alpha.Lo)),
          _mm_or_si128(_mm_andnot_si128(am, color.Hi), _mm_and_si128(am, alpha.Hi))};
}

// DotProduct3 of two pixels of a half, written to all four channels of each.
inline __m128i DotProduct3(__m128i a, __m128i b) {
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i sa = _mm_and_si128(_mm_sub_epi16(_mm_slli_epi16(a, 1), c255), rgb);
  const __m128i sb = _mm_sub_epi16(_mm_slli_epi16(b, 1), c255);
  const __m128i m = _mm_madd_epi16(sa, sb);  // per pixel: b*b' + g*g', r*r' + 0
  __m128i s = _mm_add_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
  s = _mm_and_si128(s, _mm_cmpgt_epi32(s, _mm_setzero_si128()));  // s <= 0 gives 0
  // Above 65025 the result saturates to 255 anyway; capping keeps the division trick valid.
  const __m128i cap = _mm_set1_epi32(65025);
  const __m128i big = _mm_cmpgt_epi32(s, cap);
  s = _mm_or_si128(_mm_andnot_si128(big, s), _mm_and_si128(big, cap));
  const __m128i x = _mm_add_epi32(s, _mm_set1_epi32(127));
  const __m128i d =
      _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
  return _mm_or_si128(d, _mm_slli_epi32(d, 16));
}
inline Px DotProduct3(const Px& a, const Px& b) { return {DotProduct3(a.Lo, b.Lo), DotProduct3(a.Hi, b.Hi)}; }

// DotProduct3 against a constant argument, given as Dot3Operand(b): the same numbers, with the
// constant's side and the rounding of both halves done once.
inline Px Dot3Operand(const Px& b) {
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  return {_mm_and_si128(_mm_sub_epi16(_mm_slli_epi16(b.Lo, 1), c255), rgb),
          _mm_and_si128(_mm_sub_epi16(_mm_slli_epi16(b.Hi, 1), c255), rgb)};
}
inline Px DotProduct3WithOperand(const Px& a, const Px& operand) {
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i ml = _mm_madd_epi16(_mm_sub_epi16(_mm_slli_epi16(a.Lo, 1), c255), operand.Lo);
  const __m128i mh = _mm_madd_epi16(_mm_sub_epi16(_mm_slli_epi16(a.Hi, 1), c255), operand.Hi);
  // Per pixel: (b*b' + g*g', r*r' + 0); the four sums side by side.
  const __m128i pairs0 = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(ml), _mm_castsi128_ps(mh), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i pairs1 = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(ml), _mm_castsi128_ps(mh), _MM_SHUFFLE(3, 1, 3, 1)));
  __m128i s = _mm_add_epi32(pairs0, pairs1);
  s = _mm_and_si128(s, _mm_cmpgt_epi32(s, _mm_setzero_si128()));
  const __m128i cap = _mm_set1_epi32(65025);
  const __m128i big = _mm_cmpgt_epi32(s, cap);
  s = _mm_or_si128(_mm_andnot_si128(big, s), _mm_and_si128(big, cap));
  const __m128i x = _mm_add_epi32(s, _mm_set1_epi32(127));
  const __m128i d = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
  // d0..d3 (each <= 255) to every channel of its pixel.
  const __m128i d16 = _mm_packs_epi32(d, d);           // d0 d1 d2 d3 d0 d1 d2 d3
  const __m128i d2 = _mm_unpacklo_epi16(d16, d16);     // d0 d0 d1 d1 d2 d2 d3 d3
  return {_mm_unpacklo_epi32(d2, d2), _mm_unpackhi_epi32(d2, d2)};
}

// Colour channels (as floats, one pixel per lane) rounded as the reference does: clamp to
// 0..255 (NaN to 0), add 0.5, truncate.
inline __m128i RoundColor(__m128 c) {
  c = _mm_max_ps(c, _mm_setzero_ps());  // second operand on NaN: 0
  c = _mm_min_ps(c, _mm_set1_ps(255.0f));
  return _mm_cvttps_epi32(_mm_add_ps(c, _mm_set1_ps(0.5f)));
}

// floor(t) limited to +-2^24, NaN to -2^24: ref::FloorToIndex(t), four at a time. Clamping
// first gives the same result, as the limits are integers.
inline __m128i FloorToTexel(__m128 t) {
  t = _mm_max_ps(t, _mm_set1_ps(-16777216.0f));  // NaN takes the second operand
  t = _mm_min_ps(t, _mm_set1_ps(16777216.0f));
  const __m128i i = _mm_cvttps_epi32(t);
  const __m128 above = _mm_cmpgt_ps(_mm_cvtepi32_ps(i), t);
  return _mm_add_epi32(i, _mm_castps_si128(above));  // -1 where truncation went up
}

// The reference's comparison of 32-bit lanes a (0..255) against ref, as a lane mask.
inline __m128i CompareMask(uint32_t func, __m128i a, __m128i ref) {
  const __m128i all = _mm_set1_epi32(-1);
  switch (func) {
    case 1: return _mm_setzero_si128();                                   // NEVER
    case 2: return _mm_cmpgt_epi32(ref, a);                               // LESS
    case 3: return _mm_cmpeq_epi32(a, ref);                               // EQUAL
    case 4: return _mm_xor_si128(_mm_cmpgt_epi32(a, ref), all);           // LESSEQUAL
    case 5: return _mm_cmpgt_epi32(a, ref);                               // GREATER
    case 6: return _mm_xor_si128(_mm_cmpeq_epi32(a, ref), all);           // NOTEQUAL
    case 7: return _mm_xor_si128(_mm_cmpgt_epi32(ref, a), all);           // GREATEREQUAL
    default: return all;                                                  // ALWAYS
  }
}

// A4R4G4B4 texels (one per 32-bit lane, low 16 bits) to ARGB: each nibble c becomes c * 17.
inline __m128i DecodeA4R4G4B4(__m128i v) {
  const __m128i n = _mm_set1_epi32(0xF);
  const __m128i b = _mm_and_si128(v, n);
  const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 4), n);
  const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 8), n);
  const __m128i a = _mm_srli_epi32(v, 12);
  const __m128i x = _mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)),
                                 _mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(a, 24)));
  return _mm_or_si128(x, _mm_slli_epi32(x, 4));
}


// ---------------------------------------------------------------------------------------------
// The SIMD rules of the texture stages and the blend: each the form of its REF rule
// (ref::Argument and ref::ApplyOp in ref_combiner.h, ref::BlendFactorValue in ref_output.h).
// hal_route.cpp sends draws with anything these do not know to REF's pipeline.
// ---------------------------------------------------------------------------------------------

// ref::Argument.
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

// ref::ApplyOp on one half; c holds ARG0 for MULTIPLYADD and LERP, or the alpha the BLEND*ALPHA
// operations blend by (ref::BlendAlpha) in every channel.
inline __m128i CombineHalf(uint32_t op, __m128i a, __m128i b, __m128i c) {
  const __m128i n255 = _mm_set1_epi16(255);
  switch (op) {
    case TopSelectArg1: return a;
    case TopSelectArg2: return b;
    case TopModulate: return Mul8(a, b);
    case TopModulate2X: return Min255(_mm_slli_epi16(Mul8(a, b), 1));
    case TopModulate4X: return Min255(_mm_slli_epi16(Mul8(a, b), 2));
    case TopAdd: return Min255(_mm_add_epi16(a, b));
    case TopAddSigned: return Clamp255(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_set1_epi16(128)));
    case TopAddSigned2X: return Clamp255(_mm_sub_epi16(_mm_slli_epi16(_mm_add_epi16(a, b), 1), n255));
    case TopSubtract: return _mm_subs_epu16(a, b);
    case TopAddSmooth: return Min255(_mm_add_epi16(a, Mul8(b, _mm_sub_epi16(n255, a))));
    case TopBlendDiffuseAlpha:
    case TopBlendTextureAlpha:
    case TopBlendFactorAlpha:
    case TopBlendCurrentAlpha:
    case TopLerp: return Min255(_mm_add_epi16(Mul8(a, c), Mul8(b, _mm_sub_epi16(n255, c))));
    case TopBlendTextureAlphaPM: return Min255(_mm_add_epi16(a, Mul8(b, _mm_sub_epi16(n255, c))));
    case TopMultiplyAdd: return Min255(_mm_add_epi16(c, Mul8(a, b)));
    default: return a;
  }
}
inline Px Combine(uint32_t op, const Px& a, const Px& b, const Px& c) {
  return {CombineHalf(op, a.Lo, b.Lo, c.Lo), CombineHalf(op, a.Hi, b.Hi, c.Hi)};
}

inline bool IsTriadic(uint32_t op) { return op == TopMultiplyAdd || op == TopLerp; }

// ref::BlendAlpha, replicated into every channel (zeros for the other operations).
inline Px BlendAlphaOf(uint32_t op, const Px& diffuse, const Px& current, const Px& texture, const Px& tfactor) {
  switch (op) {
    case TopBlendDiffuseAlpha: return ReplicateAlpha(diffuse);
    case TopBlendTextureAlpha:
    case TopBlendTextureAlphaPM: return ReplicateAlpha(texture);
    case TopBlendFactorAlpha: return ReplicateAlpha(tfactor);
    case TopBlendCurrentAlpha: return ReplicateAlpha(current);
    default: return {_mm_setzero_si128(), _mm_setzero_si128()};
  }
}

// ref::BlendFactorValue.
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
    case BlendSrcAlphaSat: {
      const Px sa = ReplicateAlpha(src), ida = Complement(ReplicateAlpha(dst));
      const Px f{_mm_min_epi16(sa.Lo, ida.Lo), _mm_min_epi16(sa.Hi, ida.Hi)};
      const Px one{_mm_set1_epi16(255), _mm_set1_epi16(255)};
      return MergeAlpha(f, one);
    }
    default: return {z, z};
  }
}

// What the rules above carry out (DOTPRODUCT3 is in DotProduct3; TopDisable as an alpha op keeps
// the current alpha). A new operation, argument or factor is added here and above together.
inline bool SimdHasOp(uint32_t op) {
  return (op >= TopSelectArg1 && op <= TopBlendCurrentAlpha) || (op >= TopDotProduct3 && op <= TopLerp);
}
inline bool SimdHasArg(uint32_t arg) {
  const uint32_t select = arg & TaSelectMask;
  return select == TaDiffuse || select == TaCurrent || select == TaTexture || select == TaTFactor;
}
inline bool SimdHasFactor(uint32_t factor) { return factor >= BlendZero && factor <= BlendSrcAlphaSat; }

}  // namespace qm::raster::hal
