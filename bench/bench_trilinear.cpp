// Trilinear texturing at the raster back-end level: a 1024 x 768 X8R8G8B8 target filled by a
// field of 128 x 128 quads in four layers (about 4x overdraw), a 256 x 256 A8R8G8B8 texture with
// its full chain, MIN/MAG/MIPFILTER LINEAR, 1.5 repeats a quad (level of detail log2(3): two
// levels mixed); stage 0 modulates the texture with the diffuse colour, stage 1 that with the
// same texture at another scale. Finished inside the timed loop.
//
//   Texturing/Trilinear/REF     the reference back end
//   Texturing/Trilinear/HAL/1   the fast one on one thread
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_backend.h"

namespace {

using namespace qm::raster;

constexpr int kWidth = 1024, kHeight = 768, kTexture = 256, kQuad = 128;

struct TrilinearScene {
  std::vector<uint8_t> Pixels;
  std::vector<std::vector<uint8_t>> Texels;
  std::vector<TextureLevel> Levels;
  Target Frame;
  DrawState State;
  std::vector<Vertex> Vertices;

  TrilinearScene() {
    Pixels.assign(size_t(kWidth) * kHeight * 4, 0);
    Frame.Color = {Pixels.data(), kWidth, kHeight, kWidth * 4, FormatX8R8G8B8, 1, 0};
    uint32_t x = 0x12345678u;
    for (int n = kTexture; n >= 1; n /= 2) {
      std::vector<uint8_t> level(size_t(n) * n * 4);
      for (uint8_t& b : level) {  // xorshift: a fixed, busy pattern
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
      }
      Texels.push_back(std::move(level));
    }
    for (size_t l = 0; l < Texels.size(); ++l) {
      const int n = kTexture >> l;
      Levels.push_back({Texels[l].data(), n, n, n * 4});
    }
    const TextureView view{Texels[0].data(), kTexture, kTexture, kTexture * 4, FormatA8R8G8B8,
                           Levels.data(), int(Levels.size()), 0};
    State.CullMode = CullNone;
    for (int k = 0; k < 2; ++k) {
      StageState& s = State.Stages[k];
      s.ColorOp = s.AlphaOp = TopModulate;
      s.ColorArg1 = s.AlphaArg1 = TaTexture;
      s.ColorArg2 = s.AlphaArg2 = k == 0 ? TaDiffuse : TaCurrent;
      s.MinFilter = s.MagFilter = s.MipFilter = FilterLinear;
      s.TexCoordIndex = uint32_t(k);
      s.Texture = view;
    }
    for (int layer = 0; layer < 4; ++layer) {
      const float off = layer * kQuad * 0.25f;
      for (float y = -off; y < kHeight; y += kQuad) {
        for (float qx = -off; qx < kWidth; qx += kQuad) Quad(qx, y, uint32_t(0xFF000000u | uint32_t(qx * 3 + y * 5)));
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
      vert.Tex[1][0] = u * 0.7f;
      vert.Tex[1][1] = vv * 0.7f;
      Vertices.push_back(vert);
    };
    const float t = 1.5f;
    v(x, y + kQuad, 0, t, color);
    v(x, y, 0, 0, 0xFFFFFFFFu);
    v(x + kQuad, y + kQuad, t, t, color ^ 0x00FF00FFu);
    v(x + kQuad, y, t, 0, 0x80808080u);
    v(x + kQuad, y + kQuad, t, t, color ^ 0x00FF00FFu);
    v(x, y, 0, 0, 0xFFFFFFFFu);
  }
};

void Trilinear(benchmark::State& st, bool hal) {
  TrilinearScene scene;
  std::unique_ptr<Backend> backend = hal ? CreateHalBackend(1) : CreateReferenceBackend();
  for (auto _ : st) {
    backend->DrawTriangleList(scene.Frame, scene.State, scene.Vertices.data(), int(scene.Vertices.size()));
    backend->Finish();
    benchmark::DoNotOptimize(scene.Pixels.data());
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(scene.Vertices.size() / 3));
}

BENCHMARK_CAPTURE(Trilinear, REF, false)->Name("Texturing/Trilinear/REF")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Trilinear, HAL1, true)->Name("Texturing/Trilinear/HAL/1")->Unit(benchmark::kMillisecond);

}  // namespace
