// The fast back end (HAL): the CPU as the accelerator. With several workers, a submission's
// state is resolved and its vertices copied at once; at Finish() a small pool of worker threads
// sets up the triangles, they are binned into bands of 16 rows in submission order, and the
// workers carry the bands out, one at a time; each band applies its clears and triangles in
// submission order, so the pixels do not depend on the number of workers and equal the
// reference back end's. With one worker every clear and
// triangle is drawn at submission on the calling thread (measured faster for the demo's frame).
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/hal/hal_draw.h"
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
  static constexpr int kBandHeight = 16;
  int TileW_ = 1, TileH_ = kBandHeight;  // a tile is a band of kBandHeight whole rows
  static constexpr uint32_t kClearItem = 0x80000000u;

  // Starts collecting for `target` unless that is the target already being collected for.
  void UseTarget(const Target& target);
  void Flush();
  void RunTile(int tileIndex);

  bool Immediate_;
  hal::WorkerPool Pool_;

  bool PassOpen_ = false;
  Target PassTarget_;
  int GridWidth_ = 0, GridHeight_ = 0, TilesX_ = 0, TilesY_ = 0;

  std::vector<std::unique_ptr<DrawRecord>> Draws_;  // reused from pass to pass
  int DrawCount_ = 0;
  // The pass in submission order: clears (kClearItem | index) and draws' triangle runs, set up
  // and binned at Flush(): the set-up on the workers, the binning in this order.
  std::vector<uint32_t> Order_;
  std::vector<uint32_t> RunFirst_, RunCount_;  // per draw: its triangles in Pending_
  std::vector<Vertex> Pending_;                // three vertices per queued triangle
  std::vector<TriangleRecord> Triangles_;      // sized up to TriangleCount_, never shrunk
  std::vector<uint8_t> TriangleDrawn_;         // set up and not culled or outside
  size_t TriangleCount_ = 0;
  std::vector<ClearRecord> Clears_;
  std::vector<std::vector<uint32_t>> Bins_;
  std::vector<int> BusyTiles_;
  // Immediate drawing: the X8R8G8B8 target cleared whole since the last Finish(), whose X bits
  // are therefore all ones (every write stores them so).
  const uint8_t* XOnesPixels_ = nullptr;
};

}  // namespace hal
}  // namespace qm::raster
