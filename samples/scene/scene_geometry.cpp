// The procedural meshes. Every mesh is a grid of (columns + 1) x (rows + 1) vertices wound the
// same way, so one routine makes the indices of all three.
#include "samples/scene/scene_geometry.h"

#include <algorithm>
#include <cmath>

namespace qm::scene {

namespace {

constexpr float Pi = 3.14159265358979f;

// Two triangles per grid cell, clockwise on screen when the grid's columns run to the right and
// its rows downwards as seen from the front, as Direct3D's default culling wants front faces.
void AddGridIndices(int columns, int rows, std::vector<uint16_t>* indices) {
  const int stride = columns + 1;
  indices->reserve(static_cast<size_t>(columns) * rows * 6);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const auto at = [&](int cc, int rr) { return static_cast<uint16_t>(rr * stride + cc); };
      indices->insert(indices->end(), {at(c, r), at(c + 1, r), at(c, r + 1), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1)});
    }
  }
}

SceneVertex MakeVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  const float scale = length > 0.0f ? 1.0f / length : 0.0f;
  return SceneVertex{x, y, z, nx * scale, ny * scale, nz * scale, u, v};
}

}  // namespace

float TerrainHeight(float x, float z) {
  // Long gentle swells and a ridge towards the back, kept low near the middle where the objects
  // stand.
  const float swell = 1.2f * std::sin(0.21f * x) * std::cos(0.17f * z) + 0.6f * std::sin(0.37f * x + 0.23f * z);
  const float ridge = 3.0f * std::exp(-0.02f * (z - 18.0f) * (z - 18.0f));
  const float centre = std::min(1.0f, (x * x + z * z) / 64.0f);
  return centre * swell + ridge;
}

MeshData MakeTerrain(int cells, float size, float repeats) {
  MeshData mesh;
  cells = std::clamp(cells, 1, 254);
  const float step = size / static_cast<float>(cells);
  const float half = size / 2.0f;
  // The normal from central differences of the height field itself, so it matches the surface.
  const float d = step / 2.0f;
  mesh.Vertices.reserve(static_cast<size_t>(cells + 1) * (cells + 1));
  for (int r = 0; r <= cells; ++r) {
    // Row 0 is the far edge (largest z): v then grows towards the viewer.
    const float z = half - static_cast<float>(r) * step;
    for (int c = 0; c <= cells; ++c) {
      const float x = -half + static_cast<float>(c) * step;
      const float dx = TerrainHeight(x + d, z) - TerrainHeight(x - d, z);
      const float dz = TerrainHeight(x, z + d) - TerrainHeight(x, z - d);
      const float u = repeats * static_cast<float>(c) / static_cast<float>(cells);
      const float v = repeats * static_cast<float>(r) / static_cast<float>(cells);
      mesh.Vertices.push_back(MakeVertex(x, TerrainHeight(x, z), z, -dx, 2.0f * d, -dz, u, v));
    }
  }
  AddGridIndices(cells, cells, &mesh.Indices);
  return mesh;
}

MeshData MakeSphere(int slices, int stacks, float radius) {
  MeshData mesh;
  slices = std::clamp(slices, 3, 254);
  stacks = std::clamp(stacks, 2, 254);
  for (int s = 0; s <= stacks; ++s) {
    const float theta = Pi * static_cast<float>(s) / static_cast<float>(stacks);  // 0 at the top
    for (int i = 0; i <= slices; ++i) {
      // Columns run to the right across the front (z < 0), rows downwards from the top.
      const float phi = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(slices);
      const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta), nz = std::sin(theta) * std::sin(phi);
      mesh.Vertices.push_back(MakeVertex(radius * nx, radius * ny, radius * nz, nx, ny, nz,
                                         2.0f * static_cast<float>(i) / static_cast<float>(slices),
                                         static_cast<float>(s) / static_cast<float>(stacks)));
    }
  }
  AddGridIndices(slices, stacks, &mesh.Indices);
  return mesh;
}

MeshData MakeTorus(int rings, int sides, float majorRadius, float minorRadius) {
  MeshData mesh;
  rings = std::clamp(rings, 3, 254);
  sides = std::clamp(sides, 3, 254);
  for (int s = 0; s <= sides; ++s) {
    // Around the tube from its top outwards, then under it.
    const float beta = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(sides);
    for (int r = 0; r <= rings; ++r) {
      const float alpha = 2.0f * Pi * static_cast<float>(r) / static_cast<float>(rings);
      const float ca = std::cos(alpha), sa = std::sin(alpha);
      const float nx = std::sin(beta) * ca, ny = std::cos(beta), nz = std::sin(beta) * sa;
      const float ring = majorRadius + minorRadius * std::sin(beta);
      mesh.Vertices.push_back(MakeVertex(ring * ca, minorRadius * ny, ring * sa, nx, ny, nz,
                                         4.0f * static_cast<float>(r) / static_cast<float>(rings),
                                         static_cast<float>(s) / static_cast<float>(sides)));
    }
  }
  AddGridIndices(rings, sides, &mesh.Indices);
  return mesh;
}

}  // namespace qm::scene
