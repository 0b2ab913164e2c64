// The 8-bit arithmetic and the pixel-format conversions that both back ends share. These small
// functions are the definition: a SIMD back end may compute them differently but must give the
// same numbers for every input.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/d3d8/raster/backend.h"

namespace qm::raster {

// A colour with 8-bit channels, each held in an int so the arithmetic has room.
struct Color8 {
  int R, G, B, A;
};

inline Color8 UnpackArgb(uint32_t argb) {
  return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24)};
}
inline uint32_t PackArgb(const Color8& c) {
  return (uint32_t(c.A) << 24) | (uint32_t(c.R) << 16) | (uint32_t(c.G) << 8) | uint32_t(c.B);
}

// ---------------------------------------------------------------------------------------------
// Combiner arithmetic
// ---------------------------------------------------------------------------------------------

// a * b / 255 rounded to nearest, for a, b in 0..255. a * b / 255 never lies exactly halfway
// (255 is odd), so adding 127 before the integer division rounds correctly.
inline int Mul8(int a, int b) { return (a * b + 127) / 255; }

inline int Sat8(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// An interpolated colour channel to 8 bits: clamped to 0..255 (NaN to 0), then rounded half up.
inline int RoundColor(float c) {
  c = c > 0.0f ? c : 0.0f;
  c = c < 255.0f ? c : 255.0f;
  return int(c + 0.5f);
}

// Sum over r, g, b of (2a - 255)(2b - 255), divided by 255 and rounded, saturated to 0..255.
// Negative sums saturate to 0; positive ones never lie halfway, so +127 rounds them.
inline int DotProduct3(const Color8& a, const Color8& b) {
  int s = (2 * a.R - 255) * (2 * b.R - 255) + (2 * a.G - 255) * (2 * b.G - 255) +
          (2 * a.B - 255) * (2 * b.B - 255);
  if (s <= 0) return 0;
  int d = (s + 127) / 255;
  return d > 255 ? 255 : d;
}

// ---------------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------------

inline int BytesPerPixel(uint32_t format) {
  switch (format) {
    case FormatA8R8G8B8:
    case FormatX8R8G8B8:
    case FormatD32:
    case FormatD24S8:
    case FormatD24X8:
      return 4;
    case FormatR5G6B5:
    case FormatX1R5G5B5:
    case FormatA1R5G5B5:
    case FormatA4R4G4B4:
    case FormatD16:
    case FormatD16Lockable:
      return 2;
    default:
      return 0;
  }
}

// A surface either back end will draw into: both must refuse the same ones, or their pixels differ.
inline bool ValidSurface(const SurfaceView& s) {
  return s.Pixels && s.Width > 0 && s.Height > 0 && BytesPerPixel(s.Format) > 0 &&
         (s.Samples == 1 || s.Samples == 2 || s.Samples == 4);
}

inline bool IsColorTargetFormat(uint32_t f) {
  return f == FormatA8R8G8B8 || f == FormatX8R8G8B8 || f == FormatR5G6B5 || f == FormatX1R5G5B5;
}
inline bool IsTextureFormat(uint32_t f) {
  return IsColorTargetFormat(f) || f == FormatA1R5G5B5 || f == FormatA4R4G4B4;
}
inline bool IsDepthFormat(uint32_t f) {
  return f == FormatD16 || f == FormatD16Lockable || f == FormatD24X8 || f == FormatD24S8 ||
         f == FormatD32;
}

// Bit replication to 8 bits.
inline int Expand4(int c) { return c * 17; }
inline int Expand5(int c) { return (c << 3) | (c >> 2); }
inline int Expand6(int c) { return (c << 2) | (c >> 4); }

// Decodes one texel or pixel of a colour format; formats without alpha read alpha 255.
inline Color8 DecodePixel(uint32_t format, const uint8_t* p) {
  switch (format) {
    case FormatA8R8G8B8: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return UnpackArgb(v);
    }
    case FormatX8R8G8B8: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      Color8 c = UnpackArgb(v);
      c.A = 255;
      return c;
    }
    case FormatR5G6B5: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return {Expand5((v >> 11) & 31), Expand6((v >> 5) & 63), Expand5(v & 31), 255};
    }
    case FormatX1R5G5B5:
    case FormatA1R5G5B5: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      int a = format == FormatA1R5G5B5 ? ((v & 0x8000) ? 255 : 0) : 255;
      return {Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31), a};
    }
    case FormatA4R4G4B4: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return {Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15),
              Expand4((v >> 12) & 15)};
    }
    default:
      return {0, 0, 0, 255};
  }
}

