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

// True when the triangle can go to the back end unchanged.
bool TriangleIsPlain(const qm::raster::Vertex& a, const qm::raster::Vertex& b,
                     const qm::raster::Vertex& c);

}  // namespace qm::d3d8
