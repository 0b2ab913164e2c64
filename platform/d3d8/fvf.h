// Flexible vertex formats: which codes are sound, how large a vertex is, and where its parts lie.
#pragma once

#include <d3d8.h>

namespace qm::d3d8 {

inline constexpr int MaxTexCoordSets = 8;

struct FvfLayout {
  UINT Size;             // bytes of one vertex
  bool Transformed;      // XYZRHW: screen position and reciprocal w
  int Betas;             // XYZB1..XYZB5: blend weights after the position (0 to 5)
  bool LastBetaIndices;  // LASTBETA_UBYTE4: the last beta holds four matrix indices
  int NormalOffset;      // -1: none (likewise below)
  int PointSizeOffset;
  int DiffuseOffset;
  int SpecularOffset;
  int TexCoordSets;      // 0 to 8
  int TexCoordOffset[MaxTexCoordSets];  // -1: none
  int TexCoordSize[MaxTexCoordSets];    // floats in each set (1 to 4)
};

// False for a code with reserved bits, no position, a normal on a screen position, or more than
// eight coordinate sets.
bool DecodeFvf(DWORD fvf, FvfLayout* layout);

}  // namespace qm::d3d8
