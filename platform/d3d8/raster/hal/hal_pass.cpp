// The fast back end's pass queue: clears and draws collected in submission order for one target,
// each triangle's box found at once for the strip planner; at Flush() the strips run on the
// workers, each through the whole pass, with the one submission loop that immediate drawing
// uses too.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/d3d8/raster/hal/hal_backend.h"
#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster::hal {

namespace {

bool SameSurface(const SurfaceView& a, const SurfaceView& b) {
  return a.Pixels == b.Pixels && a.Width == b.Width && a.Height == b.Height && a.Pitch == b.Pitch &&
         a.Format == b.Format && a.Samples == b.Samples && a.SampleStride == b.SampleStride;
}

// Whether triangle b has two corners at the positions of two of a's (the cheap test for a
// rectangle's halves; the path decides whether they can be drawn together).
bool SharesTwoCorners(const Vertex* a, const Vertex* b) {
  int shared = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      if (a[i].X == b[k].X && a[i].Y == b[k].Y) {
        ++shared;
        break;
      }
    }
  }
  return shared >= 2;
}

bool Meets(const Rect& strip, int x0, int y0, int x1, int y1) {
  return x0 < strip.X2 && x1 >= strip.X1 && y0 < strip.Y2 && y1 >= strip.Y1;
}

}  // namespace

void HalBackend::UseTarget(const Target& target) {
  if (PassOpen_ && SameSurface(PassTarget_.Color, target.Color) &&
      SameSurface(PassTarget_.Depth, target.Depth)) {
    return;
  }
  Flush();
  PassOpen_ = true;
  PassTarget_ = target;
  const SurfaceView& size = ValidSurface(target.Color) ? target.Color : target.Depth;
  PassWidth_ = size.Width;
  PassHeight_ = size.Height;
  Planner_.Reset(PassWidth_, PassHeight_);
  // Set-up snaps a vertex by at most 1/512 pixel and reaches out to the farthest sample offset.
  int reach = 0;
  const SampleOffset* offsets = SampleOffsets(size.Samples);
  for (int s = 0; s < SampleCount(size.Samples); ++s) {
    reach = std::max({reach, std::abs(offsets[s].X), std::abs(offsets[s].Y)});
  }
  BoxMargin_ = double(reach + 1) / kSubpixel;
}

void HalBackend::QueueClear(const ResolvedClear& clear, const Rect& r) {
  UseTarget(clear.Target);
  if (Clears_.size() >= kMaxQueuedClears) {
    Flush();
    UseTarget(clear.Target);
  }
  const Rect area{std::max(r.X1, 0), std::max(r.Y1, 0), std::min(r.X2, PassWidth_), std::min(r.Y2, PassHeight_)};
  if (area.X1 >= area.X2 || area.Y1 >= area.Y2) return;
  Order_.push_back(uint32_t(Clears_.size()) | kClearItem);
  Clears_.push_back({clear, area});
  Planner_.AddClear(area);
}

// The vertices are copied and bounded now; the set-up waits for Flush().
void HalBackend::QueueTriangles(int drawIndex, const Vertex* vertices, size_t triangles) {
  if (RunFirst_.size() <= size_t(drawIndex)) {
    RunFirst_.resize(size_t(drawIndex) + 1);
    RunCount_.resize(size_t(drawIndex) + 1);
  }
  RunFirst_[size_t(drawIndex)] = uint32_t(TriangleCount_);
  RunCount_[size_t(drawIndex)] = uint32_t(triangles);
  Pending_.insert(Pending_.end(), vertices, vertices + 3 * triangles);
  TriangleCount_ += triangles;
  Order_.push_back(uint32_t(drawIndex));
  // The box of the pixel centres within BoxMargin_ of the vertices' box: all that set-up may
  // visit. A triangle set-up rejects (a coordinate not finite or past its limit) may get any box:
  // it draws nothing.
  const float limit = float(kPositionLimit);
  const size_t firstBox = Boxes_.size();
  Boxes_.resize(firstBox + triangles);
  // A rectangle's halves have the same box: the estimate is added once for a run of equal boxes.
  Box last{0, 0, -1, -1};
  int repeats = 0;
  for (size_t k = 0; k < triangles; ++k) {
    const Vertex* v = vertices + 3 * k;
    const float x0 = std::min({v[0].X, v[1].X, v[2].X}), x1 = std::max({v[0].X, v[1].X, v[2].X});
    const float y0 = std::min({v[0].Y, v[1].Y, v[2].Y}), y1 = std::max({v[0].Y, v[1].Y, v[2].Y});
    Box b{0, 0, -1, -1};
    if (x0 >= -limit && x1 <= limit && y0 >= -limit && y1 <= limit) {
      b = {std::max(int(std::ceil(x0 - BoxMargin_)), 0), std::max(int(std::ceil(y0 - BoxMargin_)), 0),
           std::min(int(std::floor(x1 + BoxMargin_)), PassWidth_ - 1),
           std::min(int(std::floor(y1 + BoxMargin_)), PassHeight_ - 1)};
    }
    Boxes_[firstBox + k] = b;
    if (b.X0 == last.X0 && b.Y0 == last.Y0 && b.X1 == last.X1 && b.Y1 == last.Y1) {
      ++repeats;
      continue;
    }
    Planner_.AddTriangles(last.X0, last.Y0, last.X1, last.Y1, repeats);
    last = b;
    repeats = 1;
  }
  Planner_.AddTriangles(last.X0, last.Y0, last.X1, last.Y1, repeats);
}

