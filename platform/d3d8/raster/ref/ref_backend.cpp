// The reference back end's calls: clears, triangle lists, capabilities.
#include "platform/d3d8/raster/ref/ref_backend.h"

#include <algorithm>

#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/ref/ref_lines.h"
#include "platform/d3d8/raster/ref/ref_rasterizer.h"
#include "platform/d3d8/raster/resolved_state.h"

namespace qm::raster {

namespace {

// Calls fill(pixel pointer) for every pixel of every sample plane inside the rectangle.
template <typename Fill>
void ForEachPixel(const SurfaceView& s, const Rect& r, Fill fill) {
  const int bpp = BytesPerPixel(s.Format);
  const int x1 = std::max(r.X1, 0), y1 = std::max(r.Y1, 0);
  const int x2 = std::min(r.X2, s.Width), y2 = std::min(r.Y2, s.Height);
  for (int sample = 0; sample < s.Samples; ++sample) {
    uint8_t* plane = s.Pixels + size_t(sample) * s.SampleStride;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) fill(plane + size_t(y) * s.Pitch + size_t(x) * bpp);
    }
  }
}

}  // namespace

bool RefBackend::SupportsSamples(int count) const {
  return count == 1 || count == 2 || count == 4;
}

void RefBackend::Clear(const Target& target, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil, const Rect* rects, int rectCount) {
  const ResolvedClear c = ResolveClear(target, flags, color, z, stencil);
  if (!c.Flags) return;
  ForEachClearRect(rects, rectCount, [&](const Rect& r) {
    if (c.Flags & ClearTarget) {
      ForEachPixel(target.Color, r, [&](uint8_t* p) { std::copy(c.ColorBits, c.ColorBits + c.ColorBytes, p); });
    }
    if (c.Flags & (ClearZBuffer | ClearStencil)) {
      // Clearing only the depth or only the stencil of D24S8 keeps the other part.
      ForEachPixel(target.Depth, r, [&](uint8_t* p) {
        if (c.Flags & ClearZBuffer) WriteDepth(target.Depth.Format, c.Depth, p);
        if (c.Flags & ClearStencil) p[0] = c.Stencil;  // D24S8: stencil in the low byte
      });
    }
  });
}

void RefBackend::DrawTriangleList(const Target& target, const DrawState& state,
                                  const Vertex* vertices, int vertexCount) {
  ResolvedDraw draw;
  if (!vertices || vertexCount < 3 || !ResolveDraw(target, state, &draw)) return;
  // Carried out at once, so the caller's vertices and state need no copy.
  const Rect whole{0, 0, target.Color.Width, target.Color.Height};
  PreparedTriangle tri;
  for (int i = 0; i + 2 < vertexCount; i += 3) {
    if (PrepareTriangle(draw, vertices[i], vertices[i + 1], vertices[i + 2], &tri)) ref::DrawTriangle(draw, tri, whole);
  }
}

void RefBackend::DrawLineList(const Target& target, const DrawState& state, const Vertex* vertices,
                              int vertexCount, bool lastPixel) {
  ref::DrawLines(target, state, vertices, vertexCount, lastPixel);
}

std::unique_ptr<Backend> CreateReferenceBackend() { return std::make_unique<RefBackend>(); }

}  // namespace qm::raster
