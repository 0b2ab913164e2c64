// A program that draws and clears without ever presenting (or locking) must not make the fast
// back end hold every triangle until then: the open pass stays within its bounds, and drawing it
// early leaves exactly the pixels the immediate back end leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_backend.h"

namespace {

using qm::raster::hal::HalBackend;

constexpr int Width = 96, Height = 64;

struct Surface {
  std::vector<uint8_t> Pixels = std::vector<uint8_t>(size_t(Width) * Height * 4, 0);
  qm::raster::Target Target() {
    qm::raster::Target target;
    target.Color.Pixels = Pixels.data();
    target.Color.Width = Width;
    target.Color.Height = Height;
    target.Color.Pitch = Width * 4;
    target.Color.Format = qm::raster::FormatX8R8G8B8;
    return target;
  }
};

// Small blended triangles and clears over the same pixels, so that the order of every operation
// shows in the result: first more draws and clears than a pass may hold, then more triangles.
void DrawMany(qm::raster::Backend& backend, qm::raster::Target target, const HalBackend* watched) {
  qm::raster::DrawState state;
  state.CullMode = qm::raster::CullNone;
  state.AlphaBlendEnable = true;
  state.SrcBlend = qm::raster::BlendSrcAlpha;
  state.DestBlend = qm::raster::BlendInvSrcAlpha;
  uint32_t seed = 1;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  auto draw = [&](int triangles) {
    std::vector<qm::raster::Vertex> vertices(3 * size_t(triangles));
    for (size_t i = 0; i < vertices.size(); i += 3) {
      const float x = float(next() % Width), y = float(next() % Height);
      for (size_t k = 0; k < 3; ++k) {
        vertices[i + k].X = x + float(next() % 128) / 16.0f;
        vertices[i + k].Y = y + float(next() % 128) / 16.0f;
        vertices[i + k].Diffuse = next() | 0x10000000u;
      }
    }
    backend.DrawTriangleList(target, state, vertices.data(), int(vertices.size()));
  };
  auto watch = [&] {
    if (!watched) return;
    ASSERT_LE(watched->QueuedTriangles(), HalBackend::kMaxQueuedTriangles);
    ASSERT_LE(watched->QueuedDraws(), HalBackend::kMaxQueuedDraws);
    ASSERT_LE(watched->QueuedClears(), HalBackend::kMaxQueuedClears);
  };
  for (int i = 0; i < HalBackend::kMaxQueuedDraws + 100; ++i) {
    draw(1);
    const qm::raster::Rect rect{int(next() % Width), int(next() % Height), Width, Height};
    backend.Clear(target, qm::raster::ClearTarget, next(), 1.0f, 0, &rect, 1);
    watch();
  }
  for (size_t queued = 0; queued < 2 * HalBackend::kMaxQueuedTriangles; queued += 1000) {
    draw(1000);
    watch();
  }
  backend.Finish();
}

TEST(HalQueueBound, DrawingWithoutPresentStaysBoundedAndGivesTheSamePixels) {
  Surface immediateTarget, binnedTarget;
  HalBackend immediate({1, true});
  HalBackend binned({2, false});
  DrawMany(immediate, immediateTarget.Target(), nullptr);
  DrawMany(binned, binnedTarget.Target(), &binned);
  EXPECT_EQ(binnedTarget.Pixels, immediateTarget.Pixels);
}

}  // namespace
