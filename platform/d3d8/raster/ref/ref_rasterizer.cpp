// The reference rasterizer: the plain walk over a triangle's pixels and the pixel pipeline.
//
// These are the rules every back end follows, bit for bit.
//
// Setup (triangle_setup.cpp, shared by the back ends)
// - Positions snap to 1/256 pixel: X = floor(x * 256 + 0.5) in double. Pixel (i, j) has its
//   centre at (i, j), i.e. at (256 i, 256 j) in fixed point.
// - A triangle is rejected when a vertex has a non-finite x, y, z or rhw, rhw <= 0, or |x| or |y|
//   above 32768 pixels (the position limit), and when its snapped area is zero.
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
// Resolution (resolved_state.cpp, shared by the back ends)
// - Live stages: up to, not including, the first COLOROP that is DISABLE or unknown. An unknown
//   ALPHAOP keeps the current alpha. BOTHSRCALPHA / BOTHINVSRCALPHA in SRCBLEND set both factors.
//   A depth buffer smaller than the target or of another sample count is ignored.
//
// Per pixel (this file, one pixel at a time, in the plainest form: it is the definition)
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
//   mapped by the stage's addressing; BORDER outside gives the border colour. A mipmapped stage
//   picks its level and filter per pixel instead, from the derivatives (ref_sampler.h).
// - Stages, blending and formats: ref_combiner.h, ref_output.h and pixel_math.h.
// - Colour channels are always interpolated here; a flat colour's planes give it exactly.
// - Specular (interpolated like the diffuse colour and rounded the same way) is read where a
//   stage selects SPECULAR, for SPECULARENABLE (rgb += specular rgb, saturated, after the stages)
//   and for vertex fog. A vertex without a specular colour carries 0.
// - Fog (FOGENABLE), after the specular add: the factor f in 0..255 is the specular alpha
//   (FOGTABLEMODE NONE) or FogFactor8() of w = 1 / rhw (W fog) or of the centre's z before ZBIAS
//   (Z fog); rgb = P(rgb, f) + P(FOGCOLOR, 255 - f) per channel, saturated; alpha unchanged.
// - Order: stages, specular, fog, alpha test (final 8-bit alpha against ALPHAREF & 0xFF), then
//   per covered sample: the stencil test ((STENCILREF & MASK) FUNC (stored & MASK), all cut to
//   the format's stencil bits; only with STENCILENABLE on a format with stencil bits), the depth
//   test when the stencil test passed (z minus ZBIAS / 65535, quantised as in pixel_math.h,
//   compared with the stored value by ZFUNC; only with ZENABLE and a depth buffer), the stencil
//   update (STENCILFAIL, STENCILZFAIL or STENCILPASS; stored = (old & ~WRITEMASK) | (new &
//   WRITEMASK)); then, when both passed: blend (when ALPHABLENDENABLE, by BLENDOP) against the
//   sample's stored colour, write with the 4 x 4 ordered dither on 16-bit targets when
//   DITHERENABLE (matrix value at [j & 3][i & 3]) of the stored bits of the channels
//   COLORWRITEENABLE lets through (the X bit counts as alpha), then the depth write when
//   ZWRITEENABLE.
#include "platform/d3d8/raster/ref/ref_rasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d8/raster/ref/ref_combiner.h"
#include "platform/d3d8/raster/ref/ref_output.h"
#include "platform/d3d8/raster/ref/ref_sampler.h"

