// kernel32 odds and ends: the module handle, sleeping, MulDiv, the last error, debugger output.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "windows.h"

namespace {

// The image base a Win32 program's own module has; any recognisable non-null value would do.
HMODULE const kProgramModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000));

thread_local DWORD lastError = 0;

}  // namespace

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return kProgramModule;
  lastError = 126;  // ERROR_MOD_NOT_FOUND: the program consists of one module
  return nullptr;
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = static_cast<int64_t>(a) * b;
  // Round half away from zero: add half the divisor's magnitude in the direction of the result.
  const bool negative = (product < 0) != (c < 0);
  const int64_t magnitude = product < 0 ? -product : product;
  const int64_t divisor = c < 0 ? -static_cast<int64_t>(c) : c;
  const int64_t quotient = (magnitude + divisor / 2) / divisor;
  const int64_t result = negative ? -quotient : quotient;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

void OutputDebugStringA(LPCSTR text) {
  if (text) std::fputs(text, stderr);
}