void HalBackend::DrawTriangles(const DrawRecord& draw, const Vertex* vertices, const Box* boxes, size_t count,
                               const Rect& strip, bool targetXOnes, Scratch& scratch) {
  const bool pairs = draw.Key.Rects != RectCombine::None;
  auto meets = [&](size_t k) {
    return !boxes || Meets(strip, boxes[k].X0, boxes[k].Y0, boxes[k].X1, boxes[k].Y1);
  };
  TriangleRecord& tri = scratch.First;
  TriangleRecord& next = scratch.Second;
  for (size_t k = 0; k < count; ++k) {
    if (!meets(k)) continue;
    const Vertex* v = vertices + 3 * k;
    if (!PrepareTriangle(draw, v[0], v[1], v[2], &tri)) continue;
    // A rectangle's second half shares the diagonal: both halves in one pass when they can.
    if (pairs && k + 1 < count && SharesTwoCorners(v, v + 3) && meets(k + 1) &&
        PrepareTriangle(draw, v[3], v[4], v[5], &next)) {
      ++k;
      DrawPairInStrip(draw, tri, next, strip, targetXOnes);
      continue;
    }
    DrawTriangleInStrip(draw, tri, strip, targetXOnes);
  }
}

void HalBackend::RunStrip(const Rect& strip, Scratch& scratch) {
  bool xOnes = false;  // a clear of the whole strip has stored the X bits as ones
  for (uint32_t item : Order_) {
    if (item & kClearItem) {
      const ClearRecord& c = Clears_[item & ~kClearItem];
      const Rect& a = c.Area;
      if (!Meets(strip, a.X1, a.Y1, a.X2 - 1, a.Y2 - 1)) continue;
      ClearInStrip(c, strip);
      xOnes |= (c.Clear.Flags & ClearTarget) && c.Clear.Target.Color.Format == FormatX8R8G8B8 &&
               a.X1 <= strip.X1 && a.Y1 <= strip.Y1 && a.X2 >= strip.X2 && a.Y2 >= strip.Y2;
      continue;
    }
    const uint32_t first = RunFirst_[item];
    DrawTriangles(*Draws_[item], &Pending_[3 * size_t(first)], &Boxes_[first], RunCount_[item], strip, xOnes,
                  scratch);
  }
}

void HalBackend::Flush() {
  if (!PassOpen_) return;
  const std::vector<Rect>& strips = Planner_.Plan();
  StripRunner_.assign(strips.size(), -1);
  StripTime_.assign(strips.size(), 0.0);
  Pool_.ParallelFor(int(strips.size()), [&](int k, int participant) {
    const auto start = std::chrono::steady_clock::now();
    RunStrip(strips[size_t(k)], Scratch_[size_t(participant)]);
    StripRunner_[size_t(k)] = participant;
    StripTime_[size_t(k)] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  });
  Planner_.Learn(StripRunner_, StripTime_);
  Order_.clear();
  Pending_.clear();
  Boxes_.clear();
  TriangleCount_ = 0;
  Clears_.clear();
  DrawCount_ = 0;
  PassOpen_ = false;
}

}  // namespace qm::raster::hal
