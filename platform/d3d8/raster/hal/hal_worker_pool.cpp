// The worker pool: a generation counter announces each loop; workers spin on it for a short
// while and then sleep on a condition variable, and the last worker to finish wakes a caller
// that went to sleep.
#include "platform/d3d8/raster/hal/hal_worker_pool.h"

#include <sched.h>

#include <new>
#include <system_error>


namespace qm::raster::hal {

namespace {

// About 50 microseconds of polling: longer than the gap between the loops of a frame's Finish(),
// far shorter than the gap between frames.
constexpr int kSpinRounds = 2000;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

int HardwareThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int(n) : 1;
}

WorkerPool::WorkerPool(int participants) {
  const int workers = participants > 1 ? participants - 1 : 0;
  Shares_ = std::make_unique<Share[]>(size_t(workers) + 1);
  Threads_.reserve(size_t(workers));
  // A thread the system will not give (a thread limit, memory pressure) leaves the pool with the
  // workers it got; with none, the caller runs every loop alone.
  try {
    for (int i = 0; i < workers; ++i) Threads_.emplace_back([this, i] { WorkerMain(i + 1); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(Mutex_);
    Stop_.store(true);
  }
  Wake_.notify_all();
  for (std::thread& t : Threads_) t.join();
}

void WorkerPool::RunItems(int participant) {
  // Its own share from the front, then the others' from the back: what is taken from another
  // participant is what it would have come to last.
  const int n = Participants();
  for (int k = 0; k < n; ++k) {
    std::atomic<uint64_t>& range = Shares_[size_t((participant + k) % n)].Range;
    uint64_t r = range.load(std::memory_order_relaxed);
    for (;;) {
      const uint32_t front = uint32_t(r), back = uint32_t(r >> 32);
      if (front >= back) break;
      const uint64_t taken = k == 0 ? r + 1 : r - (uint64_t(1) << 32);
      if (!range.compare_exchange_weak(r, taken, std::memory_order_relaxed)) continue;
      (*Body_)(int(k == 0 ? front : back - 1), participant);
      r = range.load(std::memory_order_relaxed);
    }
  }
}

namespace {
constexpr uint64_t kClosed = uint64_t(1) << 31;
constexpr uint64_t kActiveMask = kClosed - 1;
}  // namespace

void WorkerPool::ParallelFor(int count, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  if (Threads_.empty() || count == 1) {
    for (int i = 0; i < count; ++i) body(i, 0);
    return;
  }
  Body_ = &body;
  const int n = Participants();
  for (int p = 0; p < n; ++p) {
    const uint64_t front = uint64_t(int64_t(count) * p / n), back = uint64_t(int64_t(count) * (p + 1) / n);
    Shares_[size_t(p)].Range.store(back << 32 | front, std::memory_order_relaxed);
  }
  const uint64_t generation = Generation_.load(std::memory_order_relaxed) + 1;
  Loop_.store(generation << 32, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(Mutex_);
    Generation_.store(generation, std::memory_order_release);
    // Only as many sleepers as there are items besides the caller's first: the others would wake
    // to find nothing left.
    if (Sleepers_ > 0 && count - 1 >= Sleepers_) {
      Wake_.notify_all();
    } else {
      for (int i = 0; i < count - 1 && i < Sleepers_; ++i) Wake_.notify_one();
    }
  }
  RunItems(0);
  // Every item is taken: no worker may join any more; wait for those still working.
  uint64_t state = Loop_.fetch_or(kClosed, std::memory_order_acq_rel) | kClosed;
  for (int spin = 0; spin < kSpinRounds && (state & kActiveMask) != 0; ++spin) {
    CpuRelax();
    state = Loop_.load(std::memory_order_acquire);
  }
  if ((state & kActiveMask) != 0) {
    std::unique_lock<std::mutex> lock(Mutex_);
    CallerWaits_ = true;
    Done_.wait(lock, [this] { return (Loop_.load(std::memory_order_acquire) & kActiveMask) == 0; });
    CallerWaits_ = false;
  }
  Body_ = nullptr;
}

void WorkerPool::WorkerMain(int participant) {
  uint64_t seen = 0;
  for (;;) {
    bool ready = false;
    for (int spin = 0; spin < kSpinRounds && !ready; ++spin) {
      ready = Generation_.load(std::memory_order_acquire) != seen || Stop_.load(std::memory_order_relaxed);
      if (!ready) CpuRelax();
    }
    if (!ready) {
      std::unique_lock<std::mutex> lock(Mutex_);
      ++Sleepers_;
      Wake_.wait(lock, [&] { return Stop_.load() || Generation_.load() != seen; });
      --Sleepers_;
    }
    if (Stop_.load()) return;
    seen = Generation_.load(std::memory_order_acquire);
    // Join the loop of that generation unless it is closed (or already another one).
    uint64_t state = Loop_.load(std::memory_order_acquire);
    bool joined = false;
    while ((state >> 32) == seen && !(state & kClosed)) {
      if (Loop_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel)) {
        joined = true;
        break;
      }
    }
    if (!joined) continue;
    RunItems(participant);
    const uint64_t left = Loop_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if ((left & kActiveMask) == 0 && (left & kClosed)) {
      std::lock_guard<std::mutex> lock(Mutex_);
      if (CallerWaits_) Done_.notify_one();
    }
  }
}

}  // namespace qm::raster::hal
