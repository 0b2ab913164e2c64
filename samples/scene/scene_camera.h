// The viewer: a position above the terrain and a heading (yaw about y, pitch up or down). The
// arrow keys walk and turn it, a mouse drag looks around; the view matrix comes from D3DX.
#pragma once

#include <d3dx8.h>

namespace qm::scene {

struct SceneCamera {
  D3DXVECTOR3 Position = {0.0f, 7.0f, -26.0f};
  float Yaw = 0.0f;     // radians; 0 looks along +z, positive turns right
  float Pitch = -0.22f; // radians; negative looks down

  static constexpr float WalkStep = 1.0f;       // scene units per arrow key press
  static constexpr float TurnStep = 0.08f;      // radians per arrow key press
  static constexpr float DragRadians = 0.006f;  // per pixel of mouse movement
  static constexpr float PitchLimit = 1.3f;     // a little short of straight up or down
  static constexpr float BoundsHalfSide = 38.0f;  // the viewer stays above the terrain
  static constexpr float EyeHeight = 2.0f;        // above the ground beneath

  // The unit vector the camera looks along.
  D3DXVECTOR3 Direction() const;
  // Forward (steps > 0) or back along the heading, on the horizontal plane, then kept above the
  // ground and inside the terrain's square.
  void Walk(float steps);
  // Right (steps > 0) or left.
  void Turn(float steps);
  // A mouse drag of (dx, dy) pixels: right turns right, down looks down; pitch is bounded.
  void Drag(int dx, int dy);
  D3DXMATRIX ViewMatrix() const;
};

}  // namespace qm::scene
