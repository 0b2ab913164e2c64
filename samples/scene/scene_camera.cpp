/*
 * Keeps the viewer as a position and two angles, which key steps and mouse drags change in place
 * and from which the view matrix is computed afresh on each call.
 */
#include "samples/scene/scene_camera.h"

#include <algorithm>
#include <cmath>

#include "samples/scene/scene_geometry.h"

namespace qm::scene {

D3DXVECTOR3 SceneCamera::Direction() const {
  return D3DXVECTOR3(std::sin(Yaw) * std::cos(Pitch), std::sin(Pitch), std::cos(Yaw) * std::cos(Pitch));
}

void SceneCamera::Walk(float steps) {
  Position.x = std::clamp(Position.x + steps * WalkStep * std::sin(Yaw), -BoundsHalfSide, BoundsHalfSide);
  Position.z = std::clamp(Position.z + steps * WalkStep * std::cos(Yaw), -BoundsHalfSide, BoundsHalfSide);
  // Sampled after x and z are clamped, so the ground height belongs to the final position.
  Position.y = std::max(Position.y, TerrainHeight(Position.x, Position.z) + EyeHeight);
}

// Wraps yaw into -pi to pi: 3.10 + 0.08 = 3.18 becomes about -3.10.
void SceneCamera::Turn(float steps) { Yaw = std::remainder(Yaw + steps * TurnStep, 2.0f * D3DX_PI); }

void SceneCamera::Drag(int dx, int dy) {
  Yaw = std::remainder(Yaw + static_cast<float>(dx) * DragRadians, 2.0f * D3DX_PI);
  // Screen y grows downwards, hence the minus. The limit keeps the view direction from becoming
  // parallel to ViewMatrix's up vector, where the look-at matrix degenerates.
  Pitch = std::clamp(Pitch - static_cast<float>(dy) * DragRadians, -PitchLimit, PitchLimit);
}

D3DXMATRIX SceneCamera::ViewMatrix() const {
  const D3DXVECTOR3 at = Position + Direction();
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &Position, &at, &up);
  return view;
}

}  // namespace qm::scene
