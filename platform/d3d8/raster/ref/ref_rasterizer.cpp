// The reference rasterizer: the walk over a triangle's pixels and the pixel pipeline.
//
// These are the rules every back end follows, bit for bit.
//
// Setup (triangle_setup.cpp, shared by the back ends)
// - Positions snap to 1/256 pixel: X = floor(x * 256 + 0.5) in double. Pixel (i, j) has its
//   centre at (i, j), i.e. at (256 i, 256 j) in fixed point.
// - A triangle is rejected when a vertex has a non-finite x, y, z or rhw, rhw <= 0, or |x| or |y|
//   above 32768 pixels (the guard band), and when its snapped area is zero.
// - Winding: twice the signed area (X1-X0)(Y2-Y0) - (X2-X0)(Y1-Y0), positive for clockwise on
//   the screen (y down). CULLMODE CCW drops negative, CW positive, NONE neither.
// - Coverage: three 64-bit integer edge functions of the clockwise order a -> b,
//   E = dx * (PY - Ay) - dy * (PX - Ax) with dx, dy = b - a; a sample is covered when all three
//   are >= 0, where edges that are neither top nor left (top-left: dy < 0, or dy == 0 and
//   dx > 0) carry a bias of -1: the top-left rule.
// - Samples: 1 at the centre; 2 at (-64, -64), (64, 64); 4 at (-32, -96), (96, -32), (32, 96),
//   (-96, 32), in 1/256 pixel.
// - Attributes are planes value = (A + Dx*fx) + Dy*fy in float (no fused multiply-add), fx and fy
//   the pixel's integer offset from the pixel of vertex 0 (floor of its snapped position),
//   converted to float. Planes are made in double and rounded to float once (saturating at the
//   largest float).
//
// Per pixel (this file; pixels are gathered into spans of a row and each step runs over the
// span, which changes no result: every pixel is computed on its own)
// - Visited: MinX..MaxX, MinY..MaxY of the setup; a pixel is shaded when any sample is covered.
//   Shading happens once per pixel, at its centre (also with several samples).
// - Perspective (the three rhw not all equal): q = Rhw plane, w = 1.0f / q, attribute =
//   plane * w. Otherwise attribute = plane. Depth is always the plane of z, evaluated at the
//   sample position (fx + ox / 256.0f, fy + oy / 256.0f), never divided by rhw.
// - Colour channels: c = value; c = c > 0 ? c : 0; c = c < 255 ? c : 255; then int(c + 0.5f).
// - Texture coordinates: the stage's TEXCOORDINDEX (low 16 bits) picks set 0 or 1; a higher
//   index reads (0, 0). Filter: MINFILTER when the triangle minifies (see TriangleSetup), else
//   MAGFILTER; LINEAR for any value above POINT. Sampling and addressing (ref_sampler.h):
//   point takes texel (F(u * W), F(v * H)); linear takes s = u * W - 0.5f, x0 = F(s),
//   weight wx = int((s - x0) * 256) (0 when that fraction is not in [0, 1)), likewise for t, and
//   each channel is ((t00 (256-wx) + t10 wx)(256-wy) + (t01 (256-wx) + t11 wx) wy + 32768) >> 16.
//   F is floor to int after limiting to +-2^24 (NaN gives -2^24). Indices outside the texture are
//   mapped by the stage's addressing; BORDER outside gives the border colour.
// - Stages, blending and formats: ref_combiner.h, ref_output.h and pixel_math.h.
// - Order: stages, alpha test (final 8-bit alpha against ALPHAREF & 0xFF), then per covered
//   sample: depth test (z quantised as in pixel_math.h, compared with the stored value by ZFUNC;
//   only with ZENABLE and a depth buffer), blend (when ALPHABLENDENABLE) against the sample's
//   stored colour, write with the 4 x 4 ordered dither on 16-bit targets when DITHERENABLE
//   (matrix value at [j & 3][i & 3]), then the depth write when ZWRITEENABLE.
#include "platform/d3d8/raster/ref/ref_rasterizer.h"

