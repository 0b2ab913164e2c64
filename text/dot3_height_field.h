// The Dot3 font's per-texel passes over locked memory: the height field made from the atlas's
// coverage, and the coverage mask given back to the normal map as its alpha.
#pragma once

#include <windows.h>

// heights (A8R8G8B8) texel (x, y) := s << 24, s the sum of the atlas's alpha nibbles over the
// 3 x 3 neighbourhood, where a neighbour counts only when its row-by-row index y * width + x lies
// inside the atlas (so rows beyond the top and bottom are zero, and a row's left and right
// neighbours continue into the rows above and below). s lies between 0 and 135.
void BuildGlyphHeightField(const void* atlas, INT atlasPitch, void* heights, INT heightsPitch, DWORD width,
                           DWORD height);

// Sets each normal-map texel's alpha to 0xFF where the atlas texel's alpha nibble is not 0 and
// to 0 elsewhere, keeping its colour.
void ApplyCoverageAlpha(void* normals, INT normalsPitch, const void* atlas, INT atlasPitch, DWORD width,
                        DWORD height);
