#include "platform/d3d8/formats.h"

namespace qm::d3d8 {

namespace {

// Display modes come in R5G6B5 and X8R8G8B8 only; the two alpha formats and A4R4G4B4 exist for
// textures; depth buffers in the four common layouts.
constexpr FormatInfo Formats[] = {
    //  format            bytes display target texture depth stencil
    {D3DFMT_X8R8G8B8, 4, true, true, true, false, false},
    {D3DFMT_A8R8G8B8, 4, false, true, true, false, false},
    {D3DFMT_R5G6B5, 2, true, true, true, false, false},
    {D3DFMT_X1R5G5B5, 2, true, true, true, false, false},
    {D3DFMT_A1R5G5B5, 2, false, false, true, false, false},
    {D3DFMT_A4R4G4B4, 2, false, false, true, false, false},
    {D3DFMT_D16, 2, false, false, false, true, false},
    {D3DFMT_D24X8, 4, false, false, false, true, false},
    {D3DFMT_D24S8, 4, false, false, false, true, true},
    {D3DFMT_D32, 4, false, false, false, true, false},
};

}  // namespace

const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const FormatInfo& info : Formats)
    if (info.Format == format) return &info;
  return nullptr;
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
