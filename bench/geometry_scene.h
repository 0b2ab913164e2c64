// The geometry benchmarks' scene, shared by quillmark-bench and the OpenGL program beside it: a
// lit, indexed height field of Columns x Rows vertices under three lights, seen in perspective
// at 1024 x 768, from above (every vertex in view) or from just over it (crossing the near
// plane). Plain data only, so that both programs draw exactly the same thing.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace qm::bench {

inline constexpr int SceneWidth = 1024, SceneHeight = 768;
inline constexpr int Columns = 317, Rows = 316;  // 100,172 vertices, 199,080 triangles

struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t color;
};

struct Mesh {
  std::vector<MeshVertex> Vertices;
  std::vector<uint32_t> Indices;
};

inline Mesh HeightField() {
  Mesh m;
  auto height = [](float x, float z) { return 0.15f * std::sin(3 * x) * std::cos(2 * z); };
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Columns; ++c) {
      const float x = -2 + 4.0f * c / (Columns - 1), z = -2 + 4.0f * r / (Rows - 1);
      const float dx = 0.45f * std::cos(3 * x) * std::cos(2 * z), dz = -0.3f * std::sin(3 * x) * std::sin(2 * z);
      const float length = std::sqrt(dx * dx + 1 + dz * dz);
      const uint32_t shade = static_cast<uint32_t>(128 + 127 * std::sin(x * z));
      m.Vertices.push_back({x, height(x, z), z, -dx / length, 1 / length, -dz / length,
                            0xFF000000u | shade << 16 | 0xC000u | (255 - shade)});
    }
  for (int r = 0; r + 1 < Rows; ++r)
    for (int c = 0; c + 1 < Columns; ++c) {
      const uint32_t i = static_cast<uint32_t>(r * Columns + c);
      const uint32_t quad[6] = {i, i + Columns, i + 1, i + 1, i + Columns, i + Columns + 1};
      m.Indices.insert(m.Indices.end(), quad, quad + 6);
    }
  return m;
}

// Row-vector matrices (Direct3D's order). Above: looking down at the whole field; Clip: the eye
// just above the surface, so the field runs from behind the near plane to the horizon.
struct Camera {
  float View[16];
  float Projection[16];
};

inline Camera MakeCamera(bool crossingNear) {
  const float eye[3] = {0, crossingNear ? 0.35f : 3.2f, crossingNear ? -1.2f : -2.8f};
  const float at[3] = {0, 0, crossingNear ? 1.0f : 0.0f};
  float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  auto normalize = [](float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i) v[i] /= l;
  };
  normalize(z);
  float x[3] = {z[2], 0, -z[0]};  // up (0, 1, 0) x z
  normalize(x);
  const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  Camera c{};
  const float view[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                          -dot(x, eye), -dot(y, eye), -dot(z, eye), 1};
  const float zn = 0.5f, zf = 20, ys = 1 / std::tan(0.5f), xs = ys * SceneHeight / SceneWidth;
  const float projection[16] = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
  for (int i = 0; i < 16; ++i) {
    c.View[i] = view[i];
    c.Projection[i] = projection[i];
  }
  return c;
}

// Three lights: white from above, a warm point light and a blue spot.
struct SceneLight {
  int Type;  // 1 point, 2 spot, 3 directional (the Direct3D values)
  float Diffuse[3];
  float Position[3];
  float Direction[3];
  float Attenuation[3];
  float Cone;  // spot: full angle in radians
};

inline constexpr SceneLight Lights[3] = {
    {3, {0.6f, 0.6f, 0.6f}, {0, 0, 0}, {0.3f, -1, 0.2f}, {1, 0, 0}, 0},
    {1, {0.9f, 0.5f, 0.2f}, {-1, 0.8f, 0}, {0, 0, 0}, {1, 0.3f, 0.1f}, 0},
    {2, {0.2f, 0.4f, 1.0f}, {1, 1.5f, 1}, {-0.3f, -1, -0.2f}, {1, 0, 0}, 1.2f},
};

}  // namespace qm::bench
