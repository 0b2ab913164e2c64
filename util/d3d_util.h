// D3DUtil: the device cursor (device_cursor.h) and small helpers that fill platform records for
// the scene: a light from one point, vectors, matrices and packed colours. They keep no state.
#pragma once

#include <d3d8.h>
#include <d3dx8.h>

#include "util/device_cursor.h"

// Clears the record, then: the given type, white diffuse (alpha 0), the point normalised as the
// direction, the point itself as the position, range 1000. Everything else stays zero.
void FillLight(D3DLIGHT8& light, D3DLIGHTTYPE type, float x, float y, float z);

D3DXVECTOR3 MakeVector3(float x, float y, float z);
D3DXVECTOR4 MakeVector4(float x, float y, float z, float w);
float Vector3Length(const D3DXVECTOR3& v);

// All zero but the diagonal; returns the same matrix for chaining.
D3DXMATRIX& MatrixIdentity(D3DXMATRIX& m);

// Components must already lie in 0..255; they are not masked.
constexpr D3DCOLOR PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
