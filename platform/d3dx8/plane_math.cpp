// D3DX plane routines.
#include <cmath>

#include "platform/d3dx8/d3dx8math.h"

// Builds, normalises, intersects and transforms planes (a, b, c, d), whose points satisfy ax + by
// + cz + d = 0. D3DXPlaneFromPoints derives a unit normal and leaves d to
// D3DXPlaneFromPointNormal.
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* pOut, CONST D3DXPLANE* pP) {
  const D3DXPLANE p = *pP;
  const double length = std::sqrt(double(p.a) * p.a + double(p.b) * p.b + double(p.c) * p.c);
  // A plane without a normal, or with a NaN in it, is passed through unchanged.
  if (!(length > 0.0)) {
    *pOut = p;
    return pOut;
  }
  *pOut = D3DXPLANE(FLOAT(p.a / length), FLOAT(p.b / length), FLOAT(p.c / length), FLOAT(p.d / length));
  return pOut;
}

D3DXPLANE* WINAPI D3DXPlaneFromPointNormal(D3DXPLANE* pOut, CONST D3DXVECTOR3* pPoint, CONST D3DXVECTOR3* pNormal) {
  *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
  return pOut;
}

D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE* pOut, CONST D3DXVECTOR3* p1, CONST D3DXVECTOR3* p2,
                                      CONST D3DXVECTOR3* p3) {
  // The order of the points sets the side the normal faces: (0,0,0), (1,0,0), (0,1,0) gives
  // (0,0,1).
  const D3DXVECTOR3 a = *p2 - *p1, b = *p3 - *p1;
  D3DXVECTOR3 n;
  D3DXVec3Cross(&n, &a, &b);
  D3DXVec3Normalize(&n, &n);
  return D3DXPlaneFromPointNormal(pOut, p1, &n);
}

D3DXVECTOR3* WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, CONST D3DXPLANE* pP, CONST D3DXVECTOR3* v1,
                                           CONST D3DXVECTOR3* v2) {
  const D3DXVECTOR3 direction = *v2 - *v1;
  const FLOAT along = D3DXPlaneDotNormal(pP, &direction);
  if (along == 0.0f) return nullptr;
  // t is 0 at v1 and 1 at v2 but is not clamped, so hits outside the segment count.
  const FLOAT t = -D3DXPlaneDotCoord(pP, v1) / along;
  *pOut = *v1 + direction * t;
  return pOut;
}

D3DXPLANE* WINAPI D3DXPlaneTransform(D3DXPLANE* pOut, CONST D3DXPLANE* pP, CONST D3DXMATRIX* pM) {
  const D3DXPLANE p = *pP;
  const D3DXMATRIX& m = *pM;
  FLOAT r[4];
  // For a plane to follow points moved by M, pM must be the inverse transpose of M.
  for (int j = 0; j < 4; ++j) r[j] = p.a * m.m[0][j] + p.b * m.m[1][j] + p.c * m.m[2][j] + p.d * m.m[3][j];
  *pOut = D3DXPLANE(r[0], r[1], r[2], r[3]);
  return pOut;
}
