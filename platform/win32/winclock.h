// Clocks of the Win32 stand-in (kernel32 and winmm): the performance counter runs on the
// monotonic clock, timeGetTime counts milliseconds.
#pragma once

#include "windef.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
DWORD timeGetTime();
