// The fast back end's records and its paths by shape: a submitted draw (the shared resolved state
// plus the route HAL chose for it from that state), a prepared triangle, and a clear. Every path
// draws only inside the strip [X1, X2) x [Y1, Y2) it is handed.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/resolved_state.h"
#include "platform/d3d8/raster/triangle_setup.h"

namespace qm::raster::hal {

// How the SIMD paths read one stage's texture.
struct SimdSampler {
  const uint8_t* Pixels = nullptr;  // null: the stage has no texture, it samples (0, 0, 0, 255)
  int Width = 0, Height = 0, Pitch = 0, BytesPerTexel = 0;
  uint32_t Format = FormatUnknown;
  bool WrapPow2 = false;            // both axes wrap on power-of-two sizes: a mask does it
  int MaskU = 0, MaskV = 0;
  int TexSet = 0;                   // coordinate set 0 or 1; 2 means (0, 0)
  const SamplerState* Scalar = nullptr;  // the stage's own, for the cases done lane by lane by REF's rule
};

// The path a draw's triangles take, chosen once per draw from its resolved state.
enum class Route : uint8_t {
  Reference,  // REF's pixel pipeline (several samples, the depth test)
  Triangles,  // the SIMD shader for general triangles (hal_triangles.cpp)
};

// The stage combinations with a textured-rectangle kernel of their own (hal_rects.cpp): flat
// colour, affine, point-sampled, power-of-two wrapped texture on stage 0, at most SRCALPHA /
// INVSRCALPHA blending. Triangles of such a draw that are not (perspective, filtered, shaded)
// take the general SIMD shader.
enum class RectCombine : uint8_t {
  None,
  ModulateTexture,  // one stage: texture times diffuse, colour and alpha
  Dot3,             // DOTPRODUCT3 of texture and TFACTOR, then diffuse times it (MODULATE or 2X)
  SelectTexture,    // one stage: the texture itself
};

// The key HAL's fast paths are chosen by, found once per draw from its resolved state.
struct PathKey {
  Route Path = Route::Reference;

  // The rectangle kernel (RectCombine::None: none).
  RectCombine Rects = RectCombine::None;
  bool RectBlend = false;           // SRCALPHA / INVSRCALPHA (otherwise no blending)
  bool Dot3Color2X = false;         // stage 1 colour MODULATE2X instead of MODULATE
  int Dot3AlphaMode = 0;            // stage 1 alpha: 0 texture * dot, 1 2x that, 2 texture, 3 dot

  // Set when a pixel whose sampled texture alpha (of stage ZeroAlphaStage) is 0 leaves the
  // target as it was: its final alpha is then 0, which the alpha test rejects or a
  // SRCALPHA / INVSRCALPHA blend turns into the destination itself.
  bool ZeroAlphaKills = false;
  bool ZeroAlphaWritesDest = false;  // the blend case, where the destination is written back:
  bool ZeroAlphaRewrites = false;    // ... and that can change it (X bits stored as ones, dither)
  int ZeroAlphaStage = -1;
};

// Not copied: SimdSamplers point at the record's own stages.
struct DrawRecord : ResolvedDraw {
  DrawRecord() = default;
  DrawRecord(const DrawRecord&) = delete;
  DrawRecord& operator=(const DrawRecord&) = delete;

  PathKey Key;
  SimdSampler SimdSamplers[8];
};

using TriangleRecord = PreparedTriangle;

struct ClearRecord {
  ResolvedClear Clear;
  Rect Area{0, 0, 0, 0};            // one rectangle, already clipped to the target
};

// Resolves a draw and chooses its route; false when it draws nothing.
bool ResolveHalDraw(const Target& target, const DrawState& state, DrawRecord* draw);

// Chooses the draw's rectangle kernel (part of ResolveHalDraw).
void ChooseRectKernel(DrawRecord* draw);

// Draws the part of a triangle inside the strip by the draw's route. targetXOnes: an X8R8G8B8
// target whose X bits inside the strip are all ones already (a clear of the strip came first),
// so pixels that keep their colour need not be written again.
void DrawTriangleInStrip(const DrawRecord& draw, const TriangleRecord& tri, const Rect& strip,
                         bool targetXOnes);

// Two triangles given one after the other that may be the halves of one rectangle: drawn by the
// rectangle kernel in one pass per row when it can, exactly as the two one by one, else one by one.
void DrawPairInStrip(const DrawRecord& draw, const TriangleRecord& a, const TriangleRecord& b,
                     const Rect& strip, bool targetXOnes);

// The general SIMD shader (Route::Triangles: one sample, no depth test).
void DrawTriangleSimd(const DrawRecord& draw, const TriangleRecord& tri, const Rect& strip, bool targetXOnes);

// Draws with the draw's rectangle kernel; false (nothing drawn) when the draw or this triangle
// has none.
bool DrawTriangleRects(const DrawRecord& draw, const TriangleRecord& tri, const Rect& strip, bool targetXOnes);

// The same for two triangles at once; false (nothing drawn) when it cannot.
bool DrawPairRects(const DrawRecord& draw, const TriangleRecord& a, const TriangleRecord& b, const Rect& strip,
                   bool targetXOnes);

// Carries out the part of a clear inside the strip.
void ClearInStrip(const ClearRecord& clear, const Rect& strip);

}  // namespace qm::raster::hal
