#include "tests/capture/png_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/capture/png_writer.h"

namespace qm::testing {

using qm::capture::Adler32;
using qm::capture::Crc32;

namespace {

uint32_t BigEndian(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Bit() {
    if (position_ / 8 >= size_) throw std::runtime_error("deflate stream ends early");
    const uint32_t bit = (data_[position_ / 8] >> (position_ % 8)) & 1;
    ++position_;
    return bit;
  }
  uint32_t Bits(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value |= Bit() << i;
    return value;
  }
  size_t BytesUsed() const { return (position_ + 7) / 8; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// A literal/length symbol of the fixed code.
int FixedSymbol(BitReader& bits) {
  uint32_t code = 0;
  for (int length = 1; length <= 9; ++length) {
    code = code << 1 | bits.Bit();
    if (length == 7 && code <= 0x17) return 256 + static_cast<int>(code);
    if (length == 8 && code >= 0x30 && code <= 0xBF) return static_cast<int>(code - 0x30);
    if (length == 8 && code >= 0xC0 && code <= 0xC7) return 280 + static_cast<int>(code - 0xC0);
    if (length == 9 && code >= 0x190) return 144 + static_cast<int>(code - 0x190);
  }
  throw std::runtime_error("bad fixed code");
}

std::vector<uint8_t> Inflate(const uint8_t* data, size_t size) {
  static const int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int distanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                     193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

  if (size < 6 || data[0] != 0x78 || (data[0] * 256 + data[1]) % 31 != 0) throw std::runtime_error("bad zlib header");
  BitReader bits(data + 2, size - 2);
  std::vector<uint8_t> out;
  for (bool last = false; !last;) {
    last = bits.Bits(1) != 0;
    const uint32_t type = bits.Bits(2);
    if (type != 1) throw std::runtime_error("only fixed-code blocks are expected");
    for (;;) {
      const int symbol = FixedSymbol(bits);
      if (symbol < 256) {
        out.push_back(static_cast<uint8_t>(symbol));
        continue;
      }
      if (symbol == 256) break;
      const int index = symbol - 257;
      if (index >= 29) throw std::runtime_error("bad length symbol");
      const int length = lengthBase[index] + static_cast<int>(bits.Bits(lengthExtra[index]));
      uint32_t distanceCode = 0;
      for (int i = 0; i < 5; ++i) distanceCode = distanceCode << 1 | bits.Bit();
      if (distanceCode >= 30) throw std::runtime_error("bad distance symbol");
      const size_t distance = static_cast<size_t>(distanceBase[distanceCode] + static_cast<int>(bits.Bits(distanceExtra[distanceCode])));
      if (distance > out.size()) throw std::runtime_error("distance before the start");
      for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
  }
  const size_t end = 2 + bits.BytesUsed();
  if (end + 4 > size || BigEndian(data + end) != Adler32(out.data(), out.size())) throw std::runtime_error("bad Adler-32");
  return out;
}

}  // namespace

DecodedPng DecodePng(const std::vector<uint8_t>& file) {
  static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) throw std::runtime_error("bad signature");
  DecodedPng png;
  std::vector<uint8_t> compressed;
  for (size_t at = 8; at < file.size();) {
    if (at + 12 > file.size()) throw std::runtime_error("truncated chunk");
    const uint32_t length = BigEndian(&file[at]);
    if (at + 12 + length > file.size()) throw std::runtime_error("truncated chunk");
    const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    if (BigEndian(&file[at + 8 + length]) != Crc32(&file[at + 4], length + 4)) throw std::runtime_error("bad CRC in " + type);
    const uint8_t* body = &file[at + 8];
    if (type == "IHDR") {
      png.Width = static_cast<int>(BigEndian(body));
      png.Height = static_cast<int>(BigEndian(body + 4));
      if (body[8] != 8 || body[9] != 2 || body[10] != 0 || body[11] != 0 || body[12] != 0) throw std::runtime_error("unexpected IHDR");
    }
    if (type == "IDAT") compressed.insert(compressed.end(), body, body + length);
    png.ChunkTypes.push_back(type);
    at += 12 + length;
  }
  const std::vector<uint8_t> raw = Inflate(compressed.data(), compressed.size());
  const size_t stride = static_cast<size_t>(png.Width) * 3;
  if (raw.size() != (stride + 1) * static_cast<size_t>(png.Height)) throw std::runtime_error("wrong amount of image data");
  std::vector<uint8_t> previous(stride, 0), row(stride);
  for (int y = 0; y < png.Height; ++y) {
    const uint8_t* line = &raw[y * (stride + 1)];
    for (size_t i = 0; i < stride; ++i) {
      const uint8_t left = i >= 3 ? row[i - 3] : 0;
      switch (line[0]) {
        case 0: row[i] = line[1 + i]; break;
        case 1: row[i] = static_cast<uint8_t>(line[1 + i] + left); break;
        case 2: row[i] = static_cast<uint8_t>(line[1 + i] + previous[i]); break;
        default: throw std::runtime_error("unexpected filter");
      }
    }
    for (int x = 0; x < png.Width; ++x)
      png.Pixels.push_back(uint32_t{row[x * 3]} << 16 | uint32_t{row[x * 3 + 1]} << 8 | row[x * 3 + 2]);
    previous = row;
  }
  return png;
}

DecodedPng ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return DecodePng(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace qm::testing
