// Win32 stand-in declarations (kernel32, national language support): the user's regional
// settings. Published names, values and signatures; our own declarations.
#pragma once

#include "windef.h"

typedef DWORD LCID;
typedef DWORD LCTYPE;

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_INVARIANT 0x007F

#define LOCALE_SDECIMAL 0x0000000E

#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_FLAGS 1004

// One item of a locale's settings as zero-terminated text in data (cchData characters, the
// terminator included). Returns the characters written, the terminator included; with cchData 0
// the size needed. 0 on failure: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_FLAGS for an item
// this system does not keep, ERROR_INVALID_PARAMETER for an unknown locale or a null buffer.
// The user's and the system's locale are the one of the environment (LC_ALL, LC_NUMERIC, LANG,
// in that order), as the C library reads it, but from a table of our own, so the answer does not
// depend on which locales the machine has installed.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int cchData);
