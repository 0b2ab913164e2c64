/*
 * Takes a PNG apart twice: a walk over the chunks records their types and the IHDR fields, then Qt
 * decodes the same bytes into pixels. The two must agree on the size before a picture is returned.
 * ReadPng only loads the file and passes its bytes to DecodePng.
 */
#include "tests/capture/png_reader.h"

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qm::testing {

namespace {

// Each byte is widened before its shift, since 0x89 shifted by 24 as an int would reach the sign
// bit. The bytes 00 00 02 F8 give 760.
uint32_t BigEndian(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

}  // namespace

DecodedPng DecodePng(const std::vector<uint8_t>& file) {
  static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) throw std::runtime_error("bad signature");
  DecodedPng png;
  for (size_t at = 8; at < file.size();) {
    // A chunk has 12 bytes besides its data: length, type and CRC, four each. This check must come
    // before the length is read.
    if (at + 12 > file.size()) throw std::runtime_error("truncated chunk");
    const uint32_t length = BigEndian(&file[at]);
    if (at + 12 + length > file.size()) throw std::runtime_error("truncated chunk");
    const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    if (type == "IHDR") {
      // The exact length keeps the fixed offsets below, up to at + 17, inside this chunk's data.
      if (length != 13) throw std::runtime_error("bad IHDR");
      png.Width = static_cast<int>(BigEndian(&file[at + 8]));
      png.Height = static_cast<int>(BigEndian(&file[at + 12]));
      png.BitDepth = file[at + 16];
      png.ColourType = file[at + 17];
    }
    png.ChunkTypes.push_back(type);
    at += 12 + length;
  }
  if (png.ChunkTypes.empty() || png.ChunkTypes.front() != "IHDR" || png.ChunkTypes.back() != "IEND")
    throw std::runtime_error("IHDR must come first and IEND last");

  // The decoder checks the CRCs and the zlib stream; a broken file gives no image.
  QImage image;
  if (!image.loadFromData(QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size())), "PNG"))
    throw std::runtime_error("the pixels do not decode");
  if (image.width() != png.Width || image.height() != png.Height) throw std::runtime_error("size differs from IHDR");
  const bool alpha = image.hasAlphaChannel();
  // ARGB32 is not premultiplied, so the colours of half-transparent pixels are kept as stored.
  image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    // RGB32 fills the top byte with 0xFF; masking turns 0xFF008800 into the plain 0x008800 the
    // tests compare with.
    for (int x = 0; x < image.width(); ++x) png.Pixels.push_back(alpha ? row[x] : row[x] & 0xFFFFFFu);
  }
  return png;
}

DecodedPng ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return DecodePng(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace qm::testing
