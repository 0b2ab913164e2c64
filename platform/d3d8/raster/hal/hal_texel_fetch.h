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
inline __m128i FetchWrapped(const SimdSampler& sm, __m128 u, __m128 v) {
  const __m128i iu = _mm_and_si128(FloorToTexel(_mm_mul_ps(u, _mm_set1_ps(float(sm.Width)))),
                                   _mm_set1_epi32(sm.MaskU));
  const __m128i iv = _mm_and_si128(FloorToTexel(_mm_mul_ps(v, _mm_set1_ps(float(sm.Height)))),
                                   _mm_set1_epi32(sm.MaskV));
  constexpr int bpp = Format == FormatA4R4G4B4 ? 2 : 4;
  // (iu, iv) as 16-bit pairs times (bpp, pitch): iu * bpp + iv * pitch per lane.
  const __m128i off = _mm_madd_epi16(_mm_or_si128(iu, _mm_slli_epi32(iv, 16)),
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
    const __m128i p = _mm_set_epi32(int(t3), int(t2), int(t1), int(t0));
    if constexpr (Format == FormatX8R8G8B8) return _mm_or_si128(p, _mm_set1_epi32(int(0xFF000000u)));
    return p;
  } else {
    uint16_t t0, t1, t2, t3;
    std::memcpy(&t0, base + o0, 2);
    std::memcpy(&t1, base + o1, 2);
    std::memcpy(&t2, base + o2, 2);
    std::memcpy(&t3, base + o3, 2);
    return DecodeA4R4G4B4(_mm_set_epi32(t3, t2, t1, t0));
  }
}

inline __m128i FetchWrappedAny(const SimdSampler& sm, __m128 u, __m128 v) {
  switch (sm.Format) {
    case FormatA8R8G8B8: return FetchWrapped<FormatA8R8G8B8>(sm, u, v);
    case FormatX8R8G8B8: return FetchWrapped<FormatX8R8G8B8>(sm, u, v);
    default: return FetchWrapped<FormatA4R4G4B4>(sm, u, v);
  }
}

}  // namespace qm::raster::hal
