// Handle values shared by the GDI object table and the icon table, so that no two live objects
// of either kind ever have the same value.
#pragma once

#include <cstdint>

namespace qm::win32::gdi {

uintptr_t NewHandleValue();

}  // namespace qm::win32::gdi
