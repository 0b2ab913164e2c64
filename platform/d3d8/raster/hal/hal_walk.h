// The SIMD path's walk over the part of a triangle inside a tile: rows of four-pixel groups
// aligned to multiples of four, coverage from the edge functions reduced to whole pixels in
// 32-bit lanes. Shared by the general SIMD shader and the kernels specialised per state.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/raster/hal/hal_draw.h"

namespace qm::raster::hal {

// An attribute plane in four lanes; Eval is (A + Dx * fx) + Dy * fy in that order, as the
// reference evaluates it, with Dy * fy computed once per row.
struct PlaneV {
  __m128 A, Dx, Dy;
};
inline PlaneV LoadPlane(const Plane& p) {
  return {_mm_set1_ps(p.A), _mm_set1_ps(p.Dx), _mm_set1_ps(p.Dy)};
}
inline __m128 EvalPlane(const PlaneV& p, __m128 fx, __m128 fy) {
  return _mm_add_ps(_mm_add_ps(p.A, _mm_mul_ps(p.Dx, fx)), _mm_mul_ps(p.Dy, fy));
}

namespace walk_detail {

// For one sample at the pixel centre, E >= 0 exactly when F = Dx * j - Dy * i + floor(C / 256)
// >= 0, since E is 256 times an integer plus C.
struct PixelEdge {
  int64_t Dx, Dy, C;
  int64_t At(int64_t i, int64_t j) const { return Dx * j - Dy * i + C; }
};

inline int64_t FloorDiv256(int64_t a) { return a >= 0 ? a / 256 : -((-a + 255) / 256); }

constexpr int64_t kLaneLimit = int64_t(1) << 30;

}  // namespace walk_detail

// Calls shade(gx, j, lanes) for every group of pixels gx..gx+3 on row j that has a covered pixel
// inside the tile and the triangle's box; lanes has bit k set for pixel gx + k. Returns false,
// having called nothing, when an edge value could leave 32 bits.
template <typename Shade>
inline bool WalkTriangle(const TriangleSetup& t, const Rect& tile, Shade&& shade) {
  using namespace walk_detail;
  const int x0 = std::max(t.MinX, tile.X1), x1 = std::min(t.MaxX, tile.X2 - 1);
  const int y0 = std::max(t.MinY, tile.Y1), y1 = std::min(t.MaxY, tile.Y2 - 1);
  if (x0 > x1 || y0 > y1) return true;
  const int gx0 = x0 & ~3;
  const int xr = x1 + 3;

  // An edge is linear, so the corners of the walked box bound every value the walk meets.
  PixelEdge e[3];
  for (int k = 0; k < 3; ++k) {
    e[k] = {t.Edges[k].Dx, t.Edges[k].Dy, FloorDiv256(t.Edges[k].C)};
    if (e[k].Dx > kLaneLimit || -e[k].Dx > kLaneLimit || 4 * e[k].Dy > kLaneLimit ||
        -4 * e[k].Dy > kLaneLimit) {
      return false;
    }
    const int64_t c[4] = {e[k].At(gx0, y0), e[k].At(xr, y0), e[k].At(gx0, y1), e[k].At(xr, y1)};
    for (int64_t v : c) {
      if (v > kLaneLimit || -v > kLaneLimit) return false;
    }
  }

  __m128i step[3], laneOffset[3];
  for (int k = 0; k < 3; ++k) {
    const int32_t dy = int32_t(e[k].Dy);
    laneOffset[k] = _mm_set_epi32(-3 * dy, -2 * dy, -dy, 0);
    step[k] = _mm_set1_epi32(-4 * dy);
  }
  for (int j = y0; j <= y1; ++j) {
    __m128i f0 = _mm_add_epi32(_mm_set1_epi32(int32_t(e[0].At(gx0, j))), laneOffset[0]);
    __m128i f1 = _mm_add_epi32(_mm_set1_epi32(int32_t(e[1].At(gx0, j))), laneOffset[1]);
    __m128i f2 = _mm_add_epi32(_mm_set1_epi32(int32_t(e[2].At(gx0, j))), laneOffset[2]);
    for (int gx = gx0; gx <= x1; gx += 4) {
      const __m128i any = _mm_or_si128(f0, _mm_or_si128(f1, f2));
      unsigned lanes = ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(any))) & 0xFu;
      f0 = _mm_add_epi32(f0, step[0]);
      f1 = _mm_add_epi32(f1, step[1]);
      f2 = _mm_add_epi32(f2, step[2]);
      if (!lanes) continue;
      if (gx < x0) lanes &= 0xFu << (x0 - gx);
      if (gx + 3 > x1) lanes &= 0xFu >> (gx + 3 - x1);
      if (lanes) shade(gx, j, lanes);
    }
  }
  return true;
}

// Four pixels of a 32-bit target row: whole-vector access when the group lies inside the row,
// lane by lane at a row end that is not a multiple of four.
struct Group32 {
  uint8_t* P;
  bool Full;
  int Valid;  // pixels of the group inside the row

  Group32(uint8_t* row, int gx, int width)
      : P(row + size_t(gx) * 4), Full(gx + 4 <= width), Valid(std::min(4, width - gx)) {}

  __m128i Load() const {
    if (Full) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
    uint32_t v[4] = {0, 0, 0, 0};
    for (int k = 0; k < Valid; ++k) std::memcpy(&v[k], P + 4 * k, 4);
    return _mm_set_epi32(int(v[3]), int(v[2]), int(v[1]), int(v[0]));
  }
  // Writes the lanes set in mask (all of them lie inside the row).
  void Store(__m128i value, unsigned mask) const {
    if (Full) {
      if (mask != 0xF) {
        const __m128i keep = _mm_set_epi32((mask & 8) ? 0 : -1, (mask & 4) ? 0 : -1,
                                           (mask & 2) ? 0 : -1, (mask & 1) ? 0 : -1);
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        value = _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, value));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(P), value);
      return;
    }
    alignas(16) uint32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), value);
    for (int k = 0; k < Valid; ++k) {
      if (mask & (1u << k)) std::memcpy(P + 4 * k, &v[k], 4);
    }
  }
};

}  // namespace qm::raster::hal
