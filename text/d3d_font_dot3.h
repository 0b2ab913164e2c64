// TD3DFontDot3: a CD3DFont whose glyphs are lit per pixel. After the ordinary atlas is built, its
// coverage becomes a height field (3 x 3 sums), the height field a normal map, and the font draws
// with the normal map: stage 0 takes the dot product of each texel's normal with the light packed
// into the texture factor, stage 1 applies the vertex colour. Three switches alter the stage set-up
// of every call while they are set.
//
// The operations hide CD3DFont's of the same name (they are not virtual): whoever holds a
// TD3DFontDot3 calls these. ReleaseResetResources is the base operation, unchanged.
//
// Source by concern: d3d_font_dot3.cpp (light, colour packing, lifetime), d3d_font_dot3_normal_map.cpp
// (height field, normal map, alpha pass), d3d_font_dot3_reset.cpp (state blocks),
// d3d_font_dot3_draw.cpp (DrawText with the switches).
#pragma once

#include <d3dx8.h>

#include "text/d3d_font.h"

// Packs a direction (components -1 to 1) into red, green, blue as 127 v + 128 and the height
// (0 to 1) into alpha as 255 h, each rounded to nearest with ties to even.
D3DCOLOR VectorToColor(const D3DXVECTOR3& v, float height);

class TD3DFontDot3 : public CD3DFont {
 public:
  using CD3DFont::CD3DFont;
  ~TD3DFontDot3() override;

  // The base atlas, then the normal map that replaces it in Texture.
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  // The base vertex buffer, then this class's pair of state blocks in place of the base pair.
  HRESULT CreateResetResources();
  HRESULT DestroyDeviceResources();
  HRESULT DrawText(float x, float y, D3DCOLOR color, const char* text, DWORD flags);
  // Stores the direction normalised; it takes effect at the next DrawText. Always S_OK.
  HRESULT SetLightDirection(D3DXVECTOR3 direction);

  bool ShowNormalMap = false;     // draw the normal map's own colour and alpha
  bool Modulate2X = false;        // stage 1 doubles (MODULATE2X) instead of MODULATE
  bool TextureAlphaOnly = false;  // stage 1 alpha is the texture's alone
  D3DXVECTOR3 LightDirection = {0.0f, 0.0f, 0.0f};

  // Amplitude of the normal map: the slope of a coverage edge (height 0 to 135/255 over two
  // texels) becomes a strongly tilted normal.
  static constexpr float NormalMapAmplitude = 10.0f;
};
