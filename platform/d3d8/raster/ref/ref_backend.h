// The reference back end: plain scalar code, one triangle and one pixel at a time, carried out
// at once on the caller's thread. It is the oracle that defines every pixel.
#pragma once

#include "platform/d3d8/raster/backend.h"

namespace qm::raster {

class RefBackend final : public Backend {
 public:
  bool SupportsSamples(int count) const override;
  void Clear(const Target& target, uint32_t flags, uint32_t color, float z, uint32_t stencil,
             const Rect* rects, int rectCount) override;
  void DrawTriangleList(const Target& target, const DrawState& state, const Vertex* vertices,
                        int vertexCount) override;
  void DrawLineList(const Target& target, const DrawState& state, const Vertex* vertices,
                    int vertexCount, bool lastPixel) override;
  void Finish() override {}
};

}  // namespace qm::raster
