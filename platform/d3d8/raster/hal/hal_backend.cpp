// The fast back end's calls: drawing at submission with one worker; with several, the queue of
// clears and triangles with its work estimate, the cut into strips and the parallel walk over
// the strips at Finish().
#include "platform/d3d8/raster/hal/hal_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster {

namespace hal {

namespace {

bool SameSurface(const SurfaceView& a, const SurfaceView& b) {
  return a.Pixels == b.Pixels && a.Width == b.Width && a.Height == b.Height && a.Pitch == b.Pitch &&
         a.Format == b.Format && a.Samples == b.Samples && a.SampleStride == b.SampleStride;
}

// Whether triangle b has two corners at the positions of two of a's (the cheap test for a
// quad's halves; the kernel decides whether they can be drawn together).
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

// Edges between strips of columns fall on multiples of eight pixels, between the SIMD paths'
// groups (which read and write a group whole, the pixels of it that they do not draw included).
// One strip per worker: every edge costs the set-up of the triangles it cuts twice, and an edge
// between columns their rows too (more strips for a finer balance, or for taking over from a
// slow worker, were measured slower on the demo's frame).
constexpr int kStripAlign = 8;
// With the worker count left to the back end, a strip of fewer pixels than this costs more in
// waking, waiting and processor time than the frame gains: a 760 x 265 window is drawn by the
// calling thread alone, a full-HD target by seven.
constexpr int kAutomaticStripPixels = 1 << 18;
// Weights are learnt from passes whose strips all took at least this long (shorter times say more
// about the clock than about the workers), a part of the way each time and by at most a factor of
// kMaxStep (a worker that lost its processor for a moment is not taken for a slow one), and kept
// within a factor of kMaxWeight of the mean.
constexpr double kLearnMicros = 30.0;
constexpr double kLearnRate = 0.5;
constexpr double kMaxStep = 1.25;
constexpr double kMaxWeight = 2.0;

// The work estimate, in units of about 10 ns (measured on the demo's frame, whose glyph rows
// are mostly cut down to a few inked texels): a triangle costs its set-up, each of its rows, and
// its box's pixels; a clear its pixels, five times as much in part rows (the C library fills
// whole runs of rows faster). An edge between strips of columns cuts a triangle's rows in two,
// one of rows only its start-up. Only the strip edges depend on these.
constexpr float kTriangleCost = 25.0f;
constexpr float kRowCost = 4.0f;
constexpr float kPixelCost = 0.03f;
constexpr float kClearPixelCost = 0.01f;
constexpr float kPartClearPixelCost = 0.05f;

bool Meets(const Rect& strip, int x0, int y0, int x1, int y1) {
  return x0 < strip.X2 && x1 >= strip.X1 && y0 < strip.Y2 && y1 >= strip.Y1;
}

}  // namespace

HalBackend::HalBackend(const HalOptions& options)
    : Immediate_(options.Immediate),
      Axis_(options.Strips),
      Pool_(options.Immediate ? 1 : (options.Workers > 0 ? options.Workers : HardwareThreads())),
      Scratch_(std::make_unique<Scratch[]>(size_t(Pool_.Participants()))),
      StripWeight_(size_t(Pool_.Participants()), 1.0) {
  Columns_.Edges.resize(size_t(Pool_.Participants()) + 1);
  Rows_.Edges.resize(size_t(Pool_.Participants()) + 1);
  MinStripPixels_ = options.MinStripPixels;
}

// Work still queued is dropped: its memory need only live until a Finish() that never came.
HalBackend::~HalBackend() {
  Order_.clear();
  Pending_.clear();
  Boxes_.clear();
  TriangleCount_ = 0;
  PassOpen_ = false;
}

bool HalBackend::SupportsSamples(int count) const { return count == 1 || count == 2 || count == 4; }

void HalBackend::UseTarget(const Target& target) {
  if (PassOpen_ && SameSurface(PassTarget_.Color, target.Color) &&
      SameSurface(PassTarget_.Depth, target.Depth)) {
    return;
  }
  Flush();
  PassOpen_ = true;
  PassTarget_ = target;
  const SurfaceView& grid = ValidSurface(target.Color) ? target.Color : target.Depth;
  GridWidth_ = grid.Width;
  GridHeight_ = grid.Height;
  Columns_.Reset(GridWidth_);
  Rows_.Reset(GridHeight_);
  // Set-up snaps a vertex by at most 1/512 pixel and reaches out to the farthest sample offset.
  int reach = 0;
  const SampleOffset* offsets = SampleOffsets(grid.Samples);
  for (int s = 0; s < SampleCount(grid.Samples); ++s) {
    reach = std::max({reach, std::abs(offsets[s].X), std::abs(offsets[s].Y)});
  }
  BoxMargin_ = double(reach + 1) / kSubpixel;
}

void HalBackend::AxisCost::Reset(int size) {
  Work.assign(size_t(std::max(size, 0)) + 1, 0.0f);
  Cross.assign(size_t(std::max(size, 0)) + 1, 0.0f);
}

void HalBackend::AxisCost::Add(int a0, int a1, float work, float crossing) {
  const float perLine = work / float(a1 - a0 + 1);
  Work[size_t(a0)] += perLine;
  Work[size_t(a1) + 1] -= perLine;
  if (a0 < a1) {
    Cross[size_t(a0) + 1] += crossing;
    Cross[size_t(a1) + 1] -= crossing;
  }
}

void HalBackend::Clear(const Target& target, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil, const Rect* rects, int rectCount) {
  const SurfaceView& cs = target.Color;
  const SurfaceView& ds = target.Depth;
  const bool clearColor = (flags & ClearTarget) && ValidSurface(cs) && IsColorTargetFormat(cs.Format);
  const bool haveDepth = ValidSurface(ds) && IsDepthFormat(ds.Format);
  const bool clearDepth = (flags & ClearZBuffer) && haveDepth;
  const bool clearStencil = (flags & ClearStencil) && haveDepth && ds.Format == FormatD24S8;
  if (!clearColor && !clearDepth && !clearStencil) return;

  ClearRecord c;
  c.Target = target;
  c.Flags = (clearColor ? ClearTarget : 0u) | (clearDepth ? ClearZBuffer : 0u) |
            (clearStencil ? ClearStencil : 0u);
  c.Color = color;
  c.Z = z;
  c.Stencil = stencil;

  // A depth buffer of another size than the colour target lies partly outside the tile grid:
  // such a clear is carried out whole, after what came before it.
  const bool gridCovers = !(clearDepth || clearStencil) || !clearColor ||
                          (ds.Width == cs.Width && ds.Height == cs.Height);
  const Rect whole{0, 0, 1 << 30, 1 << 30};
  const int count = (rects && rectCount > 0) ? rectCount : 1;
  for (int i = 0; i < count; ++i) {
    const Rect& r = (rects && rectCount > 0) ? rects[i] : whole;
    if (!gridCovers || Immediate_) {
      Finish();
      c.Area = r;
      ClearInTile(c, whole);
      if (clearColor && cs.Format == FormatX8R8G8B8 && r.X1 <= 0 && r.Y1 <= 0 && r.X2 >= cs.Width &&
          r.Y2 >= cs.Height) {
        XOnesPixels_ = cs.Pixels;
      }
      continue;
    }
    UseTarget(target);
    if (Clears_.size() >= kMaxQueuedClears) {
      Flush();
      UseTarget(target);
    }
    c.Area = {std::max(r.X1, 0), std::max(r.Y1, 0), std::min(r.X2, GridWidth_), std::min(r.Y2, GridHeight_)};
    if (c.Area.X1 >= c.Area.X2 || c.Area.Y1 >= c.Area.Y2) continue;
    Order_.push_back(uint32_t(Clears_.size()) | kClearItem);
    Clears_.push_back(c);
    const float pixels = float(c.Area.X2 - c.Area.X1) * float(c.Area.Y2 - c.Area.Y1);
    Columns_.Add(c.Area.X1, c.Area.X2 - 1, pixels * kPartClearPixelCost, 0.0f);
    Rows_.Add(c.Area.Y1, c.Area.Y2 - 1, pixels * kClearPixelCost, 0.0f);
  }
}

void HalBackend::DrawTriangleList(const Target& target, const DrawState& state,
                                  const Vertex* vertices, int vertexCount) {
  const SurfaceView& cs = target.Color;
  if (!vertices || vertexCount < 3 || !ValidSurface(cs) || !IsColorTargetFormat(cs.Format)) return;
  if (!Immediate_) {
    UseTarget(target);
    if (DrawCount_ >= kMaxQueuedDraws || TriangleCount_ + size_t(vertexCount / 3) > kMaxQueuedTriangles) {
      Flush();
      UseTarget(target);
    }
  }

  if (size_t(DrawCount_) == Draws_.size()) Draws_.push_back(std::make_unique<DrawRecord>());
  DrawRecord& d = *Draws_[size_t(DrawCount_)];
  const int drawIndex = DrawCount_++;
  d.Target = target;
  // A depth buffer that does not match the colour target is ignored rather than overrun.
  if (!ValidSurface(d.Target.Depth) || !IsDepthFormat(d.Target.Depth.Format) ||
      d.Target.Depth.Width < cs.Width || d.Target.Depth.Height < cs.Height ||
      d.Target.Depth.Samples != cs.Samples) {
    d.Target.Depth = SurfaceView{};
  }
  d.State = state;
  ResolveDraw(&d);

  if (Immediate_) {
    const Rect whole{0, 0, cs.Width, cs.Height};
    const bool xOnes = XOnesPixels_ == cs.Pixels;
    TriangleRecord tri, next;
    for (int i = 0; i + 2 < vertexCount; i += 3) {
      if (!PrepareTriangle(d, vertices[i], vertices[i + 1], vertices[i + 2], &tri)) continue;
      tri.Draw = drawIndex;
      // A glyph quad's second half shares the diagonal: both halves in one pass when they can.
      if (d.FastKernel != Kernel::None && i + 5 < vertexCount && SharesTwoCorners(&vertices[i], &vertices[i + 3])) {
        if (PrepareTriangle(d, vertices[i + 3], vertices[i + 4], vertices[i + 5], &next)) {
          next.Draw = drawIndex;
          if (!DrawQuadKernel(d, tri, next, whole, xOnes)) {
            DrawTriangleInTile(d, tri, whole, xOnes);
            DrawTriangleInTile(d, next, whole, xOnes);
          }
        } else {
          DrawTriangleInTile(d, tri, whole, xOnes);
        }
        i += 3;
        continue;
      }
      DrawTriangleInTile(d, tri, whole, xOnes);
    }
    DrawCount_ = 0;
    return;
  }

  // The vertices are copied and bounded now; the set-up waits for Flush().
  const size_t triangles = size_t(vertexCount / 3);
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
  // visit. A triangle set-up rejects (a coordinate not finite or past the guard band) may get
  // any box: it draws nothing.
  const float limit = float(kGuardBand);
  const size_t firstBox = Boxes_.size();
  Boxes_.resize(firstBox + triangles);
  // A glyph quad's halves have the same box: the estimate is added once for a run of equal boxes.
  Box last{0, 0, -1, -1};
  int repeats = 0;
  auto addLast = [&] {
    if (repeats == 0 || last.X0 > last.X1 || last.Y0 > last.Y1) return;
    const float w = float(last.X1 - last.X0 + 1), h = float(last.Y1 - last.Y0 + 1), n = float(repeats);
    const float work = n * (kTriangleCost + h * (kRowCost + kPixelCost * w));
    Columns_.Add(last.X0, last.X1, work, n * (kTriangleCost + h * kRowCost));
    Rows_.Add(last.Y0, last.Y1, work, n * kTriangleCost);
  };
  for (size_t k = 0; k < triangles; ++k) {
    const Vertex* v = vertices + 3 * k;
    const float x0 = std::min({v[0].X, v[1].X, v[2].X}), x1 = std::max({v[0].X, v[1].X, v[2].X});
    const float y0 = std::min({v[0].Y, v[1].Y, v[2].Y}), y1 = std::max({v[0].Y, v[1].Y, v[2].Y});
    Box b{0, 0, -1, -1};
    if (x0 >= -limit && x1 <= limit && y0 >= -limit && y1 <= limit) {
      b = {std::max(int(std::ceil(x0 - BoxMargin_)), 0), std::max(int(std::ceil(y0 - BoxMargin_)), 0),
           std::min(int(std::floor(x1 + BoxMargin_)), GridWidth_ - 1),
           std::min(int(std::floor(y1 + BoxMargin_)), GridHeight_ - 1)};
    }
    Boxes_[firstBox + k] = b;
    if (b.X0 == last.X0 && b.Y0 == last.Y0 && b.X1 == last.X1 && b.Y1 == last.Y1) {
      ++repeats;
      continue;
    }
    addLast();
    last = b;
    repeats = 1;
  }
  addLast();
}

void HalBackend::RunStrip(const Rect& strip, Scratch& scratch) {
  bool xOnes = false;  // a clear of the whole strip has stored the X bits as ones
  for (uint32_t item : Order_) {
    if (item & kClearItem) {
      const ClearRecord& c = Clears_[item & ~kClearItem];
      if (!Meets(strip, c.Area.X1, c.Area.Y1, c.Area.X2 - 1, c.Area.Y2 - 1)) continue;
      ClearInTile(c, strip);
      xOnes |= (c.Flags & ClearTarget) && c.Target.Color.Format == FormatX8R8G8B8 && c.Area.X1 <= strip.X1 &&
               c.Area.Y1 <= strip.Y1 && c.Area.X2 >= strip.X2 && c.Area.Y2 >= strip.Y2;
      continue;
    }
    const DrawRecord& d = *Draws_[item];
    const bool pairs = d.FastKernel != Kernel::None;
    const uint32_t first = RunFirst_[item], end = first + RunCount_[item];
    TriangleRecord& tri = scratch.First;
    TriangleRecord& next = scratch.Second;
    for (uint32_t i = first; i < end; ++i) {
      const Box& b = Boxes_[i];
      if (!Meets(strip, b.X0, b.Y0, b.X1, b.Y1)) continue;
      const Vertex* v = &Pending_[3 * size_t(i)];
      if (!PrepareTriangle(d, v[0], v[1], v[2], &tri)) continue;
      // A glyph quad's second half shares the diagonal: both halves in one pass when they can.
      if (pairs && i + 1 < end && SharesTwoCorners(v, v + 3)) {
        const Box& nb = Boxes_[i + 1];
        if (Meets(strip, nb.X0, nb.Y0, nb.X1, nb.Y1) && PrepareTriangle(d, v[3], v[4], v[5], &next)) {
          ++i;
          if (!DrawQuadKernel(d, tri, next, strip, xOnes)) {
            DrawTriangleInTile(d, tri, strip, xOnes);
            DrawTriangleInTile(d, next, strip, xOnes);
          }
          continue;
        }
      }
      DrawTriangleInTile(d, tri, strip, xOnes);
    }
  }
}

namespace {

// Cuts 0..size-1 into `count` strips, strip k's share of the work in proportion to weights[k]:
// edges[0..count], each edge a multiple of `align` near where the work before it reaches its
// share, where the imbalance and half of what it cuts through (each side does its part) add up
// to the least; with no work, equal sizes. Returns the estimated time of the slowest strip (work
// over weight). Turns the differences into sums: work[x] the work before line x, cross[x] what an
// edge there adds.
double CutAxis(std::vector<float>& work, std::vector<float>& cross, int size, int align, const double* weights,
               int count, int* edges) {
  float density = 0, crossing = 0;
  double sum = 0;
  for (int x = 0; x < size; ++x) {
    density += work[size_t(x)];
    work[size_t(x)] = float(sum);
    sum += std::max(density, 0.0f);
    crossing += cross[size_t(x)];
    cross[size_t(x)] = std::max(crossing, 0.0f);
  }
  work[size_t(size)] = float(sum);
  cross[0] = cross[size_t(size)] = 0.0f;
  const double total = sum;
  double allWeights = 0;
  for (int k = 0; k < count; ++k) allWeights += weights[k];
  const double slack = total / count / 4;
  edges[0] = 0;
  double before = 0;  // the weights of the strips before the edge
  for (int k = 1; k < count; ++k) {
    before += weights[k - 1];
    const int lo = edges[k - 1] + align, hi = (size - align * (count - k)) / align * align;
    int cut = (size * k / count) / align * align;
    if (total > 0) {
      const double share = total * before / allWeights;
      int mid = edges[k - 1];
      while (mid < size && work[size_t(mid)] < share) ++mid;
      mid = std::clamp(mid / align * align, lo, hi);
      cut = mid;
      double best = -1;
      auto consider = [&](int c) {
        const double score = std::abs(work[size_t(c)] - share) + 0.5 * cross[size_t(c)];
        if (best < 0 || score < best) {
          best = score;
          cut = c;
        }
      };
      for (int c = mid; c >= lo && share - work[size_t(c)] <= slack; c -= align) consider(c);
      for (int c = mid + align; c <= hi && work[size_t(c)] - share <= slack; c += align) consider(c);
    }
    edges[k] = std::clamp(cut, lo, hi);
  }
  edges[count] = size;
  double slowest = 0;
  for (int k = 0; k < count; ++k) {
    const double w = work[size_t(edges[k + 1])] - work[size_t(edges[k])] +
                     0.5 * (cross[size_t(edges[k])] + cross[size_t(edges[k + 1])]);
    slowest = std::max(slowest, w * allWeights / count / weights[k]);
  }
  return slowest;
}

}  // namespace

void HalBackend::ChooseStrips() {
  Strips_.clear();
  const int width = GridWidth_, height = GridHeight_;
  const int participants =
      MinStripPixels_ > 0 ? std::clamp(int(int64_t(width) * height / MinStripPixels_), 1, Pool_.Participants())
                          : Pool_.Participants();
  const int columns = Axis_ == StripAxis::Rows ? 1 : std::min(participants, width / kStripAlign);
  const int rows = Axis_ == StripAxis::Columns ? 1 : std::min(participants, height);
  if (std::max(columns, rows) <= 1) {
    Strips_.push_back({0, 0, width, height});
    return;
  }
  int* columnEdges = Columns_.Edges.data();
  int* rowEdges = Rows_.Edges.data();
  const double byColumns =
      columns > 1 ? CutAxis(Columns_.Work, Columns_.Cross, width, kStripAlign, StripWeight_.data(), columns, columnEdges) : -1;
  const double byRows = rows > 1 ? CutAxis(Rows_.Work, Rows_.Cross, height, 1, StripWeight_.data(), rows, rowEdges) : -1;
  if (byRows >= 0 && (byColumns < 0 || byRows <= byColumns)) {
    for (int k = 0; k < rows; ++k) Strips_.push_back({0, rowEdges[k], width, rowEdges[k + 1]});
  } else {
    for (int k = 0; k < columns; ++k) Strips_.push_back({columnEdges[k], 0, columnEdges[k + 1], height});
  }
}

void HalBackend::LearnWeights() {
  const size_t n = Strips_.size();
  if (n != StripWeight_.size()) return;
  double mean = 0;
  for (size_t k = 0; k < n; ++k) {
    if (StripRunner_[k] != int(k) || StripTime_[k] < kLearnMicros) return;  // taken over, or short
    mean += StripTime_[k] / double(n);
  }
  double sum = 0;
  for (size_t k = 0; k < n; ++k) {
    StripWeight_[k] *= std::clamp(std::pow(mean / StripTime_[k], kLearnRate), 1.0 / kMaxStep, kMaxStep);
    sum += StripWeight_[k];
  }
  for (double& w : StripWeight_) w = std::clamp(w * double(n) / sum, 1.0 / kMaxWeight, kMaxWeight);
}

void HalBackend::Flush() {
  if (!PassOpen_) return;
  ChooseStrips();
  StripRunner_.assign(Strips_.size(), -1);
  StripTime_.assign(Strips_.size(), 0.0);
  Pool_.ParallelFor(int(Strips_.size()), [this](int k, int participant) {
    const auto start = std::chrono::steady_clock::now();
    RunStrip(Strips_[size_t(k)], Scratch_[size_t(participant)]);
    StripRunner_[size_t(k)] = participant;
    StripTime_[size_t(k)] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  });
  LearnWeights();
  Order_.clear();
  Pending_.clear();
  Boxes_.clear();
  TriangleCount_ = 0;
  Clears_.clear();
  DrawCount_ = 0;
  PassOpen_ = false;
}

void HalBackend::Finish() {
  Flush();
  XOnesPixels_ = nullptr;  // the caller may now write the target itself
}

}  // namespace hal

namespace {
std::atomic<int> defaultHalWorkers{0};
}  // namespace

int DefaultHalWorkers() { return defaultHalWorkers.load(); }

void SetDefaultHalWorkers(int workers) { defaultHalWorkers.store(workers < 0 || workers > 256 ? 0 : workers); }

std::unique_ptr<Backend> CreateHalBackend(int workers) {
  hal::HalOptions options;
  options.Workers = workers;
  if (workers == 0) options.MinStripPixels = hal::kAutomaticStripPixels;
  // With one thread, drawing each triangle at submission is a few per cent faster than queueing
  // it until Finish() as one strip (measured on the synthetic back-end frame), and leaves no
  // queue behind; with more threads the queue is what lets the workers share the frame.
  options.Immediate = (workers > 0 ? workers : hal::HardwareThreads()) == 1;
  return std::make_unique<hal::HalBackend>(options);
}

}  // namespace qm::raster
