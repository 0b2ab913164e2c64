// Mipmapped sampling: the level of detail from the coordinates' derivatives, MIPFILTER NONE,
// POINT and LINEAR, MIPMAPLODBIAS, MAXMIPLEVEL and the most detailed level a texture allows.
#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

class MipmapTest : public BackendTest {};

// An 8 x 8 chain down to 1 x 1: level l a checkerboard of Bright[l] and Dark[l] (one texel
// each), so that a pixel tells which level and which texel it came from.
constexpr uint32_t kBright[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
constexpr uint32_t kDark[4] = {0xFF800000, 0xFF008000, 0xFF000080, 0xFF808080};

struct Chain {
  Chain() {
    for (int l = 0; l < 4; ++l) {
      const int n = 8 >> l;
      std::vector<uint32_t> texels(size_t(n) * n);
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) texels[size_t(y) * n + x] = ((x + y) & 1) ? kDark[l] : kBright[l];
      levels.emplace_back(n, n, FormatA8R8G8B8, texels);
    }
    for (int l = 0; l < 4; ++l) {
      const TextureView& v = levels[l].view;
      records[l] = TextureLevel{v.Pixels, v.Width, v.Height, v.Pitch};
    }
    view = levels[0].view;
    view.Levels = records;
    view.LevelCount = 4;
  }
  std::vector<Texture> levels;
  TextureLevel records[4];
  TextureView view;
};

// The texel of level l that point sampling gives pixel (i, j) of a quad of p x p pixels
// covering the texture once.
uint32_t PointTexel(int l, int p, int i, int j) {
  const int n = 8 >> l;
  const int x = int((i + 0.5) / p * n), y = int((j + 0.5) / p * n);
  return ((x + y) & 1) ? kDark[l] : kBright[l];
}

struct LevelCase {
  const char* Name;
  uint32_t MipFilter;
  int Quad;            // pixels on a side: the derivatives are 1 / Quad, rho 8 / Quad
  float Bias;
  uint32_t MaxMipLevel;
  int MinLevel;        // the texture's most detailed level (SetLOD)
  int Level;           // the level every pixel shows
};

TEST_P(MipmapTest, PicksTheLevelTheLevelOfDetailNames) {
  const LevelCase cases[] = {
      {"none: level 0 at any scale", FilterNone, 2, 0.0f, 0, 0, 0},
      {"none: MAXMIPLEVEL's level", FilterNone, 8, 0.0f, 2, 0, 2},
      {"point: one texel a pixel is level 0", FilterPoint, 8, 0.0f, 0, 0, 0},
      {"point: half size is level 1", FilterPoint, 4, 0.0f, 0, 0, 1},
      {"point: quarter size is level 2", FilterPoint, 2, 0.0f, 0, 0, 2},
      {"point: one pixel is the last level", FilterPoint, 1, 0.0f, 0, 0, 3},
      {"point: the bias adds a level", FilterPoint, 8, 1.0f, 0, 0, 1},
      {"point: lod 1.5 rounds up", FilterPoint, 4, 0.5f, 0, 0, 2},
      {"point: lod 1.49 rounds down", FilterPoint, 4, 0.49f, 0, 0, 1},
      {"point: below zero magnifies level 0", FilterPoint, 4, -1.5f, 0, 0, 0},
      {"point: MAXMIPLEVEL limits the detail", FilterPoint, 4, 0.0f, 2, 0, 2},
      {"point: MAXMIPLEVEL beyond the chain is the last level", FilterPoint, 8, 0.0f, 9, 0, 3},
      {"point: the texture's most detailed level", FilterPoint, 8, 0.0f, 0, 1, 1},
      {"point: magnified on the most detailed level allowed", FilterPoint, 8, -1.0f, 1, 0, 1},
  };
  Chain chain;
  for (const LevelCase& c : cases) {
    DrawState s = TextureOnly(chain.view);
    s.Stages[0].Texture.MinLevel = c.MinLevel;
    s.Stages[0].MipFilter = c.MipFilter;
    s.Stages[0].MipLodBias = c.Bias;
    s.Stages[0].MaxMipLevel = c.MaxMipLevel;
    Canvas canvas(10, 10, FormatA8R8G8B8);
    std::vector<Vertex> v;
    AppendFontQuad(v, 1, 1, float(c.Quad), float(c.Quad));
    Draw(*backend, canvas, s, v);
    for (int j = 0; j < c.Quad; ++j)
      for (int i = 0; i < c.Quad; ++i)
        ASSERT_EQ(canvas.Raw(1 + i, 1 + j), PointTexel(c.Level, c.Quad, i, j)) << c.Name << " at " << i << ", " << j;
  }
}

struct BlendCase {
  float Bias;          // on a 4 x 4 quad: lod 1 + Bias
  uint32_t Expected;
};

