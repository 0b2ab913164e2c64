// The textured-rectangle kernels' rows eight pixels a step, in 256-bit integer vectors: the same
// numbers as the four-pixel rows of hal_rects.cpp (Mul8 as ((a * b + 128) * 257) >> 16, the
// DOTPRODUCT3 sum and rounding, the blend), each 128-bit half laid out as a register of those. Only this
// file is compiled for the wider instructions, and only when the processor reports them is a
// row of it chosen. Everything here is integer arithmetic: the texel columns come from the
// caller's table.
#include "platform/d3d8/raster/hal/hal_rect_rows.h"

#include <immintrin.h>

#include <atomic>
#include <cstring>

#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster::hal {
namespace {

std::atomic<bool> wideRowsEnabled{true};

bool ProcessorHasWideIntegers() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace
}  // namespace qm::raster::hal

// From here on, functions are compiled for the wider instructions (the headers above are not).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace qm::raster::hal {
namespace {

// Eight pixels widened: one channel per 16-bit lane. Each 128-bit half of Lo holds the pixels
// 0-1 (low half) and 4-5 (high half), Hi the pixels 2-3 and 6-7, which is what the in-half
// unpacking gives and what the in-half packing puts back in order.
struct Px8 {
  __m256i Lo, Hi;
};

inline Px8 Widen8(__m256i p) {
  const __m256i z = _mm256_setzero_si256();
  return {_mm256_unpacklo_epi8(p, z), _mm256_unpackhi_epi8(p, z)};
}
inline __m256i Narrow8(const Px8& p) { return _mm256_packus_epi16(p.Lo, p.Hi); }
inline Px8 Splat8(uint32_t argb) { return Widen8(_mm256_set1_epi32(int(argb))); }

inline __m256i Mul8x(__m256i a, __m256i b) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}
inline Px8 Mul8x(const Px8& a, const Px8& b) { return {Mul8x(a.Lo, b.Lo), Mul8x(a.Hi, b.Hi)}; }
inline __m256i Min255x(__m256i v) { return _mm256_min_epi16(v, _mm256_set1_epi16(255)); }
inline Px8 Complement8(const Px8& p) {
  const __m256i m = _mm256_set1_epi16(255);
  return {_mm256_xor_si256(p.Lo, m), _mm256_xor_si256(p.Hi, m)};
}
inline __m256i ReplicateAlpha8(__m256i v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
inline __m256i AlphaLanes8() { return _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0); }
inline Px8 MergeAlpha8(const Px8& color, const Px8& alpha) {
  const __m256i am = AlphaLanes8();
  return {_mm256_or_si256(_mm256_andnot_si256(am, color.Lo), _mm256_and_si256(am, alpha.Lo)),
          _mm256_or_si256(_mm256_andnot_si256(am, color.Hi), _mm256_and_si256(am, alpha.Hi))};
}

// The constant side of DOTPRODUCT3: 2b - 255 on the colour channels, 0 on alpha.
inline Px8 Dot3Operand8(const Px8& b) {
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i rgb = _mm256_andnot_si256(AlphaLanes8(), _mm256_set1_epi16(-1));
  return {_mm256_and_si256(_mm256_sub_epi16(_mm256_slli_epi16(b.Lo, 1), c255), rgb),
          _mm256_and_si256(_mm256_sub_epi16(_mm256_slli_epi16(b.Hi, 1), c255), rgb)};
}

// Sum over r, g, b of (2a - 255)(2b - 255), rounded by 255 and saturated, on every channel.
inline Px8 DotProduct3WithOperand8(const Px8& a, const Px8& operand) {
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i ml = _mm256_madd_epi16(_mm256_sub_epi16(_mm256_slli_epi16(a.Lo, 1), c255), operand.Lo);
  const __m256i mh = _mm256_madd_epi16(_mm256_sub_epi16(_mm256_slli_epi16(a.Hi, 1), c255), operand.Hi);
  const __m256i pairs0 =
      _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(ml), _mm256_castsi256_ps(mh), _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i pairs1 =
      _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(ml), _mm256_castsi256_ps(mh), _MM_SHUFFLE(3, 1, 3, 1)));
  __m256i s = _mm256_add_epi32(pairs0, pairs1);
  s = _mm256_max_epi32(s, _mm256_setzero_si256());
  s = _mm256_min_epi32(s, _mm256_set1_epi32(65025));  // above it the result is 255 anyway
  const __m256i x = _mm256_add_epi32(s, _mm256_set1_epi32(127));
  const __m256i d =
      _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
  const __m256i d16 = _mm256_packs_epi32(d, d);
  const __m256i d2 = _mm256_unpacklo_epi16(d16, d16);
  return {_mm256_unpacklo_epi32(d2, d2), _mm256_unpackhi_epi32(d2, d2)};
}

