// Resolving a draw, a clear and a triangle once, for both back ends (see resolved_state.h for how
// to add a state).
#include "platform/d3d8/raster/resolved_state.h"

#include <algorithm>

namespace qm::raster {

namespace {

// The texture operations the back ends carry out; any other colour op ends the chain, any other
// alpha op keeps the current alpha. The bump-mapping ops are not carried out.
bool IsKnownOp(uint32_t op) {
  return (op >= TopSelectArg1 && op <= TopModulateInvColorAddAlpha) ||
         (op >= TopDotProduct3 && op <= TopLerp);
}

// The operations that combine colour with alpha and so have no meaning as an alpha operation:
// there they keep the current alpha.
bool IsColorOnlyOp(uint32_t op) { return op >= TopModulateAlphaAddColor && op <= TopModulateInvColorAddAlpha; }

bool SelectsTexture(uint32_t arg) { return (arg & TaSelectMask) == TaTexture; }

// Whether an operation reads an argument that selects the texture, or the texture's alpha
// itself (BLENDTEXTUREALPHA, BLENDTEXTUREALPHAPM).
bool OpReadsTexture(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t arg0) {
  if (op == TopBlendTextureAlpha || op == TopBlendTextureAlphaPM) return true;
  const bool reads1 = op != TopSelectArg2;
  const bool reads2 = op != TopSelectArg1 && op != TopPremodulate;
  const bool reads0 = op == TopMultiplyAdd || op == TopLerp;
  return (reads1 && SelectsTexture(arg1)) || (reads2 && SelectsTexture(arg2)) || (reads0 && SelectsTexture(arg0));
}

// The operations and arguments of a stage read SPECULAR.
bool SelectsSpecular(uint32_t arg) { return (arg & TaSelectMask) == TaSpecular; }

// BOTHSRCALPHA and BOTHINVSRCALPHA in SRCBLEND set both factors and override DESTBLEND.
void SplitBlendFactors(uint32_t src, uint32_t dest, uint32_t* outSrc, uint32_t* outDest) {
  if (src == BlendBothSrcAlpha) {
    *outSrc = BlendSrcAlpha;
    *outDest = BlendInvSrcAlpha;
  } else if (src == BlendBothInvSrcAlpha) {
    *outSrc = BlendInvSrcAlpha;
    *outDest = BlendSrcAlpha;
  } else {
    *outSrc = src;
    *outDest = dest;
  }
}

bool SameSample(const ResolvedStage& a, const ResolvedStage& b) {
  const TextureView& x = a.Sampler.Texture;
  const TextureView& y = b.Sampler.Texture;
  return x.Pixels == y.Pixels && x.Width == y.Width && x.Height == y.Height && x.Pitch == y.Pitch &&
         x.Format == y.Format && a.MinLinear == b.MinLinear && a.MagLinear == b.MagLinear &&
         a.Sampler.AddressU == b.Sampler.AddressU && a.Sampler.AddressV == b.Sampler.AddressV &&
         PackArgb(a.Sampler.Border) == PackArgb(b.Sampler.Border) && a.TexSet == b.TexSet &&
         x.Levels == y.Levels && a.Sampler.Mipmapped == b.Sampler.Mipmapped &&
         a.Sampler.MipLinear == b.Sampler.MipLinear && a.Sampler.LodBias == b.Sampler.LodBias &&
         a.Sampler.BaseLevel == b.Sampler.BaseLevel;
}

// A depth buffer that does not match the colour target is ignored rather than overrun.
SurfaceView UsableDepth(const SurfaceView& color, const SurfaceView& depth) {
  if (!ValidSurface(depth) || !IsDepthFormat(depth.Format) || depth.Width < color.Width ||
      depth.Height < color.Height || depth.Samples != color.Samples) {
    return SurfaceView{};
  }
  return depth;
}

}  // namespace

bool ResolveDraw(const Target& target, const DrawState& state, ResolvedDraw* out) {
  ResolvedDraw& d = *out;
  d = ResolvedDraw{};
  const SurfaceView& color = target.Color;
  if (!ValidSurface(color) || !IsColorTargetFormat(color.Format)) return false;
  d.Target.Color = color;
  d.Target.Depth = UsableDepth(color, target.Depth);
  d.Samples = SampleCount(color.Samples);
  d.ColorBytes = BytesPerPixel(color.Format);
  d.CullMode = state.CullMode;
  d.ClipX0 = state.ClipX0;
  d.ClipY0 = state.ClipY0;
  d.ClipX1 = state.ClipX1;
  d.ClipY1 = state.ClipY1;

  while (d.StageCount < 8 && IsKnownOp(state.Stages[d.StageCount].ColorOp)) ++d.StageCount;
  bool readsSpecular = false;
  for (int s = 0; s < d.StageCount; ++s) {
    const StageState& st = state.Stages[s];
    ResolvedStage& rs = d.Stages[s];
    rs.ColorOp = st.ColorOp;
    rs.ColorArg1 = st.ColorArg1;
    rs.ColorArg2 = st.ColorArg2;
    rs.AlphaOp = IsKnownOp(st.AlphaOp) && !IsColorOnlyOp(st.AlphaOp) ? st.AlphaOp : TopDisable;
    rs.AlphaArg1 = st.AlphaArg1;
    rs.AlphaArg2 = st.AlphaArg2;
    rs.ColorArg0 = st.ColorArg0;
    rs.AlphaArg0 = st.AlphaArg0;
    rs.ResultToTemp = (st.ResultArg & TaSelectMask) == TaTemp;
    rs.AlphaSameAsColor = rs.AlphaOp == rs.ColorOp && rs.AlphaArg1 == rs.ColorArg1 &&
                          rs.AlphaArg2 == rs.ColorArg2 && rs.AlphaArg0 == rs.ColorArg0 &&
                          rs.ColorOp != TopDotProduct3;
    // DOTPRODUCT3 as the colour op writes the alpha too, so the alpha op's arguments are not read.
    const bool alphaLive = rs.ColorOp != TopDotProduct3 && rs.AlphaOp != TopDisable;
    const bool hasTexture = st.Texture.Pixels && st.Texture.Width > 0 && st.Texture.Height > 0 &&
                            IsTextureFormat(st.Texture.Format);
    if (s > 0 && hasTexture) {
      rs.PremodulateColor = d.Stages[s - 1].ColorOp == TopPremodulate;
      rs.PremodulateAlpha = d.Stages[s - 1].ColorOp != TopDotProduct3 && d.Stages[s - 1].AlphaOp == TopPremodulate;
    }
    rs.ReadsTexture = OpReadsTexture(rs.ColorOp, rs.ColorArg1, rs.ColorArg2, rs.ColorArg0) ||
                      (alphaLive && OpReadsTexture(rs.AlphaOp, rs.AlphaArg1, rs.AlphaArg2, rs.AlphaArg0)) ||
                      rs.PremodulateColor || rs.PremodulateAlpha;
    readsSpecular = readsSpecular || SelectsSpecular(rs.ColorArg1) || SelectsSpecular(rs.ColorArg2) ||
                    SelectsSpecular(rs.ColorArg0) ||
                    (alphaLive && (SelectsSpecular(rs.AlphaArg1) || SelectsSpecular(rs.AlphaArg2) ||
                                   SelectsSpecular(rs.AlphaArg0)));
    const uint32_t index = st.TexCoordIndex & 0xFFFF;
    rs.TexSet = index < 2 ? int(index) : 2;
    const TextureView& tv = st.Texture;
    if (hasTexture) {
      rs.Sampler.Texture = tv;
      rs.Sampler.BytesPerTexel = BytesPerPixel(tv.Format);
      const int levels = tv.Levels && tv.LevelCount > 1 ? tv.LevelCount : 1;
      const uint32_t most = std::max(st.MaxMipLevel, uint32_t(tv.MinLevel > 0 ? tv.MinLevel : 0));
      rs.Sampler.BaseLevel = int(std::min(most, uint32_t(levels - 1)));
      rs.Sampler.Mipmapped = levels > 1 && st.MipFilter != FilterNone;
      rs.Sampler.MipLinear = st.MipFilter > FilterPoint;
      rs.Sampler.LodBias = st.MipLodBias;
      if (!rs.Sampler.Mipmapped && rs.Sampler.BaseLevel > 0) {
        // One level sampled: it stands as level 0, and both back ends read it as such.
        const TextureLevel l = tv.Level(rs.Sampler.BaseLevel);
        TextureView& one = rs.Sampler.Texture;
        one.Pixels = l.Pixels;
        one.Width = l.Width;
        one.Height = l.Height;
        one.Pitch = l.Pitch;
        one.Levels = nullptr;
        one.LevelCount = 1;
        rs.Sampler.BaseLevel = 0;
      }
      if (!rs.Sampler.Mipmapped) {
        rs.Sampler.MipLinear = false;
        rs.Sampler.LodBias = 0.0f;
      }
    }
    rs.Sampler.AddressU = st.AddressU;
    rs.Sampler.AddressV = st.AddressV;
    rs.Sampler.Border = UnpackArgb(st.BorderColor);
    rs.MinLinear = st.MinFilter > FilterPoint;
    rs.MagLinear = st.MagFilter > FilterPoint;
    if (rs.ReadsTexture) {
      rs.TextureFrom = s;
      for (int e = 0; e < s; ++e) {
        if (d.Stages[e].TextureFrom == e && SameSample(d.Stages[e], rs)) {
          rs.TextureFrom = e;
          break;
        }
      }
    }
  }
  d.TextureFactor = state.TextureFactor;

  d.AlphaTest = state.AlphaTestEnable;
  d.AlphaFunc = state.AlphaFunc;
  d.AlphaRef = state.AlphaRef & 0xFF;
  d.Blend = state.AlphaBlendEnable;
  SplitBlendFactors(state.SrcBlend, state.DestBlend, &d.SrcBlend, &d.DestBlend);
  d.BlendOperation = state.BlendOperation >= BlendOpAdd && state.BlendOperation <= BlendOpMax ? state.BlendOperation
                                                                                              : BlendOpAdd;
  d.ColorWriteMask = state.ColorWriteEnable & 0xF;
  d.DepthTest = state.ZEnable && d.Target.Depth.Pixels != nullptr;
  d.ZFunc = state.ZFunc;
  d.ZWrite = d.DepthTest && state.ZWriteEnable;
  d.ZBias = d.DepthTest ? float(state.ZBias < 16 ? state.ZBias : 16) / 65535.0f : 0.0f;
  const int stencilBits = d.Target.Depth.Pixels ? StencilBits(d.Target.Depth.Format) : 0;
  d.StencilTest = state.StencilEnable && stencilBits > 0;
  if (d.StencilTest) {
    d.StencilMax = (1u << stencilBits) - 1;
    d.StencilFail = state.StencilFail;
    d.StencilZFail = state.StencilZFail;
    d.StencilPass = state.StencilPass;
    d.StencilFunc = state.StencilFunc;
    d.StencilRef = state.StencilRef & d.StencilMax;
    d.StencilMask = state.StencilMask & d.StencilMax;
    d.StencilWriteMask = state.StencilWriteMask & d.StencilMax;
  }
  const bool usesDepthBuffer = d.DepthTest || d.StencilTest;
  d.DepthMax = usesDepthBuffer ? DepthMax(d.Target.Depth.Format) : 0;
  d.DepthBytes = usesDepthBuffer ? BytesPerPixel(d.Target.Depth.Format) : 0;
  d.Dither = state.DitherEnable && (color.Format == FormatR5G6B5 || color.Format == FormatX1R5G5B5);

  d.SpecularAdd = state.SpecularEnable;
  d.Fog = state.FogEnable;
  if (d.Fog) {
    d.FogColor = UnpackArgb(state.FogColor);
    d.FogTable = state.FogTableMode >= FogExp && state.FogTableMode <= FogLinear ? state.FogTableMode : FogNone;
    d.FogStart = state.FogStart;
    d.FogEnd = state.FogEnd;
    d.FogDensity = state.FogDensity;
    d.FogUsesW = state.FogUsesW;
  }
  const bool vertexFog = d.Fog && d.FogTable == FogNone;
  const bool zFog = d.Fog && d.FogTable != FogNone && !d.FogUsesW;

  // Colour always (a flat colour costs no division); texture sets only where a stage samples;
  // depth only for the depth test and z fog; specular where something reads it.
  d.SetupPlanes = PlaneRhw | PlaneColor | (d.DepthTest || zFog ? PlaneZ : 0u) |
                  (readsSpecular || d.SpecularAdd || vertexFog ? PlaneSpecular : 0u);
  for (int s = 0; s < d.StageCount; ++s) {
    // A stage without a texture samples a constant: its coordinates are never read.
    const ResolvedStage& st = d.Stages[s];
    if (st.ReadsTexture && st.Sampler.HasTexture() && st.TexSet < 2) d.SetupPlanes |= PlaneTex0 << st.TexSet;
    if (st.ReadsTexture && st.Sampler.Mipmapped && st.TexSet < 2) d.LodSets |= 1u << st.TexSet;
  }
  return true;
}

bool PrepareTriangle(const ResolvedDraw& d, const Vertex& v0, const Vertex& v1, const Vertex& v2,
                     PreparedTriangle* out) {
  const SurfaceView& color = d.Target.Color;
  TriangleSetup& t = out->Setup;
  if (SetupTriangle(v0, v1, v2, d.CullMode, color.Samples, color.Width, color.Height, d.ClipX0, d.ClipY0,
                    d.ClipX1, d.ClipY1, &t, d.SetupPlanes) != SetupResult::Ready) {
    return false;
  }
  // A stage minifies when its texture's texels in the triangle outnumber the triangle's pixels.
  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    out->Linear[s] = false;
    if (!st.Sampler.HasTexture()) continue;
    const TextureView& tv = st.Sampler.Texture;
    const bool minify = st.TexSet < 2 && double(tv.Width) * tv.Height * t.TexArea[st.TexSet] > t.ScreenArea;
    out->Linear[s] = minify ? st.MinLinear : st.MagLinear;
  }
  // One colour without perspective is flat, and its planes hold the channels themselves.
  if (!t.Perspective && v0.Diffuse == v1.Diffuse && v1.Diffuse == v2.Diffuse) {
    out->FlatDiffuse = true;
    out->Diffuse = v0.Diffuse;
    return true;
  }
  out->FlatDiffuse = !t.Perspective;
  for (int c = 0; c < 4 && out->FlatDiffuse; ++c) {
    out->FlatDiffuse = t.Color[c].Dx == 0.0f && t.Color[c].Dy == 0.0f;
  }
  if (out->FlatDiffuse) {
    out->Diffuse = PackArgb({RoundColor(t.Color[0].A), RoundColor(t.Color[1].A), RoundColor(t.Color[2].A),
                             RoundColor(t.Color[3].A)});
  }
  return true;
}

ResolvedClear ResolveClear(const Target& target, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  ResolvedClear c;
  const SurfaceView& cs = target.Color;
  const SurfaceView& ds = target.Depth;
  const bool clearColor = (flags & ClearTarget) && ValidSurface(cs) && IsColorTargetFormat(cs.Format);
  const bool haveDepth = ValidSurface(ds) && IsDepthFormat(ds.Format);
  const bool clearDepth = (flags & ClearZBuffer) && haveDepth;
  const bool clearStencil = (flags & ClearStencil) && haveDepth && ds.Format == FormatD24S8;
  c.Target = target;
  c.Flags = (clearColor ? ClearTarget : 0u) | (clearDepth ? ClearZBuffer : 0u) | (clearStencil ? ClearStencil : 0u);
  // The colour is converted once: every pixel of a clear gets the same bits (no dither).
  if (clearColor) {
    EncodePixel(cs.Format, UnpackArgb(color), 0, c.ColorBits);
    c.ColorBytes = BytesPerPixel(cs.Format);
  }
  if (haveDepth) c.Depth = QuantizeDepth(z, DepthMax(ds.Format));
  c.Stencil = uint8_t(stencil);
  return c;
}

}  // namespace qm::raster
