// A small fixed pool of worker threads for the fast back end. Work is handed out as a parallel
// loop over item indices, cut into one contiguous share per participant (the calling thread
// included): each takes the indices of its own share from the front and then those left in the
// others' from the back, each share one atomic word, so the pool never queues closures or
// allocates per call. The same items thus normally go to the same participant loop after loop,
// and the memory they write stays in that core's cache, while a participant that is slow (or
// late) has the end of its share taken over by the others. A frame's loop lasts well under a
// millisecond, so workers spin briefly for the next loop before they sleep. The caller never
// waits for a worker that has not joined the loop: once every item is taken it closes the loop
// and waits only for the items still being worked on, so a worker that wakes late (a busy
// machine) costs nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::raster::hal {

class WorkerPool {
 public:
  // participants: the total number of threads that run a loop, the caller included (>= 1).
  // Fewer run when the system refuses threads (see Participants()).
  explicit WorkerPool(int participants);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Participants() const { return int(Threads_.size()) + 1; }

  // Calls body(index, participant) for every index in 0..count-1, each exactly once, spread over
  // the participants; returns when all calls have returned. participant is 0 for the caller and
  // 1..n-1 for the workers, so a body can keep per-participant scratch memory. Participant p
  // starts with the indices count * p / n up to count * (p + 1) / n.
  void ParallelFor(int count, const std::function<void(int, int)>& body);

 private:
  void WorkerMain(int participant);
  void RunItems(int participant);

  std::vector<std::thread> Threads_;
  std::mutex Mutex_;
  std::condition_variable Wake_, Done_;
  std::atomic<uint64_t> Generation_{0};  // bumped once per loop; workers wait for a new one
  std::atomic<bool> Stop_{false};
  // The open loop: its generation in the high 32 bits, a closed flag, and the number of workers
  // that joined it and have not finished, in the low bits.
  std::atomic<uint64_t> Loop_{0};
  int Sleepers_ = 0;                     // workers waiting on Wake_ (under Mutex_)
  bool CallerWaits_ = false;             // the caller waits on Done_ (under Mutex_)

  // One participant's share of the open loop: the indices front..back-1 not yet taken, as
  // back << 32 | front.
  struct alignas(64) Share {
    std::atomic<uint64_t> Range{0};
  };
  const std::function<void(int, int)>* Body_ = nullptr;
  std::unique_ptr<Share[]> Shares_;
};

// The number of hardware threads this process may run on (its CPU affinity), at least 1.
int HardwareThreads();

}  // namespace qm::raster::hal
