// A small fixed pool of worker threads for the fast back end. Work is handed out as a parallel
// loop over item indices: every participant (the calling thread included) takes the next index
// from one atomic counter until none is left, so the pool never queues closures or allocates per
// call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::raster::hal {

class WorkerPool {
 public:
  // participants: the total number of threads that run a loop, the caller included (>= 1).
  explicit WorkerPool(int participants);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Participants() const { return int(Threads_.size()) + 1; }

  // Calls body(index, participant) for every index in 0..count-1, each exactly once, spread over
  // the participants; returns when all calls have returned. participant is 0 for the caller and
  // 1..n-1 for the workers, so a body can keep per-participant scratch memory.
  void ParallelFor(int count, const std::function<void(int, int)>& body);

 private:
  void WorkerMain(int participant);
  void RunItems(int participant);

  std::vector<std::thread> Threads_;
  std::mutex Mutex_;
  std::condition_variable Wake_, Done_;
  uint64_t Generation_ = 0;  // bumped once per loop; workers wait for a new one
  bool Stop_ = false;
  int Busy_ = 0;             // workers still inside the current loop

  const std::function<void(int, int)>* Body_ = nullptr;
  int Count_ = 0;
  std::atomic<int> Next_{0};
};

// The number of hardware threads (at least 1).
int HardwareThreads();

}  // namespace qm::raster::hal
