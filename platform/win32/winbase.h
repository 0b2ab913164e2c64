// Win32 stand-in declarations (winbase).
#pragma once

#include "windef.h"
