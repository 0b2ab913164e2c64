// Clipping and the step to the back end: triangles of transformed vertices, cut against the near
// and far planes and the user clip planes in clip space, then through the viewport into the back
// end's screen-space records.
#pragma once

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/vertex/transform_light.h"

#include <vector>

namespace qm::d3d8::vertex {

// The back end's record of a vertex through the viewport (its Screen position).
qm::raster::Vertex ToBackend(const ClipVertex& v);

// Appends the back-end vertices of triangle (a, b, c): nothing, the triangle itself, or the
// triangles of its clipped polygon, in the triangle's winding.
void AppendClippedTriangle(const VertexState& state, const ClipVertex& a, const ClipVertex& b,
                           const ClipVertex& c, std::vector<qm::raster::Vertex>& out);

// Appends the back-end vertices of line (a, b): nothing, or its two ends after cutting it against
// the near and far planes, the enabled user planes and the guard band.
void AppendClippedLine(const VertexState& state, const ClipVertex& a, const ClipVertex& b,
                       std::vector<qm::raster::Vertex>& out);

}  // namespace qm::d3d8::vertex
