// D3DX 8 texture routines: the normal-map generator and its flags; texture creation fitted to the
// device, mip chains, and surfaces loaded with format conversion.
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

// ---------------------------------------------------------------------------------------------
// Textures and surfaces: creation with parameters made to fit the device, mip chains, loading
// with format conversion.
// ---------------------------------------------------------------------------------------------

// "Choose for me": a size of 256, a full mip chain, the default filter.
#define D3DX_DEFAULT ((UINT)-1)

// Filters (D3DX_FILTER_*): one of the first five, combined with the flags after them.
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (8 << 16)

// Adjusts a texture's size, level count and format to what the device can make, as
// D3DXCreateTexture does (any pointer may be null):
//   - a size of 0 or D3DX_DEFAULT takes the other size, or 256 when both are left open;
//   - devices that need powers of two (D3DPTEXTURECAPS_POW2) get the next power of two, square-
//     only devices the larger side for both, and no side passes the device's maximum;
//   - DXT formats round each side up to a multiple of 4;
//   - a level count of 0 or D3DX_DEFAULT is the full chain; more than the full chain is cut to
//     it; a device without D3DPTEXTURECAPS_MIPMAP gets one level;
//   - D3DFMT_UNKNOWN or D3DX_DEFAULT asks for A8R8G8B8; a format the device cannot make for that
//     usage is replaced by A8R8G8B8 when it has alpha (or is palettised), else by X8R8G8B8, else
//     by the first of R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4 the device can make.
// D3DERR_INVALIDCALL without a device or when no format fits; D3DERR_NOTAVAILABLE when the
// device can make no texture for the usage at all.
HRESULT WINAPI D3DXCheckTextureRequirements(IDirect3DDevice8* pDevice, UINT* pWidth, UINT* pHeight,
                                            UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat,
                                            D3DPOOL Pool);

// CreateTexture with the parameters adjusted by D3DXCheckTextureRequirements.
HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height,
                                 UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture8** ppTexture);

// Fills levels SrcLevel + 1 and below of a texture (D3DX_DEFAULT: from level 0) from the level
// above each, through A8R8G8B8, with the filters of D3DXLoadSurfaceFromMemory: BOX (and
// D3DX_DEFAULT) averages each 2 x 2 group (three texels across at an odd edge), rounded to
// nearest; POINT takes the texel nearest each centre (ties go to the later texel: the bottom-right
// of a 2 x 2 group). pPalette serves P8 levels. D3DERR_INVALIDCALL for a level that does not
// exist, a filter that is not one, or a format the routines cannot write.
HRESULT WINAPI D3DXFilterTexture(IDirect3DBaseTexture8* pBaseTexture, CONST PALETTEENTRY* pPalette,
                                 UINT SrcLevel, DWORD Filter);

// Copies a rectangle of texels in memory (pSrcMemory is the top-left texel, or block, of the
// source image, rows SrcPitch bytes apart; pSrcRect the part to copy, required) into a rectangle
// of a surface (null: all of it), converting formats through A8R8G8B8:
//   - the same size copies texel for texel, whatever the filter;
//   - otherwise D3DX_FILTER_NONE copies the overlap and leaves the rest transparent black, POINT
//     takes the nearest texel, LINEAR interpolates the four nearest (weights in 1/256, edges
//     clamped), TRIANGLE and BOX (and D3DX_DEFAULT) average the source texels whose centres
//     fall in each destination texel (the nearest one where none does);
//   - a ColorKey other than 0 turns source texels of exactly that A8R8G8B8 colour into
//     transparent black before filtering;
//   - DXT destinations are decoded, written and compressed again block by block.
// The dither flag is accepted and has no effect.
HRESULT WINAPI D3DXLoadSurfaceFromMemory(IDirect3DSurface8* pDestSurface,
                                         CONST PALETTEENTRY* pDestPalette, CONST RECT* pDestRect,
                                         LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch,
                                         CONST PALETTEENTRY* pSrcPalette, CONST RECT* pSrcRect,
                                         DWORD Filter, D3DCOLOR ColorKey);

// D3DXLoadSurfaceFromMemory from a rectangle of another surface (null: all of it); the source
// may be the destination itself.
HRESULT WINAPI D3DXLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface,
                                          CONST PALETTEENTRY* pDestPalette, CONST RECT* pDestRect,
                                          IDirect3DSurface8* pSrcSurface,
                                          CONST PALETTEENTRY* pSrcPalette, CONST RECT* pSrcRect,
                                          DWORD Filter, D3DCOLOR ColorKey);
