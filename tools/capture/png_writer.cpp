#include "tools/capture/png_writer.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qm::capture {

// ---- Checksums -----------------------------------------------------------------------------------

namespace {

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const uint8_t* data, size_t size) {
  constexpr uint32_t Modulus = 65521;
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % Modulus;
    b = (b + a) % Modulus;
  }
  return b << 16 | a;
}

namespace {

// ---- Row filters -----------------------------------------------------------------------------------

enum Filter : uint8_t { FilterNone = 0, FilterSub = 1, FilterUp = 2 };
constexpr int BytesPerPixel = 3;

// Each row gets the filter whose output has the smallest sum of magnitudes (as signed bytes), the
// usual rule of thumb: flat rows become zeros under Sub, rows like the one above under Up.
std::vector<uint8_t> FilterRows(const uint32_t* pixels, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * BytesPerPixel;
  std::vector<uint8_t> previous(stride, 0), current(stride), candidate(stride), best(stride);
  std::vector<uint8_t> out;
  out.reserve((stride + 1) * static_cast<size_t>(height));

  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      current[x * 3 + 0] = static_cast<uint8_t>(row[x] >> 16);
      current[x * 3 + 1] = static_cast<uint8_t>(row[x] >> 8);
      current[x * 3 + 2] = static_cast<uint8_t>(row[x]);
    }
    uint64_t bestCost = std::numeric_limits<uint64_t>::max();
    uint8_t bestFilter = FilterNone;
    for (uint8_t filter : {FilterNone, FilterSub, FilterUp}) {
      uint64_t cost = 0;
      for (size_t i = 0; i < stride; ++i) {
        const uint8_t left = i >= BytesPerPixel ? current[i - BytesPerPixel] : 0;
        const uint8_t up = previous[i];
        const uint8_t value = filter == FilterSub  ? static_cast<uint8_t>(current[i] - left)
                              : filter == FilterUp ? static_cast<uint8_t>(current[i] - up)
                                                   : current[i];
        candidate[i] = value;
        cost += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(value))));
      }
      if (cost < bestCost) {
        bestCost = cost;
        bestFilter = filter;
        best.swap(candidate);
      }
    }
    out.push_back(bestFilter);
    out.insert(out.end(), best.begin(), best.end());
    previous.swap(current);
  }
  return out;
}

// ---- Deflate with the fixed codes ------------------------------------------------------------------

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Plain values go least significant bit first.
  void Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  void Flush() {
    if (used_) out_.push_back(pending_);
    pending_ = 0;
    used_ = 0;
  }

 private:
  void Bit(uint32_t bit) {
    pending_ = static_cast<uint8_t>(pending_ | bit << used_);
    if (++used_ == 8) Flush();
  }
  std::vector<uint8_t>& out_;
  uint8_t pending_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of a symbol 0 to 287.
void WriteSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144)
    bits.Code(0x30 + symbol, 8);
  else if (symbol < 256)
    bits.Code(0x190 + (symbol - 144), 9);
  else if (symbol < 280)
    bits.Code(symbol - 256, 7);
  else
    bits.Code(0xC0 + (symbol - 280), 8);
}

struct LengthCode {
  int Base;
  int ExtraBits;
};

// Length symbols 257 to 285.
constexpr LengthCode LengthCodes[] = {
    {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},
    {11, 1},  {13, 1},  {15, 1},  {17, 1},  {19, 2},  {23, 2},  {27, 2},  {31, 2},
    {35, 3},  {43, 3},  {51, 3},  {59, 3},  {67, 4},  {83, 4},  {99, 4},  {115, 4},
    {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
};

constexpr int MinimumRun = 3;
constexpr int MaximumRun = 258;

void WriteRun(BitWriter& bits, int length) {
  int index = static_cast<int>(std::size(LengthCodes)) - 1;
  while (LengthCodes[index].Base > length) --index;
  WriteSymbol(bits, 257 + index);
  bits.Bits(static_cast<uint32_t>(length - LengthCodes[index].Base), LengthCodes[index].ExtraBits);
  bits.Code(0, 5);  // distance code 0: distance 1, no extra bits
}

// A zlib stream: header, one final fixed-code block, Adler-32 of the data.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window; (0x7801 % 31) == 0
  BitWriter bits(out);
  bits.Bits(1, 1);  // final block
  bits.Bits(1, 2);  // fixed Huffman codes
  size_t i = 0;
  while (i < data.size()) {
    int run = 0;
    if (i > 0) {
      while (run < MaximumRun && i + run < data.size() && data[i + run] == data[i - 1]) ++run;
    }
    if (run >= MinimumRun) {
      WriteRun(bits, run);
      i += static_cast<size_t>(run);
    } else {
      WriteSymbol(bits, data[i]);
      ++i;
    }
  }
  WriteSymbol(bits, 256);  // end of block
  bits.Flush();
  const uint32_t adler = Adler32(data.data(), data.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(adler >> shift));
  return out;
}

// ---- Chunks ----------------------------------------------------------------------------------------

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
  PutBigEndian(out, static_cast<uint32_t>(body.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out, Crc32(out.data() + typeAt, body.size() + 4));
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height) {
  static constexpr uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> out(std::begin(Signature), std::end(Signature));

  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", Deflate(FilterRows(pixels, width, height)));
  PutChunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
  // PNG allows up to 2^31 - 1; the tool's frames are far smaller, so anything huge is a mistake.
  constexpr int LargestSide = 1 << 15;
  if (!pixels || width <= 0 || height <= 0 || width > LargestSide || height > LargestSide) {
    *error = "no picture to write";
    return false;
  }
  const std::vector<uint8_t> png = EncodePng(pixels, width, height);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = "cannot open " + path + " for writing";
    return false;
  }
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    *error = "cannot write " + path;
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace qm::capture
