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
    {D3DFMT_X1R5G5B5, 2, false, true, true, false, false},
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
