// The fast back end (HAL): the CPU as the accelerator. With several workers, a submission's
// state is resolved, its vertices copied and each triangle's pixel box bounded at once (the pass
// queue, hal_pass.cpp); at Finish() the strip planner (hal_strip_planner.h) cuts the target into
// one strip per worker, and each worker carries out its strip: it goes through the whole pass in
// submission order and sets up and draws the triangles (and applies the clears) that reach into
// its strip, so the pixels do not depend on the number of workers or on where the strips end,
// and equal the reference back end's. With one worker every clear and triangle is drawn at
// submission on the calling thread, through the same submission loop.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_draw.h"
#include "platform/d3d8/raster/hal/hal_strip_planner.h"
#include "platform/d3d8/raster/hal/hal_worker_pool.h"

namespace qm::raster {

// workers: the number of threads that draw, the caller included; 0 means one per hardware
// thread.
std::unique_ptr<Backend> CreateHalBackend(int workers);

// The worker count for new HAL devices: 0 (one per hardware thread) unless a test or benchmark
// chose another through qm::seams::SetHalWorkerCount.
int DefaultHalWorkers();
// 0 to 256; anything else means 0.
void SetDefaultHalWorkers(int workers);

namespace hal {

struct HalOptions {
  int Workers = 0;        // 0: one per hardware thread
  bool Immediate = false; // draw on the calling thread at submission instead of at Finish()
  StripAxis Strips = StripAxis::Either;
  int MinStripPixels = 0;  // a target smaller than this many pixels per strip gets fewer strips
};

class HalBackend final : public Backend {
 public:
  explicit HalBackend(const HalOptions& options);
  ~HalBackend() override;

  bool SupportsSamples(int count) const override;
  void Clear(const Target& target, uint32_t flags, uint32_t color, float z, uint32_t stencil,
             const Rect* rects, int rectCount) override;
  void DrawTriangleList(const Target& target, const DrawState& state, const Vertex* vertices,
                        int vertexCount) override;
  // Lines are drawn by the reference pipeline itself, after the pass so far (in order).
  void DrawLineList(const Target& target, const DrawState& state, const Vertex* vertices,
                    int vertexCount, bool lastPixel) override;
  void Finish() override;

  int Workers() const { return Pool_.Participants(); }
  // What the open pass holds; bounded (see kMaxQueued*), also when Finish() never comes.
  size_t QueuedTriangles() const { return TriangleCount_; }
  int QueuedDraws() const { return DrawCount_; }
  size_t QueuedClears() const { return Clears_.size(); }

  // A program that draws without ever presenting or locking must not grow the pass without
  // bound: past these the pass is drawn at once, which gives the same pixels.
  static constexpr size_t kMaxQueuedTriangles = 1u << 15;
  static constexpr int kMaxQueuedDraws = 1024;
  static constexpr size_t kMaxQueuedClears = 1024;

 private:
  static constexpr uint32_t kClearItem = 0x80000000u;

  // A triangle's pixels lie inside its box, inclusive (found from its vertices before set-up;
  // X1 < X0 when it plainly misses the target).
  struct Box {
    int X0, Y0, X1, Y1;
  };
  // A participant's triangles being drawn, a cache line apart from the next participant's.
  struct alignas(64) Scratch {
    TriangleRecord First, Second;
  };

  // Starts collecting for `target` unless that is the target already being collected for.
  void UseTarget(const Target& target);
  // Queues a clear's rectangle or a draw's triangles for the pass (hal_pass.cpp).
  void QueueClear(const ResolvedClear& clear, const Rect& rect);
  void QueueTriangles(int draw, const Vertex* vertices, size_t triangles);
  // Carries out the pass: plans the strips, runs them on the workers, learns from their times.
  void Flush();
  // Sets up and draws every queued clear and triangle inside `strip`.
  void RunStrip(const Rect& strip, Scratch& scratch);
  // The submission loop: triangles first..first + count - 1 of a draw (three vertices each, with
  // their boxes, or none to draw them all), those that reach into `strip`, in order; two that
  // share two corners go together as a pair when the draw's route can pair them.
  static void DrawTriangles(const DrawRecord& draw, const Vertex* vertices, const Box* boxes, size_t count,
                            const Rect& strip, bool targetXOnes, Scratch& scratch);

  bool Immediate_;
  hal::WorkerPool Pool_;
  StripPlanner Planner_;

  bool PassOpen_ = false;
  Target PassTarget_;
  int PassWidth_ = 0, PassHeight_ = 0;

  std::vector<std::unique_ptr<DrawRecord>> Draws_;  // reused from pass to pass
  int DrawCount_ = 0;
  // The pass in submission order: clears (kClearItem | index) and draws' triangle runs.
  std::vector<uint32_t> Order_;
  std::vector<uint32_t> RunFirst_, RunCount_;  // per draw: its triangles in Pending_
  std::vector<Vertex> Pending_;                // three vertices per queued triangle
  std::vector<Box> Boxes_;                     // one per queued triangle
  size_t TriangleCount_ = 0;
  std::vector<ClearRecord> Clears_;
  double BoxMargin_ = 0;  // pixels: sample offsets and snapping
  std::unique_ptr<Scratch[]> Scratch_;         // one per participant
  // For each strip of the last pass: who ran it and for how long (for the planner's weights).
  std::vector<int> StripRunner_;
  std::vector<double> StripTime_;
  // Immediate drawing: the X8R8G8B8 target cleared whole since the last Finish(), whose X bits
  // are therefore all ones (every write stores them so).
  const uint8_t* XOnesPixels_ = nullptr;
};

}  // namespace hal
}  // namespace qm::raster
