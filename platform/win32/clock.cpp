/*
 * Serves the performance counter and the millisecond timer from one nanosecond reading, so the two
 * agree. That reading comes from the monotonic clock or, while the manual switch is on, from a
 * stored value. The stored value survives switching off, so set it before switching on. The
 * availability switch affects only the two counter calls.
 */
#include <atomic>
#include <chrono>

#include "clock_seams.h"
#include "winclock.h"

namespace {

// Nanosecond ticks: the counter's frequency is a whole 1e9, so a tenth of a second is exact.
constexpr int64_t kTicksPerSecond = 1'000'000'000;

std::atomic<bool> manualClock{false};
std::atomic<int64_t> manualNanoseconds{0};
std::atomic<bool> counterAvailable{true};

int64_t NowNanoseconds() {
  if (manualClock.load()) return manualNanoseconds.load();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!counterAvailable.load()) {
    if (frequency) frequency->QuadPart = 0;
    return FALSE;
  }
  if (!frequency) return FALSE;
  frequency->QuadPart = kTicksPerSecond;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count || !counterAvailable.load()) return FALSE;
  count->QuadPart = NowNanoseconds();
  return TRUE;
}

DWORD timeGetTime() { return static_cast<DWORD>(static_cast<uint64_t>(NowNanoseconds() / 1'000'000)); }

namespace qm::seams {

void UseManualClock(bool on) { manualClock.store(on); }
void SetClockNanoseconds(int64_t nanoseconds) { manualNanoseconds.store(nanoseconds); }
void AdvanceClockNanoseconds(int64_t nanoseconds) { manualNanoseconds.fetch_add(nanoseconds); }
void SetPerformanceCounterAvailable(bool available) { counterAvailable.store(available); }

}  // namespace qm::seams
