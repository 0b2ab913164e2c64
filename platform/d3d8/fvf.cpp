#include "platform/d3d8/fvf.h"

namespace qm::d3d8 {

bool DecodeFvf(DWORD fvf, FvfLayout* out) {
  if (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) return false;
  FvfLayout l{};
  l.DiffuseOffset = -1;
  l.SpecularOffset = -1;
  l.TexCoordOffset[0] = l.TexCoordOffset[1] = -1;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; l.Transformed = true; break;
    case D3DFVF_XYZB1: offset = 16; break;
    case D3DFVF_XYZB2: offset = 20; break;
    case D3DFVF_XYZB3: offset = 24; break;
    case D3DFVF_XYZB4: offset = 28; break;
    case D3DFVF_XYZB5: offset = 32; break;
    default: return false;  // no position
  }
  if (fvf & D3DFVF_NORMAL) {
    if (l.Transformed) return false;  // a screen position has no normal
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    l.DiffuseOffset = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    l.SpecularOffset = static_cast<int>(offset);
    offset += 4;
  }
  const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > 8) return false;
  for (DWORD i = 0; i < sets; ++i) {
    // Two bits per set above bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static constexpr int FloatsOf[4] = {2, 3, 4, 1};
    const int floats = FloatsOf[(fvf >> (16 + 2 * i)) & 3];
    if (i < 2) {
      l.TexCoordOffset[i] = static_cast<int>(offset);
      l.TexCoordSize[i] = floats;
    }
    offset += 4 * static_cast<UINT>(floats);
  }
  // The bits of coordinate sets that are not there must be clear.
  for (DWORD i = sets; i < 8; ++i)
    if ((fvf >> (16 + 2 * i)) & 3) return false;
  l.Size = offset;
  if (out) *out = l;
  return true;
}

}  // namespace qm::d3d8
