/*
 * Puts its own malloc family and pthread_create ahead of the C library's and forwards each call
 * unless it is the one chosen to fail. The allocation functions share one gate,
 * FailThisAllocation, while pthread_create makes the same check on its own set of atomics. The Arm
 * functions set a trigger and restart its count, DisarmFaults closes both gates, and the getters
 * read what was counted. The state is process-wide, so calls from other threads count too.
 */
#include "tests/support/fault_shim.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

// The C library's own entry points, under the names it exports for allocators placed in front.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<int> paused{0};
std::atomic<bool> allocationsArmed{false};
std::atomic<size_t> minimumBytes{0};
std::atomic<long> failAllocationAt{0};
std::atomic<long> largeAllocations{0};
std::atomic<size_t> failedBytes{0};

std::atomic<bool> threadsArmed{false};
std::atomic<long> failThreadAt{0};
std::atomic<long> threadCreations{0};
std::atomic<bool> threadFailed{false};

// With QM_FAULT_TRACE set, the call stack of the failed call goes to standard error, so that a
// sweep's table can say where it happened (addr2line on the offsets).
void TraceFailure(const char* what) {
  if (!std::getenv("QM_FAULT_TRACE")) return;
  void* frames[32];
  const int n = backtrace(frames, 32);
  // write and backtrace_symbols_fd put text straight on the descriptor without using the heap.
  ssize_t ignored = write(2, what, __builtin_strlen(what));
  (void)ignored;
  backtrace_symbols_fd(frames, n, 2);
}

// True when this allocation is the one to fail.
bool FailThisAllocation(size_t bytes) {
  // Calls that are disarmed, too small or paused leave before the increment, so they never move
  // the count towards k.
  if (!allocationsArmed.load(std::memory_order_relaxed) || bytes < minimumBytes.load(std::memory_order_relaxed) ||
      paused.load() > 0)
    return false;
  // fetch_add gives every caller its own number, so one call at most equals k. With a minimum of
  // 4096 and k = 2, sizes 100, 8192 and 4096 give: not counted, 1, then 2, which fails.
  const long n = largeAllocations.fetch_add(1) + 1;
  if (n != failAllocationAt.load()) return false;
  failedBytes.store(bytes);
  // backtrace may allocate on first use and so re-enter this gate; the count has already passed k,
  // so the nested call is not failed.
  TraceFailure("failed allocation:\n");
  return true;
}

}  // namespace

extern "C" {

void* malloc(size_t bytes) {
  if (FailThisAllocation(bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(bytes);
}

void* calloc(size_t count, size_t size) {
  // An overflowing product is treated as SIZE_MAX and so reaches any minimum. The size test comes
  // first to avoid dividing by zero.
  const size_t bytes = size && count > SIZE_MAX / size ? SIZE_MAX : count * size;
  if (FailThisAllocation(bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t bytes) {
  // The new total size is tested, not the growth. On failure p is untouched and still belongs to
  // the caller.
  if (FailThisAllocation(bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(p, bytes);
}

void* memalign(size_t alignment, size_t bytes) {
  if (FailThisAllocation(bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_memalign(alignment, bytes);
}

void* aligned_alloc(size_t alignment, size_t bytes) { return memalign(alignment, bytes); }

int posix_memalign(void** out, size_t alignment, size_t bytes) {
  // Invalid alignments, zero included, return before anything is counted.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, bytes);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  // RTLD_NEXT finds the definition after this one; a plain call by name would recurse.
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (threadsArmed.load() && paused.load() == 0) {
    const long n = threadCreations.fetch_add(1) + 1;
    if (n == failThreadAt.load()) {
      threadFailed.store(true);
      TraceFailure("failed thread creation:\n");
      return EAGAIN;
    }
  }
  return real(thread, attributes, start, argument);
}

}  // extern "C"

namespace qm::testing {

void ArmAllocationFailure(size_t minBytes, long k) {
  // Disarmed first and armed last, so a call starting between these stores is not measured against
  // a half-set trigger.
  allocationsArmed.store(false);
  minimumBytes.store(minBytes);
  failAllocationAt.store(k);
  largeAllocations.store(0);
  failedBytes.store(0);
  allocationsArmed.store(true);
}

void ArmThreadFailure(long k) {
  threadsArmed.store(false);
  failThreadAt.store(k);
  threadCreations.store(0);
  threadFailed.store(false);
  threadsArmed.store(true);
}

void DisarmFaults() {
  // The counters keep their values, so results can still be read after disarming.
  allocationsArmed.store(false);
  threadsArmed.store(false);
}

// A depth rather than a flag, so nested pauses end only with the outermost one.
FaultsPaused::FaultsPaused() { ++paused; }
FaultsPaused::~FaultsPaused() { --paused; }

long LargeAllocationsCounted() { return largeAllocations.load(); }
long ThreadCreationsCounted() { return threadCreations.load(); }
size_t FailedAllocationBytes() { return failedBytes.load(); }
bool ThreadCreationFailed() { return threadFailed.load(); }

}  // namespace qm::testing
