// The reference line rules: which pixels a one-pixel line covers and what it carries to them.
// Both back ends draw lines through this code, so they agree by construction.
//
// Coverage (the diamond-exit rule)
// - Endpoints snap to 1/256 pixel as a triangle's corners do (X, Y below are snapped); a line of
//   zero snapped length draws nothing, and a line with an unusable endpoint (non-finite, rhw <= 0,
//   beyond the position limit) draws nothing.
// - Pixel (i, j) owns the open diamond |x - i| + |y - j| < 1/2. A pixel is drawn when the
//   segment leaves its diamond: it passes through it and does not end inside it. The diamond the
//   segment ends in is drawn only with LASTPIXEL.
// - The major axis is x when |X1 - X0| >= |Y1 - Y0|, else y (columns stand for rows on a y-major
//   line throughout). Such a line can meet only one diamond per column: that of the row
//   j = floor(y + 1/2), y the line's height at the column's centre line x = i, computed exactly in
//   integers. Every column whose centre line the segment crosses is drawn in that row (also when
//   the crossing is exactly half way between two centres, where the lower row on the screen, the
//   larger j, takes it), unless the segment ends in that diamond; the column before the first
//   crossing is drawn when the segment starts inside its diamond, the column after the last only
//   as the end pixel.
// - Pixels outside the target or the clip rectangle are not drawn. A line whose snapped extent
//   lies wholly above or left of the target draws nothing (it would at most touch row or column
//   0 from outside).
//
// Attributes
// - Every attribute (and z and rhw) is linear along the major axis and constant across it: the
//   planes of the triangle setup made from the two endpoints and a third corner one pixel off
//   the first endpoint across the major axis, with the first endpoint's attributes. So a line's
//   pixels take the triangles' interpolation (perspective-correct by rhw), and after coverage the
//   same pixel pipeline (ref_rasterizer.cpp), every sample of a drawn pixel covered.
// - The filter of a textured line is its stage's MAGFILTER (a line has no area to minify).
#include "platform/d3d8/raster/ref/ref_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/d3d8/raster/ref/ref_rasterizer.h"

namespace qm::raster::ref {

namespace {

int64_t SnapLine(float v) {
  const double s = double(v) * kSubpixel + 0.5;
  return int64_t(std::floor(s));
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

bool UsableEnd(const Vertex& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z) && std::isfinite(v.Rhw) && v.Rhw > 0.0f &&
         std::fabs(v.X) <= kPositionLimit && std::fabs(v.Y) <= kPositionLimit;
}

}  // namespace

void LinePixels(const Vertex& a, const Vertex& b, bool lastPixel, const LinePixelFn& pixel) {
  if (!UsableEnd(a) || !UsableEnd(b)) return;
  int64_t X0 = SnapLine(a.X), Y0 = SnapLine(a.Y), X1 = SnapLine(b.X), Y1 = SnapLine(b.Y);
  const bool xMajor = std::llabs(X1 - X0) >= std::llabs(Y1 - Y0);
  if (!xMajor) {
    std::swap(X0, Y0);
    std::swap(X1, Y1);
  }
  const int64_t dx = X1 - X0, dy = Y1 - Y0;
  if (dx == 0) return;  // zero length (the major difference is zero only then)
  const int64_t half = kSubpixel / 2;
  const int step = dx > 0 ? 1 : -1;
  const int64_t den = dx > 0 ? kSubpixel * dx : -kSubpixel * dx;
  const int64_t sign = dx > 0 ? 1 : -1;
  // The row of column i: where the line crosses the column's centre line.
  auto row = [&](int64_t i) { return FloorDiv(sign * ((Y0 + half) * dx + (i * kSubpixel - X0) * dy), den); };
  auto inside = [&](int64_t x, int64_t y, int64_t i, int64_t j) {
    return std::llabs(x - i * kSubpixel) + std::llabs(y - j * kSubpixel) < half;
  };
  // Columns whose centre line the segment crosses, and the one on either side of them that holds
  // an end (when the end is not on a centre line).
  const int64_t firstCross = dx > 0 ? -FloorDiv(-X0, kSubpixel) : FloorDiv(X0, kSubpixel);
  const int64_t lastCross = dx > 0 ? FloorDiv(X1, kSubpixel) : -FloorDiv(-X1, kSubpixel);
  for (int64_t i = firstCross - step;; i += step) {
    const bool before = i == firstCross - step, after = i == lastCross + step;
    const int64_t j = row(i);
    const bool endHere = inside(X1, Y1, i, j);
    bool draw;
    if (endHere) draw = lastPixel;                  // the diamond the line ends in
    else if (before) draw = inside(X0, Y0, i, j);   // left only if the line starts in it
    else draw = !after;                             // crossed, and left
    if (draw) {
      if (xMajor) pixel(int(i), int(j));
      else pixel(int(j), int(i));
    }
    if (after) break;
  }
}

void DrawLines(const Target& target, const DrawState& state, const Vertex* vertices, int vertexCount,
               bool lastPixel) {
  ResolvedDraw draw;
  if (!vertices || vertexCount < 2 || !ResolveDraw(target, state, &draw)) return;
  const int x0 = std::max(draw.ClipX0, 0), y0 = std::max(draw.ClipY0, 0);
  const int x1 = std::min(draw.ClipX1, target.Color.Width), y1 = std::min(draw.ClipY1, target.Color.Height);
  // The planes come from a triangle with no front or back, visited by the line's own pixels.
  ResolvedDraw planes = draw;
  planes.CullMode = CullNone;
  planes.ClipX0 = planes.ClipY0 = 0;
  planes.ClipX1 = planes.ClipY1 = 1 << 30;
  planes.Target.Color.Width = planes.Target.Color.Height = 1 << 30;
  const unsigned mask = (1u << SampleCount(draw.Samples)) - 1u;
  PreparedTriangle tri;
  for (int k = 0; k + 1 < vertexCount; k += 2) {
    const Vertex& a = vertices[k];
    const Vertex& b = vertices[k + 1];
    Vertex side = a;
    if (std::fabs(b.X - a.X) >= std::fabs(b.Y - a.Y)) side.Y += 1.0f;
    else side.X += 1.0f;
    if (!PrepareTriangle(planes, a, b, side, &tri)) continue;
    for (int s = 0; s < draw.StageCount; ++s) tri.Linear[s] = draw.Stages[s].MagLinear;
    LinePixels(a, b, lastPixel, [&](int i, int j) {
      if (i >= x0 && i < x1 && j >= y0 && j < y1) DrawPixel(draw, tri, i, j, mask);
    });
  }
}

}  // namespace qm::raster::ref
