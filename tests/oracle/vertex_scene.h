// Seeded random scenes of the vertex stage: a camera, a world transform, lights, a material,
// user clip planes, a viewport and a mesh drawn as a list, strip or fan, plain or indexed. The
// same scene is drawn through the Direct3D 8 device and through OpenGL's fixed-function
// pipeline (gl_scene.h).
#pragma once

#include <d3d8.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::oracle {

struct SceneVertex {
  float x, y, z;
  float nx, ny, nz;
  DWORD color;
  float u, v;
};
constexpr DWORD SceneFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The scenes' texture: TextureSize texels square, A8R8G8B8, a smooth ramp (neighbours differ by
// 16 levels at most), sampled with linear filtering and wrapping.
inline constexpr int TextureSize = 16;
DWORD TextureTexel(int x, int y);

struct Scene {
  uint32_t Seed = 0;
  int Width = 96, Height = 72;
  D3DMATRIX World{}, View{}, Projection{};
  D3DVIEWPORT8 Viewport{};
  bool Lighting = true;
  bool NormalizeNormals = false;
  bool DiffuseFromVertex = true;  // DIFFUSEMATERIALSOURCE COLOR1, else MATERIAL
  DWORD Ambient = 0;
  DWORD CullMode = D3DCULL_NONE;
  bool Flat = false;  // SHADEMODE FLAT
  DWORD FillMode = D3DFILL_SOLID;  // only REF and HAL draw the others (OpenGL draws solid scenes)
  D3DMATERIAL8 Material{};
  std::vector<D3DLIGHT8> Lights;
  std::vector<std::array<float, 4>> Planes;  // world space, enabled in order
  D3DPRIMITIVETYPE Type = D3DPT_TRIANGLELIST;
  UINT Primitives = 0;
  std::vector<SceneVertex> Vertices;
  std::vector<uint16_t> Indices;  // empty: not indexed
  // Stage 0 modulates the texture with the diffuse colour. Its coordinates are the vertex's or
  // generated (TexGeneration: D3DTSS_TCI_* >> 16), then maybe through TexMatrix.
  // Specular lighting (lights' and material's specular colours, Power), compared per vertex
  // only: the pictures leave it out (SPECULARENABLE FALSE), as the pixel side adds no specular.
  bool LocalViewer = true;
  bool Textured = false;
  int TexGeneration = 0;
  bool TexTransformed = false;
  D3DMATRIX TexMatrix{};
};

Scene MakeScene(uint32_t seed);
// The vertex numbers of every triangle, three at a time, in the winding the device sees.
std::vector<uint32_t> SceneTriangles(const Scene& scene);
// Where among its three (0 or 1) triangle t of SceneTriangles has the vertex flat shading uses.
int FlatVertexOf(const Scene& scene, size_t triangle);
// The same scene with only the given triangles, as a plain list (for shrinking a failure).
Scene WithTriangles(const Scene& scene, const std::vector<uint32_t>& triangles);
std::string Describe(const Scene& scene);
// The scene unlit, every triangle in a flat colour of its own (CoverageColour of its number).
Scene AsCoverage(const Scene& scene);
DWORD CoverageColour(size_t triangle);

// Draws the scene on a device whose back buffer is scene-sized and returns it, 0x00RRGGBB,
// rows from the top.
// The lit colours of every vertex as ProcessVertices makes them with SPECULARENABLE, diffuse and
// specular added as the pixel side would (saturated), 0xAARRGGBB; with each vertex's clip-space
// position (w) to tell which OpenGL keeps.
std::vector<DWORD> LightWithDevice(IDirect3DDevice8* device, const Scene& scene);

// The texture is the device's TextureTexel texture (made with MakeSceneTexture).
std::vector<uint32_t> DrawWithDevice(IDirect3DDevice8* device, IDirect3DTexture8* texture, const Scene& scene);
IDirect3DTexture8* MakeSceneTexture(IDirect3DDevice8* device);

}  // namespace qm::oracle