#include <cstring>

#include "platform/d3d8/raster/ref/ref_output.h"

namespace qm::raster::ref {

namespace {

// Whether decoding the stored pixel and encoding it again (without dither) gives the same bits:
// always, except where X bits are stored that are not ones.
inline bool RestoresStoredPixel(uint32_t format, const uint8_t* p) {
  if (format == FormatX8R8G8B8) return p[3] == 0xFF;
  if (format == FormatX1R5G5B5) return (p[1] & 0x80) != 0;
  return true;
}

inline int RoundColor(float c) {
  c = c > 0.0f ? c : 0.0f;
  c = c < 255.0f ? c : 255.0f;
  return int(c + 0.5f);
}

}  // namespace

Pipeline::Pipeline(const Target& target, const DrawState& state) : Target_(target), State_(state) {
  StageCount_ = LiveStageCount(state);
  for (int s = 0; s < StageCount_; ++s) {
    const StageState& st = state.Stages[s];
    StageSamples_[s] = StageReadsTexture(st);
    Sampler& sm = Samplers_[s];
    const TextureView& tv = st.Texture;
    if (tv.Pixels && tv.Width > 0 && tv.Height > 0 && IsTextureFormat(tv.Format)) {
      sm.Texture = &tv;
      sm.BytesPerTexel = BytesPerPixel(tv.Format);
    }
    sm.AddressU = st.AddressU;
    sm.AddressV = st.AddressV;
    sm.Border = UnpackArgb(st.BorderColor);
  }
  ResolveBlendFactors(state.SrcBlend, state.DestBlend, &SrcBlend_, &DestBlend_);
  DepthTest_ = state.ZEnable && target.Depth.Pixels != nullptr;
  const uint32_t f = target.Color.Format;
  Dither_ = state.DitherEnable && (f == FormatR5G6B5 || f == FormatX1R5G5B5);
  ColorBytes_ = BytesPerPixel(f);
  // SRCALPHA / INVSRCALPHA with a source alpha of 0 gives back the destination exactly, and
  // storing it again changes no bit unless dithering moves it or X bits are not yet ones
  // (RestoresStoredPixel): such pixels need no write.
  KeepsTargetWhenTransparent_ = state.AlphaBlendEnable && SrcBlend_ == BlendSrcAlpha &&
                                DestBlend_ == BlendInvSrcAlpha && !Dither_;
  TFactor_ = UnpackArgb(state.TextureFactor);
}

// ---------------------------------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------------------------------

void Pipeline::DrawTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  const SurfaceView& color = Target_.Color;
  if (SetupTriangle(v0, v1, v2, State_.CullMode, color.Samples, color.Width, color.Height,
                    State_.ClipX0, State_.ClipY0, State_.ClipX1, State_.ClipY1,
                    &Tri_) != SetupResult::Ready) {
    return;
  }
  PrepareTriangle(v0, v1, v2);
  const TriangleSetup& t = Tri_;
  const int samples = SampleCount(color.Samples);
  const SampleOffset* offsets = SampleOffsets(color.Samples);

  // One pixel to the right changes an edge function by -Dy * 256.
  int64_t stepX[3];
  for (int e = 0; e < 3; ++e) stepX[e] = -t.Edges[e].Dy * kSubpixel;

