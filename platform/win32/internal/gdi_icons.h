// Icons and cursors from image data, for the window-system side of the stand-in (LoadIconA from
// the resource registry, the window icon, SetCursor).
#pragma once

#include <cstdint>
#include <vector>

#include "windef.h"

namespace qm::win32 {

// Makes an icon (isIcon true) or cursor from width x height 32-bit ARGB pixels, rows top-down,
// alpha in bits 24..31. Pixels with alpha 0 are transparent (AND mask 1); the colour bitmap keeps
// the pixels as given. An icon is held by its centre; a cursor by (hotspotX, hotspotY), kept
// inside the image. A shared image survives DestroyIcon/DestroyCursor, as resources loaded
// from the program do. Null on bad input (null pixels, a size outside 1..256).
HICON CreateIconFromArgb(int width, int height, const uint32_t* argb, bool isIcon, int hotspotX, int hotspotY,
                         bool shared);

// The image of an icon or cursor as top-down ARGB pixels (transparent pixels 0x00000000; a
// monochrome image's inverted pixels read as opaque black). False for an unknown handle.
bool IconImageArgb(HICON icon, int* width, int* height, std::vector<uint32_t>* argb);

// The hot spot of an icon or cursor (an icon's is its centre). False for an unknown handle.
bool IconHotspot(HICON icon, int* x, int* y);

// The IDC_ number (32512 for IDC_ARROW, ...) of a system cursor from LoadCursorA, 0 otherwise.
int SystemCursorId(HCURSOR cursor);

// True while the handle names a live icon or cursor.
bool IsIconHandle(HICON icon);

}  // namespace qm::win32
