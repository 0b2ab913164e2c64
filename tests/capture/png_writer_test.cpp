// The capture tool's PNG writer: pictures that decode back to their pixels, in the colour type
// each kind of picture asks for, small files for flat frames, and clear refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "tests/capture/png_reader.h"
#include "tools/capture/png_writer.h"

using qm::capture::WritePng;
using qm::capture::WritePngWithAlpha;
using qm::testing::DecodedPng;
using qm::testing::ReadPng;

namespace {

// A file of this process's own (runs side by side never share one), removed afterwards.
struct TempPicture {
  std::string Path = ::testing::TempDir() + "quillmark_png_writer_" + std::to_string(getpid()) + ".png";
  ~TempPicture() { std::remove(Path.c_str()); }
};

struct Picture {
  const char* Name;
  int Width, Height;
  uint32_t (*Pixel)(int x, int y);
};

TEST(PngWriter, FramesDecodeToTheirPixelsAsRgb) {
  const Picture pictures[] = {
      {"one pixel", 1, 1, [](int, int) { return 0x123456u; }},
      {"flat green, as the demo's background", 760, 265, [](int, int) { return 0x008800u; }},
      {"noise, no runs", 61, 17, [](int x, int y) { return (static_cast<uint32_t>(x * 7 + y * 131) * 2654435761u) & 0xFFFFFFu; }},
      {"runs longer than one match", 700, 3, [](int x, int) { return x < 600 ? 0xFF0000u : 0x0000FFu; }},
      {"rows that repeat", 33, 40, [](int x, int y) { return static_cast<uint32_t>(x * 5) << 8 | static_cast<uint32_t>(y / 8); }},
  };
  for (const Picture& picture : pictures) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < picture.Height; ++y)
      for (int x = 0; x < picture.Width; ++x) pixels.push_back(picture.Pixel(x, y) | 0x5A000000u);  // X bits ignored
    const TempPicture file;
    std::string error;
    ASSERT_TRUE(WritePng(file.Path, pixels.data(), picture.Width, picture.Height, &error)) << picture.Name << ": " << error;
    DecodedPng png;
    try {
      png = ReadPng(file.Path);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << picture.Name << ": " << failure.what();
      continue;
    }
    EXPECT_EQ(png.ColourType, 2) << picture.Name << ": RGB, no alpha";
    EXPECT_EQ(png.BitDepth, 8) << picture.Name;
    EXPECT_EQ(png.Width, picture.Width) << picture.Name;
    EXPECT_EQ(png.Height, picture.Height) << picture.Name;
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    EXPECT_EQ(png.Pixels, pixels) << picture.Name;
  }
}

TEST(PngWriter, IconsKeepTheirAlpha) {
  // Straight alpha: the colour of a half-transparent pixel is not scaled by its alpha.
  const uint32_t pixels[] = {0xFF123456u, 0x80FFD040u, 0x01000080u, 0x00000000u, 0xFFFFFFFFu, 0x40C0C0C0u};
  const TempPicture file;
  std::string error;
  ASSERT_TRUE(WritePngWithAlpha(file.Path, pixels, 3, 2, &error)) << error;
  const DecodedPng png = ReadPng(file.Path);
  EXPECT_EQ(png.ColourType, 6) << "RGBA";
  EXPECT_EQ(png.BitDepth, 8);
  EXPECT_EQ(png.Pixels, std::vector<uint32_t>(std::begin(pixels), std::end(pixels)));
}

TEST(PngWriter, FlatAreasBecomeSmall) {
  // The frames are mostly background; uncompressed a 760 x 265 picture would take 600 KB.
  std::vector<uint32_t> green(760 * 265, 0x008800u);
  const TempPicture file;
  std::string error;
  ASSERT_TRUE(WritePng(file.Path, green.data(), 760, 265, &error)) << error;
  EXPECT_LT(std::filesystem::file_size(file.Path), 10000u);
}

TEST(PngWriter, RefusesPicturesWithoutPixels) {
  std::string error;
  uint32_t pixel = 0;
  const TempPicture file;
  EXPECT_FALSE(WritePng(file.Path, nullptr, 10, 10, &error));
  EXPECT_FALSE(WritePng(file.Path, &pixel, 0, 1, &error));
  EXPECT_FALSE(WritePngWithAlpha(file.Path, &pixel, 1, -1, &error));
  EXPECT_FALSE(std::filesystem::exists(file.Path)) << "a refusal writes nothing";
  EXPECT_FALSE(WritePng("/nonexistent-folder/a.png", &pixel, 1, 1, &error));
  EXPECT_NE(error.find("/nonexistent-folder/a.png"), std::string::npos);
}

}  // namespace