  for (int j = t.MinY; j <= t.MaxY; ++j) {
    // Edge functions of each sample at the row's first pixel, then stepped along the row.
    int64_t edge[4][3];
    for (int s = 0; s < samples; ++s) {
      const int64_t px = int64_t(t.MinX) * kSubpixel + offsets[s].X;
      const int64_t py = int64_t(j) * kSubpixel + offsets[s].Y;
      for (int e = 0; e < 3; ++e) edge[s][e] = t.Edges[e].At(px, py);
    }
    Span_.Count = 0;
    Span_.Y = j;
    bool rowEntered = false;
    for (int i = t.MinX; i <= t.MaxX; ++i) {
      unsigned mask = 0;
      for (int s = 0; s < samples; ++s) {
        if (edge[s][0] >= 0 && edge[s][1] >= 0 && edge[s][2] >= 0) mask |= 1u << s;
        for (int e = 0; e < 3; ++e) edge[s][e] += stepX[e];
      }
      if (!mask) {
        // A triangle meets a row of pixel centres in one span: once it is left, the row is done.
        // (With several samples the spans of the samples may leave gaps between them.)
        if (rowEntered && samples == 1) break;
        continue;
      }
      rowEntered = true;
      Span_.X[Span_.Count] = i;
      Span_.Mask[Span_.Count] = mask;
      if (++Span_.Count == kSpanLength) {
        ShadeSpan();
        Span_.Count = 0;
      }
    }
    if (Span_.Count) ShadeSpan();
  }
}

// Per-triangle choices: the filter of each sampling stage, which stages can share samples, and
// whether the colour is the same everywhere.
void Pipeline::PrepareTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  const TriangleSetup& t = Tri_;
  SetUsed_[0] = SetUsed_[1] = false;
  for (int s = 0; s < StageCount_; ++s) {
    const StageState& st = State_.Stages[s];
    const uint32_t index = st.TexCoordIndex & 0xFFFF;
    TexSet_[s] = index < 2 ? int(index) : 2;
    SharedWith_[s] = -1;
    Sampler& sm = Samplers_[s];
    if (StageSamples_[s] && TexSet_[s] < 2) SetUsed_[TexSet_[s]] = true;
    if (!sm.Texture) continue;
    const bool minify = TexSet_[s] < 2 && double(sm.Texture->Width) * sm.Texture->Height *
                                                  t.TexArea[TexSet_[s]] > t.ScreenArea;
    sm.Linear = (minify ? st.MinFilter : st.MagFilter) > FilterPoint;
    // A stage that would take exactly the samples of an earlier one (same texture, coordinates
    // and sampler) reuses them, as the Dot3 font's two stages do.
    for (int k = 0; k < s && SharedWith_[s] < 0; ++k) {
      if (StageSamples_[k] && TexSet_[k] == TexSet_[s] && Samplers_[k].SameSampleAs(sm)) SharedWith_[s] = k;
    }
  }
  // Without perspective, one colour on all three vertices is that colour at every pixel: its
  // planes are flat and exact, so interpolating would give the same bits.
  FlatColor_ = !t.Perspective && v0.Diffuse == v1.Diffuse && v1.Diffuse == v2.Diffuse;
  FlatDiffuse_ = UnpackArgb(v0.Diffuse);
}

// ---------------------------------------------------------------------------------------------
// The steps over a span
// ---------------------------------------------------------------------------------------------

void Pipeline::ShadeSpan() {
  Interpolate();
  SampleTextures();
  const Color8* textures[8];
  for (int s = 0; s < StageCount_; ++s) textures[s] = Span_.Texel[s];
  WritePixels(RunStages(State_, StageCount_, TFactor_, Span_.Diffuse, textures, Span_.Count, Span_.Scratch));
}

// Colour and texture coordinates at the pixel centres.
void Pipeline::Interpolate() {
  const TriangleSetup& t = Tri_;
  Span& sp = Span_;
  const float fy = float(sp.Y - t.OriginY);
  for (int k = 0; k < sp.Count; ++k) {
    const float fx = float(sp.X[k] - t.OriginX);
    const float w = t.Perspective ? 1.0f / EvalPlane(t.Rhw, fx, fy) : 1.0f;
    auto attribute = [&](const Plane& p) {
      const float value = EvalPlane(p, fx, fy);
      return t.Perspective ? value * w : value;
    };
    sp.Diffuse[k] = FlatColor_ ? FlatDiffuse_
                               : Color8{RoundColor(attribute(t.Color[0])), RoundColor(attribute(t.Color[1])),
                                        RoundColor(attribute(t.Color[2])), RoundColor(attribute(t.Color[3]))};
    for (int set = 0; set < 2; ++set) {
      if (!SetUsed_[set]) continue;
      sp.U[set][k] = attribute(t.Tex[set][0]);
      sp.V[set][k] = attribute(t.Tex[set][1]);
    }
    sp.U[2][k] = sp.V[2][k] = 0.0f;
  }
}

