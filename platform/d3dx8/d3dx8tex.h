// D3DX 8 texture routines: the normal-map generator and its flags.
#pragma once

#include <d3d8.h>

// Channels (D3DX_CHANNEL_*).
#define D3DX_CHANNEL_RED (1 << 0)
#define D3DX_CHANNEL_BLUE (1 << 1)
#define D3DX_CHANNEL_GREEN (1 << 2)
#define D3DX_CHANNEL_ALPHA (1 << 3)
#define D3DX_CHANNEL_LUMINANCE (1 << 4)

// Normal-map flags (D3DX_NORMALMAP_*): mirror instead of wrap at the edges, invert the sign of
// the slopes.
#define D3DX_NORMALMAP_MIRROR_U (1 << 16)
#define D3DX_NORMALMAP_MIRROR_V (2 << 16)
#define D3DX_NORMALMAP_MIRROR (3 << 16)
#define D3DX_NORMALMAP_INVERTSIGN (8 << 16)

// Fills level 0 of pTexture with the normals of the height field in the chosen channel of
// pSrcTexture's level 0 (height = channel / 255): central differences, wrapping at the edges,
// n = normalize(amp * (h(x-1,y) - h(x+1,y)), amp * (h(x,y-1) - h(x,y+1)), 1), x to the right
// and y downwards, stored as red, green, blue = round(127 n + 128) and alpha 255. Both textures
// A8R8G8B8 of the same size; anything else (or an unknown channel or flag) is
// D3DERR_INVALIDCALL. pPalette is not used (no palettized formats exist here).
HRESULT WINAPI D3DXComputeNormalMap(IDirect3DTexture8* pTexture, IDirect3DTexture8* pSrcTexture,
                                    CONST PALETTEENTRY* pSrcPalette, DWORD Flags, DWORD Channel,
                                    FLOAT Amplitude);
