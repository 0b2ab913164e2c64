#include "platform/d3d8/fvf.h"

namespace qm::d3d8 {

bool DecodeFvf(DWORD fvf, FvfLayout* out) {
  if (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) return false;
  FvfLayout l{};
  l.NormalOffset = l.PointSizeOffset = l.DiffuseOffset = l.SpecularOffset = -1;
  for (int& offset : l.TexCoordOffset) offset = -1;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; l.Transformed = true; break;
    case D3DFVF_XYZB1: l.Betas = 1; break;
    case D3DFVF_XYZB2: l.Betas = 2; break;
    case D3DFVF_XYZB3: l.Betas = 3; break;
    case D3DFVF_XYZB4: l.Betas = 4; break;
    case D3DFVF_XYZB5: l.Betas = 5; break;
    default: return false;  // no position
  }
  if (l.Betas > 0) offset = 12 + 4 * static_cast<UINT>(l.Betas);
  // Matrix indices need a beta to live in.
  if (fvf & D3DFVF_LASTBETA_UBYTE4) {
    if (l.Betas == 0) return false;
    l.LastBetaIndices = true;
  }
  if (fvf & D3DFVF_NORMAL) {
    if (l.Transformed) return false;  // a screen position has no normal
    l.NormalOffset = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    l.PointSizeOffset = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    l.DiffuseOffset = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    l.SpecularOffset = static_cast<int>(offset);
    offset += 4;
  }
  const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > MaxTexCoordSets) return false;
  l.TexCoordSets = static_cast<int>(sets);
  for (DWORD i = 0; i < sets; ++i) {
    // Two bits per set above bit 16: 0 two floats, 1 three, 2 four, 3 one.
    static constexpr int FloatsOf[4] = {2, 3, 4, 1};
    const int floats = FloatsOf[(fvf >> (16 + 2 * i)) & 3];
    l.TexCoordOffset[i] = static_cast<int>(offset);
    l.TexCoordSize[i] = floats;
    offset += 4 * static_cast<UINT>(floats);
  }
  // The bits of coordinate sets that are not there must be clear.
  for (DWORD i = sets; i < MaxTexCoordSets; ++i)
    if ((fvf >> (16 + 2 * i)) & 3) return false;
  l.Size = offset;
  if (out) *out = l;
  return true;
}

}  // namespace qm::d3d8
