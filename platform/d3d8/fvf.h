// Flexible vertex formats: which codes are sound, how large a vertex is, and where its parts lie.
#pragma once

#include <d3d8.h>

namespace qm::d3d8 {

struct FvfLayout {
  UINT Size;             // bytes of one vertex
  bool Transformed;      // XYZRHW: screen position and reciprocal w
  int DiffuseOffset;     // -1: none
  int SpecularOffset;    // -1: none
  int TexCoordOffset[2]; // the first two coordinate sets; -1: none
  int TexCoordSize[2];   // floats in each set (1 to 4)
};

// False for a code with reserved bits, no position or more than eight coordinate sets.
bool DecodeFvf(DWORD fvf, FvfLayout* layout);

}  // namespace qm::d3d8
