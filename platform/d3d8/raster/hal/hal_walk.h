// The SIMD paths' walk over the part of a triangle inside a strip: rows of four-pixel groups
// aligned to multiples of four, each row's covered interval from exact integer edge bounds.
// Shared by the general triangles and the textured-rectangle kernels.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/pixel_math.h"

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

// floor(a / d) for d > 0 and |a| < 2^53 (edge values are far smaller): the double quotient is
// within one of the answer, and the remainder puts it right. Cheaper than an integer division,
// which the walk would otherwise do for every edge of every triangle in every band.
inline int64_t FloorDiv(int64_t a, int64_t d) {
  int64_t q = int64_t(__builtin_floor(double(a) / double(d)));
  const int64_t r = a - q * d;
  if (r < 0) --q;
  if (r >= d) ++q;
  return q;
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
    const int64_t n = e.Dx * j + (e.C >> 8);  // arithmetic shift: floor(C / 256)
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

// The interval of the current row inside x0..x1 that the three edge bounds leave, and the bounds
// stepped to the next row; false when the row has no covered pixel.
inline bool RowSpan(EdgeBound (&e)[3], int x0, int x1, int* first, int* last) {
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
  if (empty || lo > hi) return false;
  *first = int(lo);
  *last = int(hi);
  return true;
}

}  // namespace walk_detail

// Calls row(j, first, last) for every row j whose covered pixels inside the strip and the
// triangle's box are the non-empty interval first..last: the interval that the three edge bounds
// leave (a row of a triangle is convex).
template <typename Row>
inline void WalkRows(const TriangleSetup& t, const Rect& strip, Row&& row) {
  using namespace walk_detail;
  const int x0 = std::max(t.MinX, strip.X1), x1 = std::min(t.MaxX, strip.X2 - 1);
  const int y0 = std::max(t.MinY, strip.Y1), y1 = std::min(t.MaxY, strip.Y2 - 1);
  if (x0 > x1 || y0 > y1) return;
  EdgeBound e[3];
  for (int k = 0; k < 3; ++k) e[k].Start(t.Edges[k], y0);
  for (int j = y0; j <= y1; ++j) {
    int first, last;
    if (RowSpan(e, x0, x1, &first, &last)) row(j, first, last);
  }
}

namespace walk_detail {

// Two triangles that are the halves of an axis-aligned rectangle, cut along one diagonal: each
// has one horizontal edge, one vertical edge and the diagonal, the two diagonals are one edge
// in opposite directions (their functions add up to -1, so every sample lies on exactly one
// side) and the boxes agree. A sample is then covered by one of the two exactly when it passes
// the four outer edges, so every row's covered pixels are one interval between the two vertical
// edges, the same on every row that passes the two horizontal ones. Calls row(j, first, last)
// for those rows and returns true; false (nothing called) when the pair is not such a rectangle.
template <typename Row>
inline bool RectangleRows(const TriangleSetup& a, const TriangleSetup& b, const Rect& strip, Row&& row) {
  if (a.MinX != b.MinX || a.MaxX != b.MaxX || a.MinY != b.MinY || a.MaxY != b.MaxY) return false;
  const EdgeFunction* horizontal[2];
  const EdgeFunction* vertical[2];
  const EdgeFunction* diagonal[2];
  const TriangleSetup* halves[2] = {&a, &b};
  for (int h = 0; h < 2; ++h) {
    int nh = 0, nv = 0, nd = 0;
    for (const EdgeFunction& e : halves[h]->Edges) {
      if (e.Dy == 0 && e.Dx != 0) {
        horizontal[h] = &e;
        ++nh;
      } else if (e.Dx == 0 && e.Dy != 0) {
        vertical[h] = &e;
        ++nv;
      } else if (e.Dx != 0 && e.Dy != 0) {
        diagonal[h] = &e;
        ++nd;
      }
    }
    if (nh != 1 || nv != 1 || nd != 1) return false;
  }
  if (diagonal[0]->Dx != -diagonal[1]->Dx || diagonal[0]->Dy != -diagonal[1]->Dy ||
      diagonal[0]->C + diagonal[1]->C != -1) {
    return false;
  }
  const int x0 = std::max(a.MinX, strip.X1), x1 = std::min(a.MaxX, strip.X2 - 1);
  const int y0 = std::max(a.MinY, strip.Y1), y1 = std::min(a.MaxY, strip.Y2 - 1);
  // A vertical edge bounds the column alike on every row (its step is zero).
  EdgeBound v[2];
  v[0].Start(*vertical[0], y0);
  v[1].Start(*vertical[1], y0);
  if (v[0].Kind == v[1].Kind) return false;
  if (x0 > x1 || y0 > y1) return true;
  const EdgeBound& upper = v[0].Kind > 0 ? v[0] : v[1];
  const EdgeBound& lower = v[0].Kind > 0 ? v[1] : v[0];
  const int64_t lo = std::max<int64_t>(x0, -lower.Q), hi = std::min<int64_t>(x1, upper.Q);
  if (lo > hi) return true;
  EdgeBound h0, h1;
  h0.Start(*horizontal[0], y0);
  h1.Start(*horizontal[1], y0);
  for (int j = y0; j <= y1; ++j) {
    if (h0.Q >= 0 && h1.Q >= 0) row(j, int(lo), int(hi));
    h0.Q += h0.StepQ;
    h1.Q += h1.StepQ;
  }
  return true;
}

}  // namespace walk_detail

