// The screen-space guard band: pre-transformed triangles are made safe here before they reach a
// back end. Triangles with a non-finite position or a reciprocal w that is not positive are
// dropped; triangles reaching beyond the guard band are clipped to it (the back ends' fixed-point
// arithmetic is sized for it); texture coordinates are kept finite and bounded.
#pragma once

#include "platform/d3d8/raster/backend.h"

#include <emmintrin.h>

#include <limits>
#include <vector>

namespace qm::d3d8 {

// The guard band the device capabilities report (caps.cpp) and the clipping here enforces.
inline constexpr float GuardBand = 8192.0f;
// Texture coordinates beyond this magnitude are clamped to it.
inline constexpr float TexCoordLimit = 65536.0f;

// Appends the safe form of triangle (a, b, c) to out: nothing, the triangle itself, or the
// triangles of its clipped polygon. The caller has already sanitized texture coordinates.
void AppendSafeTriangle(const qm::raster::Vertex& a, const qm::raster::Vertex& b,
                        const qm::raster::Vertex& c, std::vector<qm::raster::Vertex>& out);

// The same for line (a, b): nothing, the line itself, or the part of it inside the guard band.
void AppendSafeLine(const qm::raster::Vertex& a, const qm::raster::Vertex& b,
                    std::vector<qm::raster::Vertex>& out);

// True when a vertex with this x, y, z and rhw (in that order) can go to the back end
// unchanged, so that a triangle of three such needs no clipping: x and y inside the guard band,
// finite z and rhw, rhw > 0. Comparisons with NaN are false, so the bounds reject NaN too. All
// four at once for the decoding loop, where nearly every vertex passes.
inline bool PositionIsPlain(__m128 position) {
  const __m128 magnitude = _mm_and_ps(position, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  const float kMaxFloat = std::numeric_limits<float>::max();
  const __m128 bounds = _mm_setr_ps(GuardBand, GuardBand, kMaxFloat, kMaxFloat);
  const int inside = _mm_movemask_ps(_mm_cmple_ps(magnitude, bounds));
  const int positive = _mm_movemask_ps(_mm_cmpgt_ps(position, _mm_setzero_ps()));
  return inside == 0xF && (positive & 0x8) != 0;
}

}  // namespace qm::d3d8
