// The scalar path: the reference back end's per-pixel rules with its own arithmetic (stage
// cascade, sampler, blend), one pixel at a time, over the part of a triangle inside one tile. It
// draws what the SIMD path does not (several samples, the depth test), so every state is exact
// by construction.
#include <algorithm>

#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/ref/ref_combiner.h"
#include "platform/d3d8/raster/ref/ref_output.h"

namespace qm::raster::hal {

namespace {

// Shades a triangle pixel by pixel inside one tile: edge tests give a mask of covered samples, the
// interpolated diffuse and texels run once through the stages, and each covered sample then gets
// its own depth test, blend and write. It relies on the resolved draw for samplers, blend factors
// and depth state, and on the prepared triangle for planes and filter choice. Interpolated colours
// are clamped to 0..255 and rounded to nearest, so 127.5 becomes 128 and a NaN becomes 0.
inline int RoundColor(float c) {
  c = c > 0.0f ? c : 0.0f;
  c = c < 255.0f ? c : 255.0f;
  return int(c + 0.5f);
}

}  // namespace

void DrawTriangleGeneral(const DrawRecord& d, const TriangleRecord& tri, const Rect& tile) {
  const TriangleSetup& t = tri.Setup;
  const SurfaceView& color = d.Target.Color;
  const SurfaceView& depth = d.Target.Depth;
  const DrawState& state = d.State;
  // MaxX is inclusive while the tile's X2 is exclusive, hence the - 1: a tile ending at 64 stops
  // at pixel 63.
  const int x0 = std::max(t.MinX, tile.X1), x1 = std::min(t.MaxX, tile.X2 - 1);
  const int y0 = std::max(t.MinY, tile.Y1), y1 = std::min(t.MaxY, tile.Y2 - 1);
  if (x0 > x1 || y0 > y1) return;

  ref::Sampler samplers[8];
  int texSet[8];
  for (int s = 0; s < d.StageCount; ++s) {
    // Copied because the filter is chosen per triangle, while the draw's samplers are const here
    // and serve all its triangles.
    samplers[s] = d.Samplers[s];
    samplers[s].Linear = tri.Linear[s];
    texSet[s] = int(state.Stages[s].TexCoordIndex & 0xFFFF);
  }

  const int samples = d.Samples;
  const SampleOffset* offsets = SampleOffsets(color.Samples);
  const uint32_t depthMax = d.DepthTest ? DepthMax(depth.Format) : 0;
  const int depthBytes = d.DepthTest ? BytesPerPixel(depth.Format) : 0;
  const uint32_t alphaRef = state.AlphaRef & 0xFF;

  for (int j = y0; j <= y1; ++j) {
    for (int i = x0; i <= x1; ++i) {
      unsigned mask = 0;
      for (int s = 0; s < samples; ++s) {
        const int64_t px = int64_t(i) * kSubpixel + offsets[s].X;
        const int64_t py = int64_t(j) * kSubpixel + offsets[s].Y;
        if (t.Edges[0].At(px, py) >= 0 && t.Edges[1].At(px, py) >= 0 && t.Edges[2].At(px, py) >= 0) {
          mask |= 1u << s;
        }
      }
      if (!mask) continue;

      // Attributes are taken once at the pixel's own position, even if only other samples are
      // covered, so they may lie slightly outside the triangle's range; RoundColor clamps the
      // colours.
      const float fx = float(i - t.OriginX), fy = float(j - t.OriginY);
      const float w = t.Perspective ? 1.0f / EvalPlane(t.Rhw, fx, fy) : 1.0f;
      auto attribute = [&](const Plane& p) {
        // With perspective the planes hold the attribute times rhw, so multiplying by w = 1 / rhw
        // recovers it.
        const float value = EvalPlane(p, fx, fy);
        return t.Perspective ? value * w : value;
      };
      const Color8 diffuse{RoundColor(attribute(t.Color[0])), RoundColor(attribute(t.Color[1])),
                           RoundColor(attribute(t.Color[2])), RoundColor(attribute(t.Color[3]))};

      Color8 texels[8];
      for (int s = 0; s < d.StageCount; ++s) {
        if (!d.StageSamples[s]) {
          texels[s] = {0, 0, 0, 255};
          continue;
        }
        float u = 0.0f, v = 0.0f;
        // A coordinate set above 1 has no plane and samples at (0, 0).
        if (texSet[s] < 2) {
          u = attribute(t.Tex[texSet[s]][0]);
          v = attribute(t.Tex[texSet[s]][1]);
        }
        texels[s] = samplers[s].Sample(u, v);
      }
      const Color8 src = ref::RunStages(state, d.StageCount, diffuse, texels);

      // Runs before any sample is touched, so a rejected pixel changes neither colour nor depth.
      if (state.AlphaTestEnable && !Compare(state.AlphaFunc, uint32_t(src.A), alphaRef)) continue;

      // Indexed by target position, not tile position, so the pattern continues across tile
      // borders.
      const int m = d.Dither ? kDitherMatrix[j & 3][i & 3] : 0;
      for (int s = 0; s < samples; ++s) {
        if (!(mask & (1u << s))) continue;
        uint8_t* zp = nullptr;
        uint32_t z = 0;
        if (d.DepthTest) {
          // Unlike colour, depth is evaluated at each sample's offset, given in 1/256 pixel.
          const float zs = EvalPlane(t.Z, fx + float(offsets[s].X) / 256.0f,
                                     fy + float(offsets[s].Y) / 256.0f);
          z = QuantizeDepth(zs, depthMax);
          zp = depth.Pixels + size_t(s) * depth.SampleStride + size_t(j) * depth.Pitch +
               size_t(i) * depthBytes;
          // A failed test drops this sample only; the pixel's others go on.
          if (!Compare(state.ZFunc, z, ReadDepth(depth.Format, zp))) continue;
        }
        uint8_t* cp = color.Pixels + size_t(s) * color.SampleStride + size_t(j) * color.Pitch +
                      size_t(i) * d.ColorBytes;
        Color8 out = src;
        if (state.AlphaBlendEnable) out = ref::Blend(d.SrcBlend, d.DestBlend, src, DecodePixel(color.Format, cp));
        EncodePixel(color.Format, out, m, cp);
        if (d.DepthTest && state.ZWriteEnable) WriteDepth(depth.Format, z, zp);
      }
    }
  }
}

}  // namespace qm::raster::hal
