// Win32 stand-in declarations (cursors and icons as images: LoadCursorA, GetIconInfo, ICONINFO).
#pragma once

#include "windef.h"
