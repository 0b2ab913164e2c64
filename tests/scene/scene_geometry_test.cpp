// The procedural meshes and texture: indices that stay inside their vertices, unit normals, and
// a winding that faces the way the normals point (so the default culling keeps the outside).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "samples/scene/scene_camera.h"
#include "samples/scene/scene_geometry.h"
#include "samples/scene/scene_texture.h"

namespace {

using qm::scene::MeshData;

struct MeshCase {
  const char* Name;
  MeshData Mesh;
  size_t Vertices, Triangles;
};

TEST(SceneGeometry, MeshesAreWellFormedAndFaceOutwards) {
  const MeshCase cases[] = {
      {"terrain", qm::scene::MakeTerrain(8, 16.0f, 2.0f), 81, 128},
      {"sphere", qm::scene::MakeSphere(12, 6, 2.0f), 91, 144},
      {"torus", qm::scene::MakeTorus(10, 6, 2.0f, 0.5f), 77, 120},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(c.Mesh.Vertices.size(), c.Vertices);
    ASSERT_EQ(c.Mesh.Indices.size(), c.Triangles * 3);
    for (uint16_t index : c.Mesh.Indices) ASSERT_LT(index, c.Mesh.Vertices.size());
    for (const auto& v : c.Mesh.Vertices)
      EXPECT_NEAR(std::sqrt(v.NX * v.NX + v.NY * v.NY + v.NZ * v.NZ), 1.0f, 1e-5f);

    // Clockwise seen from the front: (b - a) x (c - a) points out of the front face, which is
    // where the vertices' normals point. Triangles collapsed at a pole have no face to test.
    int tested = 0;
    for (size_t i = 0; i < c.Mesh.Indices.size(); i += 3) {
      const auto& a = c.Mesh.Vertices[c.Mesh.Indices[i]];
      const auto& b = c.Mesh.Vertices[c.Mesh.Indices[i + 1]];
      const auto& d = c.Mesh.Vertices[c.Mesh.Indices[i + 2]];
      const float ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
      const float vx = d.X - a.X, vy = d.Y - a.Y, vz = d.Z - a.Z;
      const float fx = uy * vz - uz * vy, fy = uz * vx - ux * vz, fz = ux * vy - uy * vx;
      if (std::sqrt(fx * fx + fy * fy + fz * fz) < 1e-6f) continue;
      const float facing = fx * (a.NX + b.NX + d.NX) + fy * (a.NY + b.NY + d.NY) + fz * (a.NZ + b.NZ + d.NZ);
      EXPECT_GT(facing, 0.0f) << "triangle " << i / 3;
      ++tested;
    }
    EXPECT_GT(tested, static_cast<int>(c.Triangles) / 2);
  }
}

TEST(SceneGeometry, TerrainFollowsItsHeightField) {
  const MeshData terrain = qm::scene::MakeTerrain(4, 40.0f, 1.0f);
  for (const auto& v : terrain.Vertices) EXPECT_FLOAT_EQ(v.Y, qm::scene::TerrainHeight(v.X, v.Z));
  // Corners of the square, the first row at the far edge.
  EXPECT_FLOAT_EQ(terrain.Vertices.front().X, -20.0f);
  EXPECT_FLOAT_EQ(terrain.Vertices.front().Z, 20.0f);
  EXPECT_FLOAT_EQ(terrain.Vertices.back().X, 20.0f);
  EXPECT_FLOAT_EQ(terrain.Vertices.back().Z, -20.0f);
}

TEST(SceneCamera, WalkTurnAndDragStayInBounds) {
  qm::scene::SceneCamera camera;
  const float startZ = camera.Position.z;
  camera.Walk(3.0f);
  EXPECT_NEAR(camera.Position.z, startZ + 3.0f, 1e-5f);  // heading 0 looks along +z
  camera.Turn(1.0f);
  EXPECT_NEAR(camera.Yaw, qm::scene::SceneCamera::TurnStep, 1e-6f);
  for (int i = 0; i < 500; ++i) camera.Walk(1.0f);
  EXPECT_LE(std::fabs(camera.Position.x), qm::scene::SceneCamera::BoundsHalfSide);
  EXPECT_LE(std::fabs(camera.Position.z), qm::scene::SceneCamera::BoundsHalfSide);
  EXPECT_GE(camera.Position.y, qm::scene::TerrainHeight(camera.Position.x, camera.Position.z) + 1.9f);
  camera.Drag(0, 100000);
  EXPECT_FLOAT_EQ(camera.Pitch, -qm::scene::SceneCamera::PitchLimit);
  camera.Drag(0, -100000);
  EXPECT_FLOAT_EQ(camera.Pitch, qm::scene::SceneCamera::PitchLimit);
  const D3DXVECTOR3 d = camera.Direction();
  EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-5f);
}

TEST(SceneTexture, TexelsAreOpaqueAndVary) {
  const UINT n = qm::scene::SceneTextureSize;
  uint32_t darkest = 0xFFFFFF, brightest = 0;
  for (UINT y = 0; y < n; y += 7) {
    for (UINT x = 0; x < n; x += 5) {
      const uint32_t t = qm::scene::SceneTexel(x, y);
      EXPECT_EQ(t >> 24, 0xFFu);
      const uint32_t green = (t >> 8) & 0xFF;
      darkest = std::min(darkest, green);
      brightest = std::max(brightest, green);
    }
  }
  // Joints dark, stone and moss bright: the mip levels below differ from a flat colour.
  EXPECT_LT(darkest, 60u);
  EXPECT_GT(brightest, 120u);
}

}  // namespace
