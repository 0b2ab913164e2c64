// Images of A8R8G8B8 texels, the form the texture routines filter and convert in: read from and
// written to surfaces of any format the device's texel codecs know.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <vector>

namespace qm::d3dx8 {

struct TexelImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Texels;  // row-major, Width * Height

  void Resize(int w, int h) {
    Width = w;
    Height = h;
    Texels.assign(static_cast<size_t>(w) * h, 0);
  }
  uint32_t At(int x, int y) const { return Texels[static_cast<size_t>(y) * Width + x]; }
  uint32_t& At(int x, int y) { return Texels[static_cast<size_t>(y) * Width + x]; }
};

// Whether the routines can read, and write, texels of the format.
bool CanRead(D3DFORMAT format);
bool CanWrite(D3DFORMAT format);

// Decodes rectangle r of an image in memory (bits: its top-left texel or block; rows pitch bytes
// apart). The image is resized to r (no allocation when it has that size already).
void ReadTexels(D3DFORMAT format, const uint8_t* bits, int pitch, const RECT& r,
                const PALETTEENTRY* palette, TexelImage* out);

// The rectangle a surface covers, or r checked against it; false when r is empty or outside.
bool SurfaceRect(const D3DSURFACE_DESC& desc, const RECT* r, RECT* out);

// Reads rectangle r (null: all) of a surface through a read-only lock.
HRESULT ReadSurface(IDirect3DSurface8* surface, const RECT* r, const PALETTEENTRY* palette,
                    TexelImage* out);
// Writes the image into rectangle r of a surface (of the image's size), compressing again the
// blocks of a DXT surface that r touches.
HRESULT WriteSurface(IDirect3DSurface8* surface, const RECT& r, const PALETTEENTRY* palette,
                     const TexelImage& image);

// A new image of w x h from src by the filter (D3DX_FILTER_*, low byte; flags ignored).
void Resample(const TexelImage& src, int w, int h, DWORD filter, TexelImage* out);

}  // namespace qm::d3dx8
