// The shared triangle set-up on its own, per triangle, over a run of 400 triangles:
//
//   TriangleSetup/Glyph/Font    the demo's glyph quads (axis-aligned, one colour, rhw 1) with the
//                               planes a font draw reads (colour, rhw, texture set 0)
//   TriangleSetup/Glyph/All     the same triangles with every plane (what REF asks for)
//   TriangleSetup/Shaded/All    perspective triangles with a colour, both texture sets and depth
//                               differing at every vertex, every plane
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/raster/triangle_setup.h"

namespace {

using namespace qm::raster;

constexpr int kTriangles = 400, kWidth = 760, kHeight = 265;

// Glyph quads as the fonts send them: two triangles sharing the diagonal, texel centres on
// pixel centres.
std::vector<Vertex> GlyphTriangles() {
  std::vector<Vertex> v;
  for (int q = 0; q < kTriangles / 2; ++q) {
    const float x = float(q % 25) * 29.0f + 3.25f, y = float(q / 25) * 31.0f + 2.75f;
    const float w = 17.0f + float(q % 7), h = 27.0f;
    const float l = float(q % 30) / 32.0f, t = float(q / 30) / 16.0f, r = l + w / 1024.0f, b = t + h / 1024.0f;
    auto at = [&](float px, float py, float u, float vv) {
      Vertex k;
      k.X = px - 0.5f;
      k.Y = py - 0.5f;
      k.Z = 0.5f;
      k.Rhw = 1.0f;
      k.Diffuse = 0xFFFFFF00;
      k.Tex[0][0] = u;
      k.Tex[0][1] = vv;
      return k;
    };
    v.push_back(at(x, y + h, l, b));
    v.push_back(at(x, y, l, t));
    v.push_back(at(x + w, y + h, r, b));
    v.push_back(at(x + w, y, r, t));
    v.push_back(at(x + w, y + h, r, b));
    v.push_back(at(x, y, l, t));
  }
  return v;
}

std::vector<Vertex> ShadedTriangles() {
  std::vector<Vertex> v;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < kTriangles; ++i) {
    const float cx = next() * kWidth, cy = next() * kHeight;
    for (int k = 0; k < 3; ++k) {
      Vertex p;
      p.X = cx + (k == 1 ? 30.0f : 0.0f) + next() * 4.0f;
      p.Y = cy + (k == 2 ? 30.0f : 0.0f) + next() * 4.0f;
      p.Z = next();
      p.Rhw = 0.5f + next();
      p.Diffuse = uint32_t(next() * 4294967295.0f);
      for (int s = 0; s < 2; ++s) {
        p.Tex[s][0] = next();
        p.Tex[s][1] = next();
      }
      v.push_back(p);
    }
  }
  return v;
}

void Run(benchmark::State& st, const std::vector<Vertex>& v, uint32_t planes) {
  TriangleSetup out;
  for (auto _ : st) {
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      const SetupResult r = SetupTriangle(v[i], v[i + 1], v[i + 2], CullNone, 1, kWidth, kHeight, 0, 0,
                                          kWidth, kHeight, &out, planes);
      benchmark::DoNotOptimize(r);
      benchmark::DoNotOptimize(out);
    }
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(v.size() / 3));
}

const bool kRegistered = [] {
  static const std::vector<Vertex> glyphs = GlyphTriangles(), shaded = ShadedTriangles();
  benchmark::RegisterBenchmark("TriangleSetup/Glyph/Font",
                               [](benchmark::State& st) { Run(st, glyphs, PlaneRhw | PlaneColor | PlaneTex0); });
  benchmark::RegisterBenchmark("TriangleSetup/Glyph/All", [](benchmark::State& st) { Run(st, glyphs, PlanesAll); });
  benchmark::RegisterBenchmark("TriangleSetup/Shaded/All", [](benchmark::State& st) { Run(st, shaded, PlanesAll); });
  return true;
}();

}  // namespace
