#include "tools/capture/png_writer.h"

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstring>

namespace qm::capture {

namespace {

// Qt's images are addressed with int byte counts; keep well inside them.
constexpr int MaximumSide = 16384;

bool Write(const std::string& path, const uint32_t* pixels, int width, int height, bool alpha, std::string* error) {
  if (!pixels || width < 1 || height < 1 || width > MaximumSide || height > MaximumSide) {
    *error = "no picture to write to " + path + " (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  // Both formats hold one 0xAARRGGBB word per pixel, as the pixels come; RGB32 wants its top
  // byte set, so the X bits are replaced there rather than handed on.
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) {
    *error = "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " picture";
    return false;
  }
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    if (alpha) {
      std::memcpy(row, source, static_cast<size_t>(width) * sizeof(uint32_t));
    } else {
      for (int x = 0; x < width; ++x) row[x] = source[x] | 0xFF000000u;
    }
  }
  QImageWriter writer(QString::fromStdString(path), "png");
  if (!writer.write(image)) {
    *error = "cannot write " + path + ": " + writer.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
  return Write(path, pixels, width, height, false, error);
}

bool WritePngWithAlpha(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
  return Write(path, pixels, width, height, true, error);
}

}  // namespace qm::capture
