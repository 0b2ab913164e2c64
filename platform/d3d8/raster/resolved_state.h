// The one stage between the API layer's records and the back ends: a draw's state resolved once
// (what every pixel rule reads, with the API's indirections taken out), a clear resolved once, and
// a triangle prepared once (set-up, the filter of each stage, whether its colour is flat). REF's
// pixel pipeline and HAL's fast paths both start from these records, so a state is interpreted in
// exactly one place.
//
// Adding a state (a texture op, a blend factor, a texture format, fog, specular):
// - carry it in DrawState (backend.h) and resolve it into ResolvedDraw / ResolvedStage here, in
//   ResolveDraw(), with any API indirection (like BOTHSRCALPHA or an unknown op) taken out;
// - give it one scalar rule in REF (ref_combiner.h for texture ops and arguments, ref_output.h for
//   blend factors, pixel_math.h for formats), which defines its pixels;
// - give it one SIMD rule in HAL (hal_simd.h, with its Simd* list of what the rules know), or
//   leave HAL without one: SimdDraws() in hal_route.cpp sends draws that use an op, argument or
//   factor the list lacks to REF's pipeline, and a new state (fog, specular) is added to it as a
//   test that declines while the state is on. The pixels are right either way.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/triangle_setup.h"

namespace qm::raster {

// What a stage's texture reads from: its levels and how coordinates outside them are addressed.
// Without a mip filter Texture's level 0 is the one level sampled (MAXMIPLEVEL and SetLOD taken
// out); with one (Mipmapped) the level comes per pixel from the level of detail (ref_sampler.h).
struct SamplerState {
  TextureView Texture;           // Pixels null: the stage has no texture, it samples (0, 0, 0, 255)
  int BytesPerTexel = 0;
  bool Mipmapped = false;        // MIPFILTER POINT or LINEAR on a texture of several levels
  bool MipLinear = false;        // MIPFILTER LINEAR: the two nearest levels mixed
  float LodBias = 0.0f;          // MIPMAPLODBIAS
  int BaseLevel = 0;             // min(max(MAXMIPLEVEL, SetLOD), levels - 1)
  uint32_t AddressU = AddressWrap, AddressV = AddressWrap;
  Color8 Border{0, 0, 0, 0};
  bool HasTexture() const { return Texture.Pixels != nullptr; }
};

// One live stage. Unknown alpha operations are TopDisable: the stage keeps the current alpha.
struct ResolvedStage {
  uint32_t ColorOp = TopDisable, ColorArg1 = TaTexture, ColorArg2 = TaCurrent;
  uint32_t AlphaOp = TopDisable, AlphaArg1 = TaTexture, AlphaArg2 = TaCurrent;
  uint32_t ColorArg0 = TaCurrent, AlphaArg0 = TaCurrent;
  bool ResultToTemp = false;     // RESULTARG TEMP: the result goes to TEMP, CURRENT is kept
  // The previous stage's operation was PREMODULATE and this stage has a texture: CURRENT's colour
  // (PremodulateColor) or alpha (PremodulateAlpha) is multiplied by this stage's texture first.
  bool PremodulateColor = false, PremodulateAlpha = false;
  // The alpha operation and arguments equal the colour's (and the op is not DOTPRODUCT3): one
  // computation gives all four channels.
  bool AlphaSameAsColor = false;
  bool ReadsTexture = false;     // its live operations (or a premodulate) read TEXTURE
  int TexSet = 0;                // the coordinate set: 0 or 1; 2 reads (0, 0)
  // The first stage (this one or an earlier) that samples exactly what this one samples: same
  // texture, filters, addressing and coordinate set; -1 when the stage reads no texture. A back
  // end may reuse that stage's sample.
  int TextureFrom = -1;
  SamplerState Sampler;
  bool MinLinear = false, MagLinear = false;
};

struct ResolvedDraw {
  raster::Target Target;         // the depth surface cleared when it cannot be used
  int Samples = 1;               // 1, 2 or 4
  int ColorBytes = 0;
  uint32_t CullMode = CullCCW;
  int ClipX0 = 0, ClipY0 = 0, ClipX1 = 0, ClipY1 = 0;
  uint32_t SetupPlanes = PlanesAll;  // the planes some rule of this draw reads
  uint32_t LodSets = 0;          // bit n: a mipmapped stage reads coordinate set n (its derivatives)

