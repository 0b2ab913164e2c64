// Eight-pixel rows for the textured-rectangle kernels on processors with 256-bit integer vectors:
// the part of a rectangle's row inside a 32-bit target, with the texel of every pixel column
// already known (the kernels' column table). The same arithmetic as the four-pixel kernels,
// eight pixels a step.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/hal/hal_draw.h"

namespace qm::raster::hal {

// What a row needs of its draw and triangle, set once per triangle.
struct RectRowParams {
  const int32_t* ColU = nullptr;  // unwrapped texel column of pixel column ColBase + k
  int ColBase = 0;                // a multiple of eight; the table covers every eight-pixel group
  int MaskU = 0;                  // wraps a texel column (power-of-two width)
  int TargetWidth = 0;
  bool XBits = false;             // X8R8G8B8 target: X bits read as alpha 255 and stored as ones
  uint32_t Diffuse = 0;           // the flat diffuse colour
  uint32_t TextureFactor = 0;
  bool Dot3Color2X = false;
  int Dot3AlphaMode = 0;
  bool AlphaTest = false;
  uint32_t AlphaFunc = 0;
  uint32_t AlphaRef = 0;
  bool ZeroKills = false;         // a pixel whose texel has alpha 0 leaves the target as it was...
  bool ZeroWrites = false;        // ... but a group of them is written back (the X bits)
};

// Draws pixels first..last of the target row dstRow, reading texel row texRow.
using RectRowFn = void (*)(const RectRowParams& p, uint8_t* dstRow, const uint8_t* texRow, int first, int last);

// The eight-pixel row for a kernel, texture format and blend, or null when the processor lacks
// the instructions or wide rows are switched off.
RectRowFn ChooseWideRectRow(RectCombine combine, uint32_t textureFormat, bool blend);

// On by default where the processor has the instructions; tests turn it off to check the
// four-pixel rows on the same machine.
void SetWideRectRowsEnabled(bool enabled);

}  // namespace qm::raster::hal
