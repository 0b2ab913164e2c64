// The screen-space guard band: pre-transformed triangles are made safe here before they reach a
// back end. Triangles with a non-finite position or a reciprocal w that is not positive are
// dropped; triangles reaching beyond the guard band are clipped to it (the back ends' fixed-point
// arithmetic is sized for it); texture coordinates are kept finite and bounded.
#pragma once

#include "platform/d3d8/raster/backend.h"

#include <vector>

namespace qm::d3d8 {

// Matches the guard band the device capabilities report.
inline constexpr float GuardBand = 8192.0f;
// Texture coordinates beyond this magnitude are clamped to it.
inline constexpr float TexCoordLimit = 65536.0f;

// Appends the safe form of triangle (a, b, c) to out: nothing, the triangle itself, or the
// triangles of its clipped polygon. The caller has already sanitized texture coordinates.
void AppendSafeTriangle(const qm::raster::Vertex& a, const qm::raster::Vertex& b,
                        const qm::raster::Vertex& c, std::vector<qm::raster::Vertex>& out);

// True when the vertex can go to the back end unchanged, so that a triangle of three such needs
// no clipping: finite z and rhw, rhw > 0, x and y inside the guard band (comparisons with NaN
// are false, so the band rejects NaN too). Without branches for the decoding loop, where nearly
// every vertex passes.
inline bool VertexIsPlain(const qm::raster::Vertex& v) {
  constexpr float kMaxFloat = 3.40282346638528859812e+38f;
  return (v.X >= -GuardBand) & (v.X <= GuardBand) & (v.Y >= -GuardBand) & (v.Y <= GuardBand) &
         (v.Z >= -kMaxFloat) & (v.Z <= kMaxFloat) & (v.Rhw > 0.0f) & (v.Rhw <= kMaxFloat);
}

}  // namespace qm::d3d8
