// The Win32 stand-in's umbrella header: what code above platform/ includes as <windows.h>.
#pragma once

#include "windef.h"
#include "winclock.h"
#include "winbase.h"
#include "winnls.h"
#include "winuser.h"
#include "wingdi.h"
#include "wincursor.h"
#include "commdlg.h"
