// Point sampling of four texels for the SIMD path: the texel index as the reference computes it
// (floor(u * W), limited to +-2^24), wrapped with a mask on power-of-two sizes, the byte offsets
// in one multiply-add, four scalar loads, and the format's expansion to ARGB in the lanes.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/hal/hal_simd.h"

namespace qm::raster::hal {

// Whether FetchWrapped can read the sampler: power-of-two wrapping, sizes and pitch small enough
// for 16-bit multiplies, and a format it expands.
inline bool CanFetchWrapped(const SimdSampler& sm) {
  return sm.Pixels && sm.WrapPow2 && sm.Width <= 32767 && sm.Height <= 32767 && sm.Pitch > 0 &&
         sm.Pitch <= 32767 &&
         (sm.Format == FormatA8R8G8B8 || sm.Format == FormatX8R8G8B8 || sm.Format == FormatA4R4G4B4);
}

template <uint32_t Format>
constexpr int TexelBytes() {
  return Format == FormatA4R4G4B4 ? 2 : 4;
}

// The wrapped texel indices of four (u, v).
struct TexelIndex {
  __m128i U, V;
};
inline TexelIndex WrappedIndex(const SimdSampler& sm, __m128 u, __m128 v) {
  return {_mm_and_si128(FloorToTexel(_mm_mul_ps(u, _mm_set1_ps(float(sm.Width)))), _mm_set1_epi32(sm.MaskU)),
          _mm_and_si128(FloorToTexel(_mm_mul_ps(v, _mm_set1_ps(float(sm.Height)))), _mm_set1_epi32(sm.MaskV))};
}

// Four texels as stored: 32-bit formats one per 32-bit lane, 16-bit ones packed in the low
// 64 bits; gathered one by one.
template <uint32_t Format>
inline __m128i GatherRaw(const SimdSampler& sm, const TexelIndex& ix) {
  constexpr int bpp = TexelBytes<Format>();
  // (u, v) as 16-bit pairs times (bpp, pitch): u * bpp + v * pitch per lane.
  const __m128i off = _mm_madd_epi16(_mm_or_si128(ix.U, _mm_slli_epi32(ix.V, 16)),
                                     _mm_set1_epi32(bpp | (sm.Pitch << 16)));
  const uint8_t* base = sm.Pixels;
  const int o0 = _mm_cvtsi128_si32(off);
  const int o1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(off, 1));
  const int o2 = _mm_cvtsi128_si32(_mm_shuffle_epi32(off, 2));
  const int o3 = _mm_cvtsi128_si32(_mm_shuffle_epi32(off, 3));
  if constexpr (bpp == 4) {
    uint32_t t0, t1, t2, t3;
    std::memcpy(&t0, base + o0, 4);
    std::memcpy(&t1, base + o1, 4);
    std::memcpy(&t2, base + o2, 4);
    std::memcpy(&t3, base + o3, 4);
    return _mm_set_epi32(int(t3), int(t2), int(t1), int(t0));
  } else {
    uint16_t t0, t1, t2, t3;
    std::memcpy(&t0, base + o0, 2);
    std::memcpy(&t1, base + o1, 2);
    std::memcpy(&t2, base + o2, 2);
    std::memcpy(&t3, base + o3, 2);
    return _mm_set_epi16(0, 0, 0, 0, int16_t(t3), int16_t(t2), int16_t(t1), int16_t(t0));
  }
}

// Four consecutive texels of one row, starting at `row` (already offset to the first texel).
template <uint32_t Format>
inline __m128i LoadRawRun(const uint8_t* first) {
  if constexpr (TexelBytes<Format>() == 4) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
  } else {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
  }
}

