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

 private:
  GlRenderer() = default;
  struct Context;
  std::unique_ptr<Context> Gl;
};

}  // namespace qm::oracle
