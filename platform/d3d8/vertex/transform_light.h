// Transform and lighting: untransformed vertices in, clip-space vertices with their lit colours
// and texture coordinates out, four vertices per step.
#pragma once

#include "platform/d3d8/fvf.h"
#include "platform/d3d8/vertex/vertex_state.h"

#include <cstddef>
#include <cstdint>

namespace qm::d3d8::vertex {

// Clip codes: which boundary a vertex lies beyond.
inline constexpr uint32_t ClipNear = 1;          // z < 0
inline constexpr uint32_t ClipFar = 2;           // z > w
inline constexpr uint32_t ClipPlane0 = 4;        // user plane i: ClipPlane0 << i
// Beyond a side of the view volume (x < -w, x > w, y < -w, y > w): only for dropping triangles
// wholly outside one side; the sides are never cut.
inline constexpr uint32_t ClipLeft = 1u << 8, ClipRight = 1u << 9, ClipBottom = 1u << 10, ClipTop = 1u << 11;
inline constexpr uint32_t ClipScreen = 1u << 12;  // screen position beyond the guard band, or not a number
// The boundaries clipping cuts at: near, far and the six user planes.
inline constexpr uint32_t ClipCut = ClipNear | ClipFar | (0x3Fu * ClipPlane0);

// A vertex after transform and lighting.
struct ClipVertex {
  float Clip[4];    // x, y, z, w
  float Screen[4];  // x, y, z, rhw through the viewport (meaningful with no Near/Far code)
  uint32_t Diffuse, Specular;  // ARGB
  float Tex[2][2];  // the two coordinate sets the back end reads
  float PlaneDistance[MaxUserClipPlanes];
  float Distance;   // |camera-space position|, made only when VertexState::Distances
  uint32_t Code;
};

// Transforms and lights count vertices, stride bytes apart from data, into out.
void TransformAndLight(const VertexState& state, const FvfLayout& layout, const uint8_t* data,
                       size_t stride, size_t count, ClipVertex* out);

// The screen position of a clip-space position through the viewport, with its clip code of
// ClipScreen (0 when the position can go to the back end as it is).
void ToScreen(const VertexState& state, const float clip[4], float screen[4], uint32_t* code);

}  // namespace qm::d3d8::vertex
