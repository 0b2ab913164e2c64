// Test seams for GDI: leak checks over the objects the program created.
#pragma once

#include <cstddef>

namespace qm::seams {

// Live device contexts (memory ones and those from GetDC not yet released), bitmaps, fonts and
// brushes created by the program; stock objects excluded. Objects deleted while still selected
// into a device context count until it lets them go.
size_t LiveGdiObjectCount();

// Live icons and cursors the program made (CreateIconIndirect, icon image data) and has not
// destroyed; the shared system cursors and resource icons excluded.
size_t LiveIconCount();

}  // namespace qm::seams
