// Test seams for the clocks: a settable clock (so that no timer test sleeps) and a switch that
// makes QueryPerformanceFrequency fail, as on a machine without a performance counter.
#pragma once

#include <cstdint>

namespace qm::seams {

// While the manual clock is on, the performance counter and timeGetTime read a value that only
// SetClockNanoseconds and AdvanceClockNanoseconds change. Off restores the monotonic clock.
void UseManualClock(bool on);
void SetClockNanoseconds(int64_t nanoseconds);
void AdvanceClockNanoseconds(int64_t nanoseconds);
// False makes QueryPerformanceFrequency (and QueryPerformanceCounter) fail.
void SetPerformanceCounterAvailable(bool available);

}  // namespace qm::seams
