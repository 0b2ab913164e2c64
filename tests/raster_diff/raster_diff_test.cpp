// The differential test: random scenes drawn by the reference back end and by the fast one (with
// 1, 2, 5 and one worker per hardware thread, queued; 3 workers in strips of rows only and of
// columns only; and drawn at submission, the latter also with the rectangle kernels' four-pixel rows
// where the processor has wider ones) must leave byte-identical targets. On a mismatch the scene
// is shrunk and printed with its first differing pixel.
//
// QM_RASTER_DIFF_CASES (default 3000) and QM_RASTER_DIFF_SEED (default 1) choose the run, e.g.
//   QM_RASTER_DIFF_CASES=200000 QM_RASTER_DIFF_SEED=7 build/tests/raster_diff/raster_diff_tests
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_backend.h"
#include "platform/d3d8/raster/hal/hal_rect_rows.h"
#include "platform/d3d8/raster/hal/hal_worker_pool.h"
#include "tests/raster_diff/random_scene.h"
#include "tests/raster_diff/scene_shrink.h"

namespace qm::raster::diff {
namespace {

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::strtoull(v, nullptr, 0);
}

struct HalVariant {
  const char* Name;
  hal::HalOptions Options;
  bool FourPixelRows = false;  // the rectangle kernels' four-pixel rows even where wider ones exist
};

// Runs a scene with the rectangle kernels' four-pixel rows or with the widest the processor has.
Result RunWith(const Scene& scene, Backend& backend, bool fourPixelRows) {
  hal::SetWideRectRowsEnabled(!fourPixelRows);
  Result r = RunScene(scene, backend);
  hal::SetWideRectRowsEnabled(true);
  return r;
}

class RasterDiff : public ::testing::Test {
 protected:
  void SetUp() override {
    Ref = CreateReferenceBackend();
    const HalVariant variants[] = {
        {"HAL, 1 worker", {1, false}},
        {"HAL, 2 workers", {2, false}},
        {"HAL, 5 workers", {5, false}},
        {"HAL, 3 workers in strips of rows", {3, false, hal::StripAxis::Rows}},
        {"HAL, 3 workers in strips of columns", {3, false, hal::StripAxis::Columns}},
        {"HAL, one worker per hardware thread", {0, false}},
        {"HAL, immediate", {1, true}},
        {"HAL, immediate, four-pixel rows", {1, true}, true},
    };
    for (const HalVariant& v : variants) {
      Names.push_back(v.Name);
      Hals.push_back(std::make_unique<hal::HalBackend>(v.Options));
      FourPixelRows.push_back(v.FourPixelRows);
    }
  }

  // Checks one scene against every variant; on a mismatch, shrinks and reports it.
  bool Check(const Scene& scene, const std::string& origin) {
    const Result ref = RunScene(scene, *Ref);
    for (size_t k = 0; k < Hals.size(); ++k) {
      const bool narrow = FourPixelRows[k];
      const Result hal = RunWith(scene, *Hals[k], narrow);
      if (FirstDifference(scene, ref, hal).empty()) continue;
      Backend& backend = *Hals[k];
      auto fails = [&](const Scene& s) {
        return !FirstDifference(s, RunScene(s, *Ref), RunWith(s, backend, narrow)).empty();
      };
      const Scene small = Shrink(scene, fails);
      const std::string where = FirstDifference(small, RunScene(small, *Ref), RunWith(small, backend, narrow));
      ADD_FAILURE() << Names[k] << " differs from REF (" << origin << "); smallest failing case:\n"
                    << Describe(small) << where;
      return false;
    }
    return true;
  }

