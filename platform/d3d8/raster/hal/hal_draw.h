// The fast back end's records: a submitted draw resolved once (its state copied, its stages,
// samplers and blend decided, and whether the SIMD path can draw it), a set-up triangle, and a
// clear. Both paths read these; the tile walk hands them a tile rectangle to stay inside.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/ref/ref_sampler.h"
#include "platform/d3d8/raster/triangle_setup.h"

namespace qm::raster::hal {

// How the SIMD path reads one stage's texture.
struct SimdSampler {
  const uint8_t* Pixels = nullptr;  // null: the stage has no texture, it samples (0, 0, 0, 255)
  int Width = 0, Height = 0, Pitch = 0, BytesPerTexel = 0;
  uint32_t Format = FormatUnknown;
  uint32_t AddressU = AddressWrap, AddressV = AddressWrap;
  bool WrapPow2 = false;            // both axes wrap on power-of-two sizes: a mask does it
  int MaskU = 0, MaskV = 0;
  int TexSet = 0;                   // coordinate set 0 or 1; 2 means (0, 0)
  bool MinLinear = false, MagLinear = false;
  ref::Sampler Scalar;              // the reference sampler, for the cases done lane by lane
};

// One live stage, for the SIMD combiner.
struct SimdStage {
  uint32_t ColorOp, ColorArg1, ColorArg2;
  uint32_t AlphaOp;                 // 0: the stage keeps the current alpha
  uint32_t AlphaArg1, AlphaArg2;
  bool AlphaSameAsColor;            // alpha op and arguments equal the colour's: one computation
  int TextureFrom;                  // -1: reads no texture; else the stage whose sample it uses
};

// The draws the demo's fonts make, each with a kernel of its own (hal_font_kernels.cpp).
enum class Kernel : uint8_t {
  None,
  ModulateTexture,  // one stage: texture times diffuse, colour and alpha (the atlas fonts)
  Dot3,             // DOTPRODUCT3 of texture and TFACTOR, then diffuse times it (the Dot3 font)
  SelectTexture,    // one stage: the texture itself (the Dot3 font's normal-map view)
};

struct DrawRecord {
  raster::Target Target;                    // depth cleared when it cannot be used
  DrawState State;                  // the caller's state, copied at submission

  // Resolved for both paths.
  int StageCount = 0;
  bool StageSamples[8] = {};
  ref::Sampler Samplers[8];         // point at State's texture views
  uint32_t SrcBlend = BlendOne, DestBlend = BlendZero;
  bool DepthTest = false;
  bool Dither = false;
  int ColorBytes = 0;
  int Samples = 1;
  uint32_t SetupPlanes = PlanesAll;  // the triangle planes either path reads for this draw

  // The SIMD path: one sample, no depth test.
  bool Simd = false;
  SimdStage Stages[8];
  SimdSampler SimdSamplers[8];
  // Set when a pixel whose sampled texture alpha (of stage ZeroAlphaStage) is 0 leaves the
  // target as it was: its final alpha is then 0, which the alpha test rejects or a
  // SRCALPHA / INVSRCALPHA blend turns into the destination itself.
  // A kernel for the whole draw (triangles that are perspective, not flat-coloured or filtered
  // take the general SIMD shader instead).
  Kernel FastKernel = Kernel::None;
  bool KernelBlend = false;         // SRCALPHA / INVSRCALPHA (otherwise no blending)
  bool Dot3Color2X = false;         // stage 1 colour MODULATE2X instead of MODULATE
  int Dot3AlphaMode = 0;            // stage 1 alpha: 0 texture * dot, 1 2x that, 2 texture, 3 dot

  bool ZeroAlphaKills = false;
  bool ZeroAlphaWritesDest = false;  // the blend case, where the destination is written back:
  bool ZeroAlphaRewrites = false;    // ... and that can change it (X bits stored as ones, dither)
  int ZeroAlphaStage = -1;
};

struct TriangleRecord {
  TriangleSetup Setup;
  int Draw = 0;
  bool Linear[8] = {};              // the filter chosen for each sampling stage
  bool FlatDiffuse = false;         // affine with a constant colour: Diffuse holds it
  uint32_t Diffuse = 0;
};

struct ClearRecord {
  raster::Target Target;
  uint32_t Flags = 0;
  uint32_t Color = 0;
  float Z = 0;
  uint32_t Stencil = 0;
  Rect Area{0, 0, 0, 0};            // one rectangle, already clipped to the target
};

// Fills the draw's resolved fields from its Target and State (already set).
void ResolveDraw(DrawRecord* draw);

// Sets up one triangle of a draw; false when it draws nothing.
bool PrepareTriangle(const DrawRecord& draw, const Vertex& v0, const Vertex& v1, const Vertex& v2,
                     TriangleRecord* out);

// Draws the part of a triangle inside the tile [X1, X2) x [Y1, Y2). targetXOnes: an X8R8G8B8
// target whose X bits inside the tile are all ones already (a clear of the tile came first), so
// pixels that keep their colour need not be written again.
void DrawTriangleInTile(const DrawRecord& draw, const TriangleRecord& tri, const Rect& tile,
                        bool targetXOnes);

// The scalar path: the reference pipeline, pixel by pixel, limited to a tile.
void DrawTriangleGeneral(const DrawRecord& draw, const TriangleRecord& tri, const Rect& tile);

// The SIMD path (one sample, no depth test): the draw's kernel when it has one, else the general
// SIMD shader. Returns true: every triangle it is given is drawn.
bool DrawTriangleSimd(const DrawRecord& draw, const TriangleRecord& tri, const Rect& tile,
                      bool targetXOnes);

// Chooses the draw's kernel (after the rest of ResolveDraw).
void ResolveKernel(DrawRecord* draw);

// Draws with the draw's kernel; false (nothing drawn) when the draw or this triangle has none.
bool DrawTriangleKernel(const DrawRecord& draw, const TriangleRecord& tri, const Rect& tile,
                        bool targetXOnes);

// Draws two triangles of a draw given one after the other (a glyph quad) with the kernel in one
// pass per row, exactly as the two one by one; false (nothing drawn) when it cannot.
bool DrawQuadKernel(const DrawRecord& draw, const TriangleRecord& a, const TriangleRecord& b, const Rect& tile,
                    bool targetXOnes);

// Carries out the part of a clear inside the tile.
void ClearInTile(const ClearRecord& clear, const Rect& tile);

}  // namespace qm::raster::hal
