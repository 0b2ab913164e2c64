// D3DX vector and matrix routines against hand-computed values.
#include <d3dx8.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Normalising is driven by a table of edge cases and checked once more in place. The matrix
// builders are compared element by element through ExpectMatrix, and the look-at view is also
// judged by where it sends two points. Points are row vectors multiplied from the left, so
// translation sits in the fourth row. The tests share no state and can run in any order.
struct NormalizeCase {
  D3DXVECTOR3 In, Expected;
};

TEST(D3DXVec3Normalize, GivesTheUnitVectorAndKeepsZero) {
  const NormalizeCase cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, 2}, {0, 0, 1}},
      {{-5, 0, 0}, {-1, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1e-30f, 0, 0}, {1, 0, 0}},         // no underflow to zero
      {{3e38f, 3e38f, 0}, {0.70710678f, 0.70710678f, 0}},  // no overflow to infinity
      {{NAN, 1, 0}, {0, 0, 0}},            // no direction: zero, never NaN out
  };
  for (const NormalizeCase& c : cases) {
    // Starts at a value no case expects, so a routine that returned early on zero or NaN without
    // writing its output would fail.
    D3DXVECTOR3 out(9, 9, 9);
    EXPECT_EQ(D3DXVec3Normalize(&out, &c.In), &out);
    EXPECT_FLOAT_EQ(out.x, c.Expected.x);
    EXPECT_FLOAT_EQ(out.y, c.Expected.y);
    EXPECT_FLOAT_EQ(out.z, c.Expected.z);
  }
}

TEST(D3DXVec3Normalize, WorksInPlace) {
  D3DXVECTOR3 v(0, 3, 4);
  // The length, 5 here, has to be taken before any component is overwritten.
  D3DXVec3Normalize(&v, &v);
  EXPECT_FLOAT_EQ(v.x, 0.0f);
  EXPECT_FLOAT_EQ(v.y, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
}

void ExpectMatrix(const D3DXMATRIX& m, const float (&expected)[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), expected[r][c], 1e-5f) << "row " << r << " col " << c;
  }
}

TEST(D3DXMatrixLookAtLH, BuildsTheDemoView) {
  // eye (0, -5, -10) looking at the origin, y up: z = (0, 1, 2)/sqrt5, x = (1, 0, 0),
  // y = z x x = (0, 2, -1)/sqrt5; the fourth row is -(x.eye, y.eye, z.eye) = (0, 0, 5 sqrt5).
  const D3DXVECTOR3 eye(0, -5, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMATRIX view;
  EXPECT_EQ(D3DXMatrixLookAtLH(&view, &eye, &at, &up), &view);
  const float a = 1 / std::sqrt(5.0f), b = 2 / std::sqrt(5.0f);
  const float expected[4][4] = {{1, 0, 0, 0}, {0, b, a, 0}, {0, -a, b, 0}, {0, 0, 5 * std::sqrt(5.0f), 1}};
  ExpectMatrix(view, expected);
}

TEST(D3DXMatrixLookAtLH, MapsTheEyeToTheOriginAndTheTargetOntoPlusZ) {
  const D3DXVECTOR3 eye(3, 2, 1), at(-1, 4, 6), up(0, 1, 0);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // Multiplies (x, y, z, 1) by the matrix; w is not computed because a view matrix leaves it at 1.
  auto transform = [&](const D3DXVECTOR3& p) {
    return D3DXVECTOR3(p.x * view(0, 0) + p.y * view(1, 0) + p.z * view(2, 0) + view(3, 0),
                       p.x * view(0, 1) + p.y * view(1, 1) + p.z * view(2, 1) + view(3, 1),
                       p.x * view(0, 2) + p.y * view(1, 2) + p.z * view(2, 2) + view(3, 2));
  };
  const D3DXVECTOR3 e = transform(eye), t = transform(at);
  EXPECT_NEAR(e.x, 0, 1e-5f);
  EXPECT_NEAR(e.y, 0, 1e-5f);
  EXPECT_NEAR(e.z, 0, 1e-5f);
  EXPECT_NEAR(t.x, 0, 1e-5f);
  EXPECT_NEAR(t.y, 0, 1e-5f);
  // The target lies (-4, 2, 5) from the eye, so its depth is sqrt(45), about 6.708.
  EXPECT_NEAR(t.z, std::sqrt(16.0f + 4 + 25), 1e-4f);
}

TEST(D3DXMatrixPerspectiveFovLH, BuildsTheProjection) {
  // fovy pi/2: ys = cot(pi/4) = 1; aspect 2: xs = 0.5; zn 1, zf 3: q = 1.5, -zn q = -1.5.
  D3DXMATRIX proj;
  EXPECT_EQ(D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2, 2.0f, 1.0f, 3.0f), &proj);
  // The 1 at the end of the third row copies view z into w: z = 1 gives 0 / 1 = 0, z = 3 gives 3 /
  // 3 = 1.
  const float expected[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.5f, 1}, {0, 0, -1.5f, 0}};
  ExpectMatrix(proj, expected);
}

TEST(D3DXMatrix, IndexesRowsAndColumnsAndMultiplies) {
  D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(a(0, 1), 2.0f);
  EXPECT_EQ(a(2, 3), 12.0f);
  // Named members count from one, so _43 is the element a(3, 2).
  EXPECT_EQ(a._43, 15.0f);
  const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ(a * identity, a);
  const D3DXVECTOR3 v = D3DXVECTOR3(1, 2, 3) * 2.0f - D3DXVECTOR3(1, 1, 1);
  EXPECT_EQ(v, D3DXVECTOR3(1, 3, 5));
  EXPECT_EQ(-v, D3DXVECTOR3(-1, -3, -5));
}

}  // namespace
