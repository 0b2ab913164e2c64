/*
 * Checks the small Direct3D helpers for lights, vectors, matrices and packed colours by calling
 * each with fixed numbers and comparing the members of the result. The tests share no state and
 * can run in any order. Where a helper must overwrite a whole structure, the test first fills it
 * with a nonzero byte pattern, so that a member left unwritten shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "util/d3d_util.h"

namespace {

TEST(FillLight, DirectionNormalisedPositionKept) {
  D3DLIGHT8 light;
  FillLight(light, D3DLIGHT_DIRECTIONAL, 10.0f, -10.0f, 10.0f);
  // The vector (10, -10, 10) has length 10 * sqrt(3), so each normalised component is 1 / sqrt(3),
  // about 0.577, with its sign kept.
  const float third = 1.0f / std::sqrt(3.0f);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_NEAR(light.Direction.x, third, 1e-6f);
  EXPECT_NEAR(light.Direction.y, -third, 1e-6f);
  EXPECT_NEAR(light.Direction.z, third, 1e-6f);
  EXPECT_EQ(light.Position.x, 10.0f);
  EXPECT_EQ(light.Position.y, -10.0f);
  EXPECT_EQ(light.Position.z, 10.0f);
  EXPECT_EQ(light.Range, 1000.0f);
  EXPECT_EQ(light.Diffuse.r, 1.0f);
  EXPECT_EQ(light.Diffuse.g, 1.0f);
  EXPECT_EQ(light.Diffuse.b, 1.0f);
  EXPECT_EQ(light.Diffuse.a, 0.0f);
}

TEST(FillLight, ClearsEveryOtherMember) {
  D3DLIGHT8 light;
  // The pattern makes every float nonzero beforehand, so the zeros below can only come from
  // FillLight.
  std::memset(&light, 0x5A, sizeof(light));
  FillLight(light, D3DLIGHT_POINT, 1.0f, 2.0f, 3.0f);
  const float zeros[] = {light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a,
                         light.Ambient.r,  light.Ambient.g,  light.Ambient.b,  light.Ambient.a,
                         light.Falloff,    light.Attenuation0, light.Attenuation1, light.Attenuation2,
                         light.Theta,      light.Phi};
  for (float value : zeros) EXPECT_EQ(value, 0.0f);
}

TEST(Vector3Length, Cases) {
  EXPECT_EQ(Vector3Length(MakeVector3(3, 4, 0)), 5.0f);
  EXPECT_EQ(Vector3Length(MakeVector3(0, 0, 0)), 0.0f);
  EXPECT_NEAR(Vector3Length(MakeVector3(1, 1, 0)), std::sqrt(2.0f), 1e-7f);
}

TEST(MakeVector, StoresInOrder) {
  const D3DXVECTOR3 v3 = MakeVector3(1, 2, 3);
  EXPECT_EQ(v3.x, 1.0f);
  EXPECT_EQ(v3.y, 2.0f);
  EXPECT_EQ(v3.z, 3.0f);
  const D3DXVECTOR4 v4 = MakeVector4(1, 2, 3, 4);
  EXPECT_EQ(v4.x, 1.0f);
  EXPECT_EQ(v4.w, 4.0f);
}

TEST(MatrixIdentity, OverwritesEveryElementAndChains) {
  D3DXMATRIX m;
  std::memset(&m, 0x7F, sizeof(m));
  D3DXMATRIX& same = MatrixIdentity(m);
  // The returned reference must be the argument itself, not a copy, so that calls can be chained.
  EXPECT_EQ(&same, &m);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) EXPECT_EQ(m.m[row][col], row == col ? 1.0f : 0.0f);
}

// The first argument lands in the top byte and the last in the lowest: 136 is 0x88, and as third
// argument it fills bits 8 to 15.
TEST(PackArgb, Cases) {
  EXPECT_EQ(PackArgb(255, 255, 255, 0), 0xFFFFFF00u);
  EXPECT_EQ(PackArgb(255, 0, 0, 255), 0xFF0000FFu);
  EXPECT_EQ(PackArgb(0, 0, 136, 0), 0x00008800u);
}

}  // namespace
