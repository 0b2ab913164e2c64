// Test seams for GDI: leak checks over the objects the program created.
#pragma once

#include <cstddef>

namespace qm::seams {

// Live device contexts, bitmaps, fonts and brushes created by the program (stock objects and the
// screen device context excluded). Objects whose deletion waits until they leave a device context
// still count.
size_t LiveGdiObjectCount();

}  // namespace qm::seams
