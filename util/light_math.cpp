/*
 * Stateless helpers that fill Direct3D light, vector and matrix values from their arguments alone.
 */
#include <cmath>
#include <cstring>

#include "util/d3d_util.h"

void FillLight(D3DLIGHT8& light, D3DLIGHTTYPE type, float x, float y, float z) {
  std::memset(&light, 0, sizeof(light));
  light.Type = type;
  light.Diffuse.r = 1.0f;
  light.Diffuse.g = 1.0f;
  light.Diffuse.b = 1.0f;
  D3DXVECTOR3 point(x, y, z);
  // Direction runs from the origin towards the point: (3, 0, 4) gives (0.6, 0, 0.8).
  D3DXVec3Normalize(reinterpret_cast<D3DXVECTOR3*>(&light.Direction), &point);
  light.Position.x = x;
  light.Position.y = y;
  light.Position.z = z;
  light.Range = 1000.0f;
}

D3DXVECTOR3 MakeVector3(float x, float y, float z) { return D3DXVECTOR3(x, y, z); }

D3DXVECTOR4 MakeVector4(float x, float y, float z, float w) { return D3DXVECTOR4(x, y, z, w); }

float Vector3Length(const D3DXVECTOR3& v) {
  // Doubles keep the squares in range: 1e30 squared is 1e60, far beyond a float's maximum.
  const double x = v.x, y = v.y, z = v.z;
  return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

D3DXMATRIX& MatrixIdentity(D3DXMATRIX& m) {
  // The old contents are not read, so m may arrive uninitialised.
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}
