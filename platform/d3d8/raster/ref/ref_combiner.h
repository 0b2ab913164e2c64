// The texture-stage cascade of the reference back end, on 8-bit values, run over a span of
// pixels one stage at a time.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster::ref {

inline bool IsKnownOp(uint32_t op) {
  return op == TopSelectArg1 || op == TopSelectArg2 || op == TopModulate || op == TopModulate2X ||
         op == TopModulate4X || op == TopAdd || op == TopDotProduct3;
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

// The values of one span that a stage's arguments may select.
struct StageSources {
  const Color8* Diffuse;
  const Color8* Current;
  const Color8* Texture;
  Color8 TFactor;
};

// The argument's values for n pixels: the selected source, then ALPHAREPLICATE (alpha into all
// channels), then COMPLEMENT (255 - x). SPECULAR, TEMP and unknown selectors read (0, 0, 0, 0):
// no such values are kept. Without modifiers a span source is used in place; otherwise the
// values are made in `scratch`.
inline const Color8* ArgValues(uint32_t arg, const StageSources& in, int n, Color8* scratch) {
  const Color8* from = nullptr;
  switch (arg & TaSelectMask) {
    case TaDiffuse: from = in.Diffuse; break;
    case TaCurrent: from = in.Current; break;
    case TaTexture: from = in.Texture; break;
    default: break;
  }
  const bool modified = (arg & (TaAlphaReplicate | TaComplement)) != 0;
  if (from && !modified) return from;
  const Color8 constant = (arg & TaSelectMask) == TaTFactor ? in.TFactor : Color8{0, 0, 0, 0};
  for (int k = 0; k < n; ++k) scratch[k] = from ? from[k] : constant;
  if (arg & TaAlphaReplicate) {
    for (int k = 0; k < n; ++k) scratch[k].R = scratch[k].G = scratch[k].B = scratch[k].A;
  }
  if (arg & TaComplement) {
    for (int k = 0; k < n; ++k) {
      scratch[k] = {255 - scratch[k].R, 255 - scratch[k].G, 255 - scratch[k].B, 255 - scratch[k].A};
    }
  }
  return scratch;
}

// Applies a channel operation to n pixels; the operation is chosen once for the span.
template <typename Channels>
void ApplyOp(uint32_t op, const Color8* a, const Color8* b, int n, Color8* out, Channels channels) {
  switch (op) {
    case TopSelectArg1: channels(a, b, n, out, [](int x, int) { return x; }); break;
    case TopSelectArg2: channels(a, b, n, out, [](int, int y) { return y; }); break;
    case TopModulate: channels(a, b, n, out, [](int x, int y) { return Mul8(x, y); }); break;
    case TopModulate2X: channels(a, b, n, out, [](int x, int y) { return Sat8(2 * Mul8(x, y)); }); break;
    case TopModulate4X: channels(a, b, n, out, [](int x, int y) { return Sat8(4 * Mul8(x, y)); }); break;
    case TopAdd: channels(a, b, n, out, [](int x, int y) { return Sat8(x + y); }); break;
    default: channels(a, b, n, out, [](int x, int) { return x; }); break;
  }
}

struct ColorChannels {
  template <typename F>
  void operator()(const Color8* a, const Color8* b, int n, Color8* out, F f) const {
    for (int k = 0; k < n; ++k) {
      out[k].R = f(a[k].R, b[k].R);
      out[k].G = f(a[k].G, b[k].G);
      out[k].B = f(a[k].B, b[k].B);
    }
  }
};
struct AlphaChannel {
  template <typename F>
  void operator()(const Color8* a, const Color8* b, int n, Color8* out, F f) const {
    for (int k = 0; k < n; ++k) out[k].A = f(a[k].A, b[k].A);
  }
};

// Scratch space for RunStages, n <= N pixels.
template <int N>
struct StageScratch {
  Color8 Arg1[N], Arg2[N], Result[2][N];
};

// Runs stages 0 .. stageCount - 1 over n pixels and returns the result (in the scratch space).
// CURRENT at stage 0 is DIFFUSE. DOTPRODUCT3 as the colour operation writes the dot product to
// all four channels, whatever the alpha operation; as the alpha operation alone it is the dot
// product of the alpha values replicated. ALPHAOP DISABLE (or unknown) keeps the current alpha.
// textures[s] holds stage s's samples.
template <int N>
const Color8* RunStages(const DrawState& state, int stageCount, const Color8& tfactor,
                        const Color8* diffuse, const Color8* const* textures, int n,
                        StageScratch<N>& scratch) {
  const Color8* current = diffuse;
  for (int s = 0; s < stageCount; ++s) {
    const StageState& st = state.Stages[s];
    const StageSources in{diffuse, current, textures[s], tfactor};
    Color8* out = scratch.Result[s & 1];  // never the array `current` points into
    const Color8* a1 = ArgValues(st.ColorArg1, in, n, scratch.Arg1);
    const Color8* a2 = ArgValues(st.ColorArg2, in, n, scratch.Arg2);
    if (st.ColorOp == TopDotProduct3) {
      for (int k = 0; k < n; ++k) {
        const int d = DotProduct3(a1[k], a2[k]);
        out[k] = {d, d, d, d};
      }
    } else {
      ApplyOp(st.ColorOp, a1, a2, n, out, ColorChannels{});
      if (!IsKnownOp(st.AlphaOp)) {
        for (int k = 0; k < n; ++k) out[k].A = current[k].A;
      } else {
        a1 = ArgValues(st.AlphaArg1, in, n, scratch.Arg1);
        a2 = ArgValues(st.AlphaArg2, in, n, scratch.Arg2);
        if (st.AlphaOp == TopDotProduct3) {
          for (int k = 0; k < n; ++k) {
            const int x = a1[k].A, y = a2[k].A;
            out[k].A = DotProduct3({x, x, x, x}, {y, y, y, y});
          }
        } else {
          ApplyOp(st.AlphaOp, a1, a2, n, out, AlphaChannel{});
        }
      }
    }
    current = out;
  }
  return current;
}

// The same for one pixel: textures[s] is stage s's sample.
inline Color8 RunStages(const DrawState& state, int stageCount, const Color8& diffuse,
                        const Color8* textures) {
  StageScratch<1> scratch;
  const Color8* perStage[8];
  for (int s = 0; s < stageCount; ++s) perStage[s] = &textures[s];
  return *RunStages(state, stageCount, UnpackArgb(state.TextureFactor), &diffuse, perStage, 1, scratch);
}

}  // namespace qm::raster::ref