// The visible part of texels a..b of one row (0 <= a <= b < width): the first and the last texel
// whose alpha is not 0, found from either end, 16 bytes at a time; false when there is none.
// A format without alpha is visible everywhere.
template <uint32_t Format>
__attribute__((always_inline)) inline bool VisibleBounds(const uint8_t* row, int a, int b, int* visibleFirst,
                                                         int* visibleLast) {
  if constexpr (Format == FormatX8R8G8B8) {
    *visibleFirst = a;
    *visibleLast = b;
    return true;
  } else {
    constexpr int bpp = TexelBytes<Format>();
    constexpr int perLoad = 16 / bpp;
    const __m128i alpha = Format == FormatA4R4G4B4 ? _mm_set1_epi16(int16_t(0xF000)) : _mm_set1_epi32(int(0xFF000000u));
    // Bit k * bpp + bpp - 1 of the result set when texel k of the load has alpha.
    auto visible = [&](int k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(k) * bpp));
      return unsigned(~_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, alpha), _mm_setzero_si128()))) & 0xFFFFu;
    };
    auto texelVisible = [&](int k) {
      uint32_t t = 0;
      std::memcpy(&t, row + size_t(k) * bpp, size_t(bpp));
      return Format == FormatA4R4G4B4 ? (t & 0xF000) != 0 : (t >> 24) != 0;
    };
    int first = -1;
    int k = a;
    // Two loads a step until a visible texel is near (rows of mostly transparent texels are common).
    for (; k + 2 * perLoad - 1 <= b; k += 2 * perLoad) {
      const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(k) * bpp)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(k + perLoad) * bpp)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, alpha), _mm_setzero_si128())) != 0xFFFF) break;
    }
    for (; k + perLoad - 1 <= b; k += perLoad) {
      if (const unsigned m = visible(k)) {
        first = k + __builtin_ctz(m) / bpp;
        break;
      }
    }
    if (first < 0) {
      if (b - a + 1 >= perLoad) {
        // The last load ends at b; what it shares with the ones before is transparent.
        const unsigned m = visible(b - perLoad + 1);
        if (!m) return false;
        first = b - perLoad + 1 + __builtin_ctz(m) / bpp;
      } else {
        for (; k <= b && first < 0; ++k) {
          if (texelVisible(k)) first = k;
        }
        if (first < 0) return false;
      }
    }
    int last = -1;
    k = b;
    for (; k - perLoad + 1 >= first; k -= perLoad) {
      if (const unsigned m = visible(k - perLoad + 1)) {
        last = k - perLoad + 1 + (31 - __builtin_clz(m)) / bpp;
        break;
      }
    }
    if (last < 0 && k - perLoad + 1 >= a) {
      // A load ending at k: its texels before `first` are transparent, and `first` is not.
      const unsigned m = visible(k - perLoad + 1);
      last = k - perLoad + 1 + (31 - __builtin_clz(m)) / bpp;
    }
    for (; last < 0; --k) {
      if (texelVisible(k)) last = k;  // ends at `first` at the latest
    }
    *visibleFirst = first;
    *visibleLast = last;
    return true;
  }
}

// Stored texels to ARGB.
template <uint32_t Format>
inline __m128i DecodeRaw(__m128i raw) {
  if constexpr (Format == FormatX8R8G8B8) {
    return _mm_or_si128(raw, _mm_set1_epi32(int(0xFF000000u)));
  } else if constexpr (Format == FormatA4R4G4B4) {
    // Each byte holds two nibbles (G:B, A:R); spread them to bytes B, G, R, A and replicate.
    const __m128i n = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(raw, n), high = _mm_and_si128(_mm_srli_epi16(raw, 4), n);
    const __m128i x = _mm_unpacklo_epi8(low, high);
    return _mm_or_si128(x, _mm_slli_epi16(x, 4));  // nibbles below 16: no carry between bytes
  } else {
    return raw;
  }
}

template <uint32_t Format>
inline __m128i FetchWrapped(const SimdSampler& sm, __m128 u, __m128 v) {
  return DecodeRaw<Format>(GatherRaw<Format>(sm, WrappedIndex(sm, u, v)));
}

inline __m128i FetchWrappedAny(const SimdSampler& sm, __m128 u, __m128 v) {
  switch (sm.Format) {
    case FormatA8R8G8B8: return FetchWrapped<FormatA8R8G8B8>(sm, u, v);
    case FormatX8R8G8B8: return FetchWrapped<FormatX8R8G8B8>(sm, u, v);
    default: return FetchWrapped<FormatA4R4G4B4>(sm, u, v);
  }
}

}  // namespace qm::raster::hal
