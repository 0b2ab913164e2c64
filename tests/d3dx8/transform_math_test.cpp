// D3DX matrix, vector, plane and quaternion routines: each against what it must mean (a point
// moved where the transform says, inverses undoing, quaternions and matrices agreeing).
#include <d3dx8.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the D3DX math routines against hand-worked points and against each other, so that two
// routes to one result must agree. Rotations are built per axis, from an arbitrary axis and
// through a quaternion, then compared as matrices. Projections and views are judged by where known
// points land, and inverses by whether they cancel the original. The ExpectNear overloads and
// Moved carry much of the comparison; exact equality is kept for results that small binary
// fractions represent without rounding.
void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Taking p by value lets the transform write over its own input without touching the caller's
// vector. D3DXVec3TransformCoord divides by the resulting w, so this serves perspective matrices
// as well as affine ones.
D3DXVECTOR3 Moved(const D3DXMATRIX& m, D3DXVECTOR3 p) {
  D3DXVec3TransformCoord(&p, &p, &m);
  return p;
}

struct RotationCase {
  const char* Name;
  // The three single-axis builders share this signature, which lets one loop run them all.
  D3DXMATRIX* (*Rotate)(D3DXMATRIX*, FLOAT);
  D3DXVECTOR3 Axis, From, To;  // a quarter turn takes From to To
};

TEST(D3DXMatrixRotation, AQuarterTurnTurnsEachAxisTheLeftHandedWay) {
  const RotationCase cases[] = {
      {"x", D3DXMatrixRotationX, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"y", D3DXMatrixRotationY, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"z", D3DXMatrixRotationZ, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
  };
  const float quarter = D3DX_PI / 2;
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.Name);
    D3DXMATRIX m, axis, fromQuaternion;
    c.Rotate(&m, quarter);
    ExpectNear(Moved(m, c.From), c.To);
    // The same turn built from the axis vector, and below from a quaternion, must give the same
    // matrix element by element, not just move one point alike.
    D3DXMatrixRotationAxis(&axis, &c.Axis, quarter);
    ExpectNear(axis, m);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &c.Axis, quarter);
    D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
    ExpectNear(fromQuaternion, m);
  }
}

TEST(D3DXMatrix, YawPitchRollIsRollThenPitchThenYawAndQuaternionsAgree) {
  const float yaw = 0.7f, pitch = -0.4f, roll = 1.9f;
  D3DXMATRIX m, r, p, y;
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  D3DXMatrixRotationZ(&r, roll);
  D3DXMatrixRotationX(&p, pitch);
  D3DXMatrixRotationY(&y, yaw);
  // D3DX treats points as row vectors, so the leftmost factor acts first: roll about z, then pitch
  // about x, then yaw about y.
  ExpectNear(m, r * p * y);
  D3DXQUATERNION q, back;
  D3DXQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
  D3DXMATRIX fromQuaternion;
  D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
  ExpectNear(fromQuaternion, m);
  D3DXQuaternionRotationMatrix(&back, &m);
  // The same rotation, possibly with every sign flipped.
  const float sign = back.w * q.w < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
  EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
  EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
  EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
}

TEST(D3DXMatrix, InverseUndoesATransformAndRefusesASingularOne) {
  D3DXMATRIX s, r, t, m, inverse, identity;
  D3DXMatrixScaling(&s, 2, 3, 0.5f);
  const D3DXVECTOR3 axis(1, 2, 3);
  D3DXMatrixRotationAxis(&r, &axis, 0.8f);
  D3DXMatrixTranslation(&t, 4, -5, 6);
  // Scale first, then rotate, then translate. The mixed order matters to the inverse, since these
  // matrices do not commute.
  D3DXMatrixMultiply(&m, &s, &r);
  m *= t;
  FLOAT det = 0;
  ASSERT_EQ(D3DXMatrixInverse(&inverse, &det, &m), &inverse);
  // The determinant is the product of the scales, 2 * 3 * 0.5 = 3; rotation and translation each
  // contribute a factor of 1.
  EXPECT_NEAR(det, 3.0f, 1e-4f);
  EXPECT_NEAR(D3DXMatrixDeterminant(&m), 3.0f, 1e-4f);
  D3DXMatrixIdentity(&identity);
  ExpectNear(m * inverse, identity);
  EXPECT_TRUE(D3DXMatrixIsIdentity(&identity));
  EXPECT_FALSE(D3DXMatrixIsIdentity(&m));
  D3DXMATRIX singular;
  // A zero y scale flattens space onto a plane, so the determinant is 0 and no inverse exists.
  D3DXMatrixScaling(&singular, 1, 0, 1);
  // Preset to a known value so that the comparison after the failed inverse shows the output was
  // not written.
  D3DXMATRIX untouched = identity;
  EXPECT_EQ(D3DXMatrixInverse(&untouched, &det, &singular), nullptr);
  EXPECT_EQ(det, 0.0f);
  ExpectNear(untouched, identity);
  D3DXMATRIX transposed;
  // Translation sits in the fourth row, so transposing carries the 4 from _41 to _14 and the 0
  // from _14 to _41.
  D3DXMatrixTranspose(&transposed, &t);
  EXPECT_EQ(transposed._14, 4.0f);
  EXPECT_EQ(transposed._41, 0.0f);
}