TEST_P(MipmapTest, LinearMixesTheTwoNearestLevelsByTheFraction) {
  // Solid levels 1 (0, 200, 0) and 2 (0, 0, 100): each channel (c1 (256 - w) + c2 w + 128) >> 8.
  std::vector<Texture> levels;
  const uint32_t colours[4] = {0xFFC80000, 0xFF00C800, 0xFF000064, 0xFF646464};
  for (int l = 0; l < 4; ++l) {
    const int n = 8 >> l;
    levels.emplace_back(n, n, FormatA8R8G8B8, std::vector<uint32_t>(size_t(n) * n, colours[l]));
  }
  TextureLevel records[4];
  for (int l = 0; l < 4; ++l) {
    const TextureView& lv = levels[l].view;
    records[l] = TextureLevel{lv.Pixels, lv.Width, lv.Height, lv.Pitch};
  }
  TextureView view = levels[0].view;
  view.Levels = records;
  view.LevelCount = 4;
  const BlendCase cases[] = {
      {0.0f, 0xFF00C800},   // w 0: level 1 alone
      {0.5f, 0xFF006432},   // w 128: 200 * 128 / 256 -> 100, 100 * 128 / 256 -> 50
      {0.25f, 0xFF009619},  // w 64: (200 * 192 + 128) >> 8 = 150, (100 * 64 + 128) >> 8 = 25
      {2.5f, 0xFF646464},   // lod 3.5: the last level, nothing beyond it to mix
  };
  for (const BlendCase& c : cases) {
    for (uint32_t minFilter : {FilterPoint, FilterLinear}) {
      DrawState s = TextureOnly(view);
      s.Stages[0].MipFilter = FilterLinear;
      s.Stages[0].MinFilter = minFilter;
      s.Stages[0].MipLodBias = c.Bias;
      Canvas canvas(6, 6, FormatA8R8G8B8);
      std::vector<Vertex> v;
      AppendFontQuad(v, 1, 1, 4, 4);
      Draw(*backend, canvas, s, v);
      EXPECT_EQ(canvas.Raw(2, 2), c.Expected) << "bias " << c.Bias << " min filter " << minFilter;
      EXPECT_EQ(canvas.Raw(4, 4), c.Expected) << "bias " << c.Bias << " min filter " << minFilter;
    }
  }
}

TEST_P(MipmapTest, PerspectiveDerivativesFollowTheDepth) {
  // A strip whose right end is four times as far (rhw 1/4), u 0..8 along it, v 0: with
  // U = u rhw and Q = rhw both affine, du/dx = 2 / (64 Q^2), so lod = log2(8 du/dx) runs from
  // -2 at the near end to almost 2 at the far one, and the level never falls along the row.
  Chain chain;
  DrawState s = TextureOnly(chain.view);
  s.Stages[0].MipFilter = FilterPoint;
  Canvas canvas(66, 4, FormatA8R8G8B8);
  auto vertex = [](float x, float y, float u, float v, float rhw) {
    return MakeVertex(x, y, 0xFFFFFFFF, u, v, 0.5f, rhw);
  };
  std::vector<Vertex> v = {vertex(-0.5f, -0.5f, 0, 0, 1.0f), vertex(63.5f, -0.5f, 8, 0, 0.25f),
                           vertex(-0.5f, 3.5f, 0, 0, 1.0f), vertex(63.5f, 3.5f, 8, 0, 0.25f),
                           vertex(-0.5f, 3.5f, 0, 0, 1.0f), vertex(63.5f, -0.5f, 8, 0, 0.25f)};
  Draw(*backend, canvas, s, v);
  auto levelOf = [&](uint32_t c) {
    for (int l = 0; l < 4; ++l)
      if (c == kBright[l] || c == kDark[l]) return l;
    return -1;
  };
  int previous = 0;
  for (int i = 0; i < 64; ++i) {
    const int l = levelOf(canvas.Raw(i, 1));
    ASSERT_GE(l, previous) << "pixel " << i;
    previous = l;
  }
  EXPECT_EQ(levelOf(canvas.Raw(0, 1)), 0);
  EXPECT_EQ(previous, 2);
}

TEST_P(MipmapTest, MagnifiesAtLevelOfDetailZeroAndMinifiesAboveIt) {
  // MAGFILTER LINEAR, MINFILTER POINT on the checkerboards: at lod -1 (a 16 x 16 quad) level 0
  // is magnified, four texels mixed; at lod 1 (a 4 x 4 quad) level 1 is point sampled.
  Chain chain;
  DrawState s = TextureOnly(chain.view);
  s.Stages[0].MipFilter = FilterPoint;
  s.Stages[0].MagFilter = FilterLinear;
  s.Stages[0].MinFilter = FilterPoint;
  s.Stages[0].AddressU = s.Stages[0].AddressV = AddressClamp;
  Canvas canvas(20, 20, FormatA8R8G8B8);
  std::vector<Vertex> v;
  AppendFontQuad(v, 1, 1, 16, 16);
  Draw(*backend, canvas, s, v);
  // Pixel (1 + 1, 1 + 1): u = 1.5 / 16, s = u * 8 - 0.5 = 0.25: texels 0 and 1 with weights
  // 192 and 64 in both directions; texels (0, 0) and (1, 1) bright, the others dark.
  auto mix = [](int bright, int dark) {
    const int top = bright * 192 + dark * 64, bottom = dark * 192 + bright * 64;
    return (top * 192 + bottom * 64 + 32768) >> 16;
  };
  EXPECT_EQ(canvas.Raw(2, 2), 0xFF000000u | uint32_t(mix(0xFF, 0x80)) << 16);
  Canvas minified(10, 10, FormatA8R8G8B8);
  v.clear();
  AppendFontQuad(v, 1, 1, 4, 4);
  Draw(*backend, minified, s, v);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(minified.Raw(1 + i, 1), PointTexel(1, 4, i, 0)) << i;
}

INSTANTIATE_TEST_SUITE_P(Backends, MipmapTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
