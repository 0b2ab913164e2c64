// The reference pixel pipeline over a resolved draw (rules at the top of ref_rasterizer.cpp). It
// defines every pixel; the fast back end calls it for every state its SIMD paths decline.
#pragma once

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/resolved_state.h"

namespace qm::raster::ref {

// Draws the part of a prepared triangle inside `area` ([X1, X2) x [Y1, Y2)), pixel by pixel.
void DrawTriangle(const ResolvedDraw& draw, const PreparedTriangle& tri, const Rect& area);

// Shades pixel (i, j) from the planes of `tri` and writes the samples set in `mask`: everything
// after coverage (stages, specular, fog, alpha test, stencil, depth, blend, write). The caller has
// cut (i, j) to the target and the clip rectangle.
void DrawPixel(const ResolvedDraw& draw, const PreparedTriangle& tri, int i, int j, unsigned mask);

}  // namespace qm::raster::ref
