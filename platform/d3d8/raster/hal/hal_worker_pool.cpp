// The worker pool: threads sleep on a condition variable between loops and share one counter
// during a loop.
#include "platform/d3d8/raster/hal/hal_worker_pool.h"

namespace qm::raster::hal {

int HardwareThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int(n) : 1;
}

WorkerPool::WorkerPool(int participants) {
  const int workers = participants > 1 ? participants - 1 : 0;
  Threads_.reserve(size_t(workers));
  for (int i = 0; i < workers; ++i) Threads_.emplace_back([this, i] { WorkerMain(i + 1); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(Mutex_);
    Stop_ = true;
  }
  Wake_.notify_all();
  for (std::thread& t : Threads_) t.join();
}

void WorkerPool::RunItems(int participant) {
  for (;;) {
    const int i = Next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= Count_) break;
    (*Body_)(i, participant);
  }
}

void WorkerPool::ParallelFor(int count, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  if (Threads_.empty() || count == 1) {
    for (int i = 0; i < count; ++i) body(i, 0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(Mutex_);
    Body_ = &body;
    Count_ = count;
    Next_.store(0, std::memory_order_relaxed);
    Busy_ = int(Threads_.size());
    ++Generation_;
  }
  Wake_.notify_all();
  RunItems(0);
  std::unique_lock<std::mutex> lock(Mutex_);
  Done_.wait(lock, [this] { return Busy_ == 0; });
  Body_ = nullptr;
}

void WorkerPool::WorkerMain(int participant) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(Mutex_);
      Wake_.wait(lock, [&] { return Stop_ || Generation_ != seen; });
      if (Stop_) return;
      seen = Generation_;
    }
    RunItems(participant);
    std::lock_guard<std::mutex> lock(Mutex_);
    if (--Busy_ == 0) Done_.notify_one();
  }
}

}  // namespace qm::raster::hal
