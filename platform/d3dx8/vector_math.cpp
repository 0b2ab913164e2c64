// D3DX vector routines.
#include <cmath>

#include "platform/d3dx8/d3dx8math.h"

D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, CONST D3DXVECTOR3* pV) {
  if (!pOut || !pV) return pOut;
  const D3DXVECTOR3 v = *pV;  // pOut may alias pV
  // The length in double neither overflows nor underflows for any float vector. A zero (or NaN)
  // length has no direction: the result is the zero vector.
  const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
  if (!(length > 0.0) || !std::isfinite(length)) {
    *pOut = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return pOut;
  }
  *pOut = D3DXVECTOR3(FLOAT(v.x / length), FLOAT(v.y / length), FLOAT(v.z / length));
  return pOut;
}