// The comparison of 32-bit lanes a (0..255) against ref, as a lane mask.
inline __m256i CompareMask8(uint32_t func, __m256i a, __m256i ref) {
  const __m256i all = _mm256_set1_epi32(-1);
  switch (func) {
    case 1: return _mm256_setzero_si256();                                  // NEVER
    case 2: return _mm256_cmpgt_epi32(ref, a);                              // LESS
    case 3: return _mm256_cmpeq_epi32(a, ref);                              // EQUAL
    case 4: return _mm256_xor_si256(_mm256_cmpgt_epi32(a, ref), all);       // LESSEQUAL
    case 5: return _mm256_cmpgt_epi32(a, ref);                              // GREATER
    case 6: return _mm256_xor_si256(_mm256_cmpeq_epi32(a, ref), all);       // NOTEQUAL
    case 7: return _mm256_xor_si256(_mm256_cmpgt_epi32(ref, a), all);       // GREATEREQUAL
    default: return all;                                                    // ALWAYS
  }
}

// Lane k all ones when bit k of mask is set.
inline __m256i LaneMask8(unsigned mask) {
  const __m256i bits = _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(mask)), bits), bits);
}

template <uint32_t Format>
constexpr int Bytes() {
  return Format == FormatA4R4G4B4 ? 2 : 4;
}

// The eight texels of the group at gx as ARGB: one load when their wrapped columns are
// neighbours, else one by one.
template <uint32_t Format>
inline __m256i Fetch8(const RectRowParams& p, const uint8_t* texRow, int gx, __m256i maskU) {
  const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i iu =
      _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.ColU + (gx - p.ColBase))), maskU);
  const int u0 = _mm256_cvtsi256_si32(iu);
  const bool run = _mm256_movemask_epi8(_mm256_cmpeq_epi32(iu, _mm256_add_epi32(_mm256_set1_epi32(u0), lanes))) == -1;
  if constexpr (Bytes<Format>() == 4) {
    __m256i raw;
    if (run) {
      raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texRow + size_t(u0) * 4));
    } else {
      raw = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texRow), iu, 4);
    }
    if constexpr (Format == FormatX8R8G8B8) raw = _mm256_or_si256(raw, _mm256_set1_epi32(int(0xFF000000u)));
    return raw;
  } else {
    __m128i raw;
    if (run) {
      raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texRow + size_t(u0) * 2));
    } else {
      alignas(32) int32_t u[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(u), iu);
      uint16_t t[8];
      for (int k = 0; k < 8; ++k) std::memcpy(&t[k], texRow + size_t(u[k]) * 2, 2);
      raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    }
    // Each byte holds two nibbles (G:B, A:R); spread them to bytes B, G, R, A and replicate.
    const __m128i n = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(raw, n), high = _mm_and_si128(_mm_srli_epi16(raw, 4), n);
    const __m256i x = _mm256_set_m128i(_mm_unpackhi_epi8(low, high), _mm_unpacklo_epi8(low, high));
    return _mm256_or_si256(x, _mm256_slli_epi16(x, 4));
  }
}

// Eight pixels of a 32-bit target row, Valid of them inside the row.
struct Group8 {
  uint8_t* P;
  int Valid;
  __m256i XBits;

  Group8(uint8_t* p, int valid, __m256i xBits) : P(p), Valid(valid), XBits(xBits) {}
  __m256i Load() const {
    const __m256i v = Valid == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P))
                                 : _mm256_maskload_epi32(reinterpret_cast<const int*>(P), LaneMask8(0xFFu >> (8 - Valid)));
    return _mm256_or_si256(v, XBits);
  }
  // Writes the lanes set in mask (all of them inside the row): a group inside the row whole,
  // with the other lanes' old values (a masked store is slow on some processors; the workers'
  // strips begin at multiples of eight pixels, so no other thread draws into the group).
  void Store(__m256i argb, unsigned mask) const {
    argb = _mm256_or_si256(argb, XBits);
    if (mask == 0xFFu) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(P), argb);
    } else if (Valid == 8) {
      const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(P), _mm256_blendv_epi8(old, argb, LaneMask8(mask)));
    } else {
      _mm256_maskstore_epi32(reinterpret_cast<int*>(P), LaneMask8(mask), argb);
    }
  }
};