struct ProjectionCase {
  const char* Name;
  D3DXMATRIX Matrix;
  D3DXVECTOR3 Near, Far;  // corners of the view volume that must land at z = 0 and z = 1
  D3DXVECTOR3 NearAt, FarAt;
};

TEST(D3DXMatrix, ProjectionsTakeTheirViewVolumeToTheUnitCube) {
  D3DXMATRIX fovRh, lh, rh, offCenter, orthoLh, orthoRh, orthoOffCenter;
  D3DXMatrixPerspectiveFovRH(&fovRh, D3DX_PI / 2, 2.0f, 1, 10);
  // Width 4 and height 2 are measured at the near plane, z = 1, giving the corner (2, 1). At z =
  // 10 the volume is ten times as wide, hence (20, 10) in the table.
  D3DXMatrixPerspectiveLH(&lh, 4, 2, 1, 10);
  D3DXMatrixPerspectiveRH(&rh, 4, 2, 1, 10);
  D3DXMatrixPerspectiveOffCenterLH(&offCenter, 0, 4, -1, 1, 1, 10);
  // Orthographic volumes do not widen with depth, so the far corners keep x and y within 2 and 1.
  D3DXMatrixOrthoLH(&orthoLh, 4, 2, 1, 10);
  D3DXMatrixOrthoRH(&orthoRh, 4, 2, 1, 10);
  D3DXMatrixOrthoOffCenterLH(&orthoOffCenter, 0, 4, -1, 1, 1, 10);
  // The table holds copies of the matrices, so they must all be built before it.
  const ProjectionCase cases[] = {
      // Field of view 90 degrees, aspect 2: at z = -1 the top edge is y = 1, the right x = 2.
      {"fov rh", fovRh, {2, 1, -1}, {0, 0, -10}, {1, 1, 0}, {0, 0, 1}},
      {"lh", lh, {2, 1, 1}, {-20, -10, 10}, {1, 1, 0}, {-1, -1, 1}},
      {"rh", rh, {2, 1, -1}, {-20, -10, -10}, {1, 1, 0}, {-1, -1, 1}},
      {"off centre lh", offCenter, {0, -1, 1}, {40, 10, 10}, {-1, -1, 0}, {1, 1, 1}},
      {"ortho lh", orthoLh, {2, 1, 1}, {-2, -1, 10}, {1, 1, 0}, {-1, -1, 1}},
      {"ortho rh", orthoRh, {2, 1, -1}, {-2, -1, -10}, {1, 1, 0}, {-1, -1, 1}},
      {"ortho off centre lh", orthoOffCenter, {0, -1, 1}, {4, 1, 10}, {-1, -1, 0}, {1, 1, 1}},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectNear(Moved(c.Matrix, c.Near), c.NearAt);
    ExpectNear(Moved(c.Matrix, c.Far), c.FarAt);
  }
}

TEST(D3DXMatrix, LookAtRightHandedPutsTheTargetOnTheNegativeZAxis) {
  const D3DXVECTOR3 eye(1, 2, 3), at(1, 2, -7), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtRH(&view, &eye, &at, &up);
  // The eye is at z = 3 and the target at z = -7, so the target lies 10 units ahead, which is -z
  // in a right-handed view.
  ExpectNear(Moved(view, at), {0, 0, -10});
  // One unit to the eye's side along +x stays +x, which catches a mirrored side axis.
  ExpectNear(Moved(view, {2, 2, 3}), {1, 0, 0});
}

TEST(D3DXVec3, TransformsLengthsAndComponentwiseBounds) {
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  const D3DXVECTOR3 v(1, 1, 1);
  D3DXVECTOR3 normal;
  D3DXVec3TransformNormal(&normal, &v, &t);  // directions ignore translation
  ExpectNear(normal, v);
  D3DXVECTOR4 h;
  // The vector is taken with w = 1, so unlike the normal above it picks up the translation: (1+1,
  // 1+2, 1+3, 1).
  D3DXVec3Transform(&h, &v, &t);
  EXPECT_EQ(h, D3DXVECTOR4(2, 3, 4, 1));
  // Chosen for a whole-number length: 9 + 16 + 144 = 169, whose root is 13.
  const D3DXVECTOR3 a(3, -4, 12);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&a), 13.0f);
  EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 169.0f);
  D3DXVECTOR3 lo, hi, mid;
  D3DXVec3Minimize(&lo, &a, &v);
  D3DXVec3Maximize(&hi, &a, &v);
  D3DXVec3Lerp(&mid, &a, &v, 0.5f);
  EXPECT_EQ(lo, D3DXVECTOR3(1, -4, 1));
  EXPECT_EQ(hi, D3DXVECTOR3(3, 1, 12));
  EXPECT_EQ(mid, D3DXVECTOR3(2, -1.5f, 6.5f));
}

