// The raster back-end interface: the one narrow seam between the Direct3D 8 API layer (objects,
// validation, state) and the code that draws pixels. Two implementations exist behind it: the
// reference back end (REF, plain scalar code that defines every pixel) and the fast one (HAL),
// which must produce exactly the same pixels. The types here are plain records of their own; the
// numeric values of formats, blend factors, comparisons and texture operations are the published
// Direct3D 8 values, so the API layer passes its states through unchanged.
//
// Lifetimes: a back end copies the vertices and the state record when a draw is submitted, so the
// caller may reuse both at once. Target, depth and texture memory is only referenced: the caller
// keeps it alive and unchanged until Finish() has returned, and calls Finish() before any CPU
// access to memory the back end may still touch (locks, Present, release).
//
// Both back ends resolve a draw's state and prepare its triangles through resolved_state.h. The
// pixel rules themselves (snapping, fill rule, interpolation, sampling, combiner arithmetic,
// blending, dither) are written down at the top of ref/ref_rasterizer.cpp and in pixel_math.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qm::raster {

// ---------------------------------------------------------------------------------------------
// Published values
// ---------------------------------------------------------------------------------------------

// Pixel formats (D3DFORMAT values). Render targets: X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5;
// textures additionally A1R5G5B5 and A4R4G4B4.
enum Format : uint32_t {
  FormatUnknown = 0,
  FormatA8R8G8B8 = 21,
  FormatX8R8G8B8 = 22,
  FormatR5G6B5 = 23,
  FormatX1R5G5B5 = 24,
  FormatA1R5G5B5 = 25,
  FormatA4R4G4B4 = 26,
  // Depth formats.
  FormatD16Lockable = 70,
  FormatD32 = 71,
  FormatD24S8 = 75,
  FormatD24X8 = 77,
  FormatD16 = 80,
};

enum ClearFlag : uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

enum CullMode : uint32_t { CullNone = 1, CullCW = 2, CullCCW = 3 };

// Comparison functions (D3DCMPFUNC) for the alpha and depth tests.
enum CompareFunc : uint32_t {
  CmpNever = 1, CmpLess = 2, CmpEqual = 3, CmpLessEqual = 4,
  CmpGreater = 5, CmpNotEqual = 6, CmpGreaterEqual = 7, CmpAlways = 8,
};

// Blend factors (D3DBLEND). BothSrcAlpha / BothInvSrcAlpha set both factors from SRCBLEND.
enum BlendFactor : uint32_t {
  BlendZero = 1, BlendOne = 2, BlendSrcColor = 3, BlendInvSrcColor = 4,
  BlendSrcAlpha = 5, BlendInvSrcAlpha = 6, BlendDestAlpha = 7, BlendInvDestAlpha = 8,
  BlendDestColor = 9, BlendInvDestColor = 10, BlendSrcAlphaSat = 11,
  BlendBothSrcAlpha = 12, BlendBothInvSrcAlpha = 13,
};

// Texture-stage operations (D3DTEXTUREOP) that the back ends carry out (every one of Direct3D 8
// but the two bump-mapping ones). Any other value is treated as TopDisable.
enum TextureOp : uint32_t {
  TopDisable = 1, TopSelectArg1 = 2, TopSelectArg2 = 3, TopModulate = 4, TopModulate2X = 5,
  TopModulate4X = 6, TopAdd = 7, TopAddSigned = 8, TopAddSigned2X = 9, TopSubtract = 10,
  TopAddSmooth = 11, TopBlendDiffuseAlpha = 12, TopBlendTextureAlpha = 13, TopBlendFactorAlpha = 14,
  TopBlendTextureAlphaPM = 15, TopBlendCurrentAlpha = 16, TopPremodulate = 17,
  TopModulateAlphaAddColor = 18, TopModulateColorAddAlpha = 19, TopModulateInvAlphaAddColor = 20,
  TopModulateInvColorAddAlpha = 21, TopBumpEnvMap = 22, TopBumpEnvMapLuminance = 23,
  TopDotProduct3 = 24, TopMultiplyAdd = 25, TopLerp = 26,
};

// Blend operations (D3DBLENDOP); unknown values add.
enum BlendOp : uint32_t {
  BlendOpAdd = 1, BlendOpSubtract = 2, BlendOpRevSubtract = 3, BlendOpMin = 4, BlendOpMax = 5,
};

// Stencil operations (D3DSTENCILOP); unknown values keep.
enum StencilOp : uint32_t {
  StencilKeep = 1, StencilZero = 2, StencilReplace = 3, StencilIncrSat = 4, StencilDecrSat = 5,
  StencilInvert = 6, StencilIncr = 7, StencilDecr = 8,
};

