// The scene through OpenGL's fixed-function pipeline on Mesa's CPU renderer, with no display:
// EGL on the surfaceless platform and a framebuffer object.
#pragma once

#include "vertex_scene.h"

#include <memory>

namespace qm::oracle {

class GlRenderer {
 public:
  // Null when no OpenGL context can be made on this machine.
  static std::unique_ptr<GlRenderer> Create();
  ~GlRenderer();
  // The picture as DrawWithDevice returns it: 0x00RRGGBB, rows from the top.
  std::vector<uint32_t> Draw(const Scene& scene);
  // Every vertex lit with specular, as LightWithDevice gives them (0xAARRGGBB, diffuse and
  // specular summed); -1 for a vertex OpenGL clipped away.
  std::vector<int64_t> Light(const Scene& scene);
  // White one-pixel lines on black, as GL_LINES without smoothing: ends holds x0, y0, x1, y1 per
  // line in Direct3D's pixel coordinates (pixel (i, j) centred on (i, j)). Same picture format.
  std::vector<uint32_t> DrawLines(const std::vector<float>& ends, int width, int height);

 private:
  GlRenderer() = default;
  struct Context;
  std::unique_ptr<Context> Gl;
};

}  // namespace qm::oracle
