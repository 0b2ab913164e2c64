// The reference line rules: which pixels a one-pixel line covers and what it carries to them.
// Both back ends draw lines through this code, so they agree by construction.
//
// Coverage (the diamond-exit rule, read on the pixel grid)
// - Endpoints snap to 1/256 pixel as a triangle's corners do (X, Y below are snapped); a line of
//   zero snapped length draws nothing, and a line with an unusable endpoint (non-finite, rhw <= 0,
//   beyond the position limit) draws nothing.
// - The major axis is x when |X1 - X0| >= |Y1 - Y0|, else y. Along it, pixel column i owns
//   [i - 1/2, i + 1/2) for a line running to +x and (i - 1/2, i + 1/2] for one running to -x, so
//   that the pixel whose diamond the line leaves from is the first and the one it ends in is the
//   last: the first column is the one owning X0, the last the one owning X1, and the last is drawn
//   only with LASTPIXEL. (Columns stand for rows on a y-major line throughout.)
// - In column i the line's y at x = i, computed exactly in integers, picks the row
//   j = floor(y + 1/2): the row whose diamond the line crosses there; a crossing exactly half way
//   between two centres goes to the lower one on the screen (the larger j).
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
  // The column owning a major coordinate, by the direction's half-open intervals.
  auto owner = [&](int64_t x) { return dx > 0 ? FloorDiv(x + half, kSubpixel) : -FloorDiv(half - x, kSubpixel); };
  const int64_t first = owner(X0), last = owner(X1);
  const int64_t den = dx > 0 ? kSubpixel * dx : -kSubpixel * dx;
  const int64_t sign = dx > 0 ? 1 : -1;
  for (int64_t i = first;; i += step) {
    const bool end = i == last;
    if (end && !lastPixel) break;
    const int64_t num = sign * ((Y0 + half) * dx + (i * kSubpixel - X0) * dy);
    const int64_t j = FloorDiv(num, den);
    if (xMajor) pixel(int(i), int(j));
    else pixel(int(j), int(i));
    if (end) break;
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
