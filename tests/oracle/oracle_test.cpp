// The vertex stage against an outside oracle: seeded random scenes (transforms, lights, the
// material, clipping at the near, far and user planes, culling, flat and Gouraud shading, lists,
// strips, fans, indices,
// a texture with generated and transformed coordinates)
// drawn on REF and through OpenGL's fixed-function pipeline on Mesa's CPU renderer, and on
// HAL (with its workers and on one), which must match REF exactly (every fourth scene also in
// FILLMODE WIREFRAME and POINT, on REF and HAL only); and the same scenes' vertices lit with
// specular; and random lines against OpenGL's.
//
// Tolerance: where both pictures give a pixel to the same triangle, its colour differs by at
// most 2 levels per channel (Direct3D rounds lit colours to 8 bits at each vertex, OpenGL
// interpolates them unrounded), 3 where the texture is modulated in (the filtered texel and the
// product are rounded to 8 bits as well). Pixels the two give to different triangles, or only one covers,
// are coverage ties (a centre within rounding of an edge). On a pixel next to a triangle's edge
// the colour may differ by up to EdgeTolerance: there both extrapolate a gradient from vertices
// snapped differently (REF to 1/256 pixel), which thin triangles magnify; in a textured scene the
// texture's own steps magnify it further, so there only their number is bounded. Ties and edge
// excursions are counted; a scene may have at most MaxTies of each plus one per CoveredPerTie
// covered pixels. A failing scene is shrunk to the fewest triangles that still fail and printed.
#include "gl_scene.h"
#include "vertex_scene.h"

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace qm::oracle {
namespace {

constexpr int ChannelTolerance = 2;
constexpr int TexturedTolerance = 3;
constexpr int MaxTies = 3;
constexpr int CoveredPerTie = 200;
constexpr int EdgeTolerance = 8;
constexpr uint32_t SceneCount = 2000;

struct Verdict {
  int Covered = 0, Ties = 0, Wrong = 0, Worst = 0, EdgeExcursions = 0, WorstEdge = 0;
  bool Textured = false;
  bool Passes() const {
    return Wrong == 0 && Ties <= MaxTies + Covered / CoveredPerTie &&
           EdgeExcursions <= MaxTies + Covered / CoveredPerTie && (Textured || WorstEdge <= EdgeTolerance);
  }
};

int ChannelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return worst;
}

class OracleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    qm::seams::ResetHeadlessBridge();
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(D3D, nullptr);
    Ref = MakeDevice(D3DDEVTYPE_REF, 1);
    Hal = MakeDevice(D3DDEVTYPE_HAL, 2);
    // HAL on one worker as well: every triangle drawn on the calling thread, none cut into strips.
    qm::seams::SetHalWorkerCount(1);
    HalOneWorker = MakeDevice(D3DDEVTYPE_HAL, 3);
    qm::seams::SetHalWorkerCount(0);
    ASSERT_TRUE(Ref && Hal && HalOneWorker);
    RefTexture = MakeSceneTexture(Ref);
    HalTexture = MakeSceneTexture(Hal);
    HalOneWorkerTexture = MakeSceneTexture(HalOneWorker);
    ASSERT_TRUE(RefTexture && HalTexture && HalOneWorkerTexture);
    Gl = GlRenderer::Create();
    ASSERT_TRUE(Gl) << "no OpenGL context on the surfaceless EGL platform (scripts/setup installs Mesa)";
  }
  void TearDown() override {
    for (IDirect3DDevice8* d : {Ref, Hal, HalOneWorker})
      if (d) d->SetTexture(0, nullptr);
    if (HalOneWorkerTexture) HalOneWorkerTexture->Release();
    if (HalOneWorker) { EXPECT_EQ(HalOneWorker->Release(), 0u); }
    if (RefTexture) RefTexture->Release();
    if (HalTexture) HalTexture->Release();
    if (Ref) { EXPECT_EQ(Ref->Release(), 0u); }
    if (Hal) { EXPECT_EQ(Hal->Release(), 0u); }
    if (D3D) { EXPECT_EQ(D3D->Release(), 0u); }
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  IDirect3DDevice8* MakeDevice(D3DDEVTYPE type, uintptr_t window) {
    D3DPRESENT_PARAMETERS pp{};
    const Scene shape;
    pp.BackBufferWidth = static_cast<UINT>(shape.Width);
    pp.BackBufferHeight = static_cast<UINT>(shape.Height);
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = reinterpret_cast<HWND>(0x1000 + 0x10 * window);
    pp.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(D3D->CreateDevice(D3DADAPTER_DEFAULT, type, pp.hDeviceWindow,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    return device;
  }

  Verdict Judge(const Scene& scene) {
    const std::vector<uint32_t> ref = DrawWithDevice(Ref, RefTexture, scene);
    const std::vector<uint32_t> gl = Gl->Draw(scene);
    const Scene coverage = AsCoverage(scene);
    const std::vector<uint32_t> refOwner = DrawWithDevice(Ref, RefTexture, coverage);
    const std::vector<uint32_t> glOwner = Gl->Draw(coverage);
    Verdict v;
    v.Textured = scene.Textured;
    const int w = scene.Width, h = scene.Height;
    auto owner = [&](int x, int y) { return refOwner[static_cast<size_t>(y) * w + x]; };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (refOwner[i] != 0) ++v.Covered;
        if (ChannelDifference(refOwner[i], glOwner[i]) > 8) {
          ++v.Ties;
          continue;
        }
        const int d = ChannelDifference(ref[i], gl[i]);
        const int tolerance = scene.Textured ? TexturedTolerance : ChannelTolerance;
        if (d <= tolerance) {
          v.Worst = std::max(v.Worst, d);
          continue;
        }
        const bool edge = (x > 0 && owner(x - 1, y) != owner(x, y)) || (x + 1 < w && owner(x + 1, y) != owner(x, y)) ||
                          (y > 0 && owner(x, y - 1) != owner(x, y)) || (y + 1 < h && owner(x, y + 1) != owner(x, y));
        if (edge) {
          ++v.EdgeExcursions;
          v.WorstEdge = std::max(v.WorstEdge, d);
        } else {
          ++v.Wrong;
          v.Worst = std::max(v.Worst, d);
        }
      }
    return v;
  }

  // The fewest triangles of a failing scene that still fail.
  Scene Shrink(const Scene& scene) {
    std::vector<uint32_t> triangles = SceneTriangles(scene);
    Scene smallest = WithTriangles(scene, triangles);
    for (size_t t = triangles.size() / 3; t-- > 0;) {
      if (triangles.size() <= 3) break;
      std::vector<uint32_t> fewer = triangles;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(3 * t), fewer.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
      const Scene candidate = WithTriangles(scene, fewer);
      if (!Judge(candidate).Passes()) {
        triangles = fewer;
        smallest = candidate;
      }
    }
    return smallest;
  }

  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Ref = nullptr;
  IDirect3DDevice8* Hal = nullptr;
  IDirect3DTexture8* RefTexture = nullptr;
  IDirect3DTexture8* HalTexture = nullptr;
  IDirect3DDevice8* HalOneWorker = nullptr;
  IDirect3DTexture8* HalOneWorkerTexture = nullptr;
  std::unique_ptr<GlRenderer> Gl;
};

TEST_F(OracleTest, RandomScenesMatchOpenGLAndHalMatchesRef) {
  int ties = 0, covered = 0, worst = 0, excursions = 0;
  for (uint32_t seed = 1; seed <= SceneCount; ++seed) {
    const Scene scene = MakeScene(seed);
    const std::vector<uint32_t> ref = DrawWithDevice(Ref, RefTexture, scene);
    ASSERT_EQ(DrawWithDevice(Hal, HalTexture, scene), ref) << "HAL differs from REF:\n" << Describe(scene);
    ASSERT_EQ(DrawWithDevice(HalOneWorker, HalOneWorkerTexture, scene), ref)
        << "HAL on one worker differs from REF:\n" << Describe(scene);
    // The same scene as lines and as points: HAL draws them as REF does.
    for (DWORD fill : {DWORD{D3DFILL_WIREFRAME}, DWORD{D3DFILL_POINT}}) {
      if (seed % 4 != 0) break;
      Scene unfilled = scene;
      unfilled.FillMode = fill;
      const std::vector<uint32_t> lines = DrawWithDevice(Ref, RefTexture, unfilled);
      ASSERT_EQ(DrawWithDevice(Hal, HalTexture, unfilled), lines)
          << "HAL differs from REF in fill mode " << fill << ":\n" << Describe(unfilled);
      ASSERT_EQ(DrawWithDevice(HalOneWorker, HalOneWorkerTexture, unfilled), lines)
          << "HAL on one worker differs from REF in fill mode " << fill << ":\n" << Describe(unfilled);
    }
    const Verdict v = Judge(scene);
    ties += v.Ties;
    covered += v.Covered;
    worst = std::max(worst, v.Worst);
    excursions += v.EdgeExcursions;
    if (!v.Passes()) {
      const Scene small = Shrink(scene);
      const Verdict s = Judge(small);
      FAIL() << "scene " << seed << ": " << v.Wrong << " pixels off by more than " << ChannelTolerance
             << " levels (worst " << v.Worst << "), " << v.EdgeExcursions << " at edges (worst " << v.WorstEdge
             << "), " << v.Ties << " coverage ties of " << v.Covered
             << " covered pixels; smallest failing scene (" << s.Wrong << " wrong, " << s.Ties << " ties):\n"
             << Describe(small);
    }
  }
  std::printf("%u scenes: %d covered pixels, %d coverage ties, %d edge pixels beyond the tolerance, "
              "largest difference elsewhere %d levels\n",
              SceneCount, covered, ties, excursions, worst);
}

// Lit colours per vertex, specular included, against OpenGL's lighting read back in feedback
// mode: at most 2 levels per channel. A vertex within rounding of a spot's hard cone edge is lit
// by one and not the other; at most one vertex in 500 may differ so.
TEST_F(OracleTest, LitVerticesMatchOpenGLsLightingWithSpecular) {
  int compared = 0, cones = 0, worst = 0;
  for (uint32_t seed = 1; seed <= SceneCount; ++seed) {
    const Scene scene = MakeScene(seed);
    const std::vector<DWORD> ref = LightWithDevice(Ref, scene);
    const std::vector<int64_t> gl = Gl->Light(scene);
    ASSERT_EQ(LightWithDevice(Hal, scene), ref);
    for (size_t i = 0; i < ref.size(); ++i) {
      if (gl[i] < 0) continue;
      ++compared;
      const int d = std::max(ChannelDifference(ref[i], static_cast<uint32_t>(gl[i])),
                             std::abs(static_cast<int>(ref[i] >> 24) - static_cast<int>(gl[i] >> 24)));
      if (d <= ChannelTolerance) {
        worst = std::max(worst, d);
        continue;
      }
      ++cones;
      ASSERT_LE(cones, 1 + compared / 500) << "scene " << seed << ", vertex " << i << ": " << std::hex << ref[i]
                                          << " against " << gl[i] << "\n" << Describe(scene);
    }
  }
  std::printf("%d lit vertices: %d lit differently (cone edges), largest difference elsewhere %d levels\n",
              compared, cones, worst);
}

// Lines against OpenGL's GL_LINES (its diamond-exit rule), endpoints on the 1/256 grid both
// snap to, LASTPIXEL off (OpenGL never draws the pixel a line ends in). A pixel may differ only
// where the line passes within rounding of a diamond's corner (a crossing half way between two
// centres): at most one in 500 of the drawn pixels, and, within 1.5 pixels of a line's end
// (where the end's own diamond test decides), at most one in 100 of the ends.
TEST_F(OracleTest, RandomLinesMatchOpenGL) {
  constexpr int W = 48, H = 40, Lines = 6;
  constexpr uint32_t LineScenes = 1000;
  std::unique_ptr<qm::raster::Backend> ref = qm::raster::CreateReferenceBackend();
  std::vector<uint32_t> color(size_t(W) * H);
  qm::raster::Target target;
  target.Color = {reinterpret_cast<uint8_t*>(color.data()), W, H, W * 4, qm::raster::FormatX8R8G8B8};
  qm::raster::DrawState state;
  state.CullMode = qm::raster::CullNone;
  state.Stages[0].ColorOp = qm::raster::TopSelectArg1;
  state.Stages[0].ColorArg1 = qm::raster::TaDiffuse;
  int drawn = 0, endPixels = 0, interior = 0;
  for (uint32_t seed = 1; seed <= LineScenes; ++seed) {
    std::mt19937 rng(seed);
    auto coordinate = [&](int extent) { return float(std::uniform_int_distribution<int>(-4 * 256, (extent + 4) * 256)(rng)) / 256.0f; };
    std::vector<float> ends;
    std::vector<qm::raster::Vertex> vertices;
    for (int k = 0; k < Lines; ++k) {
      for (int e = 0; e < 2; ++e) {
        qm::raster::Vertex v;
        v.X = coordinate(W);
        v.Y = coordinate(H);
        v.Z = 0.5f;
        ends.push_back(v.X);
        ends.push_back(v.Y);
        vertices.push_back(v);
      }
    }
    std::fill(color.begin(), color.end(), 0xFF000000u);
    ref->DrawLineList(target, state, vertices.data(), int(vertices.size()), false);
    ref->Finish();
    const std::vector<uint32_t> gl = Gl->DrawLines(ends, W, H);
    int sceneEnds = 0, sceneInterior = 0;
    std::string where;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool a = (color[size_t(y) * W + x] & 0xFFFFFF) != 0, b = gl[size_t(y) * W + x] != 0;
        drawn += a;
        if (a == b) continue;
        bool nearEnd = false;
        for (size_t k = 0; k + 1 < ends.size(); k += 2)
          nearEnd |= std::abs(ends[k] - float(x)) < 1.5f && std::abs(ends[k + 1] - float(y)) < 1.5f;
        (nearEnd ? sceneEnds : sceneInterior) += 1;
        where += " (" + std::to_string(x) + ", " + std::to_string(y) + (a ? " only here" : " only in OpenGL") + ")";
      }
    endPixels += sceneEnds;
    interior += sceneInterior;
    std::string lines;
    for (size_t k = 0; k + 3 < ends.size(); k += 4) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "  (%.9g, %.9g) -> (%.9g, %.9g)\n", double(ends[k]), double(ends[k + 1]),
                    double(ends[k + 2]), double(ends[k + 3]));
      lines += buf;
    }
    ASSERT_LE(endPixels, 1 + int(seed) * 2 * Lines / 100) << "scene " << seed << ":" << where << "\n" << lines;
    ASSERT_LE(interior, 1 + drawn / 500) << "scene " << seed << ":" << where << "\n" << lines;
  }
  std::printf("%u line scenes: %d drawn pixels, %d differing at line ends, %d elsewhere\n", LineScenes, drawn,
              endPixels, interior);
}

}  // namespace
}  // namespace qm::oracle
