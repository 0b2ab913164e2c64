// The texture-stage cascade of the reference back end, on 8-bit values, one pixel at a time.
//
// The arithmetic, per channel, with P(a, b) = Mul8(a, b) (a * b / 255 rounded to nearest) and
// every result saturated to 0..255; a1, a2, a0 are ARG1, ARG2, ARG0 after their modifiers:
//   SELECTARG1 a1, SELECTARG2 a2; MODULATE P(a1, a2), 2X and 4X twice and four times that;
//   ADD a1 + a2; ADDSIGNED a1 + a2 - 128; ADDSIGNED2X 2 a1 + 2 a2 - 255; SUBTRACT a1 - a2;
//   ADDSMOOTH a1 + P(a2, 255 - a1);
//   BLENDDIFFUSEALPHA, BLENDTEXTUREALPHA, BLENDFACTORALPHA, BLENDCURRENTALPHA
//     P(a1, x) + P(a2, 255 - x), x the alpha of the diffuse, this stage's texture, TFACTOR or
//     CURRENT; BLENDTEXTUREALPHAPM a1 + P(a2, 255 - texture alpha);
//   PREMODULATE a1, and the next stage (when it has a texture) first multiplies CURRENT by its
//     texture, P per channel (colour for a colour PREMODULATE, alpha for an alpha one);
//   MODULATEALPHA_ADDCOLOR a1 + P(a1.a, a2); MODULATECOLOR_ADDALPHA P(a1, a2) + a1.a;
//   MODULATEINVALPHA_ADDCOLOR a1 + P(255 - a1.a, a2); MODULATEINVCOLOR_ADDALPHA
//     P(255 - a1, a2) + a1.a (these four on the colour only: as alpha operations they keep the
//     current alpha);
//   DOTPRODUCT3 DotProduct3() (pixel_math.h) into all four channels;
//   MULTIPLYADD a0 + P(a1, a2); LERP P(a0, a1) + P(255 - a0, a2).
// Arguments: DIFFUSE, CURRENT (DIFFUSE at stage 0), TEXTURE, TFACTOR, SPECULAR (the
// interpolated specular colour), TEMP (a register that starts as (0, 0, 0, 0) at every pixel);
// ALPHAREPLICATE copies alpha into r, g, b, then COMPLEMENT gives 255 - x. RESULTARG TEMP
// writes the stage's result to TEMP and leaves CURRENT as it was.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/resolved_state.h"