namespace qm::raster::ref {

namespace {

// The covered samples of pixel (i, j), one bit each.
unsigned Coverage(const TriangleSetup& t, int samples, const SampleOffset* offsets, int i, int j) {
  unsigned mask = 0;
  for (int s = 0; s < samples; ++s) {
    const int64_t px = int64_t(i) * kSubpixel + offsets[s].X;
    const int64_t py = int64_t(j) * kSubpixel + offsets[s].Y;
    if (t.Edges[0].At(px, py) >= 0 && t.Edges[1].At(px, py) >= 0 && t.Edges[2].At(px, py) >= 0) mask |= 1u << s;
  }
  return mask;
}

// What the stages read of a pixel.
struct Attributes {
  Color8 Diffuse, Specular;
  float U[3], V[3];  // coordinate sets 0 and 1; set 2 is (0, 0)
  CoordDerivatives Derivatives[3];  // of the sets a mipmapped stage reads; the others 0
  float W;           // 1 / rhw
  float Z;           // depth at the centre (read for z fog only)
};

// The attributes at the centre of pixel (i, j); texture sets the draw does not read stay (0, 0).
Attributes Interpolate(const ResolvedDraw& d, const TriangleSetup& t, int i, int j) {
  const float fx = float(i - t.OriginX), fy = float(j - t.OriginY);
  const float w = t.Perspective ? 1.0f / EvalPlane(t.Rhw, fx, fy) : 1.0f;
  auto attribute = [&](const Plane& p) {
    const float value = EvalPlane(p, fx, fy);
    return t.Perspective ? value * w : value;
  };
  Attributes a;
  a.Diffuse = {RoundColor(attribute(t.Color[0])), RoundColor(attribute(t.Color[1])),
               RoundColor(attribute(t.Color[2])), RoundColor(attribute(t.Color[3]))};
  a.Specular = Color8{0, 0, 0, 0};
  if (d.SetupPlanes & PlaneSpecular) {
    a.Specular = {RoundColor(attribute(t.Specular[0])), RoundColor(attribute(t.Specular[1])),
                  RoundColor(attribute(t.Specular[2])), RoundColor(attribute(t.Specular[3]))};
  }
  a.W = t.Perspective ? w : 1.0f / t.Rhw0;
  a.Z = (d.SetupPlanes & PlaneZ) ? EvalPlane(t.Z, fx, fy) : 0.0f;
  for (int set = 0; set < 3; ++set) {
    const bool read = set < 2 && (d.SetupPlanes & (PlaneTex0 << set));
    a.U[set] = read ? attribute(t.Tex[set][0]) : 0.0f;
    a.V[set] = read ? attribute(t.Tex[set][1]) : 0.0f;
    if (set < 2 && (d.LodSets & (1u << set))) {
      const Plane& pu = t.Tex[set][0];
      const Plane& pv = t.Tex[set][1];
      CoordDerivatives& g = a.Derivatives[set];
      if (t.Perspective) {
        const float u = a.U[set], v = a.V[set];
        g.DuDx = (pu.Dx - u * t.Rhw.Dx) * w;
        g.DuDy = (pu.Dy - u * t.Rhw.Dy) * w;
        g.DvDx = (pv.Dx - v * t.Rhw.Dx) * w;
        g.DvDy = (pv.Dy - v * t.Rhw.Dy) * w;
      } else {
        g = {pu.Dx, pu.Dy, pv.Dx, pv.Dy};
      }
    }
  }
  return a;
}

// The table fog factor for distance dist, as 0..255: LINEAR (end - dist) / (end - start) (1 up
// to start and 0 from there when end equals start), EXP e^(-density dist), EXP2
// e^(-(density dist)^2), in double, saturated to 0..1 (NaN to 0), then round(255 f).
int FogFactor8(const ResolvedDraw& d, float dist) {
  const double z = dist;
  double f;
  switch (d.FogTable) {
    case FogLinear:
      f = d.FogEnd == d.FogStart ? (z <= double(d.FogStart) ? 1.0 : 0.0)
                                 : (double(d.FogEnd) - z) / (double(d.FogEnd) - double(d.FogStart));
      break;
    case FogExp: f = std::exp(-double(d.FogDensity) * z); break;
    default: {
      const double e = double(d.FogDensity) * z;
      f = std::exp(-e * e);
      break;
    }
  }
  f = f > 0.0 ? (f < 1.0 ? f : 1.0) : 0.0;
  return int(f * 255.0 + 0.5);
}

// The pixel's colour out of the stages, with the specular colour added and fog blended.
Color8 Shade(const ResolvedDraw& d, const PreparedTriangle& tri, const Attributes& a) {
  Color8 texels[8];
  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    if (!st.ReadsTexture) {
      texels[s] = Color8{0, 0, 0, 255};
    } else if (st.Sampler.Mipmapped) {
      texels[s] = SampleMipmapped(st.Sampler, st.MinLinear, st.MagLinear, a.Derivatives[st.TexSet], a.U[st.TexSet],
                                  a.V[st.TexSet]);
    } else {
      texels[s] = Sample(st.Sampler, tri.Linear[s], a.U[st.TexSet], a.V[st.TexSet]);
    }
  }
  Color8 c = RunStages(d, a.Diffuse, a.Specular, texels);
  if (d.SpecularAdd) {
    c.R = Sat8(c.R + a.Specular.R);
    c.G = Sat8(c.G + a.Specular.G);
    c.B = Sat8(c.B + a.Specular.B);
  }
  if (d.Fog) {
    const int f = d.FogTable == FogNone ? a.Specular.A : FogFactor8(d, d.FogUsesW ? a.W : a.Z);
    c.R = Sat8(Mul8(c.R, f) + Mul8(d.FogColor.R, 255 - f));
    c.G = Sat8(Mul8(c.G, f) + Mul8(d.FogColor.G, 255 - f));
    c.B = Sat8(Mul8(c.B, f) + Mul8(d.FogColor.B, 255 - f));
  }
  return c;
}

// Stencil test, depth test, stencil update, blend, write and depth write of one covered sample.
void WriteSample(const ResolvedDraw& d, const TriangleSetup& t, const Color8& src, int i, int j, int sample,
                 const SampleOffset& offset, int dither) {
  const SurfaceView& color = d.Target.Color;
  const SurfaceView& depth = d.Target.Depth;
  uint8_t* zp = nullptr;
  if (d.DepthTest || d.StencilTest) {
    zp = depth.Pixels + size_t(sample) * depth.SampleStride + size_t(j) * depth.Pitch + size_t(i) * d.DepthBytes;
  }
  uint32_t stencil = 0;
  bool stencilPass = true;
  if (d.StencilTest) {
    stencil = ReadStencil(depth.Format, zp);
    stencilPass = Compare(d.StencilFunc, d.StencilRef & d.StencilMask, stencil & d.StencilMask);
  }
  uint32_t z = 0;
  bool depthPass = stencilPass;
  if (d.DepthTest && stencilPass) {
    const float fx = float(i - t.OriginX) + float(offset.X) / 256.0f;
    const float fy = float(j - t.OriginY) + float(offset.Y) / 256.0f;
    float zf = EvalPlane(t.Z, fx, fy);
    if (d.ZBias != 0.0f) zf -= d.ZBias;
    z = QuantizeDepth(zf, d.DepthMax);
    depthPass = Compare(d.ZFunc, z, ReadDepth(depth.Format, zp));
  }
  if (d.StencilTest) {
    const uint32_t op = !stencilPass ? d.StencilFail : (!depthPass ? d.StencilZFail : d.StencilPass);
    const uint32_t next = StencilResult(op, stencil, d.StencilRef, d.StencilMax);
    WriteStencil(depth.Format, (stencil & ~d.StencilWriteMask) | (next & d.StencilWriteMask), zp);
  }
  if (!depthPass) return;
  if (d.ColorWriteMask) {
    uint8_t* cp = color.Pixels + size_t(sample) * color.SampleStride + size_t(j) * color.Pitch + size_t(i) * d.ColorBytes;
    const Color8 out =
        d.Blend ? Blend(d.BlendOperation, d.SrcBlend, d.DestBlend, src, DecodePixel(color.Format, cp)) : src;
    if (d.ColorWriteMask == 0xF) {
      EncodePixel(color.Format, out, dither, cp);
    } else {
      // The channels left out keep their stored bits.
      uint8_t bits[4] = {};
      EncodePixel(color.Format, out, dither, bits);
      const uint32_t keep = ~WrittenBits(color.Format, d.ColorWriteMask);
      for (int k = 0; k < d.ColorBytes; ++k) cp[k] = uint8_t((cp[k] & (keep >> (8 * k))) | (bits[k] & ~(keep >> (8 * k))));
    }
  }
  if (d.ZWrite) WriteDepth(depth.Format, z, zp);
}

}  // namespace

