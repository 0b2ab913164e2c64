// The reference back end's calls: clears, triangle lists, capabilities.
#include "platform/d3d8/raster/ref/ref_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/ref/ref_rasterizer.h"

namespace qm::raster {

namespace {

// Calls fill(pixel pointer) for every pixel of every sample plane inside the rectangle.
template <typename Fill>
void ForEachPixel(const SurfaceView& s, const Rect& r, Fill fill) {
  const int bpp = BytesPerPixel(s.Format);
  const int x1 = std::max(r.X1, 0), y1 = std::max(r.Y1, 0);
  const int x2 = std::min(r.X2, s.Width), y2 = std::min(r.Y2, s.Height);
  if (x1 >= x2 || y1 >= y2) return;
  for (int sample = 0; sample < s.Samples; ++sample) {
    uint8_t* plane = s.Pixels + size_t(sample) * s.SampleStride;
    for (int y = y1; y < y2; ++y) {
      uint8_t* p = plane + size_t(y) * s.Pitch + size_t(x1) * bpp;
      for (int x = x1; x < x2; ++x, p += bpp) fill(p);
    }
  }
}

// The same for a fill that writes whole pixels, faster: fill runs over the first row of the
// rectangle, which is then copied into the other rows and into every sample plane.
template <typename Fill>
void FillRect(const SurfaceView& s, const Rect& r, Fill fill) {
  const int bpp = BytesPerPixel(s.Format);
  const int x1 = std::max(r.X1, 0), y1 = std::max(r.Y1, 0);
  const int x2 = std::min(r.X2, s.Width), y2 = std::min(r.Y2, s.Height);
  if (x1 >= x2 || y1 >= y2) return;
  uint8_t* first = s.Pixels + size_t(y1) * s.Pitch + size_t(x1) * bpp;
  for (int x = x1; x < x2; ++x) fill(first + size_t(x - x1) * bpp);
  const size_t rowBytes = size_t(x2 - x1) * bpp;
  for (int sample = 0; sample < s.Samples; ++sample) {
    uint8_t* plane = s.Pixels + size_t(sample) * s.SampleStride;
    for (int y = y1; y < y2; ++y) {
      uint8_t* row = plane + size_t(y) * s.Pitch + size_t(x1) * bpp;
      if (row != first) std::memcpy(row, first, rowBytes);
    }
  }
}

}  // namespace

bool RefBackend::SupportsSamples(int count) const {
  return count == 1 || count == 2 || count == 4;
}

void RefBackend::Clear(const Target& target, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil, const Rect* rects, int rectCount) {
  const SurfaceView& cs = target.Color;
  const SurfaceView& ds = target.Depth;
  const bool clearColor = (flags & ClearTarget) && ValidSurface(cs) && IsColorTargetFormat(cs.Format);
  const bool haveDepth = ValidSurface(ds) && IsDepthFormat(ds.Format);
  const bool clearDepth = (flags & ClearZBuffer) && haveDepth;
  const bool clearStencil = (flags & ClearStencil) && haveDepth && ds.Format == FormatD24S8;
  if (!clearColor && !clearDepth && !clearStencil) return;

  // The colour is converted once: every pixel of a clear gets the same bits (no dither).
  uint8_t colorBits[4] = {};
  if (clearColor) EncodePixel(cs.Format, UnpackArgb(color), 0, colorBits);
  const int colorBytes = BytesPerPixel(cs.Format);
  const uint32_t depth = haveDepth ? QuantizeDepth(z, DepthMax(ds.Format)) : 0;

  Rect whole{0, 0, 1 << 30, 1 << 30};
  const int count = (rects && rectCount > 0) ? rectCount : 1;
  for (int i = 0; i < count; ++i) {
    const Rect& r = (rects && rectCount > 0) ? rects[i] : whole;
    if (clearColor) {
      FillRect(cs, r, [&](uint8_t* p) { std::copy(colorBits, colorBits + colorBytes, p); });
    }
    if (clearDepth || clearStencil) {
      // Per pixel: clearing only the depth or only the stencil of D24S8 keeps the other part.
      ForEachPixel(ds, r, [&](uint8_t* p) {
        if (clearDepth) WriteDepth(ds.Format, depth, p);
        if (clearStencil) p[0] = uint8_t(stencil);  // D24S8: stencil in the low byte
      });
    }
  }
}

void RefBackend::DrawTriangleList(const Target& target, const DrawState& state,
                                  const Vertex* vertices, int vertexCount) {
  const SurfaceView& cs = target.Color;
  if (!vertices || vertexCount < 3 || !ValidSurface(cs) || !IsColorTargetFormat(cs.Format)) return;
  Target t = target;
  // A depth buffer that does not match the colour target is ignored rather than overrun.
  if (!ValidSurface(t.Depth) || !IsDepthFormat(t.Depth.Format) || t.Depth.Width < cs.Width ||
      t.Depth.Height < cs.Height || t.Depth.Samples != cs.Samples) {
    t.Depth = SurfaceView{};
  }
  // Carried out at once, so the caller's vertices and state need no copy.
  ref::Pipeline pipeline(t, state);
  for (int i = 0; i + 2 < vertexCount; i += 3) {
    pipeline.DrawTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
  }
}

std::unique_ptr<Backend> CreateReferenceBackend() { return std::make_unique<RefBackend>(); }

}  // namespace qm::raster
