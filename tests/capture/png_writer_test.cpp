// The capture tool's PNG encoder: the published checksums, the file's chunk layout, and pictures
// that decode back to their pixels (through a small inflater of the codes the encoder may use).
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/capture/png_reader.h"
#include "tools/capture/png_writer.h"

using qm::capture::Adler32;
using qm::capture::Crc32;
using qm::capture::EncodePng;
using qm::testing::DecodedPng;
using qm::testing::DecodePng;

namespace {

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(PngWriter, ChecksumsMatchTheirPublishedValues) {
  EXPECT_EQ(Crc32(Bytes("123456789"), 9), 0xCBF43926u);  // the CRC-32 check value
  EXPECT_EQ(Crc32(Bytes("IEND"), 4), 0xAE426082u);       // the tail of every PNG file
  EXPECT_EQ(Adler32(Bytes("Wikipedia"), 9), 0x11E60398u);
  EXPECT_EQ(Adler32(nullptr, 0), 1u);
  // Continuing a CRC over a second piece gives the CRC of the whole.
  EXPECT_EQ(Crc32(Bytes("6789"), 4, Crc32(Bytes("12345"), 5)), 0xCBF43926u);
}

// ---- Pictures ----------------------------------------------------------------------------------

struct Picture {
  const char* Name;
  int Width, Height;
  uint32_t (*Pixel)(int x, int y);
};

TEST(PngWriter, PicturesDecodeToTheirPixels) {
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
      for (int x = 0; x < picture.Width; ++x) pixels.push_back(picture.Pixel(x, y) | 0xFF000000u);  // X bits ignored
    DecodedPng png;
    try {
      png = DecodePng(EncodePng(pixels.data(), picture.Width, picture.Height));
    } catch (const std::exception& error) {
      ADD_FAILURE() << picture.Name << ": " << error.what();
      continue;
    }
    EXPECT_EQ(png.ChunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << picture.Name;
    EXPECT_EQ(png.Width, picture.Width) << picture.Name;
    EXPECT_EQ(png.Height, picture.Height) << picture.Name;
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    EXPECT_EQ(png.Pixels, pixels) << picture.Name;
  }
}

TEST(PngWriter, FlatAreasBecomeSmall) {
  // The frames are mostly background; without the runs a 760 x 265 picture would take 600 KB.
  std::vector<uint32_t> green(760 * 265, 0x008800u);
  EXPECT_LT(EncodePng(green.data(), 760, 265).size(), 10000u);
}

TEST(PngWriter, RefusesPicturesWithoutPixels) {
  std::string error;
  uint32_t pixel = 0;
  EXPECT_FALSE(qm::capture::WritePng("/tmp/unused.png", nullptr, 10, 10, &error));
  EXPECT_FALSE(qm::capture::WritePng("/tmp/unused.png", &pixel, 0, 1, &error));
  EXPECT_FALSE(qm::capture::WritePng("/nonexistent-folder/a.png", &pixel, 1, 1, &error));
  EXPECT_NE(error.find("/nonexistent-folder/a.png"), std::string::npos);
}

}  // namespace
