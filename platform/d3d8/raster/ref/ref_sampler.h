// Texture sampling of the reference back end: addressing, point and linear filtering, and the
// level of a mip chain.
//
// Mip levels (a stage whose sampler is Mipmapped; the others sample their level 0 with the
// triangle's filter, resolved_state.h):
// - Derivatives of the final coordinates at the pixel centre, from the planes: affine, du/dx is
//   the plane's Dx; with perspective (u = U w, w = 1 / Q) du/dx = (U.Dx - u Q.Dx) w, likewise
//   for v and for y, in float.
// - rho2 = max((W du/dx)^2 + (H dv/dx)^2, (W du/dy)^2 + (H dv/dy)^2) in float, W x H level 0.
// - The level of detail in 1/256 steps: L = floor(256 (0.5 log2(rho2) + MIPMAPLODBIAS)) in
//   double, limited to +-2^20 (NaN, and rho2 0, give -2^20).
// - b = min(max(MAXMIPLEVEL, SetLOD), levels - 1), last = levels - 1. L <= 0: MAGFILTER on
//   level b. L > 0: MINFILTER, on level clamp((L + 128) >> 8, b, last) for MIPFILTER POINT; for
//   LINEAR on d0 = clamp(L >> 8, b, last) and d1 = min(d0 + 1, last) mixed by w = L & 255 (0 when
//   L >> 8 < b): each channel (c0 (256 - w) + c1 w + 128) >> 8.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/resolved_state.h"

