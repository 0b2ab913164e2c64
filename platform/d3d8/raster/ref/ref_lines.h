// One-pixel lines by the reference rules (written at the top of ref_lines.cpp), drawn through the
// reference pixel pipeline. The fast back end draws its lines here too.
#pragma once

#include <functional>

#include "platform/d3d8/raster/backend.h"

namespace qm::raster::ref {

using LinePixelFn = std::function<void(int i, int j)>;

// Calls pixel(i, j) for each pixel the line from a to b covers, in order from a, the end pixel
// only when lastPixel is set. Not cut to any target.
void LinePixels(const Vertex& a, const Vertex& b, bool lastPixel, const LinePixelFn& pixel);

// Draws vertexCount / 2 lines (vertices 2i, 2i + 1) into the target.
void DrawLines(const Target& target, const DrawState& state, const Vertex* vertices, int vertexCount,
               bool lastPixel);

}  // namespace qm::raster::ref
