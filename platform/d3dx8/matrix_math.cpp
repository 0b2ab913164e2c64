// D3DX matrix routines: products, inverses, the transforms and the view and projection matrices.
#include <cmath>
#include <utility>

#include "platform/d3dx8/d3dx8math.h"

// Builds, combines and inverts 4x4 matrices for row vectors: translation sits in the fourth row,
// and a product a * b applies a first. The builders write through pOut and return it, so calls can
// be nested. D3DXMatrixInverse and D3DXMatrixDeterminant share one elimination done in double, and
// D3DXMatrixRotationYawPitchRoll is composed from the axis rotations. Projections map depth to
// 0..1; the LH perspective forms put +z into w, the RH ones -z. Only D3DXMatrixLookAtLH and
// D3DXMatrixPerspectiveFovLH test pOut for null.
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, CONST D3DXVECTOR3* pEye,
                                      CONST D3DXVECTOR3* pAt, CONST D3DXVECTOR3* pUp) {
  if (!pOut || !pEye || !pAt || !pUp) return pOut;
  const D3DXVECTOR3 eye = *pEye;
  D3DXVECTOR3 x, y, z;
  // View +z runs from the eye to the target. With the eye at (0, 0, -5), the target at the origin
  // and up (0, 1, 0), the axes stay x, y, z and the last row moves the origin to z = 5.
  const D3DXVECTOR3 forward = *pAt - eye;
  D3DXVec3Normalize(&z, &forward);
  // pUp need not be perpendicular to the view direction, but it must not be parallel to it: the
  // cross product would be zero and give no x axis.
  D3DXVec3Cross(&x, pUp, &z);
  D3DXVec3Normalize(&x, &x);
  // z and x are already perpendicular unit vectors, so y needs no normalising.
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
  // Cotangent of half the vertical angle: fovy = pi/2 gives ys = 1, and an Aspect of 4/3 then
  // gives xs = 0.75.
  const FLOAT ys = 1.0f / std::tan(fovy / 2.0f);
  const FLOAT xs = ys / Aspect;
  // Chosen so that z = zn gives depth 0 and z = zf gives 1 after the divide by w = z. With zn = 1
  // and zf = 101, q is 1.01, and z = 101 gives (102.01 - 1.01) / 101 = 1. zn and zf must differ.
  const FLOAT q = zf / (zf - zn);
  *pOut = D3DXMATRIX(xs, 0.0f, 0.0f, 0.0f,
                     0.0f, ys, 0.0f, 0.0f,
                     0.0f, 0.0f, q, 1.0f,
                     0.0f, 0.0f, -zn * zf / (zf - zn), 0.0f);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}

BOOL WINAPI D3DXMatrixIsIdentity(CONST D3DXMATRIX* pM) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return *pM == identity;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, CONST D3DXMATRIX* a, CONST D3DXMATRIX* b) {
  *pOut = *a * *b;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* pOut, CONST D3DXMATRIX* pM) {
  // The copy allows pOut == pM; without it m[0][1] would be overwritten before m[1][0] is filled
  // from it.
  const D3DXMATRIX m = *pM;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = m.m[j][i];
  return pOut;
}

namespace {

// Gauss-Jordan elimination with partial pivoting, in double; false for a singular matrix.
bool Invert(CONST D3DXMATRIX& matrix, double inverse[4][4], double* determinant) {
  // The matrix on the left, the identity on the right. Row operations that turn the left half into
  // the identity turn the right half into the inverse.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = matrix.m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  double det = 1.0;
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Only an exact zero counts as singular, so a nearly singular matrix still gets an inverse.
    // The inverse array is left unwritten here.
    if (a[pivot][col] == 0.0) {
      *determinant = 0.0;
      return false;
    }
    if (pivot != col) {
      for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[pivot][j]);
      // Each row swap flips the sign of the determinant.
      det = -det;
    }
    // The determinant is the product of the pivots, so it is taken before the row is scaled to
    // make its pivot 1.
    det *= a[col][col];
    const double inv = 1.0 / a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // Saved first, because the loop below sets a[r][col] itself to zero. Rows above the pivot
      // are cleared too, so no back substitution is needed.
      const double f = a[r][col];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) inverse[i][j] = a[i][j + 4];
  *determinant = det;
  return std::isfinite(det);
}

}  // namespace

