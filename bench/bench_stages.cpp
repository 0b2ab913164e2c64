// Texture-stage operations beyond the demo's, at the raster back-end level: a 640 x 480 X8R8G8B8
// target filled by a field of 64 x 64 textured quads (two triangles each, a 256 x 256 A8R8G8B8
// texture, point sampling, gouraud colours), about 2x overdraw, finished inside the timed loop.
// Stage 0 combines TEXTURE and DIFFUSE by the named operation for colour and alpha.
//
//   Stages/<Op>/REF       the reference back end
//   Stages/<Op>/HAL/1     the fast one on one thread, by its SIMD rules
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_backend.h"

namespace {

using namespace qm::raster;

constexpr int kWidth = 640, kHeight = 480, kTexture = 256, kQuad = 64;

struct StageScene {
  std::vector<uint8_t> Pixels, Texels;
  Target Frame;
  DrawState State;
  std::vector<Vertex> Vertices;

  explicit StageScene(uint32_t op) {
    Pixels.assign(size_t(kWidth) * kHeight * 4, 0);
    Frame.Color = {Pixels.data(), kWidth, kHeight, kWidth * 4, FormatX8R8G8B8, 1, 0};
    Texels.resize(size_t(kTexture) * kTexture * 4);
    uint32_t x = 0x12345678u;
    for (uint8_t& b : Texels) {  // xorshift: a fixed, busy pattern
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = uint8_t(x);
    }
    State.CullMode = CullNone;
    StageState& s = State.Stages[0];
    s.ColorOp = s.AlphaOp = op;
    s.ColorArg1 = s.AlphaArg1 = TaTexture;
    s.ColorArg2 = s.AlphaArg2 = TaDiffuse;
    s.ColorArg0 = s.AlphaArg0 = TaDiffuse | TaAlphaReplicate;
    s.Texture = {Texels.data(), kTexture, kTexture, kTexture * 4, FormatA8R8G8B8};
    // Two layers of quads, the second offset by half a quad.
    for (int layer = 0; layer < 2; ++layer) {
      const float off = layer * kQuad * 0.5f;
      for (float y = -off; y < kHeight; y += kQuad) {
        for (float x = -off; x < kWidth; x += kQuad) Quad(x, y, uint32_t(0xFF000000u | uint32_t(x * 3 + y * 5)));
      }
    }
  }

  void Quad(float x, float y, uint32_t color) {
    auto v = [&](float vx, float vy, float u, float vv, uint32_t c) {
      Vertex vert;
      vert.X = vx - 0.5f;
      vert.Y = vy - 0.5f;
      vert.Z = 0.5f;
      vert.Diffuse = c;
      vert.Tex[0][0] = u;
      vert.Tex[0][1] = vv;
      Vertices.push_back(vert);
    };
    const float t = float(kQuad) / kTexture;
    v(x, y + kQuad, 0, t, color);
    v(x, y, 0, 0, 0xFFFFFFFFu);
    v(x + kQuad, y + kQuad, t, t, color ^ 0x00FF00FFu);
    v(x + kQuad, y, t, 0, 0x80808080u);
    v(x + kQuad, y + kQuad, t, t, color ^ 0x00FF00FFu);
    v(x, y, 0, 0, 0xFFFFFFFFu);
  }
};

void StageOp(benchmark::State& st, uint32_t op, bool hal) {
  StageScene scene(op);
  std::unique_ptr<Backend> backend = hal ? CreateHalBackend(1) : CreateReferenceBackend();
  for (auto _ : st) {
    backend->DrawTriangleList(scene.Frame, scene.State, scene.Vertices.data(), int(scene.Vertices.size()));
    backend->Finish();
    benchmark::DoNotOptimize(scene.Pixels.data());
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(scene.Vertices.size() / 3));
}

const bool kRegistered = [] {
  struct Entry {
    const char* Name;
    uint32_t Op;
  };
  static const Entry kOps[] = {
      {"AddSigned", TopAddSigned},
      {"Subtract", TopSubtract},
      {"BlendDiffuseAlpha", TopBlendDiffuseAlpha},
      {"Lerp", TopLerp},
  };
  for (const Entry& e : kOps) {
    for (bool hal : {false, true}) {
      const std::string name = std::string("Stages/") + e.Name + (hal ? "/HAL/1" : "/REF");
      benchmark::RegisterBenchmark(name.c_str(), [e, hal](benchmark::State& st) { StageOp(st, e.Op, hal); })
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
