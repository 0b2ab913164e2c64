// Texture sampling of the reference back end: addressing, point and linear filtering.
#pragma once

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

// Texel (x, y) of a stage's texture after addressing; the border colour outside a BORDER texture.
inline Color8 Texel(const SamplerState& sm, int x, int y) {
  const TextureView& t = sm.Texture;
  const int ax = AddressTexel(x, t.Width, sm.AddressU);
  const int ay = AddressTexel(y, t.Height, sm.AddressV);
  if (ax < 0 || ay < 0) return sm.Border;
  return DecodePixel(t.Format, t.Pixels + size_t(ay) * t.Pitch + size_t(ax) * sm.BytesPerTexel);
}

// Point: texel (floor(u * W), floor(v * H)). Linear: the four texels around
// (u * W - 0.5, v * H - 0.5), weights truncated to 1/256. No texture: (0, 0, 0, 255).
inline Color8 Sample(const SamplerState& sm, bool linear, float u, float v) {
  if (!sm.HasTexture()) return {0, 0, 0, 255};
  const float fw = float(sm.Texture.Width), fh = float(sm.Texture.Height);
  if (!linear) return Texel(sm, FloorToIndex(u * fw), FloorToIndex(v * fh));
  const float s = u * fw - 0.5f, t = v * fh - 0.5f;
  const int x0 = FloorToIndex(s), y0 = FloorToIndex(t);
  // The fraction s - floor(s); beyond the index limit s is a whole number (fraction 0), and
  // NaN or infinity give 0 as well.
  float gx = s - float(x0), gy = t - float(y0);
  gx = (gx >= 0.0f && gx < 1.0f) ? gx : 0.0f;
  gy = (gy >= 0.0f && gy < 1.0f) ? gy : 0.0f;
  const int wx = int(gx * 256.0f), wy = int(gy * 256.0f);  // 0..255
  const Color8 t00 = Texel(sm, x0, y0), t10 = Texel(sm, x0 + 1, y0);
  const Color8 t01 = Texel(sm, x0, y0 + 1), t11 = Texel(sm, x0 + 1, y0 + 1);
  auto mix = [&](int a, int b, int c, int d) {
    const int top = a * (256 - wx) + b * wx, bottom = c * (256 - wx) + d * wx;
    return (top * (256 - wy) + bottom * wy + 32768) >> 16;
  };
  return {mix(t00.R, t10.R, t01.R, t11.R), mix(t00.G, t10.G, t01.G, t11.G), mix(t00.B, t10.B, t01.B, t11.B),
          mix(t00.A, t10.A, t01.A, t11.A)};
}

}  // namespace qm::raster::ref
