// D3DX quaternion routines. A unit quaternion (v sin(a/2), cos(a/2)) is the rotation by a about
// v that D3DXMatrixRotationAxis makes.
#include <cmath>

#include "platform/d3dx8/d3dx8math.h"

// Makes, combines and interpolates quaternions stored as (x, y, z, w). Products follow the order
// of the matrix routines, the first operand being applied first, so rotations can be built either
// way with the same result. The routines copy their inputs before writing pOut, or finish reading
// them first, so the output may be one of the inputs.
FLOAT WINAPI D3DXQuaternionLength(CONST D3DXQUATERNION* pQ) {
  return std::sqrt(D3DXQuaternionDot(pQ, pQ));
}

D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION* pOut, CONST D3DXQUATERNION* pQ) {
  const D3DXQUATERNION q = *pQ;
  const FLOAT length = D3DXQuaternionLength(&q);
  // Written as a negated test so that a NaN length also ends in the zero quaternion.
  if (!(length > 0.0f)) {
    *pOut = D3DXQUATERNION(0, 0, 0, 0);
    return pOut;
  }
  *pOut = D3DXQUATERNION(q.x / length, q.y / length, q.z / length, q.w / length);
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionInverse(D3DXQUATERNION* pOut, CONST D3DXQUATERNION* pQ) {
  const D3DXQUATERNION q = *pQ;
  // The inverse is the conjugate over the squared length, not the length: (0, 0, 0, 2) has n = 4
  // and gives w = 0.5, and 2 * 0.5 = 1.
  const FLOAT n = D3DXQuaternionDot(&q, &q);
  if (!(n > 0.0f)) {
    *pOut = D3DXQUATERNION(0, 0, 0, 0);
    return pOut;
  }
  *pOut = D3DXQUATERNION(-q.x / n, -q.y / n, -q.z / n, q.w / n);
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION* pOut, CONST D3DXQUATERNION* q1,
                                              CONST D3DXQUATERNION* q2) {
  // The Hamilton product a b with a = q2, b = q1.
  const D3DXQUATERNION a = *q2, b = *q1;
  *pOut = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                         a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                         a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                         a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, CONST D3DXVECTOR3* pV, FLOAT angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, pV);
  // Half the angle, because a quaternion acts twice on the vector it rotates. A half turn about z
  // is (0, 0, 1, 0).
  const FLOAT s = std::sin(angle / 2);
  *pOut = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(angle / 2));
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, CONST D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  // The upper 3x3 part must be a pure rotation, without scale; its trace is then 4w² - 1.
  const FLOAT trace = m._11 + m._22 + m._33;
  D3DXQUATERNION q;
  // The largest of w, x, y, z is found first, so that the square root never takes a small number.
  if (trace > 0) {
    // s is 4w, so the differences of opposite elements divided by s give x, y and z. The identity
    // has trace 3, hence s = 4 and w = 1.
    const FLOAT s = std::sqrt(trace + 1) * 2;
    q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, s / 4);
  } else if (m._11 >= m._22 && m._11 >= m._33) {
    // Here s is 4x. A half turn about x has the diagonal 1, -1, -1, so s = 4 and x = 1. The next
    // two branches do the same for y and z.
    const FLOAT s = std::sqrt(1 + m._11 - m._22 - m._33) * 2;
    q = D3DXQUATERNION(s / 4, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
  } else if (m._22 >= m._33) {
    const FLOAT s = std::sqrt(1 + m._22 - m._11 - m._33) * 2;
    q = D3DXQUATERNION((m._12 + m._21) / s, s / 4, (m._23 + m._32) / s, (m._31 - m._13) / s);
  } else {
    const FLOAT s = std::sqrt(1 + m._33 - m._11 - m._22) * 2;
    q = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, s / 4, (m._12 - m._21) / s);
  }
  *pOut = q;
  return pOut;
}

D3DXQUATERNION* WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT yaw, FLOAT pitch,
                                                          FLOAT roll) {
  // As D3DXMatrixRotationYawPitchRoll: roll, then pitch, then yaw.
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  D3DXQUATERNION r, p, w;
  D3DXQuaternionRotationAxis(&r, &z, roll);
  D3DXQuaternionRotationAxis(&p, &x, pitch);
  D3DXQuaternionRotationAxis(&w, &y, yaw);
  D3DXQuaternionMultiply(pOut, &r, &p);
  // pOut is both input and output here, which relies on D3DXQuaternionMultiply copying its
  // operands first.
  return D3DXQuaternionMultiply(pOut, pOut, &w);
}

D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* pOut, CONST D3DXQUATERNION* q1,
                                           CONST D3DXQUATERNION* q2, FLOAT t) {
  const D3DXQUATERNION a = *q1;
  D3DXQUATERNION b = *q2;
  FLOAT cosine = D3DXQuaternionDot(&a, &b);
  if (cosine < 0) {  // the other way round is shorter
    // q and -q are the same rotation, so negating one end changes only the path taken.
    b = D3DXQUATERNION(-b.x, -b.y, -b.z, -b.w);
    cosine = -cosine;
  }
  FLOAT wa = 1 - t, wb = t;
  // Nearly parallel quaternions interpolate linearly, where the sine would lose its precision.
  if (cosine < 0.9999f) {
    // cosine lies in 0..0.9999 here, so acos is defined and sine is not zero. For cosine = 0 and t
    // = 0.5 both weights are 0.7071, which keeps unit length.
    const FLOAT angle = std::acos(cosine), sine = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  *pOut = D3DXQUATERNION(wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w);
  return pOut;
}
