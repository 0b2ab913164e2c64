// Present's resolve of one-sample 32-bit targets takes a copying path of its own; it must give
// exactly what decoding every pixel gives: the colour kept, the alpha opaque.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"

namespace {

struct ResolveCase {
  uint32_t Format;
  int Width, Height, PitchPadding;
};

class OneSampleResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(OneSampleResolve, EqualsDecodingEveryPixel) {
  const ResolveCase c = GetParam();
  const int pitch = c.Width * 4 + c.PitchPadding;
  std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * c.Height);
  std::mt19937 random(7);
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(random());

  qm::raster::SurfaceView view;
  view.Pixels = pixels.data();
  view.Width = c.Width;
  view.Height = c.Height;
  view.Pitch = pitch;
  view.Format = c.Format;
  view.Samples = 1;

  // The output has a pitch of its own, wider than the row, to catch rows written at the wrong place.
  const int outPitchPixels = c.Width + 3;
  std::vector<uint32_t> out(static_cast<size_t>(outPitchPixels) * c.Height, 0xDEADBEEFu);
  qm::raster::Resolve(view, out.data(), outPitchPixels * 4);

  for (int y = 0; y < c.Height; ++y) {
    for (int x = 0; x < c.Width; ++x) {
      qm::raster::Color8 decoded =
          qm::raster::DecodePixel(c.Format, pixels.data() + static_cast<size_t>(y) * pitch + x * 4);
      decoded.A = 255;
      ASSERT_EQ(out[static_cast<size_t>(y) * outPitchPixels + x], qm::raster::PackArgb(decoded)) << x << "," << y;
    }
    for (int x = c.Width; x < outPitchPixels; ++x)
      ASSERT_EQ(out[static_cast<size_t>(y) * outPitchPixels + x], 0xDEADBEEFu) << "written past the row";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, OneSampleResolve,
                         ::testing::Values(ResolveCase{qm::raster::FormatX8R8G8B8, 37, 11, 0},
                                           ResolveCase{qm::raster::FormatA8R8G8B8, 37, 11, 12},
                                           ResolveCase{qm::raster::FormatX8R8G8B8, 1, 1, 4}));

}  // namespace