void DrawTriangle(const ResolvedDraw& d, const PreparedTriangle& tri, const Rect& area) {
  const TriangleSetup& t = tri.Setup;
  const SampleOffset* offsets = SampleOffsets(d.Samples);
  const int x0 = std::max(t.MinX, area.X1), x1 = std::min(t.MaxX, area.X2 - 1);
  const int y0 = std::max(t.MinY, area.Y1), y1 = std::min(t.MaxY, area.Y2 - 1);
  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      const unsigned mask = Coverage(t, d.Samples, offsets, i, j);
      if (mask) DrawPixel(d, tri, i, j, mask);
    }
  }
}

void DrawPixel(const ResolvedDraw& d, const PreparedTriangle& tri, int i, int j, unsigned mask) {
  const TriangleSetup& t = tri.Setup;
  const SampleOffset* offsets = SampleOffsets(d.Samples);
  const Color8 src = Shade(d, tri, Interpolate(d, t, i, j));
  if (d.AlphaTest && !Compare(d.AlphaFunc, uint32_t(src.A), d.AlphaRef)) return;
  const int dither = d.Dither ? kDitherMatrix[j & 3][i & 3] : 0;
  for (int s = 0; s < d.Samples; ++s) {
    if (mask & (1u << s)) WriteSample(d, t, src, i, j, s, offsets[s], dither);
  }
}

}  // namespace qm::raster::ref