namespace qm::raster::ref {

// The values a stage's arguments may select at one pixel.
struct StageInputs {
  Color8 Diffuse, Current, Texture, TFactor, Specular, Temp;
};

// An argument's value: the selected source, then ALPHAREPLICATE (alpha into all channels), then
// COMPLEMENT (255 - x). Unknown selectors read (0, 0, 0, 0).
inline Color8 Argument(uint32_t arg, const StageInputs& in) {
  Color8 c{0, 0, 0, 0};
  switch (arg & TaSelectMask) {
    case TaDiffuse: c = in.Diffuse; break;
    case TaCurrent: c = in.Current; break;
    case TaTexture: c = in.Texture; break;
    case TaTFactor: c = in.TFactor; break;
    case TaSpecular: c = in.Specular; break;
    case TaTemp: c = in.Temp; break;
    default: break;
  }
  if (arg & TaAlphaReplicate) c.R = c.G = c.B = c.A;
  if (arg & TaComplement) c = {255 - c.R, 255 - c.G, 255 - c.B, 255 - c.A};
  return c;
}

// P(a1, x) + P(a2, 255 - x).
inline int BlendBy(int a, int b, int x) { return Sat8(Mul8(a, x) + Mul8(b, 255 - x)); }

// One channel of an operation other than DOTPRODUCT3 and the four colour-with-alpha ones. x is
// the alpha a BLEND*ALPHA operation blends by.
inline int ApplyOp(uint32_t op, int a, int b, int a0, int x) {
  switch (op) {
    case TopSelectArg1: return a;
    case TopSelectArg2: return b;
    case TopModulate: return Mul8(a, b);
    case TopModulate2X: return Sat8(2 * Mul8(a, b));
    case TopModulate4X: return Sat8(4 * Mul8(a, b));
    case TopAdd: return Sat8(a + b);
    case TopAddSigned: return Sat8(a + b - 128);
    case TopAddSigned2X: return Sat8(2 * a + 2 * b - 255);
    case TopSubtract: return Sat8(a - b);
    case TopAddSmooth: return Sat8(a + Mul8(b, 255 - a));
    case TopBlendDiffuseAlpha:
    case TopBlendTextureAlpha:
    case TopBlendFactorAlpha:
    case TopBlendCurrentAlpha: return BlendBy(a, b, x);
    case TopBlendTextureAlphaPM: return Sat8(a + Mul8(b, 255 - x));
    case TopPremodulate: return a;
    case TopMultiplyAdd: return Sat8(a0 + Mul8(a, b));
    case TopLerp: return BlendBy(a, b, a0);
    default: return a;
  }
}

// The alpha a BLEND*ALPHA operation blends by (0 for the others).
inline int BlendAlpha(uint32_t op, const StageInputs& in) {
  switch (op) {
    case TopBlendDiffuseAlpha: return in.Diffuse.A;
    case TopBlendTextureAlpha:
    case TopBlendTextureAlphaPM: return in.Texture.A;
    case TopBlendFactorAlpha: return in.TFactor.A;
    case TopBlendCurrentAlpha: return in.Current.A;
    default: return 0;
  }
}

// The colour of a colour operation (alpha left as a1's).
inline Color8 ColorOp(uint32_t op, const Color8& c1, const Color8& c2, const Color8& c0, const StageInputs& in) {
  switch (op) {
    case TopModulateAlphaAddColor:
      return {Sat8(c1.R + Mul8(c1.A, c2.R)), Sat8(c1.G + Mul8(c1.A, c2.G)), Sat8(c1.B + Mul8(c1.A, c2.B)), c1.A};
    case TopModulateColorAddAlpha:
      return {Sat8(Mul8(c1.R, c2.R) + c1.A), Sat8(Mul8(c1.G, c2.G) + c1.A), Sat8(Mul8(c1.B, c2.B) + c1.A), c1.A};
    case TopModulateInvAlphaAddColor: {
      const int x = 255 - c1.A;
      return {Sat8(c1.R + Mul8(x, c2.R)), Sat8(c1.G + Mul8(x, c2.G)), Sat8(c1.B + Mul8(x, c2.B)), c1.A};
    }
    case TopModulateInvColorAddAlpha:
      return {Sat8(Mul8(255 - c1.R, c2.R) + c1.A), Sat8(Mul8(255 - c1.G, c2.G) + c1.A),
              Sat8(Mul8(255 - c1.B, c2.B) + c1.A), c1.A};
    default: {
      const int x = BlendAlpha(op, in);
      return {ApplyOp(op, c1.R, c2.R, c0.R, x), ApplyOp(op, c1.G, c2.G, c0.G, x), ApplyOp(op, c1.B, c2.B, c0.B, x),
              c1.A};
    }
  }
}

// Runs the live stages. CURRENT at stage 0 is DIFFUSE. DOTPRODUCT3 as the colour operation writes
// the dot product to all four channels, whatever the alpha operation; as the alpha operation alone
// it is the dot product of the alpha values replicated. An alpha op of TopDisable keeps the current
// alpha. texels[s] is stage s's sample.
inline Color8 RunStages(const ResolvedDraw& d, const Color8& diffuse, const Color8& specular, const Color8* texels) {
  StageInputs in{diffuse, diffuse, {0, 0, 0, 0}, UnpackArgb(d.TextureFactor), specular, {0, 0, 0, 0}};
  for (int s = 0; s < d.StageCount; ++s) {
    const ResolvedStage& st = d.Stages[s];
    in.Texture = texels[s];
    if (st.PremodulateColor) {
      in.Current.R = Mul8(in.Current.R, in.Texture.R);
      in.Current.G = Mul8(in.Current.G, in.Texture.G);
      in.Current.B = Mul8(in.Current.B, in.Texture.B);
    }
    if (st.PremodulateAlpha) in.Current.A = Mul8(in.Current.A, in.Texture.A);
    const Color8 c1 = Argument(st.ColorArg1, in), c2 = Argument(st.ColorArg2, in);
    Color8 out;
    if (st.ColorOp == TopDotProduct3) {
      const int dot = DotProduct3(c1, c2);
      out = {dot, dot, dot, dot};
    } else {
      const Color8 c0 = Argument(st.ColorArg0, in);
      out = ColorOp(st.ColorOp, c1, c2, c0, in);
      if (st.AlphaOp == TopDisable) {
        out.A = in.Current.A;
      } else {
        const int a1 = Argument(st.AlphaArg1, in).A, a2 = Argument(st.AlphaArg2, in).A;
        out.A = st.AlphaOp == TopDotProduct3
                    ? DotProduct3({a1, a1, a1, a1}, {a2, a2, a2, a2})
                    : ApplyOp(st.AlphaOp, a1, a2, Argument(st.AlphaArg0, in).A, BlendAlpha(st.AlphaOp, in));
      }
    }
    if (st.ResultToTemp) {
      in.Temp = out;
    } else {
      in.Current = out;
    }
  }
  return in.Current;
}

}  // namespace qm::raster::ref