// The 4 x 4 ordered-dither matrix, indexed [y & 3][x & 3], values 0..15.
inline constexpr int kDitherMatrix[4][4] = {
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
};

// Reduces an 8-bit channel to `bits` bits by truncation, after adding the dither offset
// d = (m << (8 - bits)) >> 4 (m from the matrix: 0..7 for 5 bits, 0..3 for 6 bits), saturated.
inline int Reduce(int c, int bits, int m) {
  int d = (m << (8 - bits)) >> 4;
  int v = c + d;
  if (v > 255) v = 255;
  return v >> (8 - bits);
}

// Encodes a colour into a render-target format. m is the dither matrix value (0: no dither; it
// is ignored by the 32-bit formats). X bits are stored as ones.
inline void EncodePixel(uint32_t format, const Color8& c, int m, uint8_t* p) {
  switch (format) {
    case FormatA8R8G8B8: {
      uint32_t v = PackArgb(c);
      std::memcpy(p, &v, 4);
      break;
    }
    case FormatX8R8G8B8: {
      uint32_t v = PackArgb(c) | 0xFF000000u;
      std::memcpy(p, &v, 4);
      break;
    }
    case FormatR5G6B5: {
      uint16_t v = uint16_t((Reduce(c.R, 5, m) << 11) | (Reduce(c.G, 6, m) << 5) | Reduce(c.B, 5, m));
      std::memcpy(p, &v, 2);
      break;
    }
    case FormatX1R5G5B5: {
      uint16_t v = uint16_t(0x8000 | (Reduce(c.R, 5, m) << 10) | (Reduce(c.G, 5, m) << 5) |
                            Reduce(c.B, 5, m));
      std::memcpy(p, &v, 2);
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Depth
// ---------------------------------------------------------------------------------------------

// The largest stored depth value of a depth format.
inline uint32_t DepthMax(uint32_t format) {
  switch (format) {
    case FormatD16:
    case FormatD16Lockable:
      return 0xFFFF;
    case FormatD24X8:
    case FormatD24S8:
      return 0xFFFFFF;
    case FormatD32:
      return 0xFFFFFFFF;
    default:
      return 0;
  }
}

// z in 0..1 (clamped; NaN counts as 0) to the stored integer: z * max rounded half up, in double.
inline uint32_t QuantizeDepth(float z, uint32_t max) {
  double d = z > 0.0f ? (z < 1.0f ? double(z) : 1.0) : 0.0;
  return uint32_t(d * double(max) + 0.5);
}

// Depth values read and written in their storage: D24 formats keep the depth in the top 24 bits
// and the stencil (D24S8) or zero bits (D24X8) in the low 8.
inline uint32_t ReadDepth(uint32_t format, const uint8_t* p) {
  if (BytesPerPixel(format) == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return format == FormatD32 ? v : v >> 8;
}
inline void WriteDepth(uint32_t format, uint32_t depth, uint8_t* p) {
  if (BytesPerPixel(format) == 2) {
    uint16_t v = uint16_t(depth);
    std::memcpy(p, &v, 2);
    return;
  }
  uint32_t v;
  if (format == FormatD32) {
    v = depth;
  } else {
    std::memcpy(&v, p, 4);
    v = (depth << 8) | (v & 0xFF);
  }
  std::memcpy(p, &v, 4);
}

// Stencil bits of a depth format (D24S8 keeps them in the low byte); 0: none.
inline int StencilBits(uint32_t format) { return format == FormatD24S8 ? 8 : 0; }
inline uint32_t ReadStencil(uint32_t format, const uint8_t* p) { return format == FormatD24S8 ? p[0] : 0; }
inline void WriteStencil(uint32_t format, uint32_t stencil, uint8_t* p) {
  if (format == FormatD24S8) p[0] = uint8_t(stencil);
}

inline bool Compare(uint32_t func, uint32_t a, uint32_t ref) {
  switch (func) {
    case CmpNever: return false;
    case CmpLess: return a < ref;
    case CmpEqual: return a == ref;
    case CmpLessEqual: return a <= ref;
    case CmpGreater: return a > ref;
    case CmpNotEqual: return a != ref;
    case CmpGreaterEqual: return a >= ref;
    default: return true;  // CmpAlways and unknown values
  }
}

}  // namespace qm::raster