// WalkRows over two triangles at once (a rectangle's halves): a row where the two intervals
// meet end to end is one interval; elsewhere each triangle's interval is its own call, the
// first triangle's first, so that a pixel both cover is drawn in the order they were given.
template <typename Row>
inline void WalkRowsPair(const TriangleSetup& a, const TriangleSetup& b, const Rect& strip, Row&& row) {
  using namespace walk_detail;
  struct Side {
    int X0, X1, Y0, Y1;
    EdgeBound E[3];
    void Start(const TriangleSetup& t, const Rect& strip) {
      X0 = std::max(t.MinX, strip.X1);
      X1 = std::min(t.MaxX, strip.X2 - 1);
      Y0 = std::max(t.MinY, strip.Y1);
      Y1 = std::min(t.MaxY, strip.Y2 - 1);
      if (X0 > X1) Y1 = Y0 - 1;  // nothing inside the strip
      if (Y0 <= Y1) {
        for (int k = 0; k < 3; ++k) E[k].Start(t.Edges[k], Y0);
      }
    }
    // The covered interval of row j (rows from Y0 on, one after another).
    bool Span(int j, int* first, int* last) {
      return j >= Y0 && j <= Y1 && RowSpan(E, X0, X1, first, last);
    }
  };
  if (RectangleRows(a, b, strip, row)) return;
  Side sa, sb;
  sa.Start(a, strip);
  sb.Start(b, strip);
  const int y0 = std::min(sa.Y0, sb.Y0), y1 = std::max(sa.Y1, sb.Y1);
  for (int j = y0; j <= y1; ++j) {
    int fa = 0, la = 0, fb = 0, lb = 0;
    const bool ha = sa.Span(j, &fa, &la), hb = sb.Span(j, &fb, &lb);
    if (ha && hb) {
      if (la + 1 == fb) {
        row(j, fa, lb);
      } else if (lb + 1 == fa) {
        row(j, fb, la);
      } else {
        row(j, fa, la);
        row(j, fb, lb);
      }
    } else if (ha) {
      row(j, fa, la);
    } else if (hb) {
      row(j, fb, lb);
    }
  }
}

// The lanes of the group at gx (a multiple of four) that lie in first..last.
inline unsigned GroupLanes(int gx, int first, int last) {
  unsigned lanes = 0xFu;
  if (gx < first) lanes &= 0xFu << (first - gx);
  if (gx + 3 > last) lanes &= 0xFu >> (gx + 3 - last);
  return lanes;
}

