// A reader of the PNG files the capture tool writes: chunks with their CRCs, a zlib stream of
// fixed-code deflate blocks with its Adler-32, the row filters None, Sub and Up. Throws
// std::runtime_error on anything else or anything broken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::testing {

struct DecodedPng {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // 0xRRGGBB, rows top-down
  std::vector<std::string> ChunkTypes;
};

DecodedPng DecodePng(const std::vector<uint8_t>& file);
// Reads and decodes a file.
DecodedPng ReadPng(const std::string& path);

}  // namespace qm::testing
