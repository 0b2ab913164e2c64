// A reader of the PNG files the capture tool writes: the file's chunk layout and header read
// directly, the pixels decoded by Qt's image reader. Throws std::runtime_error on anything broken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::testing {

struct DecodedPng {
  int Width = 0, Height = 0;
  int BitDepth = 0, ColourType = 0;  // from IHDR: 2 is RGB, 6 is RGBA
  std::vector<uint32_t> Pixels;      // 0xRRGGBB (0xAARRGGBB with alpha), rows top-down
  std::vector<std::string> ChunkTypes;
};

DecodedPng DecodePng(const std::vector<uint8_t>& file);
// Reads and decodes a file.
DecodedPng ReadPng(const std::string& path);

}  // namespace qm::testing
