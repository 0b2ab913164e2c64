// Shrinking a failing scene of the differential test: fewer commands, fewer triangles, then
// simpler states, keeping each step only while the scene still fails.
#pragma once

#include <functional>

#include "tests/raster_diff/random_scene.h"

namespace qm::raster::diff {

Scene Shrink(const Scene& failing, const std::function<bool(const Scene&)>& fails);

}  // namespace qm::raster::diff
