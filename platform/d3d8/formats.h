// The pixel formats this device knows, and what each may be used for. One table; every check of
// a format (enumeration answers, resource creation, presentation, locks, pitches) walks it.
#pragma once

#include <d3d8.h>

#include <cstddef>

namespace qm::d3d8 {

struct FormatInfo {
  D3DFORMAT Format;
  int BytesPerPixel;  // for block formats: bytes per 4 x 4 block
  bool Display;       // a display mode format (and a fullscreen back-buffer format)
  bool RenderTarget;  // back buffers and render-target surfaces
  bool Texture;       // textures and image surfaces
  bool Depth;         // depth/stencil surfaces
  bool HasStencil;
  int BlockSize = 1;  // 4 for the DXT formats: texels are stored in 4 x 4 blocks
  int DepthBits = 0;
  int StencilBits = 0;
  // Whether volume textures and cube textures of the format are made.
  bool Volume = false;
  bool Cube = false;
};

// Null for a format this device does not know.
const FormatInfo* FindFormat(D3DFORMAT format);

inline bool IsDisplayFormat(D3DFORMAT f) { const FormatInfo* i = FindFormat(f); return i && i->Display; }
inline bool IsRenderTargetFormat(D3DFORMAT f) { const FormatInfo* i = FindFormat(f); return i && i->RenderTarget; }
inline bool IsTextureFormat(D3DFORMAT f) { const FormatInfo* i = FindFormat(f); return i && i->Texture; }
inline bool IsDepthFormat(D3DFORMAT f) { const FormatInfo* i = FindFormat(f); return i && i->Depth; }
inline bool IsBlockFormat(D3DFORMAT f) { const FormatInfo* i = FindFormat(f); return i && i->BlockSize > 1; }

// Bytes from one row of texels (or of blocks) to the next in a surface of the format.
int RowPitch(const FormatInfo& format, UINT width);
// Rows of texels (or of blocks) a surface of the format stores.
UINT StoredRows(const FormatInfo& format, UINT height);
// Bytes a width x height surface of the format takes.
size_t SurfaceSize(const FormatInfo& format, UINT width, UINT height);

// Bytes a chain of `levels` levels (each half the last, at least 1) takes, `depth` slices deep.
size_t ChainSize(const FormatInfo& format, UINT width, UINT height, UINT depth, UINT levels);

// The format of a display of this many bits per pixel: 24 and 32 bits are X8R8G8B8, 16 R5G6B5,
// 15 X1R5G5B5; 8 bits are a palette (P8), which no device here draws to; any other depth is
// UNKNOWN. An unknown depth (0) is taken as 32 bits.
D3DFORMAT FormatOfDepth(int bitsPerPixel);
// The bits per pixel of a display format (the way back, for the modes the devices make).
int DepthOfFormat(D3DFORMAT format);

}  // namespace qm::d3d8
