// The fast back end's calls: clears and triangle lists drawn at submission with one worker, or
// queued for the pass (hal_pass.cpp) with several; Finish(); the worker count for new devices.
#include "platform/d3d8/raster/hal/hal_backend.h"

#include <atomic>

#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/raster/ref/ref_lines.h"

namespace qm::raster {

namespace hal {

HalBackend::HalBackend(const HalOptions& options)
    : Immediate_(options.Immediate),
      Pool_(options.Immediate ? 1 : (options.Workers > 0 ? options.Workers : HardwareThreads())),
      Planner_(Pool_.Participants(), options.Strips, options.MinStripPixels),
      Scratch_(std::make_unique<Scratch[]>(size_t(Pool_.Participants()))) {}

// Work still queued is dropped: its memory need only live until a Finish() that never came.
HalBackend::~HalBackend() {
  Order_.clear();
  Pending_.clear();
  Boxes_.clear();
  TriangleCount_ = 0;
  PassOpen_ = false;
}

bool HalBackend::SupportsSamples(int count) const { return count == 1 || count == 2 || count == 4; }

void HalBackend::Clear(const Target& target, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil, const Rect* rects, int rectCount) {
  const ResolvedClear c = ResolveClear(target, flags, color, z, stencil);
  if (!c.Flags) return;
  const SurfaceView& cs = target.Color;
  const SurfaceView& ds = target.Depth;
  // A depth buffer of another size than the colour target lies partly outside the strips: such a
  // clear is carried out whole, after what came before it.
  const bool stripsCover = !(c.Flags & (ClearZBuffer | ClearStencil)) || !(c.Flags & ClearTarget) ||
                           (ds.Width == cs.Width && ds.Height == cs.Height);
  ForEachClearRect(rects, rectCount, [&](const Rect& r) {
    if (stripsCover && !Immediate_) {
      QueueClear(c, r);
      return;
    }
    Finish();
    ClearInStrip({c, r}, Rect{0, 0, 1 << 30, 1 << 30});
    if ((c.Flags & ClearTarget) && cs.Format == FormatX8R8G8B8 && r.X1 <= 0 && r.Y1 <= 0 && r.X2 >= cs.Width &&
        r.Y2 >= cs.Height) {
      XOnesPixels_ = cs.Pixels;
    }
  });
}

void HalBackend::DrawTriangleList(const Target& target, const DrawState& state,
                                  const Vertex* vertices, int vertexCount) {
  const SurfaceView& cs = target.Color;
  if (!vertices || vertexCount < 3 || !ValidSurface(cs) || !IsColorTargetFormat(cs.Format)) return;
  const size_t triangles = size_t(vertexCount / 3);
  if (!Immediate_) {
    UseTarget(target);
    if (DrawCount_ >= kMaxQueuedDraws || TriangleCount_ + triangles > kMaxQueuedTriangles) {
      Flush();
      UseTarget(target);
    }
  }
  if (size_t(DrawCount_) == Draws_.size()) Draws_.push_back(std::make_unique<DrawRecord>());
  DrawRecord& d = *Draws_[size_t(DrawCount_)];
  const int drawIndex = DrawCount_++;
  ResolveHalDraw(target, state, &d);
  if (Immediate_) {
    DrawTriangles(d, vertices, nullptr, triangles, Rect{0, 0, cs.Width, cs.Height}, XOnesPixels_ == cs.Pixels,
                  Scratch_[0]);
    DrawCount_ = 0;
    return;
  }
  QueueTriangles(drawIndex, vertices, triangles);
}

void HalBackend::DrawLineList(const Target& target, const DrawState& state, const Vertex* vertices,
                              int vertexCount, bool lastPixel) {
  const SurfaceView& cs = target.Color;
  if (!vertices || vertexCount < 2 || !ValidSurface(cs) || !IsColorTargetFormat(cs.Format)) return;
  // The queued pass first, so that the lines land on top of what was drawn before them. Every
  // write stores X bits as ones, so a target cleared whole stays so.
  if (!Immediate_) Flush();
  ref::DrawLines(target, state, vertices, vertexCount, lastPixel);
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
