#include "platform/d3d8/formats.h"

namespace qm::d3d8 {

namespace {

// Display modes come in R5G6B5 and X8R8G8B8 only. Render targets are the four formats the back
// ends draw into; textures are every format a fixed-function program samples (the back ends read
// six of them directly and the others through a decoded copy, see texture.h). Volume textures
// and cube textures hold the uncompressed colour formats. Depth buffers: the six Direct3D 8
// layouts; D15S1 and D24X4S4 are kept in the 32-bit depth-and-stencil word that D24S8 uses.
constexpr FormatInfo Formats[] = {
    //  format            bytes display target texture depth stencil block dbits sbits vol cube
    {D3DFMT_X8R8G8B8, 4, true, true, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_A8R8G8B8, 4, false, true, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_R5G6B5, 2, true, true, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_X1R5G5B5, 2, true, true, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_A1R5G5B5, 2, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_A4R4G4B4, 2, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_R8G8B8, 3, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_X4R4G4B4, 2, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_A8R3G3B2, 2, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_R3G3B2, 1, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_A8, 1, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_L8, 1, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_A8L8, 2, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_A4L4, 1, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_P8, 1, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_V8U8, 2, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_L6V5U5, 2, false, false, true, false, false, 1, 0, 0, true, true},
    {D3DFMT_DXT1, 8, false, false, true, false, false, 4, 0, 0, false, true},
    {D3DFMT_DXT2, 16, false, false, true, false, false, 4, 0, 0, false, true},
    {D3DFMT_DXT3, 16, false, false, true, false, false, 4, 0, 0, false, true},
    {D3DFMT_DXT4, 16, false, false, true, false, false, 4, 0, 0, false, true},
    {D3DFMT_DXT5, 16, false, false, true, false, false, 4, 0, 0, false, true},
    {D3DFMT_D16, 2, false, false, false, true, false, 1, 16, 0},
    {D3DFMT_D15S1, 4, false, false, false, true, true, 1, 15, 1},
    {D3DFMT_D24X8, 4, false, false, false, true, false, 1, 24, 0},
    {D3DFMT_D24S8, 4, false, false, false, true, true, 1, 24, 8},
    {D3DFMT_D24X4S4, 4, false, false, false, true, true, 1, 24, 4},
    {D3DFMT_D32, 4, false, false, false, true, false, 1, 32, 0},
};

}  // namespace

const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : Formats)
    if (info.Format == format) return &info;
  return nullptr;
}

int RowPitch(const FormatInfo& format, UINT width) {
  const UINT across = (width + format.BlockSize - 1) / format.BlockSize;
  return static_cast<int>(across) * format.BytesPerPixel;
}

UINT StoredRows(const FormatInfo& format, UINT height) {
  return (height + format.BlockSize - 1) / format.BlockSize;
}

size_t SurfaceSize(const FormatInfo& format, UINT width, UINT height) {
  return static_cast<size_t>(RowPitch(format, width)) * StoredRows(format, height);
}

size_t ChainSize(const FormatInfo& format, UINT width, UINT height, UINT depth, UINT levels) {
  size_t bytes = 0;
  for (UINT i = 0; i < levels; ++i) {
    bytes += SurfaceSize(format, width, height) * depth;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    depth = depth > 1 ? depth / 2 : 1;
  }
  return bytes;
}

}  // namespace qm::d3d8

namespace qm::d3d8 {

D3DFORMAT FormatOfDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 0:
    case 24:
    case 32: return D3DFMT_X8R8G8B8;
    case 16: return D3DFMT_R5G6B5;
    case 15: return D3DFMT_X1R5G5B5;
    case 8: return D3DFMT_P8;
    default: return D3DFMT_UNKNOWN;
  }
}

int DepthOfFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R5G6B5: return 16;
    case D3DFMT_X1R5G5B5: return 15;
    case D3DFMT_P8: return 8;
    default: return 32;
  }
}

}  // namespace qm::d3d8
