// What happens to a shaded pixel in the reference back end: alpha blending against the target,
// the channels written, the stencil operations. (The alpha, depth and stencil tests are
// Compare() from pixel_math.h.)
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster::ref {

// The factor a blend state stands for, per channel. SRCALPHASAT is min(As, 1 - Ad) on the
// colour and 1 on the alpha; unknown factors count as ZERO.
inline Color8 BlendFactorValue(uint32_t factor, const Color8& src, const Color8& dst) {
  switch (factor) {
    case BlendZero: return {0, 0, 0, 0};
    case BlendOne: return {255, 255, 255, 255};
    case BlendSrcColor: return src;
    case BlendInvSrcColor: return {255 - src.R, 255 - src.G, 255 - src.B, 255 - src.A};
    case BlendSrcAlpha: return {src.A, src.A, src.A, src.A};
    case BlendInvSrcAlpha: {
      const int f = 255 - src.A;
      return {f, f, f, f};
    }
    case BlendDestAlpha: return {dst.A, dst.A, dst.A, dst.A};
    case BlendInvDestAlpha: {
      const int f = 255 - dst.A;
      return {f, f, f, f};
    }
    case BlendDestColor: return dst;
    case BlendInvDestColor: return {255 - dst.R, 255 - dst.G, 255 - dst.B, 255 - dst.A};
    case BlendSrcAlphaSat: {
      const int f = src.A < 255 - dst.A ? src.A : 255 - dst.A;
      return {f, f, f, 255};
    }
    default: return {0, 0, 0, 0};
  }
}

// Each product rounded as in MODULATE, combined by the blend operation and saturated; MIN and
// MAX take the smaller or larger of source and destination and ignore the factors.
inline int BlendChannel(uint32_t op, int s, int fs, int d, int fd) {
  switch (op) {
    case BlendOpSubtract: return Sat8(Mul8(s, fs) - Mul8(d, fd));
    case BlendOpRevSubtract: return Sat8(Mul8(d, fd) - Mul8(s, fs));
    case BlendOpMin: return s < d ? s : d;
    case BlendOpMax: return s > d ? s : d;
    default: return Sat8(Mul8(s, fs) + Mul8(d, fd));
  }
}

inline Color8 Blend(uint32_t op, uint32_t srcFactor, uint32_t destFactor, const Color8& src, const Color8& dst) {
  const Color8 fs = BlendFactorValue(srcFactor, src, dst);
  const Color8 fd = BlendFactorValue(destFactor, src, dst);
  return {BlendChannel(op, src.R, fs.R, dst.R, fd.R), BlendChannel(op, src.G, fs.G, dst.G, fd.G),
          BlendChannel(op, src.B, fs.B, dst.B, fd.B), BlendChannel(op, src.A, fs.A, dst.A, fd.A)};
}

// The stored bits of a colour format that belong to the channels COLORWRITEENABLE lets through
// (RED 1, GREEN 2, BLUE 4, ALPHA 8). The X bits of a format count as its alpha.
inline uint32_t WrittenBits(uint32_t format, uint32_t mask) {
  uint32_t r = 0, g = 0, b = 0, a = 0;
  switch (format) {
    case FormatA8R8G8B8:
    case FormatX8R8G8B8: r = 0xFF0000; g = 0xFF00; b = 0xFF; a = 0xFF000000u; break;
    case FormatR5G6B5: r = 0xF800; g = 0x07E0; b = 0x001F; break;
    case FormatX1R5G5B5: r = 0x7C00; g = 0x03E0; b = 0x001F; a = 0x8000; break;
    default: break;
  }
  return ((mask & 1) ? r : 0) | ((mask & 2) ? g : 0) | ((mask & 4) ? b : 0) | ((mask & 8) ? a : 0);
}

// A stencil value after a stencil operation, with max = 2^bits - 1 and ref already cut to the bits.
inline uint32_t StencilResult(uint32_t op, uint32_t s, uint32_t ref, uint32_t max) {
  switch (op) {
    case StencilZero: return 0;
    case StencilReplace: return ref;
    case StencilIncrSat: return s < max ? s + 1 : max;
    case StencilDecrSat: return s > 0 ? s - 1 : 0;
    case StencilInvert: return ~s & max;
    case StencilIncr: return (s + 1) & max;
    case StencilDecr: return (s - 1) & max;
    default: return s;  // StencilKeep and unknown values
  }
}

}  // namespace qm::raster::ref
