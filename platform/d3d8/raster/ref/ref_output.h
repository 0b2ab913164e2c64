// What happens to a shaded pixel in the reference back end: alpha blending against the target.
// (The alpha and depth tests are Compare() from pixel_math.h.)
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

// Each product rounded as in MODULATE, the sum saturated.
inline Color8 Blend(uint32_t srcFactor, uint32_t destFactor, const Color8& src, const Color8& dst) {
  const Color8 fs = BlendFactorValue(srcFactor, src, dst);
  const Color8 fd = BlendFactorValue(destFactor, src, dst);
  return {Sat8(Mul8(src.R, fs.R) + Mul8(dst.R, fd.R)), Sat8(Mul8(src.G, fs.G) + Mul8(dst.G, fd.G)),
          Sat8(Mul8(src.B, fs.B) + Mul8(dst.B, fd.B)), Sat8(Mul8(src.A, fs.A) + Mul8(dst.A, fd.A))};
}

}  // namespace qm::raster::ref