namespace walk_detail {

// Small boxes: the three edge functions at the centres of each group's pixels, four lanes of
// 32 bits, stepped by addition from one group and one row to the next. Worth it while a row is a
// few groups; the interval walk's divisions cost more than testing a small box's empty groups.
inline constexpr int kSmallGroups = 8, kSmallRows = 32;

// Calls shade(gx, j, lanes) as WalkTriangle does, for the groups of x0..x1, y0..y1 (a box of at
// most kSmallGroups groups by kSmallRows rows), and returns true; false (nothing called) when an
// edge function leaves 32 bits somewhere in the box. E is linear, so its largest magnitude over
// the box is at a corner: with the corners inside 32 bits, so is every value the steps reach.
template <typename Shade>
inline bool WalkSmall(const TriangleSetup& t, int x0, int x1, int y0, int y1, Shade&& shade) {
  const int gx0 = x0 & ~3, gx1 = x1 & ~3;
  constexpr int64_t kLimit = int64_t(1) << 31;
  __m128i rowValue[3], groupStep[3], rowStep[3];
  for (int k = 0; k < 3; ++k) {
    const EdgeFunction& e = t.Edges[k];
    const int64_t start = e.At(int64_t(gx0) * kSubpixel, int64_t(y0) * kSubpixel);
    const int64_t across = -e.Dy * kSubpixel, down = e.Dx * kSubpixel;  // one pixel right, one row down
    const int64_t spanX = across * (gx1 + 3 - gx0), spanY = down * (y1 - y0);
    const int64_t high = start + std::max<int64_t>(spanX, 0) + std::max<int64_t>(spanY, 0);
    const int64_t low = start + std::min<int64_t>(spanX, 0) + std::min<int64_t>(spanY, 0);
    if (high >= kLimit || low < -kLimit) return false;
    // The steps are taken modulo 2^32 (C++20 conversions and SSE2 additions wrap), so every value
    // reached inside the box is exact even where a step itself would not fit.
    const int32_t s = int32_t(start), a = int32_t(across);
    rowValue[k] = _mm_set_epi32(int32_t(uint32_t(s) + 3u * uint32_t(a)), int32_t(uint32_t(s) + 2u * uint32_t(a)),
                                int32_t(uint32_t(s) + uint32_t(a)), s);
    groupStep[k] = _mm_set1_epi32(int32_t(4u * uint32_t(a)));
    rowStep[k] = _mm_set1_epi32(int32_t(down));
  }
  if (gx1 - gx0 <= 4 && y1 - y0 < 8) {
    // At most two groups by eight rows: the covered lanes gathered into one mask first, eight
    // bits a row, then shaded group by group in the same order, with one loop that branches on
    // the triangle's shape instead of one per row and group.
    const unsigned edge0 = GroupLanes(gx0, x0, x1), edge1 = gx1 > gx0 ? GroupLanes(gx1, x0, x1) : 0u;
    const unsigned inside = edge0 | (edge1 << 4);
    uint64_t mask = 0;
    for (int r = 0; r <= y1 - y0; ++r) {
      const __m128i a = _mm_or_si128(_mm_or_si128(rowValue[0], rowValue[1]), rowValue[2]);
      const __m128i b = _mm_or_si128(_mm_or_si128(_mm_add_epi32(rowValue[0], groupStep[0]),
                                                  _mm_add_epi32(rowValue[1], groupStep[1])),
                                     _mm_add_epi32(rowValue[2], groupStep[2]));
      const unsigned bits = unsigned(_mm_movemask_ps(_mm_castsi128_ps(a))) |
                            (unsigned(_mm_movemask_ps(_mm_castsi128_ps(b))) << 4);
      mask |= uint64_t(~bits & inside) << (8 * r);
      for (int k = 0; k < 3; ++k) rowValue[k] = _mm_add_epi32(rowValue[k], rowStep[k]);
    }
    while (mask) {
      const int at = __builtin_ctzll(mask) & ~3;
      shade(gx0 + (at & 4), y0 + (at >> 3), unsigned(mask >> at) & 0xFu);
      mask &= ~(uint64_t(0xF) << at);
    }
    return true;
  }
  for (int j = y0; j <= y1; ++j) {
    __m128i e0 = rowValue[0], e1 = rowValue[1], e2 = rowValue[2];
    for (int gx = gx0; gx <= gx1; gx += 4) {
      const __m128i outside = _mm_or_si128(_mm_or_si128(e0, e1), e2);  // a sign bit: some E < 0
      const unsigned lanes = ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(outside))) & GroupLanes(gx, x0, x1);
      if (lanes) shade(gx, j, lanes);
      e0 = _mm_add_epi32(e0, groupStep[0]);
      e1 = _mm_add_epi32(e1, groupStep[1]);
      e2 = _mm_add_epi32(e2, groupStep[2]);
    }
    for (int k = 0; k < 3; ++k) rowValue[k] = _mm_add_epi32(rowValue[k], rowStep[k]);
  }
  return true;
}

}  // namespace walk_detail