TEST(D3DXPlane, FromPointsIntersectAndTransform) {
  const D3DXVECTOR3 p1(0, 0, 2), p2(1, 0, 2), p3(0, 1, 2);
  D3DXPLANE plane;
  D3DXPlaneFromPoints(&plane, &p1, &p2, &p3);
  EXPECT_EQ(plane, D3DXPLANE(0, 0, 1, -2));  // (p2 - p1) x (p3 - p1) = +z
  for (const D3DXVECTOR3* p : {&p1, &p2, &p3}) EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&plane, p), 0.0f);
  // The line from a to b crosses the plane z = 2 half way; the one from a to parallel stays at z =
  // 0 and never meets it.
  const D3DXVECTOR3 a(1, 1, 0), b(1, 1, 4), parallel(2, 1, 0);
  D3DXVECTOR3 hit;
  ASSERT_EQ(D3DXPlaneIntersectLine(&hit, &plane, &a, &b), &hit);
  EXPECT_EQ(hit, D3DXVECTOR3(1, 1, 2));
  EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &plane, &a, &parallel), nullptr);
  // The normal has length 4, and normalizing divides the distance by it too: -8 / 4 = -2.
  D3DXPLANE scaled(0, 0, 4, -8), unit;
  D3DXPlaneNormalize(&unit, &scaled);
  EXPECT_EQ(unit, plane);
  // Moving the plane up by 3: transform by the inverse transpose of the translation.
  D3DXMATRIX t, inverse, inverseTranspose;
  D3DXMatrixTranslation(&t, 0, 0, 3);
  D3DXMatrixInverse(&inverse, nullptr, &t);
  D3DXMatrixTranspose(&inverseTranspose, &inverse);
  D3DXPLANE moved;
  // The result is (0, 0, 1, -5), the plane z = 5, so a point with z = 5 lies on it whatever its x
  // and y.
  D3DXPlaneTransform(&moved, &plane, &inverseTranspose);
  const D3DXVECTOR3 onMoved(5, -7, 5);
  EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&moved, &onMoved), 0.0f);
  const D3DXVECTOR4 h(0, 0, 5, 1);
  EXPECT_FLOAT_EQ(D3DXPlaneDot(&moved, &h), 0.0f);
}

TEST(D3DXQuaternion, ProductsInversesAndSlerp) {
  const D3DXVECTOR3 z(0, 0, 1), x(1, 0, 0);
  D3DXQUATERNION a, b, ab;
  D3DXQuaternionRotationAxis(&a, &z, 0.5f);
  D3DXQuaternionRotationAxis(&b, &x, 1.2f);
  D3DXQuaternionMultiply(&ab, &a, &b);  // a, then b
  D3DXMATRIX ma, mb, mab;
  D3DXMatrixRotationQuaternion(&ma, &a);
  D3DXMatrixRotationQuaternion(&mb, &b);
  D3DXMatrixRotationQuaternion(&mab, &ab);
  // The quaternion product and the matrix product take their factors in the same order, first
  // rotation on the left.
  ExpectNear(mab, ma * mb);
  D3DXQUATERNION inverse, product, identity;
  D3DXQuaternionInverse(&inverse, &ab);
  D3DXQuaternionMultiply(&product, &ab, &inverse);
  D3DXQuaternionIdentity(&identity);
  EXPECT_NEAR(product.w, 1.0f, 1e-6f);
  EXPECT_NEAR(product.x, 0.0f, 1e-6f);
  D3DXQUATERNION conjugate;
  D3DXQuaternionConjugate(&conjugate, &ab);
  // For a unit quaternion the inverse equals the conjugate; the length check below confirms that
  // ab is one.
  EXPECT_NEAR(conjugate.x, inverse.x, 1e-6f);
  EXPECT_NEAR(D3DXQuaternionLength(&ab), 1.0f, 1e-6f);
  // Half way from no turn to a turn of 1.0 about z is a turn of 0.5; the far way round of the
  // target is taken the short way.
  D3DXQUATERNION full, half, expected, negated(-a.x, -a.y, -a.z, -a.w);
  D3DXQuaternionRotationAxis(&full, &z, 1.0f);
  D3DXQuaternionSlerp(&half, &identity, &full, 0.5f);
  EXPECT_NEAR(half.z, a.z, 1e-6f);
  EXPECT_NEAR(half.w, a.w, 1e-6f);
  // Weight 1 lands on the target itself. The negated target has a negative dot product with
  // identity, so its sign is flipped and w comes out as +cos(0.25), not -cos(0.25).
  D3DXQuaternionSlerp(&expected, &identity, &negated, 1.0f);
  EXPECT_NEAR(expected.w, a.w, 1e-6f);
  D3DXQUATERNION zero(0, 0, 0, 0), normalized;
  // A zero quaternion has no direction; the result must stay zero rather than become a division by
  // zero.
  D3DXQuaternionNormalize(&normalized, &zero);
  EXPECT_EQ(normalized, zero);
}

}  // namespace
