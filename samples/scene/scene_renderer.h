// The scene on a device: its meshes in vertex and index buffers, its texture, the lights, the
// materials and the states, and the drawing of one frame. It knows nothing of windows or of the
// framework, so the program, its tests and the benchmark draw the very same scene.
//
// Lifetime, in the framework's pairs: CreateDeviceResources / DestroyDeviceResources (the managed
// buffers and texture, kept across resets), CreateResetResources / ReleaseResetResources (the
// states, lights and projection a reset puts back to their defaults; nothing is held).
#pragma once

#include <d3d8.h>
#include <d3dx8.h>

#include <array>

namespace qm::scene {

// What the user switches with the keys W, G, L and M.
struct SceneOptions {
  bool Wireframe = false;
  bool Fog = true;
  bool Lighting = true;
  bool MipFilter = true;  // trilinear: linear between the two nearest mip levels; off: level 0 only
};

// The scene's clear colour, which the fog fades into.
inline constexpr D3DCOLOR SkyColor = 0x00A8C8E8;
inline constexpr float FogStart = 25.0f, FogEnd = 75.0f;
inline constexpr float NearPlane = 0.5f, FarPlane = 150.0f;
// The lights by index: the sun, the moving point light, and a spot on the middle of the scene.
inline constexpr DWORD SunLight = 0, PointLight = 1, SpotLight = 2, LightCount = 3;

// Where the point light is at scene time t: circling the middle of the scene once in nine seconds.
D3DXVECTOR3 PointLightPosition(float t);
// The torus's turn at scene time t, in radians.
float TorusAngle(float t);

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Holds the device and fills the buffers and the texture. On a failure what was made is
  // released again and the scene draws nothing; the result says why.
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  void DestroyDeviceResources();
  // The states of a back buffer of width x height (its aspect ratio), and the options.
  HRESULT CreateResetResources(UINT width, UINT height, const SceneOptions& options);
  void ReleaseResetResources() {}
  // Sets the four switchable states on the device.
  void ApplyOptions(const SceneOptions& options);
  // Draws the scene from the view at scene time t, between the caller's BeginScene and
  // EndScene. Without resources it draws nothing and answers S_OK.
  HRESULT Draw(const D3DXMATRIX& view, float t);

  bool HasResources() const { return Texture != nullptr; }

 private:
  struct Mesh {
    IDirect3DVertexBuffer8* Vertices = nullptr;
    IDirect3DIndexBuffer8* Indices = nullptr;
    UINT VertexCount = 0;
    UINT TriangleCount = 0;
  };
  static constexpr int MeshCount = 3;  // terrain, sphere, torus (scene_renderer.cpp)

  IDirect3DDevice8* Device = nullptr;
  std::array<Mesh, MeshCount> Meshes{};
  IDirect3DTexture8* Texture = nullptr;
};

}  // namespace qm::scene
