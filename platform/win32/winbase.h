// Win32 stand-in declarations (kernel32): the module handle, sleeping, MulDiv, last error and the
// debugger output. Published names and signatures; our own declarations.
#pragma once

#include "windef.h"

// The program's own module when name is null; a module registered under that name otherwise
// (null when unknown).
HMODULE GetModuleHandleA(LPCSTR name);

void Sleep(DWORD milliseconds);

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is 0 or the result
// does not fit in an int.
int MulDiv(int a, int b, int c);

DWORD GetLastError();
void SetLastError(DWORD error);

// Writes the text to standard error (there is no debugger to receive it).
void OutputDebugStringA(LPCSTR text);

#define INFINITE 0xFFFFFFFF
#define ERROR_SUCCESS 0
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_INVALID_MENU_HANDLE 1401
