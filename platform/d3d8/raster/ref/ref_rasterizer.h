// The reference pixel pipeline over a resolved draw (rules at the top of ref_rasterizer.cpp). It
// defines every pixel; the fast back end calls it for every state its SIMD paths decline.
#pragma once

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/resolved_state.h"

namespace qm::raster::ref {

// Draws the part of a prepared triangle inside `area` ([X1, X2) x [Y1, Y2)), pixel by pixel.
void DrawTriangle(const ResolvedDraw& draw, const PreparedTriangle& tri, const Rect& area);

}  // namespace qm::raster::ref
