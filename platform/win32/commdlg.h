// Win32 stand-in declarations (commdlg).
#pragma once

#include "windef.h"
