#include "platform/d3d8/raster/ref/ref_rasterizer.h"

namespace qm::raster {

void RefDrawTriangle(const Target&, const DrawState&, const Vertex&, const Vertex&,
                     const Vertex&) {}

}  // namespace qm::raster
