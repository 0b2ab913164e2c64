// The program's one clock. Instants are kept in whole counter ticks when the performance counter
// exists, so a long run loses no resolution in the state; only the returned seconds are floats.
// Without a counter the millisecond clock is used, its instants held as double seconds.
#include "util/dx_util.h"

namespace {

struct TimerState {
  bool Initialized = false;
  bool UsePerformanceCounter = false;
  bool Frozen = false;
  LONGLONG CounterFrequency = 0;
  // Performance-counter clock, in ticks.
  LONGLONG FrozenAtTicks = 0;
  LONGLONG LastDeltaAtTicks = 0;
  LONGLONG BaseInstantTicks = 0;
  // Millisecond clock, in seconds.
  double FrozenAtSeconds = 0.0;
  double LastDeltaAtSeconds = 0.0;
  double BaseInstantSeconds = 0.0;
};

TimerState timer;

// One clock's instants and arithmetic; the two instantiations below share the command logic.
template <typename Instant>
struct Clock {
  Instant& FrozenAt;
  Instant& LastDeltaAt;
  Instant& BaseInstant;
  Instant (*Read)();
  double (*ToSeconds)(Instant);
  Instant Step;  // a tenth of a second
};

LONGLONG ReadTicks() {
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

double TicksToSeconds(LONGLONG ticks) {
  return static_cast<double>(ticks) / static_cast<double>(timer.CounterFrequency);
}

double ReadMilliseconds() { return static_cast<double>(timeGetTime()) * 0.001; }

double Identity(double seconds) { return seconds; }

template <typename Instant>
float Perform(const Clock<Instant>& clock, int command) {
  const bool frozen = clock.FrozenAt != Instant{};
  Instant now = (frozen && command != TimerResume && command != TimerReadAbsolute) ? clock.FrozenAt : clock.Read();

  switch (command) {
    case TimerReset:
      clock.BaseInstant = now;
      clock.LastDeltaAt = now;
      clock.FrozenAt = Instant{};
      timer.Frozen = false;
      return 0.0f;
    case TimerResume:
      if (timer.Frozen) clock.BaseInstant += now - clock.FrozenAt;
      timer.Frozen = false;
      clock.FrozenAt = Instant{};
      clock.LastDeltaAt = now;
      return 0.0f;
    case TimerFreeze:
      clock.FrozenAt = now;
      clock.LastDeltaAt = now;
      timer.Frozen = true;
      return 0.0f;
    case TimerStepForward:
      // Stepping a running clock first stops it where it is, so the step moves scene time
      // forward from the present rather than from an instant long past.
      if (!frozen) {
        clock.LastDeltaAt = now;
        timer.Frozen = true;
      }
      clock.FrozenAt = now + clock.Step;
      return 0.0f;
    case TimerReadAbsolute:
      return static_cast<float>(clock.ToSeconds(now));
    case TimerReadRunTime:
      return static_cast<float>(clock.ToSeconds(now - clock.BaseInstant));
    case TimerReadDelta: {
      const double delta = clock.ToSeconds(now - clock.LastDeltaAt);
      clock.LastDeltaAt = now;
      return static_cast<float>(delta);
    }
    default:
      return -1.0f;
  }
}

}  // namespace

float FrameTimer(int command) {
  if (!timer.Initialized) {
    timer.Initialized = true;
    LARGE_INTEGER frequency{};
    timer.UsePerformanceCounter = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    if (timer.UsePerformanceCounter) timer.CounterFrequency = frequency.QuadPart;
  }
  if (command < TimerReset || command > TimerReadDelta) return -1.0f;

  if (timer.UsePerformanceCounter) {
    const Clock<LONGLONG> ticks{timer.FrozenAtTicks, timer.LastDeltaAtTicks, timer.BaseInstantTicks,
                                ReadTicks,           TicksToSeconds,         timer.CounterFrequency / 10};
    return Perform(ticks, command);
  }
  const Clock<double> milliseconds{timer.FrozenAtSeconds, timer.LastDeltaAtSeconds, timer.BaseInstantSeconds,
                                   ReadMilliseconds,      Identity,                 0.1};
  return Perform(milliseconds, command);
}

namespace qm::testing {

void ResetFrameTimerState() { timer = TimerState{}; }

}  // namespace qm::testing
