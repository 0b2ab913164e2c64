// D3DX matrix routines: the left-handed view and projection matrices.
#include <cmath>

#include "platform/d3dx8/d3dx8math.h"

D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, CONST D3DXVECTOR3* pEye,
                                      CONST D3DXVECTOR3* pAt, CONST D3DXVECTOR3* pUp) {
  if (!pOut || !pEye || !pAt || !pUp) return pOut;
  const D3DXVECTOR3 eye = *pEye;
  D3DXVECTOR3 x, y, z;
  const D3DXVECTOR3 forward = *pAt - eye;
  D3DXVec3Normalize(&z, &forward);
  D3DXVec3Cross(&x, pUp, &z);
  D3DXVec3Normalize(&x, &x);
  D3DXVec3Cross(&y, &z, &x);
  *pOut = D3DXMATRIX(x.x, y.x, z.x, 0.0f,
                     x.y, y.y, z.y, 0.0f,
                     x.z, y.z, z.z, 0.0f,
                     -D3DXVec3Dot(&x, &eye), -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1.0f);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect,
                                              FLOAT zn, FLOAT zf) {
  if (!pOut) return pOut;
  const FLOAT ys = 1.0f / std::tan(fovy / 2.0f);
  const FLOAT xs = ys / Aspect;
  const FLOAT q = zf / (zf - zn);
  *pOut = D3DXMATRIX(xs, 0.0f, 0.0f, 0.0f,
                     0.0f, ys, 0.0f, 0.0f,
                     0.0f, 0.0f, q, 1.0f,
                     0.0f, 0.0f, -zn * zf / (zf - zn), 0.0f);
  return pOut;
}
