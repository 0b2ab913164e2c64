// Clears, one strip at a time: the colour converted once, rows filled with whole-vector stores.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/d3d8/raster/hal/hal_draw.h"

namespace qm::raster::hal {

namespace {

// Clears larger than the caches go around them: streaming stores need no read of the old lines,
// and filling the caches with a frame that will not fit them only evicts what the draws need.
constexpr size_t kStreamingBytes = size_t(4) << 20;

void FillRow32(uint8_t* p, int count, uint32_t value, bool streaming) {
  uint32_t* q = reinterpret_cast<uint32_t*>(p);
  int k = 0;
  if ((reinterpret_cast<uintptr_t>(p) & 3) != 0) {
    for (; k < count; ++k) std::memcpy(p + 4 * k, &value, 4);
    return;
  }
  if (streaming) {
    for (; k < count && (reinterpret_cast<uintptr_t>(q + k) & 15) != 0; ++k) q[k] = value;
    const __m128i v = _mm_set1_epi32(int(value));
    for (; k + 4 <= count; k += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(q + k), v);
  }
  // The C library's fill is about twice as fast as a vectorised loop here (whole-vector stores
  // of the widest kind the machine has, measured on a 760-pixel row).
  static_assert(sizeof(wchar_t) == 4);
  if (k < count) std::wmemset(reinterpret_cast<wchar_t*>(q + k), static_cast<wchar_t>(value), size_t(count - k));
}

void FillRow16(uint8_t* p, int count, uint16_t value) {
  for (int k = 0; k < count; ++k) std::memcpy(p + 2 * k, &value, 2);
}

}  // namespace

void ClearInStrip(const ClearRecord& record, const Rect& strip) {
  const ResolvedClear& c = record.Clear;
  const Rect& area = record.Area;
  // Each surface clips the rectangle to its own size.
  const int ax1 = std::max({area.X1, strip.X1, 0}), ax2 = std::min(area.X2, strip.X2);
  const int ay1 = std::max({area.Y1, strip.Y1, 0}), ay2 = std::min(area.Y2, strip.Y2);
  if (ax1 >= ax2 || ay1 >= ay2) return;

  if (c.Flags & ClearTarget) {
    const SurfaceView& s = c.Target.Color;
    const int x1 = ax1, x2 = std::min(ax2, s.Width), y1 = ay1, y2 = std::min(ay2, s.Height);
    const int bpp = BytesPerPixel(s.Format);
    uint32_t v32;
    uint16_t v16;
    std::memcpy(&v32, c.ColorBits, 4);
    std::memcpy(&v16, c.ColorBits, 2);
    // Decided by the whole clear, not by this strip's part of it.
    const int64_t cw = std::min(area.X2, s.Width) - std::max(area.X1, 0);
    const int64_t ch = std::min(area.Y2, s.Height) - std::max(area.Y1, 0);
    const bool streaming = cw > 0 && ch > 0 && uint64_t(cw * ch) * uint64_t(bpp) * uint64_t(s.Samples) >= kStreamingBytes;
    for (int sample = 0; sample < s.Samples; ++sample) {
      uint8_t* plane = s.Pixels + size_t(sample) * s.SampleStride;
      // Whole rows without padding between them are one run.
      if (bpp == 4 && !streaming && x1 == 0 && x2 == s.Width && s.Pitch == 4 * s.Width) {
        FillRow32(plane + size_t(y1) * s.Pitch, (y2 - y1) * s.Width, v32, false);
        continue;
      }
      for (int y = y1; y < y2; ++y) {
        uint8_t* p = plane + size_t(y) * s.Pitch + size_t(x1) * bpp;
        if (bpp == 4) {
          FillRow32(p, x2 - x1, v32, streaming);
        } else {
          FillRow16(p, x2 - x1, v16);
        }
      }
    }
    if (streaming) _mm_sfence();  // streaming stores are ordered before what follows
  }
  if (c.Flags & (ClearZBuffer | ClearStencil)) {
    const SurfaceView& s = c.Target.Depth;
    const int x1 = ax1, x2 = std::min(ax2, s.Width), y1 = ay1, y2 = std::min(ay2, s.Height);
    const int bpp = BytesPerPixel(s.Format);
    const bool depth = (c.Flags & ClearZBuffer) != 0;
    const bool stencil = (c.Flags & ClearStencil) != 0;
    for (int sample = 0; sample < s.Samples; ++sample) {
      uint8_t* plane = s.Pixels + size_t(sample) * s.SampleStride;
      for (int y = y1; y < y2; ++y) {
        uint8_t* p = plane + size_t(y) * s.Pitch + size_t(x1) * bpp;
        for (int x = x1; x < x2; ++x, p += bpp) {
          if (depth) WriteDepth(s.Format, c.Depth, p);
          if (stencil) p[0] = c.Stencil;
        }
      }
    }
  }
}

}  // namespace qm::raster::hal