namespace qm::raster::ref {

// floor(t) as an int, limited to +-2^24 so that the conversion is safe; NaN gives -2^24. (The
// limit is applied first; it does not change the floor of any t within it.) The comparisons are
// written so that a SIMD max/min pair gives the same answers.
inline int FloorToIndex(float t) {
  t = t > -16777216.0f ? t : -16777216.0f;
  t = t < 16777216.0f ? t : 16777216.0f;
  const int i = int(t);  // truncates toward zero
  return float(i) > t ? i - 1 : i;
}

// Maps a texel index into 0..size-1 by the addressing mode; -1 means the border colour.
inline int AddressTexel(int t, int size, uint32_t mode) {
  switch (mode) {
    case AddressClamp:
      return t < 0 ? 0 : (t >= size ? size - 1 : t);
    case AddressBorder:
      return (t < 0 || t >= size) ? -1 : t;
    case AddressMirror: {
      const int period = 2 * size;
      int m = t % period;
      if (m < 0) m += period;
      return m < size ? m : period - 1 - m;
    }
    case AddressMirrorOnce: {
      if (t < 0) t = -t - 1;
      return t >= size ? size - 1 : t;
    }
    default: {  // AddressWrap
      if ((size & (size - 1)) == 0) return t & (size - 1);
      int m = t % size;
      return m < 0 ? m + size : m;
    }
  }
}

// Texel (x, y) of a level after addressing; the border colour outside a BORDER texture.
inline Color8 Texel(const SamplerState& sm, const TextureLevel& t, int x, int y) {
  const int ax = AddressTexel(x, t.Width, sm.AddressU);
  const int ay = AddressTexel(y, t.Height, sm.AddressV);
  if (ax < 0 || ay < 0) return sm.Border;
  return DecodePixel(sm.Texture.Format, t.Pixels + size_t(ay) * t.Pitch + size_t(ax) * sm.BytesPerTexel);
}

// Texel (x, y) of level 0.
inline Color8 Texel(const SamplerState& sm, int x, int y) { return Texel(sm, sm.Texture.Level(0), x, y); }

// Point: texel (floor(u * W), floor(v * H)) of the level. Linear: the four texels around
// (u * W - 0.5, v * H - 0.5), weights truncated to 1/256.
inline Color8 SampleLevel(const SamplerState& sm, const TextureLevel& level, bool linear, float u, float v) {
  const float fw = float(level.Width), fh = float(level.Height);
  if (!linear) return Texel(sm, level, FloorToIndex(u * fw), FloorToIndex(v * fh));
  const float s = u * fw - 0.5f, t = v * fh - 0.5f;
  const int x0 = FloorToIndex(s), y0 = FloorToIndex(t);
  // The fraction s - floor(s); beyond the index limit s is a whole number (fraction 0), and
  // NaN or infinity give 0 as well.
  float gx = s - float(x0), gy = t - float(y0);
  gx = (gx >= 0.0f && gx < 1.0f) ? gx : 0.0f;
  gy = (gy >= 0.0f && gy < 1.0f) ? gy : 0.0f;
  const int wx = int(gx * 256.0f), wy = int(gy * 256.0f);  // 0..255
  const Color8 t00 = Texel(sm, level, x0, y0), t10 = Texel(sm, level, x0 + 1, y0);
  const Color8 t01 = Texel(sm, level, x0, y0 + 1), t11 = Texel(sm, level, x0 + 1, y0 + 1);
  auto mix = [&](int a, int b, int c, int d) {
    const int top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + d * wx;
    return (top * (256 - wy) + bottom * wy + 32768) >> 16;
  };
  return {mix(t00.R, t10.R, t01.R, t11.R), mix(t00.G, t10.G, t01.G, t11.G), mix(t00.B, t10.B, t01.B, t11.B),
          mix(t00.A, t10.A, t01.A, t11.A)};
}

// Level 0 of a stage's texture; no texture: (0, 0, 0, 255).
inline Color8 Sample(const SamplerState& sm, bool linear, float u, float v) {
  if (!sm.HasTexture()) return {0, 0, 0, 255};
  return SampleLevel(sm, sm.Texture.Level(0), linear, u, v);
}

// The screen-space derivatives of a coordinate set at a pixel centre.
struct CoordDerivatives {
  float DuDx = 0.0f, DuDy = 0.0f, DvDx = 0.0f, DvDy = 0.0f;
};

// The level of detail in 1/256 steps (see the top of this file).
inline int LevelOfDetail(const SamplerState& sm, const CoordDerivatives& g) {
  const float fw = float(sm.Texture.Width), fh = float(sm.Texture.Height);
  const float ux = fw * g.DuDx, vx = fh * g.DvDx, uy = fw * g.DuDy, vy = fh * g.DvDy;
  const float x2 = ux * ux + vx * vx, y2 = uy * uy + vy * vy;
  const float rho2 = x2 > y2 ? x2 : y2;
  double l = 256.0 * (0.5 * std::log2(double(rho2)) + double(sm.LodBias));
  constexpr double kLimit = 1048576.0;
  l = l > -kLimit ? l : -kLimit;
  l = l < kLimit ? l : kLimit;
  return int(std::floor(l));
}

// A mipmapped stage's sample: the level (or two) the level of detail picks, magnified or minified.
inline Color8 SampleMipmapped(const SamplerState& sm, bool minLinear, bool magLinear, const CoordDerivatives& g,
                              float u, float v) {
  if (!sm.HasTexture()) return {0, 0, 0, 255};
  const TextureView& t = sm.Texture;
  const int lod = LevelOfDetail(sm, g);
  const int b = sm.BaseLevel, last = t.LevelCount - 1;
  if (lod <= 0) return SampleLevel(sm, t.Level(b), magLinear, u, v);
  auto clampLevel = [&](int l) { return l < b ? b : (l > last ? last : l); };
  if (!sm.MipLinear) return SampleLevel(sm, t.Level(clampLevel((lod + 128) >> 8)), minLinear, u, v);
  const int d0 = clampLevel(lod >> 8), d1 = d0 + 1 < last ? d0 + 1 : last;
  const int w = (lod >> 8) < b ? 0 : (lod & 255);
  const Color8 c0 = SampleLevel(sm, t.Level(d0), minLinear, u, v);
  if (w == 0 || d1 == d0) return c0;
  const Color8 c1 = SampleLevel(sm, t.Level(d1), minLinear, u, v);
  auto mix = [&](int a, int c) { return (a * (256 - w) + c * w + 128) >> 8; };
  return {mix(c0.R, c1.R), mix(c0.G, c1.G), mix(c0.B, c1.B), mix(c0.A, c1.A)};
}

}  // namespace qm::raster::ref
