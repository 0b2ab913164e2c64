// The scene's one texture, made in code: a mossy stone pattern of 256 x 256 texels with its full
// mipmap chain, so that the terrain, seen at a slant, needs trilinear filtering to look calm.
#pragma once

#include <d3d8.h>

#include <cstdint>

namespace qm::scene {

inline constexpr UINT SceneTextureSize = 256;

// The texel at (x, y) of the top level, as 0xFFRRGGBB. A pure function of its position.
uint32_t SceneTexel(UINT x, UINT y);

// D3DXCreateTexture (managed pool, X8R8G8B8 or what the device offers, every mip level the
// device can sample: one on a device without mipmapping), the top level written from SceneTexel,
// the levels below it filtered down by D3DXFilterTexture's box filter. The first failure is returned and nothing is held then.
HRESULT CreateSceneTexture(IDirect3DDevice8* device, IDirect3DTexture8** texture);

}  // namespace qm::scene
