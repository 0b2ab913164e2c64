#include "win32_fixture.h"