FLOAT WINAPI D3DXMatrixDeterminant(CONST D3DXMATRIX* pM) {
  double inverse[4][4], det;
  // The result can be ignored, since det is set on both paths and is 0 for a singular matrix.
  Invert(*pM, inverse, &det);
  return static_cast<FLOAT>(det);
}

D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, CONST D3DXMATRIX* pM) {
  double inverse[4][4], det;
  const bool invertible = Invert(*pM, inverse, &det);
  // Stored before the singular case returns, so the caller gets the determinant even when the
  // result is null. pOut is then untouched.
  if (pDeterminant) *pDeterminant = static_cast<FLOAT>(det);
  if (!invertible) return nullptr;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = static_cast<FLOAT>(inverse[i][j]);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT angle) {
  // A positive angle turns +y towards +z: at pi/2 the second row is (0, 0, 1).
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT angle) {
  // A positive angle turns +z towards +x, hence the minus sign in the first row.
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT angle) {
  const FLOAT c = std::cos(angle), s = std::sin(angle);
  *pOut = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* pOut, CONST D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 a;
  // The formula below is a rotation only for a unit axis. For (0, 0, 1) it reduces to the matrix
  // of D3DXMatrixRotationZ.
  D3DXVec3Normalize(&a, pV);
  const FLOAT c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  *pOut = D3DXMATRIX(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y, 0,
                     t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x, 0,
                     t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c, 0,
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, CONST D3DXQUATERNION* pQ) {
  // The quaternion must have unit length; it is not normalised here. (0, 0, 0.7071, 0.7071) gives
  // the first row (0, 1, 0), a quarter turn about z.
  const FLOAT x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
  *pOut = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                     2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                     2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT yaw, FLOAT pitch, FLOAT roll) {
  D3DXMATRIX r, p, y;
  D3DXMatrixRotationZ(&r, roll);
  D3DXMatrixRotationX(&p, pitch);
  D3DXMatrixRotationY(&y, yaw);
  *pOut = r * p * y;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixLookAtRH(D3DXMATRIX* pOut, CONST D3DXVECTOR3* pEye, CONST D3DXVECTOR3* pAt,
                                      CONST D3DXVECTOR3* pUp) {
  // A left-handed view looking the other way, with x mirrored: the rows come out the same.
  const D3DXVECTOR3 eye = *pEye;
  // View +z points from the target back to the eye, so what lies in front of the camera has
  // negative z.
  const D3DXVECTOR3 away = eye - *pAt;
  D3DXVECTOR3 x, y, z;
  D3DXVec3Normalize(&z, &away);
  D3DXVec3Cross(&x, pUp, &z);
  D3DXVec3Normalize(&x, &x);
  D3DXVec3Cross(&y, &z, &x);
  *pOut = D3DXMATRIX(x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f,
                     -D3DXVec3Dot(&x, &eye), -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1.0f);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf) {
  // Depth still runs 0..1, but for z from -zn to -zf, and w = -z stays positive in front of the
  // camera.
  const FLOAT ys = 1.0f / std::tan(fovy / 2.0f), xs = ys / Aspect;
  *pOut = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
  return pOut;
}

// w and h are the size of the view volume at the near plane: x = w / 2 at z = zn gives zn, which
// the divide by w = z turns into 1.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0,
                     zn * zf / (zn - zf), 0);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0,
                     zn * zf / (zn - zf), 0);
  return pOut;
}

// The third-row offsets are multiplied by z, so they survive the perspective divide and put x = l
// at -1 and x = r at 1 on the near plane. With l = -r and b = -t they vanish.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t,
                                                    FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0, 0, 2 * zn / (t - b), 0, 0, (l + r) / (l - r),
                     (t + b) / (b - t), zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
  return pOut;
}

// w stays 1, so size does not depend on distance; depth is (z - zn) / (zf - zn).
D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1);
  return pOut;
}

// Without a perspective divide the offsets go in the fourth row. l = 0 and r = 640 give x / 320 -
// 1, so 0 maps to -1 and 640 to 1.
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                              FLOAT zf) {
  *pOut = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, (l + r) / (l - r),
                     (t + b) / (b - t), zn / (zn - zf), 1);
  return pOut;
}
