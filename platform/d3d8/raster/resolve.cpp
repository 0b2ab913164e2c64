// The box resolve of a (possibly multisampled) colour surface into X8R8G8B8, used at Present.
#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"

#include <cstring>

namespace qm::raster {

void Resolve(const SurfaceView& color, uint32_t* dst, int dstPitch) {
  const int bpp = BytesPerPixel(color.Format);
  if (!color.Pixels || !dst || bpp == 0 || color.Width <= 0 || color.Height <= 0) return;
  const int samples = color.Samples > 1 ? color.Samples : 1;
  // One sample of a 32-bit format is the common case at every Present: the pixel already has the
  // output's layout, only its alpha byte becomes opaque.
  if (samples == 1 && (color.Format == FormatX8R8G8B8 || color.Format == FormatA8R8G8B8)) {
    // Sizes and rows are held in locals: a store through the uint32_t output may alias the view's int
    // fields, and reloading them every pixel keeps the loop from being vectorised.
    const int width = color.Width, height = color.Height;
    const uint8_t* in = color.Pixels;
    uint8_t* out = reinterpret_cast<uint8_t*>(dst);
    for (int y = 0; y < height; ++y, in += color.Pitch, out += dstPitch) {
      const uint32_t* from = reinterpret_cast<const uint32_t*>(in);
      uint32_t* to = reinterpret_cast<uint32_t*>(out);
      for (int x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
    }
    return;
  }
  const int half = samples / 2;
  for (int y = 0; y < color.Height; ++y) {
    uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + size_t(y) * dstPitch);
    for (int x = 0; x < color.Width; ++x) {
      int r = 0, g = 0, b = 0;
      for (int s = 0; s < samples; ++s) {
        const uint8_t* p = color.Pixels + size_t(s) * color.SampleStride + size_t(y) * color.Pitch +
                           size_t(x) * bpp;
        Color8 c = DecodePixel(color.Format, p);
        r += c.R;
        g += c.G;
        b += c.B;
      }
      out[x] = PackArgb({(r + half) / samples, (g + half) / samples, (b + half) / samples, 255});
    }
  }
}

}  // namespace qm::raster
