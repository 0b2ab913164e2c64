// The reference triangle walk and pixel pipeline (rules at the top of ref_rasterizer.cpp).
#pragma once

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/ref/ref_combiner.h"
#include "platform/d3d8/raster/ref/ref_sampler.h"
#include "platform/d3d8/raster/triangle_setup.h"

namespace qm::raster::ref {

// Covered pixels of one row, at most kSpanLength, shaded together one step at a time.
inline constexpr int kSpanLength = 64;

struct Span {
  int Count = 0;
  int Y = 0;
  int X[kSpanLength];
  unsigned Mask[kSpanLength];  // covered samples
  Color8 Diffuse[kSpanLength];
  float U[3][kSpanLength], V[3][kSpanLength];  // coordinate sets 0 and 1; row 2 stays (0, 0)
  Color8 Texel[8][kSpanLength];
  StageScratch<kSpanLength> Scratch;
};

// One draw's state, resolved once: the live stages, their samplers, the blend factors and the
// target's layout. Then triangles are drawn one by one.
class Pipeline {
 public:
  Pipeline(const Target& target, const DrawState& state);
  void DrawTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2);

 private:
  void PrepareTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2);
  void ShadeSpan();
  void Interpolate();
  void SampleTextures();
  void WritePixels(const Color8* colors);

  const Target& Target_;
  const DrawState& State_;
  int StageCount_ = 0;
  bool StageSamples_[8] = {};
  Sampler Samplers_[8];
  uint32_t SrcBlend_ = BlendOne, DestBlend_ = BlendZero;
  bool DepthTest_ = false;
  bool Dither_ = false;
  bool KeepsTargetWhenTransparent_ = false;
  int ColorBytes_ = 0;
  Color8 TFactor_{0, 0, 0, 0};

  // The triangle being drawn.
  TriangleSetup Tri_;
  int TexSet_[8] = {};      // the coordinate set (0, 1, or 2 for none) of each stage
  int SharedWith_[8] = {};  // an earlier stage whose samples this one reuses, or -1
  bool SetUsed_[2] = {};
  bool FlatColor_ = false;
  Color8 FlatDiffuse_{0, 0, 0, 0};

  Span Span_;
};

}  // namespace qm::raster::ref