  int StageCount = 0;            // up to, not including, the first disabled colour operation
  ResolvedStage Stages[8];
  uint32_t TextureFactor = 0xFFFFFFFF;

  bool AlphaTest = false;
  uint32_t AlphaFunc = CmpAlways;
  uint32_t AlphaRef = 0;         // 0..255

  bool Blend = false;
  uint32_t SrcBlend = BlendOne, DestBlend = BlendZero;  // BOTH* already split into the two
  uint32_t BlendOperation = BlendOpAdd;                 // unknown values made ADD
  uint32_t ColorWriteMask = 0xF;  // RED 1, GREEN 2, BLUE 4, ALPHA 8

  bool SpecularAdd = false;      // SPECULARENABLE
  // Fog: FogTable NONE takes the factor from the specular alpha, the others compute it per pixel
  // from w (FogUsesW) or z.
  bool Fog = false;
  Color8 FogColor{0, 0, 0, 0};
  uint32_t FogTable = FogNone;
  float FogStart = 0.0f, FogEnd = 1.0f, FogDensity = 1.0f;
  bool FogUsesW = false;

  bool StencilTest = false;      // STENCILENABLE with a depth buffer that has stencil bits
  uint32_t StencilFail = StencilKeep, StencilZFail = StencilKeep, StencilPass = StencilKeep;
  uint32_t StencilFunc = CmpAlways;
  uint32_t StencilRef = 0, StencilMask = 0, StencilWriteMask = 0;  // cut to the stencil bits
  uint32_t StencilMax = 0;       // 2^bits - 1

  bool DepthTest = false;        // ZENABLE with a usable depth buffer
  uint32_t ZFunc = CmpLessEqual;
  bool ZWrite = false;           // only with the depth test
  float ZBias = 0.0f;            // subtracted from z before the test: ZBIAS / 65535
  uint32_t DepthMax = 0;
  int DepthBytes = 0;

  bool Dither = false;           // DITHERENABLE on a 16-bit target
};

// Resolves a draw; false when it draws nothing at all (no usable colour target).
bool ResolveDraw(const Target& target, const DrawState& state, ResolvedDraw* out);

// A triangle of a draw, ready to walk.
struct PreparedTriangle {
  TriangleSetup Setup;
  bool Linear[8] = {};           // the filter chosen for each stage with a texture
  // Affine with one colour everywhere: Diffuse holds it (the planes evaluate to it at every pixel).
  bool FlatDiffuse = false;
  uint32_t Diffuse = 0;
};

// Sets up one triangle of a draw; false when it draws nothing.
bool PrepareTriangle(const ResolvedDraw& draw, const Vertex& v0, const Vertex& v1, const Vertex& v2,
                     PreparedTriangle* out);

// A clear with the flags the surfaces allow and its values in their storage; Flags 0: nothing to do.
struct ResolvedClear {
  raster::Target Target;
  uint32_t Flags = 0;
  uint8_t ColorBits[4] = {};     // the colour in the target's format (X bits as ones, no dither)
  int ColorBytes = 0;
  uint32_t Depth = 0;            // quantised for the depth format
  uint8_t Stencil = 0;
};

ResolvedClear ResolveClear(const Target& target, uint32_t flags, uint32_t color, float z, uint32_t stencil);

// A clear's rectangles one by one: the given ones, or the whole surface when there are none.
template <typename F>
void ForEachClearRect(const Rect* rects, int rectCount, F&& f) {
  if (!rects || rectCount <= 0) {
    f(Rect{0, 0, 1 << 30, 1 << 30});
    return;
  }
  for (int i = 0; i < rectCount; ++i) f(rects[i]);
}

}  // namespace qm::raster