template <RectCombine K, uint32_t Format, bool Blend>
void Row(const RectRowParams& p, uint8_t* dstRow, const uint8_t* texRow, int first, int last) {
  const __m256i maskU = _mm256_set1_epi32(p.MaskU);
  const __m256i xBits = _mm256_set1_epi32(p.XBits ? int(0xFF000000u) : 0);
  const Px8 diffuse = Splat8(p.Diffuse);
  const Px8 tfactor = Dot3Operand8(Splat8(p.TextureFactor));
  const __m256i alphaLane = AlphaLanes8();
  const Px8 diffuseColor{_mm256_andnot_si256(alphaLane, diffuse.Lo), _mm256_andnot_si256(alphaLane, diffuse.Hi)};
  const int alphaMode = p.Dot3AlphaMode;
  const __m256i doubled = _mm256_or_si256(
      p.Dot3Color2X ? _mm256_andnot_si256(alphaLane, _mm256_set1_epi16(-1)) : _mm256_setzero_si256(),
      alphaMode == 1 ? alphaLane : _mm256_setzero_si256());
  const bool anyDoubled = p.Dot3Color2X || alphaMode == 1;
  const __m256i alphaRef = _mm256_set1_epi32(int(p.AlphaRef & 0xFF));

  for (int gx = first & ~7; gx <= last; gx += 8) {
    unsigned lanes = 0xFFu;
    if (gx < first) lanes &= 0xFFu << (first - gx);
    if (gx + 7 > last) lanes &= 0xFFu >> (gx + 7 - last);
    lanes &= 0xFFu;
    const Group8 g(dstRow + size_t(gx) * 4, gx + 8 <= p.TargetWidth ? 8 : p.TargetWidth - gx, xBits);

    const __m256i tex = Fetch8<Format>(p, texRow, gx, maskU);
    if (p.ZeroKills) {
      const __m256i zeroAlpha = _mm256_cmpeq_epi32(_mm256_srli_epi32(tex, 24), _mm256_setzero_si256());
      const unsigned zero = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(zeroAlpha)));
      if ((zero & lanes) == lanes) {
        if (p.ZeroWrites) g.Store(g.Load(), lanes);
        continue;
      }
    }

    Px8 src;
    if constexpr (K == RectCombine::ModulateTexture) {
      src = Mul8x(Widen8(tex), diffuse);
    } else if constexpr (K == RectCombine::SelectTexture) {
      src = Widen8(tex);
    } else {
      const Px8 texel = Widen8(tex);
      const Px8 dot = DotProduct3WithOperand8(texel, tfactor);
      if (alphaMode <= 1) {
        const Px8 merged{_mm256_or_si256(diffuseColor.Lo, _mm256_and_si256(alphaLane, texel.Lo)),
                         _mm256_or_si256(diffuseColor.Hi, _mm256_and_si256(alphaLane, texel.Hi))};
        src = Mul8x(merged, dot);
      } else {
        src = MergeAlpha8(Mul8x(diffuse, dot), alphaMode == 2 ? texel : dot);
      }
      if (anyDoubled) {
        src = {Min255x(_mm256_add_epi16(src.Lo, _mm256_and_si256(src.Lo, doubled))),
               Min255x(_mm256_add_epi16(src.Hi, _mm256_and_si256(src.Hi, doubled)))};
      }
    }
    __m256i out = Narrow8(src);
    if (p.AlphaTest) {
      lanes &= unsigned(_mm256_movemask_ps(
          _mm256_castsi256_ps(CompareMask8(p.AlphaFunc, _mm256_srli_epi32(out, 24), alphaRef))));
      if (!lanes) continue;
    }
    if constexpr (Blend) {
      const Px8 d = Widen8(g.Load());
      const Px8 a{ReplicateAlpha8(src.Lo), ReplicateAlpha8(src.Hi)};
      const Px8 s1 = Mul8x(src, a), d1 = Mul8x(d, Complement8(a));
      out = Narrow8({_mm256_add_epi16(s1.Lo, d1.Lo), _mm256_add_epi16(s1.Hi, d1.Hi)});
    }
    g.Store(out, lanes);
  }
}

template <RectCombine K, bool Blend>
RectRowFn ForFormat(uint32_t format) {
  switch (format) {
    case FormatA8R8G8B8: return &Row<K, FormatA8R8G8B8, Blend>;
    case FormatX8R8G8B8: return &Row<K, FormatX8R8G8B8, Blend>;
    case FormatA4R4G4B4: return &Row<K, FormatA4R4G4B4, Blend>;
    default: return nullptr;
  }
}

template <RectCombine K>
RectRowFn ForKernel(uint32_t format, bool blend) {
  return blend ? ForFormat<K, true>(format) : ForFormat<K, false>(format);
}

}  // namespace
}  // namespace qm::raster::hal

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace qm::raster::hal {

RectRowFn ChooseWideRectRow(RectCombine combine, uint32_t textureFormat, bool blend) {
  if (!wideRowsEnabled.load(std::memory_order_relaxed) || !ProcessorHasWideIntegers()) return nullptr;
  switch (combine) {
    case RectCombine::ModulateTexture: return ForKernel<RectCombine::ModulateTexture>(textureFormat, blend);
    case RectCombine::SelectTexture: return ForKernel<RectCombine::SelectTexture>(textureFormat, blend);
    case RectCombine::Dot3: return ForKernel<RectCombine::Dot3>(textureFormat, blend);
    default: return nullptr;
  }
}

void SetWideRectRowsEnabled(bool enabled) { wideRowsEnabled.store(enabled, std::memory_order_relaxed); }

}  // namespace qm::raster::hal