// Table fog modes (D3DFOGMODE).
enum FogMode : uint32_t { FogNone = 0, FogExp = 1, FogExp2 = 2, FogLinear = 3 };

// Texture-stage arguments (D3DTA_*): a selector in the low bits plus modifiers. Unknown
// selectors read (0, 0, 0, 0).
enum TextureArg : uint32_t {
  TaDiffuse = 0, TaCurrent = 1, TaTexture = 2, TaTFactor = 3, TaSpecular = 4, TaTemp = 5,
  TaSelectMask = 0x0F, TaComplement = 0x10, TaAlphaReplicate = 0x20,
};

// Filters (D3DTEXTUREFILTERTYPE): POINT, and LINEAR for every value above POINT; NONE as POINT.
enum TextureFilter : uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };

// Addressing (D3DTEXTUREADDRESS); unknown values wrap.
enum TextureAddress : uint32_t {
  AddressWrap = 1, AddressMirror = 2, AddressClamp = 3, AddressBorder = 4, AddressMirrorOnce = 5,
};

// Device types (D3DDEVTYPE) for the factory.
enum DeviceType : uint32_t { DeviceHal = 1, DeviceRef = 2 };

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// A surface the back end draws into. With Samples > 1 the memory holds Samples planes of
// Width x Height pixels, plane s starting at Pixels + s * SampleStride (each plane rows Pitch
// bytes apart); Resolve() box-filters them into one image.
struct SurfaceView {
  uint8_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Pitch = 0;               // bytes between rows
  uint32_t Format = FormatUnknown;
  int Samples = 1;             // 1, 2 or 4 (see SupportsSamples)
  size_t SampleStride = 0;     // bytes between sample planes (unused when Samples is 1)
};

// The colour target and its optional depth buffer (Pixels null: none). Both have the same size
// and sample count.
struct Target {
  SurfaceView Color;
  SurfaceView Depth;
};

// One level of a texture's mip chain, in the view's format.
struct TextureLevel {
  const uint8_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Pitch = 0;
};

// A texture as a stage samples it: level 0 in the first fields (Pixels null means no texture on
// the stage), and the whole chain in Levels (Levels[0] is level 0 again; null: level 0 alone).
struct TextureView {
  const uint8_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Pitch = 0;
  uint32_t Format = FormatUnknown;
  const TextureLevel* Levels = nullptr;
  int LevelCount = 1;
  int MinLevel = 0;              // the most detailed level that may be sampled (SetLOD)
  TextureLevel Level(int l) const {
    return Levels && l > 0 && l < LevelCount ? Levels[l] : TextureLevel{Pixels, Width, Height, Pitch};
  }
};

struct StageState {
  uint32_t ColorOp = TopDisable, ColorArg1 = TaTexture, ColorArg2 = TaCurrent;
  uint32_t AlphaOp = TopDisable, AlphaArg1 = TaTexture, AlphaArg2 = TaCurrent;
  uint32_t ColorArg0 = TaCurrent, AlphaArg0 = TaCurrent;  // the third argument of MULTIPLYADD, LERP
  uint32_t ResultArg = TaCurrent;  // where the stage's result goes: CURRENT or TEMP
  uint32_t TexCoordIndex = 0;    // low 16 bits pick the vertex's coordinate set (0 or 1)
  uint32_t MinFilter = FilterPoint, MagFilter = FilterPoint;
  uint32_t MipFilter = FilterNone;
  float MipLodBias = 0.0f;       // MIPMAPLODBIAS, added to the level of detail
  uint32_t MaxMipLevel = 0;      // MAXMIPLEVEL: the most detailed level used
  uint32_t AddressU = AddressWrap, AddressV = AddressWrap;
  uint32_t BorderColor = 0;      // ARGB, for AddressBorder
  TextureView Texture;
};