void Pipeline::SampleTextures() {
  Span& sp = Span_;
  for (int s = 0; s < StageCount_; ++s) {
    Color8* out = sp.Texel[s];
    if (!StageSamples_[s]) {
      for (int k = 0; k < sp.Count; ++k) out[k] = {0, 0, 0, 255};
    } else if (SharedWith_[s] >= 0) {
      std::memcpy(out, sp.Texel[SharedWith_[s]], sizeof(Color8) * size_t(sp.Count));
    } else {
      const Sampler& sm = Samplers_[s];
      const float* u = sp.U[TexSet_[s]];
      const float* v = sp.V[TexSet_[s]];
      for (int k = 0; k < sp.Count; ++k) out[k] = sm.Sample(u[k], v[k]);
    }
  }
}

// Alpha test, then per covered sample depth test, blend, write and depth write.
void Pipeline::WritePixels(const Color8* colors) {
  const TriangleSetup& t = Tri_;
  const SurfaceView& color = Target_.Color;
  const SurfaceView& depth = Target_.Depth;
  const Span& sp = Span_;
  const int samples = SampleCount(color.Samples);
  const SampleOffset* offsets = SampleOffsets(color.Samples);
  const uint32_t depthMax = DepthTest_ ? DepthMax(depth.Format) : 0;
  const int depthBytes = DepthTest_ ? BytesPerPixel(depth.Format) : 0;
  const uint32_t alphaRef = State_.AlphaRef & 0xFF;
  const int j = sp.Y;
  const float fy = float(j - t.OriginY);

  for (int k = 0; k < sp.Count; ++k) {
    const Color8& src = colors[k];
    if (State_.AlphaTestEnable && !Compare(State_.AlphaFunc, uint32_t(src.A), alphaRef)) continue;
    const int i = sp.X[k];
    const float fx = float(i - t.OriginX);
    const int m = Dither_ ? kDitherMatrix[j & 3][i & 3] : 0;
    for (int s = 0; s < samples; ++s) {
      if (!(sp.Mask[k] & (1u << s))) continue;
      uint8_t* zp = nullptr;
      uint32_t z = 0;
      if (DepthTest_) {
        const float zs = EvalPlane(t.Z, fx + float(offsets[s].X) / 256.0f, fy + float(offsets[s].Y) / 256.0f);
        z = QuantizeDepth(zs, depthMax);
        zp = depth.Pixels + size_t(s) * depth.SampleStride + size_t(j) * depth.Pitch + size_t(i) * depthBytes;
        if (!Compare(State_.ZFunc, z, ReadDepth(depth.Format, zp))) continue;
      }
      uint8_t* cp = color.Pixels + size_t(s) * color.SampleStride + size_t(j) * color.Pitch + size_t(i) * ColorBytes_;
      if (!(KeepsTargetWhenTransparent_ && src.A == 0 && RestoresStoredPixel(color.Format, cp))) {
        Color8 out = src;
        if (State_.AlphaBlendEnable) out = Blend(SrcBlend_, DestBlend_, src, DecodePixel(color.Format, cp));
        EncodePixel(color.Format, out, m, cp);
      }
      if (DepthTest_ && State_.ZWriteEnable) WriteDepth(depth.Format, z, zp);
    }
  }
}

}  // namespace qm::raster::ref
