// The SIMD path's walk over the part of a triangle inside a tile: rows of four-pixel groups
// aligned to multiples of four, each row's covered interval from exact integer edge bounds.
// Shared by the general SIMD shader and the kernels specialised per state.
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

// floor(a / d) for d > 0.
inline int64_t FloorDiv(int64_t a, int64_t d) {
  const int64_t q = a / d;
  return (a % d != 0 && a < 0) ? q - 1 : q;
}

// One edge as a bound on the column, row by row. For one sample at the pixel centre, E >= 0
// exactly when F = Dx * j - Dy * i + floor(C / 256) >= 0 (E is 256 times an integer plus C).
// With N(j) = Dx * j + floor(C / 256): Dy > 0 gives i <= floor(N / Dy), Dy < 0 gives
// i >= -floor(N / -Dy), Dy == 0 gives the whole row when N >= 0. floor(N / D) is stepped from
// row to row with its remainder, so every bound is exact.
struct EdgeBound {
  int Kind;        // +1 upper bound, -1 lower bound, 0 row test
  int64_t D;       // |Dy|
  int64_t Q, R;    // floor(N / D) and N - Q * D (Kind != 0); N itself in Q (Kind == 0)
  int64_t StepQ, StepR;

  void Start(const EdgeFunction& e, int64_t j) {
    const int64_t n = e.Dx * j + FloorDiv(e.C, 256);
    if (e.Dy == 0) {
      Kind = 0;
      Q = n;
      StepQ = e.Dx;
      return;
    }
    Kind = e.Dy > 0 ? 1 : -1;
    D = e.Dy > 0 ? e.Dy : -e.Dy;
    Q = FloorDiv(n, D);
    R = n - Q * D;
    StepQ = FloorDiv(e.Dx, D);
    StepR = e.Dx - StepQ * D;
  }
  void NextRow() {
    Q += StepQ;
    if (Kind == 0) return;
    R += StepR;
    if (R >= D) {
      R -= D;
      ++Q;
    }
  }
};

}  // namespace walk_detail

// Calls row(j, first, last) for every row j whose covered pixels inside the tile and the
// triangle's box are the non-empty interval first..last: the interval that the three edge bounds
// leave (a row of a triangle is convex).
template <typename Row>
inline void WalkRows(const TriangleSetup& t, const Rect& tile, Row&& row) {
  using namespace walk_detail;
  const int x0 = std::max(t.MinX, tile.X1), x1 = std::min(t.MaxX, tile.X2 - 1);
  const int y0 = std::max(t.MinY, tile.Y1), y1 = std::min(t.MaxY, tile.Y2 - 1);
  if (x0 > x1 || y0 > y1) return;
  EdgeBound e[3];
  for (int k = 0; k < 3; ++k) e[k].Start(t.Edges[k], y0);
  for (int j = y0; j <= y1; ++j) {
    int64_t lo = x0, hi = x1;
    bool empty = false;
    for (int k = 0; k < 3; ++k) {
      if (e[k].Kind > 0) {
        hi = std::min(hi, e[k].Q);
      } else if (e[k].Kind < 0) {
        lo = std::max(lo, -e[k].Q);
      } else {
        empty |= e[k].Q < 0;
      }
      e[k].NextRow();
    }
    if (!empty && lo <= hi) row(j, int(lo), int(hi));
  }
}

// The lanes of the group at gx (a multiple of four) that lie in first..last.
inline unsigned GroupLanes(int gx, int first, int last) {
  unsigned lanes = 0xFu;
  if (gx < first) lanes &= 0xFu << (first - gx);
  if (gx + 3 > last) lanes &= 0xFu >> (gx + 3 - last);
  return lanes;
}

// Calls shade(gx, j, lanes) for every group of pixels gx..gx+3 (gx a multiple of four) on row j
// that has a covered pixel inside the tile and the triangle's box; lanes has bit k set for pixel
// gx + k.
template <typename Shade>
inline void WalkTriangle(const TriangleSetup& t, const Rect& tile, Shade&& shade) {
  WalkRows(t, tile, [&](int j, int first, int last) {
    for (int gx = first & ~3; gx <= last; gx += 4) shade(gx, j, GroupLanes(gx, first, last));
  });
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
