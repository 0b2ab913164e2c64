// Points: each one drawn as the screen-aligned square of its size around it, two triangles by the
// triangle rules, every attribute taken from its vertex.
#pragma once

#include "platform/d3d8/raster/backend.h"

#include <d3d8.h>

#include <vector>

namespace qm::d3d8::vertex {

// The largest point, in pixels (the caps' MaxPointSize).
inline constexpr float MaxPointSize = 64.0f;

// The point-size states, resolved once per draw.
struct PointRules {
  float Size = 1.0f;        // POINTSIZE, for vertices without their own
  float Min = 0.0f, Max = MaxPointSize;
  bool Scale = false;       // POINTSCALEENABLE (untransformed vertices only)
  float A = 1, B = 0, C = 0;
  float ViewportHeight = 1;
  bool Sprite = false;      // POINTSPRITEENABLE
};

PointRules ResolvePointRules(const DWORD* renderStates, float viewportHeight);

// The size in pixels of a point whose own size is size at camera distance distance (unused
// without scaling), clamped to [Min, Max].
float PointSizeOf(const PointRules& rules, float size, float distance);

// Appends the two triangles of the square of side size around centre, clockwise on the screen.
// With sprites, both coordinate sets run from (0, 0) at the top-left corner to (1, 1) at the
// bottom-right; otherwise every corner has the centre's. A square that cannot be drawn safely
// (non-finite, too far out) is dropped or cut by the guard band.
void AppendPointSquare(const qm::raster::Vertex& centre, float size, bool sprite,
                       std::vector<qm::raster::Vertex>& out);

}  // namespace qm::d3d8::vertex
