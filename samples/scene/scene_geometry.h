// The scene's meshes, generated in code: a terrain height field, a sphere and a torus, each as
// vertices with position, normal and one texture coordinate set, and a triangle list of 16-bit
// indices. Plain data on the CPU; scene_renderer.cpp copies it into vertex and index buffers.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <vector>

namespace qm::scene {

struct SceneVertex {
  float X, Y, Z;
  float NX, NY, NZ;
  float U, V;
};
inline constexpr DWORD SceneVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct MeshData {
  std::vector<SceneVertex> Vertices;
  std::vector<uint16_t> Indices;  // a triangle list, clockwise seen from the front
};

// The terrain's height at (x, z): a few sine hills over a flat ground, 0 in the middle.
float TerrainHeight(float x, float z);

// A square of cells x cells quads centred on the origin, side `size`, its height from
// TerrainHeight; the texture repeats `repeats` times along each side. cells from 1 to 254.
MeshData MakeTerrain(int cells, float size, float repeats);
// A sphere of the radius around the origin: slices around y, stacks from pole to pole (3 to 254
// and 2 to 254).
MeshData MakeSphere(int slices, int stacks, float radius);
// A torus around the y axis: rings around its axis, sides around its tube (3 to 254 each).
MeshData MakeTorus(int rings, int sides, float majorRadius, float minorRadius);

}  // namespace qm::scene
