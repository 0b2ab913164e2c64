// DXUtil: the program's one clock and the release helpers every owner of a platform object uses.
#pragma once

#include <windows.h>

// ---- Frame timer ---------------------------------------------------------------------------

enum TimerCommand : int {
  TimerReset = 0,
  TimerResume = 1,
  TimerFreeze = 2,
  TimerStepForward = 3,
  TimerReadAbsolute = 4,
  TimerReadRunTime = 5,
  TimerReadDelta = 6,
};

// Performs the command and returns its result in single-precision seconds (-1.0 for a command
// outside 0 to 6). The state is process-wide; see frame_timer.cpp.
float FrameTimer(int command);

namespace qm::testing {
// Puts the timer back into its never-called state, so a test can start from the first call again.
void ResetFrameTimerState();
}  // namespace qm::testing

// ---- Release helpers -----------------------------------------------------------------------

// Clears the reference first, then releases the interface once: the field never names an object
// that is already gone, even when Release re-enters the owner.
template <typename Interface>
void ReleaseAndClear(Interface*& reference) {
  if (reference) {
    Interface* held = reference;
    reference = nullptr;
    held->Release();
  }
}

// Clears the reference first, then destroys the object it held, if any.
template <typename Object>
void DestroyAndClear(Object*& reference) {
  Object* held = reference;
  reference = nullptr;
  delete held;
}