  std::unique_ptr<Backend> Ref;
  std::vector<std::unique_ptr<Backend>> Hals;
  std::vector<const char*> Names;
  std::vector<bool> FourPixelRows;
};

TEST_F(RasterDiff, RandomScenesMatchTheReference) {
  const uint64_t cases = EnvNumber("QM_RASTER_DIFF_CASES", 3000);
  const uint64_t seed = EnvNumber("QM_RASTER_DIFF_SEED", 1);
  ASSERT_TRUE(Ref->SupportsSamples(2) == Hals[0]->SupportsSamples(2) &&
              Ref->SupportsSamples(4) == Hals[0]->SupportsSamples(4));
  const bool multisample = Ref->SupportsSamples(4);
  for (uint64_t i = 0; i < cases; ++i) {
    const uint64_t caseSeed = seed * 0x100000001B3ull + i;
    const Scene scene = MakeScene(caseSeed, multisample);
    if (!Check(scene, "seed " + std::to_string(seed) + ", case " + std::to_string(i))) break;
  }
}

// Many glyph-sized quads over a demo-sized target, too many for any strip edge to miss them all:
// quads cut by the edges between the workers' strips, in the scene's random state and (every
// other case) in the atlas font's, whose quads are drawn a pair of triangles at a time.
TEST_F(RasterDiff, FontQuadsAcrossStrips) {
  for (uint64_t i = 0; i < 8; ++i) {
    Scene scene = MakeScene(1000 + i, false);
    scene.Width = 760;
    scene.Height = 265;
    scene.ColorFormat = i % 2 ? FormatX8R8G8B8 : FormatR5G6B5;
    scene.DepthFormat = 0;
    scene.Samples = 1;
    Command quads = scene.Commands.back();
    quads.IsClear = false;
    quads.Vertices.clear();
    for (int k = 0; k < 120; ++k) {
      const float x = float((k * 37) % 770) - 5.0f, y = float((k * 53) % 275) - 5.0f;
      const float w = k % 30 == 0 ? 700.0f : 28.0f, h = 56.0f;  // a few wider than a kernel's column table
      const Vertex corners[4] = {{x - 0.5f, y + h - 0.5f, 0.9f, 1.0f, 0xFFFF0000u, {{0.1f, 0.6f}, {0, 0}}},
                                 {x - 0.5f, y - 0.5f, 0.9f, 1.0f, 0xFFFF0000u, {{0.1f, 0.1f}, {0, 0}}},
                                 {x + w - 0.5f, y + h - 0.5f, 0.9f, 1.0f, 0xFFFF0000u, {{0.5f, 0.6f}, {0, 0}}},
                                 {x + w - 0.5f, y - 0.5f, 0.9f, 1.0f, 0xFFFF0000u, {{0.5f, 0.1f}, {0, 0}}}};
      const int order[6] = {0, 1, 2, 3, 2, 1};
      for (int o : order) quads.Vertices.push_back(corners[o]);
    }
    if (!scene.Textures.empty()) {
      for (int s = 0; s < 2; ++s) quads.TextureIndex[s] = 0;
    }
    if (i % 2) {
      TextureData atlas;
      atlas.Width = atlas.Height = 64;
      atlas.Pitch = 128;
      atlas.Format = FormatA4R4G4B4;
      for (int t = 0; t < 64 * 64; ++t) {
        const uint16_t texel = uint16_t((t * 2654435761u) >> 16);  // alpha 0 in about one texel of 16
        atlas.Bytes.push_back(uint8_t(texel));
        atlas.Bytes.push_back(uint8_t(texel >> 8));
      }
      scene.Textures.push_back(atlas);
      DrawState& st = quads.State;
      st = DrawState{};
      AtlasFontState(st);
      st.DitherEnable = i % 4 == 1;
      for (int& t : quads.TextureIndex) t = -1;
      quads.TextureIndex[0] = int(scene.Textures.size()) - 1;
      // Some quads a fraction of a pixel off the grid: their boxes overlap their neighbours'.
      for (size_t v = 0; v < quads.Vertices.size(); v += 12) {
        for (size_t c = v; c < v + 6; ++c) quads.Vertices[c].X += 0.375f;
      }
    }
    scene.Commands.push_back(quads);
    if (!Check(scene, "font quads " + std::to_string(i))) break;
  }
}

// Vertices and state are copied at submission: changing them before Finish() changes nothing.
TEST_F(RasterDiff, SubmissionCopiesVerticesAndState) {
  auto draw = [](Backend& backend) {
    std::vector<uint8_t> pixels(32 * 32 * 4, 0);
    Target target;
    target.Color = {pixels.data(), 32, 32, 32 * 4, FormatA8R8G8B8, 1, 0};
    DrawState s;
    s.CullMode = CullNone;
    s.Stages[0].ColorOp = TopSelectArg1;
    s.Stages[0].ColorArg1 = TaDiffuse;
    std::vector<Vertex> v = {{2, 2, 0.5f, 1, 0xFF102030u, {}},
                             {30, 4, 0.5f, 1, 0xFF405060u, {}},
                             {10, 28, 0.5f, 1, 0xFF708090u, {}}};
    backend.Clear(target, ClearTarget, 0x80FF00FFu, 0, 0, nullptr, 0);
    backend.DrawTriangleList(target, s, v.data(), int(v.size()));
    for (Vertex& x : v) x.Diffuse = 0;
    s.Stages[0].ColorArg1 = TaTFactor;
    backend.Finish();
    return pixels;
  };
  const std::vector<uint8_t> ref = draw(*Ref);
  for (auto& hal : Hals) EXPECT_EQ(draw(*hal), ref);
}

TEST(WorkerPool, EveryIndexRunsOnceWhateverTheParticipants) {
  for (int participants : {1, 2, 3, 8}) {
    hal::WorkerPool pool(participants);
    EXPECT_EQ(pool.Participants(), participants);
    for (int count : {0, 1, 7, 1000}) {
      std::vector<std::atomic<int>> hits(size_t(count > 0 ? count : 1));
      for (auto& h : hits) h = 0;
      std::atomic<int> badParticipant{0};
      pool.ParallelFor(count, [&](int i, int p) {
        hits[size_t(i)]++;
        if (p < 0 || p >= participants) badParticipant++;
      });
      for (int i = 0; i < count; ++i) EXPECT_EQ(hits[size_t(i)].load(), 1) << i;
      EXPECT_EQ(badParticipant.load(), 0);
    }
  }
}

TEST(HalFactory, WorkerCountComesFromTheArgumentOrTheMachine) {
  auto one = CreateHalBackend(1);
  auto all = CreateHalBackend(0);
  EXPECT_EQ(static_cast<hal::HalBackend&>(*one).Workers(), 1);
  EXPECT_EQ(static_cast<hal::HalBackend&>(*all).Workers(), hal::HardwareThreads());
  EXPECT_TRUE(CreateBackendFor(DeviceHal));
}

}  // namespace
}  // namespace qm::raster::diff
