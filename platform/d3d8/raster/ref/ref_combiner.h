// The texture-stage cascade of the reference back end, on 8-bit values.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster::ref {

inline bool IsKnownOp(uint32_t op) {
  return op == TopSelectArg1 || op == TopSelectArg2 || op == TopModulate || op == TopModulate2X ||
         op == TopModulate4X || op == TopAdd || op == TopDotProduct3;
}

// The values a stage's arguments may select.
struct StageInputs {
  Color8 Diffuse, Current, Texture, TFactor;
};

inline Color8 SelectArg(uint32_t arg, const StageInputs& in) {
  Color8 c;
  switch (arg & TaSelectMask) {
    case TaDiffuse: c = in.Diffuse; break;
    case TaCurrent: c = in.Current; break;
    case TaTexture: c = in.Texture; break;
    case TaTFactor: c = in.TFactor; break;
    default: c = {0, 0, 0, 0}; break;  // SPECULAR, TEMP: nothing of the kind is kept
  }
  if (arg & TaAlphaReplicate) c.R = c.G = c.B = c.A;
  if (arg & TaComplement) c = {255 - c.R, 255 - c.G, 255 - c.B, 255 - c.A};
  return c;
}

// One channel of a non-dot-product operation.
inline int Combine(uint32_t op, int a, int b) {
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

// Runs stages from 0 until the first whose COLOROP is DISABLE (or unknown). CURRENT starts as
// DIFFUSE. DOTPRODUCT3 as the colour op writes the dot product to all four channels, whatever
// the alpha op; as the alpha op alone it is the dot product of the alpha values replicated.
// ALPHAOP DISABLE (or unknown) keeps the current alpha. `textures[s]` is stage s's sample.
inline Color8 RunStages(const DrawState& state, int stageCount, const Color8& diffuse,
                        const Color8* textures) {
  StageInputs in{diffuse, diffuse, {0, 0, 0, 255}, UnpackArgb(state.TextureFactor)};
  for (int s = 0; s < stageCount; ++s) {
    const StageState& st = state.Stages[s];
    in.Texture = textures[s];
    const Color8 c1 = SelectArg(st.ColorArg1, in), c2 = SelectArg(st.ColorArg2, in);
    Color8 out;
    if (st.ColorOp == TopDotProduct3) {
      const int d = DotProduct3(c1, c2);
      out = {d, d, d, d};
    } else {
      out.R = Combine(st.ColorOp, c1.R, c2.R);
      out.G = Combine(st.ColorOp, c1.G, c2.G);
      out.B = Combine(st.ColorOp, c1.B, c2.B);
      if (IsKnownOp(st.AlphaOp)) {
        const int a1 = SelectArg(st.AlphaArg1, in).A, a2 = SelectArg(st.AlphaArg2, in).A;
        out.A = st.AlphaOp == TopDotProduct3 ? DotProduct3({a1, a1, a1, a1}, {a2, a2, a2, a2})
                                             : Combine(st.AlphaOp, a1, a2);
      } else {
        out.A = in.Current.A;
      }
    }
    in.Current = out;
  }
  return in.Current;
}

// The number of live stages: up to, not including, the first disabled colour operation.
inline int LiveStageCount(const DrawState& state) {
  int n = 0;
  while (n < 8 && IsKnownOp(state.Stages[n].ColorOp)) ++n;
  return n;
}

// Whether a live stage reads its texture through an argument its operations use (sampling is
// skipped otherwise; it has no side effects, so this only saves time).
inline bool StageReadsTexture(const StageState& st) {
  auto reads = [](uint32_t op, uint32_t arg1, uint32_t arg2) {
    auto isTexture = [](uint32_t arg) { return (arg & TaSelectMask) == TaTexture; };
    return (op != TopSelectArg2 && isTexture(arg1)) || (op != TopSelectArg1 && isTexture(arg2));
  };
  const bool alphaLive = st.ColorOp != TopDotProduct3 && IsKnownOp(st.AlphaOp);
  return reads(st.ColorOp, st.ColorArg1, st.ColorArg2) ||
         (alphaLive && reads(st.AlphaOp, st.AlphaArg1, st.AlphaArg2));
}

}  // namespace qm::raster::ref
