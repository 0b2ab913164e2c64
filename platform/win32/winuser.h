// Win32 stand-in declarations (winuser).
#pragma once

#include "windef.h"
