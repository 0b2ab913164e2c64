// The reference triangle walk and pixel pipeline (rules at the top of ref_rasterizer.cpp).
#pragma once

#include "platform/d3d8/raster/backend.h"

namespace qm::raster {

// Draws one triangle with every pixel rule; the state has been checked by the caller only for
// matching target and depth sizes.
void RefDrawTriangle(const Target& target, const DrawState& state, const Vertex& v0,
                     const Vertex& v1, const Vertex& v2);

}  // namespace qm::raster
