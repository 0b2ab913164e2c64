// Win32 stand-in declarations (wingdi).
#pragma once

#include "windef.h"
