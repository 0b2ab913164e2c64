// The texture-stage cascade of the reference back end, on 8-bit values, one pixel at a time.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/resolved_state.h"

namespace qm::raster::ref {

// The values a stage's arguments may select at one pixel.
struct StageInputs {
  Color8 Diffuse, Current, Texture, TFactor;
};

// An argument's value: the selected source, then ALPHAREPLICATE (alpha into all channels), then
// COMPLEMENT (255 - x). SPECULAR, TEMP and unknown selectors read (0, 0, 0, 0): no such values
// are kept.
inline Color8 Argument(uint32_t arg, const StageInputs& in) {
  Color8 c{0, 0, 0, 0};
  switch (arg & TaSelectMask) {
    case TaDiffuse: c = in.Diffuse; break;
    case TaCurrent: c = in.Current; break;
    case TaTexture: c = in.Texture; break;
    case TaTFactor: c = in.TFactor; break;
    default: break;
  }
  if (arg & TaAlphaReplicate) c.R = c.G = c.B = c.A;
  if (arg & TaComplement) c = {255 - c.R, 255 - c.G, 255 - c.B, 255 - c.A};
  return c;
}

// One channel of an operation other than DOTPRODUCT3.
inline int ApplyOp(uint32_t op, int a, int b) {
  switch (op) {
    case TopSelectArg1: return a;
    case TopSelectArg2: return b;
    case TopModulate: return Mul8(a, b);
    case TopModulate2X: return Sat8(2 * Mul8(a, b));
    case TopModulate4X: return Sat8(4 * Mul8(a, b));
    case TopAdd: return Sat8(a + b);
    default: return a;
  }
}

// Runs the live stages. CURRENT at stage 0 is DIFFUSE. DOTPRODUCT3 as the colour operation writes
// the dot product to all four channels, whatever the alpha operation; as the alpha operation alone
// it is the dot product of the alpha values replicated. An alpha op of TopDisable keeps the current
// alpha. texels[s] is stage s's sample.
inline Color8 RunStages(const ResolvedDraw& d, const Color8& diffuse, const Color8* texels) {
  StageInputs in{diffuse, diffuse, {0, 0, 0, 0}, UnpackArgb(d.TextureFactor)};
  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    in.Texture = texels[s];
    const Color8 c1 = Argument(st.ColorArg1, in), c2 = Argument(st.ColorArg2, in);
    Color8 out;
    if (st.ColorOp == TopDotProduct3) {
      const int dot = DotProduct3(c1, c2);
      out = {dot, dot, dot, dot};
    } else {
      out.R = ApplyOp(st.ColorOp, c1.R, c2.R);
      out.G = ApplyOp(st.ColorOp, c1.G, c2.G);
      out.B = ApplyOp(st.ColorOp, c1.B, c2.B);
      if (st.AlphaOp == TopDisable) {
        out.A = in.Current.A;
      } else {
        const int a1 = Argument(st.AlphaArg1, in).A, a2 = Argument(st.AlphaArg2, in).A;
        out.A = st.AlphaOp == TopDotProduct3 ? DotProduct3({a1, a1, a1, a1}, {a2, a2, a2, a2})
                                             : ApplyOp(st.AlphaOp, a1, a2);
      }
    }
    in.Current = out;
  }
  return in.Current;
}

}  // namespace qm::raster::ref
