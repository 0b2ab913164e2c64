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

FLOAT WINAPI D3DXVec3Length(CONST D3DXVECTOR3* pV) {
  return static_cast<FLOAT>(std::sqrt(double(pV->x) * pV->x + double(pV->y) * pV->y + double(pV->z) * pV->z));
}

D3DXVECTOR3* WINAPI D3DXVec3Minimize(D3DXVECTOR3* pOut, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
  *pOut = D3DXVECTOR3(std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmin(a->z, b->z));
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3Maximize(D3DXVECTOR3* pOut, CONST D3DXVECTOR3* a, CONST D3DXVECTOR3* b) {
  *pOut = D3DXVECTOR3(std::fmax(a->x, b->x), std::fmax(a->y, b->y), std::fmax(a->z, b->z));
  return pOut;
}

namespace {
// Column j of (x, y, z, w) M.
FLOAT Column(CONST D3DXVECTOR3& v, FLOAT w, CONST D3DXMATRIX& m, int j) {
  return v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}
}  // namespace

D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* pOut, CONST D3DXVECTOR3* pV, CONST D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  *pOut = D3DXVECTOR4(Column(v, 1, *pM, 0), Column(v, 1, *pM, 1), Column(v, 1, *pM, 2), Column(v, 1, *pM, 3));
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, CONST D3DXVECTOR3* pV, CONST D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  const FLOAT w = Column(v, 1, *pM, 3);
  *pOut = D3DXVECTOR3(Column(v, 1, *pM, 0) / w, Column(v, 1, *pM, 1) / w, Column(v, 1, *pM, 2) / w);
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* pOut, CONST D3DXVECTOR3* pV, CONST D3DXMATRIX* pM) {
  const D3DXVECTOR3 v = *pV;
  *pOut = D3DXVECTOR3(Column(v, 0, *pM, 0), Column(v, 0, *pM, 1), Column(v, 0, *pM, 2));
  return pOut;
}