// Calls shade(gx, j, lanes) for every group of pixels gx..gx+3 (gx a multiple of four) on row j
// that has a covered pixel inside the strip and the triangle's box; lanes has bit k set for pixel
// gx + k. Rows from top to bottom, groups from left to right.
template <typename Shade>
inline void WalkTriangle(const TriangleSetup& t, const Rect& strip, Shade&& shade) {
  const int x0 = std::max(t.MinX, strip.X1), x1 = std::min(t.MaxX, strip.X2 - 1);
  const int y0 = std::max(t.MinY, strip.Y1), y1 = std::min(t.MaxY, strip.Y2 - 1);
  if (x0 > x1 || y0 > y1) return;
  if ((x1 >> 2) - (x0 >> 2) < walk_detail::kSmallGroups && y1 - y0 < walk_detail::kSmallRows &&
      walk_detail::WalkSmall(t, x0, x1, y0, y1, shade)) {
    return;
  }
  WalkRows(t, strip, [&](int j, int first, int last) {
    for (int gx = first & ~3; gx <= last; gx += 4) shade(gx, j, GroupLanes(gx, first, last));
  });
}

// Four pixels of a colour-target row, read as ARGB (alpha 255 where the format has none) and
// written from ARGB the way EncodePixel writes: X bits as ones, 16-bit formats truncated after
// the ordered dither (the row's per-lane offsets, zero without dithering). Whole-vector access
// when the group lies inside the row, lane by lane at a row end that is not a multiple of four.
// 32-bit lane masks: lane k all ones when bit k is set.
inline __m128i LaneMask32(unsigned mask) {
  alignas(16) static const int32_t kMasks[16][4] = {
      {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},
      {0, 0, -1, 0},  {-1, 0, -1, 0},  {0, -1, -1, 0},  {-1, -1, -1, 0},
      {0, 0, 0, -1},  {-1, 0, 0, -1},  {0, -1, 0, -1},  {-1, -1, 0, -1},
      {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1}};
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks[mask & 15]));
}

// Bits: 32 for A8R8G8B8 / X8R8G8B8, 16 for R5G6B5 / X1R5G5B5 (the format picks within).
template <int Bits>
struct TargetGroupT {
  uint8_t* P;
  uint32_t Format;
  bool Full;
  int Valid;  // pixels of the group inside the row
  __m128i Dither;
  __m128i XBits;  // X8R8G8B8: the X bits, read as alpha 255 and stored as ones

  TargetGroupT(uint8_t* row, int gx, int width, uint32_t format, __m128i dither)
      : P(row + size_t(gx) * (Bits / 8)),
        Format(format),
        Full(gx + 4 <= width),
        Valid(std::min(4, width - gx)),
        Dither(dither),
        XBits(_mm_set1_epi32(format == FormatX8R8G8B8 ? int(0xFF000000u) : 0)) {}

