// Interface identifiers compared by value, for QueryInterface.
#pragma once

#include "platform/win32/windef.h"

#include <cstring>

namespace qm::d3d8 {

inline bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

}  // namespace qm::d3d8