// Everything the pixel rules read, taken by the API layer from its render and texture-stage
// states with their published values (the back ends resolve it once more, resolved_state.h).
// Defaults are the device defaults (stage 0 MODULATE / SELECTARG1, the others DISABLE).
struct DrawState {
  uint32_t CullMode = CullCCW;
  bool AlphaTestEnable = false;
  uint32_t AlphaFunc = CmpAlways;
  uint32_t AlphaRef = 0;         // low 8 bits are used
  bool AlphaBlendEnable = false;
  uint32_t SrcBlend = BlendOne, DestBlend = BlendZero;
  bool ZEnable = false;          // depth test (ignored without a depth buffer)
  uint32_t ZFunc = CmpLessEqual;
  bool ZWriteEnable = true;
  bool DitherEnable = false;
  uint32_t TextureFactor = 0xFFFFFFFF;
  uint32_t BlendOperation = BlendOpAdd;
  uint32_t ColorWriteEnable = 0xF;  // RED 1, GREEN 2, BLUE 4, ALPHA 8
  uint32_t ZBias = 0;               // 0..16
  // Stencil (used only with a depth buffer that has stencil bits).
  bool StencilEnable = false;
  uint32_t StencilFail = StencilKeep, StencilZFail = StencilKeep, StencilPass = StencilKeep;
  uint32_t StencilFunc = CmpAlways;
  uint32_t StencilRef = 0, StencilMask = 0xFFFFFFFF, StencilWriteMask = 0xFFFFFFFF;
  // SPECULARENABLE adds the interpolated specular colour after the stages.
  bool SpecularEnable = false;
  // Fog: with FogTableMode NONE the factor is the interpolated specular alpha; otherwise it is
  // computed per pixel from the eye distance w (FogUsesW) or the depth z.
  bool FogEnable = false;
  uint32_t FogColor = 0;
  uint32_t FogTableMode = FogNone;
  float FogStart = 0.0f, FogEnd = 1.0f, FogDensity = 1.0f;
  bool FogUsesW = false;
  // Pixels outside [ClipX0, ClipX1) x [ClipY0, ClipY1) are not drawn (the viewport); the target
  // bounds always clip as well.
  int ClipX0 = 0, ClipY0 = 0, ClipX1 = 1 << 30, ClipY1 = 1 << 30;
  StageState Stages[8];

  DrawState() {
    Stages[0].ColorOp = TopModulate;
    Stages[0].AlphaOp = TopSelectArg1;
    for (uint32_t i = 0; i < 8; ++i) Stages[i].TexCoordIndex = i;
  }
};

// A pre-transformed vertex, decoded from the caller's vertex format. Missing diffuse colour is
// 0xFFFFFFFF, missing texture coordinates are 0, a missing specular colour is what the caller
// gives (the device gives black with fog factor 255).
struct Vertex {
  float X = 0, Y = 0, Z = 0, Rhw = 1;
  uint32_t Diffuse = 0xFFFFFFFF;  // packed ARGB
  float Tex[2][2] = {{0, 0}, {0, 0}};  // (u, v) of coordinate sets 0 and 1
  uint32_t Specular = 0;          // packed ARGB; its alpha is the vertex fog factor
};

struct Rect {
  int X1, Y1, X2, Y2;  // [X1, X2) x [Y1, Y2)
};

// ---------------------------------------------------------------------------------------------
// The interface
// ---------------------------------------------------------------------------------------------

class Backend {
 public:
  virtual ~Backend() = default;

  // Sample counts the back end can draw (1 always; 2 and 4 where supported).
  virtual bool SupportsSamples(int count) const = 0;

  // Fills the given rectangles (none: the whole surface), clipped to the surfaces, in every
  // sample. flags: ClearTarget (colour, ARGB converted to the target format; X bits are stored as
  // ones), ClearZBuffer (z in 0..1), ClearStencil (D24S8 only).
  virtual void Clear(const Target& target, uint32_t flags, uint32_t color, float z,
                     uint32_t stencil, const Rect* rects, int rectCount) = 0;

  // Draws vertexCount / 3 triangles (a remainder is ignored). The vertices and the state are
  // copied before the call returns.
  virtual void DrawTriangleList(const Target& target, const DrawState& state,
                                const Vertex* vertices, int vertexCount) = 0;

  // Draws vertexCount / 2 one-pixel lines from vertex 2i to vertex 2i + 1 (a remainder is
  // ignored), each with its end pixel when lastPixel is set (LASTPIXEL). The pixels a line
  // covers and how its attributes run along it are written at the top of ref/ref_lines.cpp;
  // after coverage a line's pixels take the same pipeline as a triangle's. Culling does not
  // apply. Copied before the call returns, as triangles are.
  virtual void DrawLineList(const Target& target, const DrawState& state, const Vertex* vertices,
                            int vertexCount, bool lastPixel) = 0;

  // Returns once every submitted clear and draw has been carried out.
  virtual void Finish() = 0;
};

// Box-filters the samples of a colour surface into X8R8G8B8 pixels (alpha 255): each channel is
// expanded to 8 bits by bit replication, the samples summed and divided by their count, rounding
// half up. dst has the surface's size; dstPitch in bytes. Call after Finish().
void Resolve(const SurfaceView& color, uint32_t* dst, int dstPitch);

std::unique_ptr<Backend> CreateReferenceBackend();
// The back end for a device type: REF for DeviceRef, the fast one for DeviceHal, null for
// anything else.
std::unique_ptr<Backend> CreateBackendFor(uint32_t deviceType);
// What SupportsSamples answers for the back end of a device type, without making one (the fast
// one starts its worker threads when made); false for unknown types.
bool BackendSupportsSamples(uint32_t deviceType, int count);

}  // namespace qm::raster
