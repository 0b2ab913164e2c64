// The reference triangle walk and pixel pipeline (rules at the top of ref_rasterizer.cpp).
#pragma once

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/ref/ref_sampler.h"

namespace qm::raster::ref {

// One draw's state, resolved once: the live stages, their samplers, the blend factors and the
// target's layout. Then triangles are drawn one by one.
class Pipeline {
 public:
  Pipeline(const Target& target, const DrawState& state);
  void DrawTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2);

 private:
  const Target& Target_;
  const DrawState& State_;
  int StageCount_ = 0;
  bool StageSamples_[8] = {};
  Sampler Samplers_[8];
  uint32_t SrcBlend_ = BlendOne, DestBlend_ = BlendZero;
  bool DepthTest_ = false;
  bool Dither_ = false;
  int ColorBytes_ = 0;
};

}  // namespace qm::raster::ref