  __m128i Load() const {
    if constexpr (Bits == 32) {
      __m128i v;
      if (Full) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
      } else {
        uint32_t t[4] = {0, 0, 0, 0};
        for (int k = 0; k < Valid; ++k) std::memcpy(&t[k], P + 4 * k, 4);
        v = _mm_set_epi32(int(t[3]), int(t[2]), int(t[1]), int(t[0]));
      }
      return _mm_or_si128(v, XBits);
    } else {
      __m128i v;
      if (Full) {
        v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(P)), _mm_setzero_si128());
      } else {
        uint16_t t[4] = {0, 0, 0, 0};
        for (int k = 0; k < Valid; ++k) std::memcpy(&t[k], P + 2 * k, 2);
        v = _mm_set_epi32(t[3], t[2], t[1], t[0]);
      }
      const __m128i m5 = _mm_set1_epi32(31);
      __m128i r, g;
      const __m128i b = _mm_and_si128(v, m5);
      if (Format == FormatR5G6B5) {
        r = _mm_and_si128(_mm_srli_epi32(v, 11), m5);
        g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(63));
        g = _mm_or_si128(_mm_slli_epi32(g, 2), _mm_srli_epi32(g, 4));
      } else {
        r = _mm_and_si128(_mm_srli_epi32(v, 10), m5);
        g = _mm_and_si128(_mm_srli_epi32(v, 5), m5);
        g = _mm_or_si128(_mm_slli_epi32(g, 3), _mm_srli_epi32(g, 2));
      }
      r = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
      const __m128i bb = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
      return _mm_or_si128(_mm_or_si128(bb, _mm_slli_epi32(g, 8)),
                          _mm_or_si128(_mm_slli_epi32(r, 16), _mm_set1_epi32(int(0xFF000000u))));
    }
  }

  // Writes the lanes set in mask (all of them lie inside the row).
  void Store(__m128i argb, unsigned mask) const {
    if constexpr (Bits == 32) {
      argb = _mm_or_si128(argb, XBits);
      if (Full) {
        if (mask != 0xF) {
          const __m128i write = LaneMask32(mask);
          const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
          argb = _mm_or_si128(_mm_and_si128(write, argb), _mm_andnot_si128(write, old));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(P), argb);
        return;
      }
      alignas(16) uint32_t t[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(t), argb);
      for (int k = 0; k < Valid; ++k) {
        if (mask & (1u << k)) std::memcpy(P + 4 * k, &t[k], 4);
      }
    } else {
      // Reduce(): the dither offset added with saturation, then truncation.
      const __m128i x = _mm_adds_epu8(argb, Dither);
      const __m128i m5 = _mm_set1_epi32(31);
      const __m128i b5 = _mm_and_si128(_mm_srli_epi32(x, 3), m5);
      const __m128i r5 = _mm_and_si128(_mm_srli_epi32(x, 19), m5);
      __m128i v;
      if (Format == FormatR5G6B5) {
        const __m128i g6 = _mm_and_si128(_mm_srli_epi32(x, 10), _mm_set1_epi32(63));
        v = _mm_or_si128(_mm_or_si128(b5, _mm_slli_epi32(g6, 5)), _mm_slli_epi32(r5, 11));
      } else {
        const __m128i g5 = _mm_and_si128(_mm_srli_epi32(x, 11), m5);
        v = _mm_or_si128(_mm_or_si128(b5, _mm_slli_epi32(g5, 5)),
                         _mm_or_si128(_mm_slli_epi32(r5, 10), _mm_set1_epi32(0x8000)));
      }
      // Four 16-bit values in the low half (packs_epi32 is signed, hence the offset).
      const __m128i bias = _mm_set1_epi32(0x8000);
      const __m128i p16 = _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_sub_epi32(v, bias)),
                                        _mm_set1_epi16(int16_t(0x8000)));
      if (Full) {
        __m128i out = p16;
        if (mask != 0xF) {
          const __m128i write32 = LaneMask32(mask);
          const __m128i write = _mm_packs_epi32(write32, write32);  // -1 and 0 survive the packing
          const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P));
          out = _mm_or_si128(_mm_and_si128(write, p16), _mm_andnot_si128(write, old));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(P), out);
        return;
      }
      alignas(16) uint16_t t[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(t), p16);
      for (int k = 0; k < Valid; ++k) {
        if (mask & (1u << k)) std::memcpy(P + 2 * k, &t[k], 2);
      }
    }
  }
};

// Calls f with std::integral_constant<int, 32 or 16>: the pixel width of the target's format.
template <typename F>
inline auto WithTargetBits(uint32_t format, F&& f) {
  if (format == FormatR5G6B5 || format == FormatX1R5G5B5) return f(std::integral_constant<int, 16>{});
  return f(std::integral_constant<int, 32>{});
}

// The per-lane dither offsets of row j for a group aligned to four pixels (lane k is column
// k mod 4): d = (m << (8 - bits)) >> 4 per channel, m from the 4 x 4 matrix; zero without
// dithering or on 32-bit formats.
inline __m128i DitherRow(bool dither, uint32_t format, int j) {
  if (!dither || (format != FormatR5G6B5 && format != FormatX1R5G5B5)) return _mm_setzero_si128();
  uint32_t lane[4];
  for (int k = 0; k < 4; ++k) {
    const uint32_t m = uint32_t(kDitherMatrix[j & 3][k]);
    const uint32_t d5 = (m << 3) >> 4, d6 = (m << 2) >> 4;
    const uint32_t g = format == FormatR5G6B5 ? d6 : d5;
    lane[k] = d5 | (g << 8) | (d5 << 16);
  }
  return _mm_set_epi32(int(lane[3]), int(lane[2]), int(lane[1]), int(lane[0]));
}

}  // namespace qm::raster::hal
