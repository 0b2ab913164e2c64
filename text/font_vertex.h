// FontVertex: the one vertex record both font classes draw with, a pre-transformed, coloured,
// single-textured point (FVF XYZRHW | DIFFUSE | TEX1).
#pragma once

#include <d3d8.h>

struct FontVertex {
  float x;  // render-target column in pixels
  float y;  // render-target row in pixels
  float z;
  float rhw;
  D3DCOLOR color;
  float tu;
  float tv;
};
static_assert(sizeof(FontVertex) == 28, "the fonts' stream stride is 28 bytes");

inline constexpr DWORD FontVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

struct FontVertexPosition {
  float x, y, z, rhw;
};

inline FontVertex MakeFontVertex(const FontVertexPosition& position, D3DCOLOR color, float tu, float tv) {
  return FontVertex{position.x, position.y, position.z, position.rhw, color, tu, tv};
}
