// A small PNG encoder for the capture tool: 8-bit RGB, one adaptive filter per row, and a deflate
// stream with the fixed Huffman codes whose only matches are runs (distance 1). The demo's frames
// are mostly one flat colour, which the filters turn into long runs of zeros, so this keeps the
// pictures small without a compression library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::capture {

// Encodes X8R8G8B8 pixels (rows top-down, width * height of them) as a PNG file image.
std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height);

// Writes the encoded picture; false (with the reason in error) when the file cannot be written
// or the size is not a picture's.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error);

// The checksums of the format, exposed for their tests.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t size);

}  // namespace qm::capture
