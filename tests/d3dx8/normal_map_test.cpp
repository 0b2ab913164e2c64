// D3DXComputeNormalMap on small height fields with hand-computed normals.
#include <d3dx8.h>
#include <gtest/gtest.h>

#include "tests/d3dx8/memory_texture.h"

namespace {

// A height field in the alpha channel (colour channels set to noise that must be ignored).
void FillAlphaHeights(MemoryTexture& t, const std::vector<int>& alpha) {
  for (UINT y = 0; y < t.Height; ++y) {
    for (UINT x = 0; x < t.Width; ++x) t.SetTexel(x, y, (uint32_t(alpha[y * t.Width + x]) << 24) | 0x5A3C77u);
  }
}

// Encoded normals: 127 n + 128 rounded.
//   flat (0, 0, 1)                 -> 0xFF8080FF
//   amp 1, slope -1 in x: (-1, 0, 1)/sqrt2 -> r = round(38.20) = 38 (0x26), b = round(217.80) = 218 (0xDA)
//   amp 1, slope +1 in x: ( 1, 0, 1)/sqrt2 -> r = 218
//   amp 10, slope -10: (-10, 0, 1)/sqrt101 -> r = round(1.63) = 2, b = round(140.64) = 141 (0x8D)
constexpr uint32_t kFlat = 0xFF8080FF;

struct MapCase {
  const char* Name;
  UINT Width, Height;
  std::vector<int> Alpha;
  float Amplitude;
  std::vector<uint32_t> Expected;
};

TEST(D3DXComputeNormalMap, ComputesCentralDifferencesWithWrapping) {
  const MapCase cases[] = {
      // A single raised texel in a 3 x 3 field: its four neighbours slope away from it. The left
      // neighbour of column 0 is column 2 (wrapped), and so on.
      {"bump", 3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0}, 1.0f,
       {kFlat, 0xFF8026DA, kFlat,
        0xFF2680DA, kFlat, 0xFFDA80DA,
        kFlat, 0xFF80DADA, kFlat}},
      // One row of 4: texel 3's right neighbour is texel 0 (wrap); rows wrap onto themselves.
      {"row wraps", 4, 1, {255, 0, 0, 0}, 1.0f, {kFlat, 0xFFDA80DA, kFlat, 0xFF2680DA}},
      // The fonts' amplitude of 10.
      {"amplitude 10", 4, 1, {255, 0, 0, 0}, 10.0f, {kFlat, 0xFFFE808D, kFlat, 0xFF02808D}},
      // A single texel is its own neighbour everywhere: flat.
      {"1 x 1", 1, 1, {200}, 10.0f, {kFlat}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MemoryTexture src(c.Width, c.Height, D3DFMT_A8R8G8B8), dst(c.Width, c.Height, D3DFMT_A8R8G8B8);
    FillAlphaHeights(src, c.Alpha);
    ASSERT_EQ(D3DXComputeNormalMap(&dst, &src, nullptr, 0, D3DX_CHANNEL_ALPHA, c.Amplitude), D3D_OK);
    for (UINT y = 0; y < c.Height; ++y) {
      for (UINT x = 0; x < c.Width; ++x) {
        EXPECT_EQ(dst.Texel(x, y), c.Expected[y * c.Width + x]) << std::hex << "at " << x << "," << y;
      }
    }
    EXPECT_FALSE(src.Locked);
    EXPECT_FALSE(dst.Locked);
    // Row padding beyond the texels is left alone.
    EXPECT_EQ(dst.Bytes[c.Width * 4], 0xCD);
  }
}

TEST(D3DXComputeNormalMap, ReadsTheChosenChannel) {
  // Heights in red (value 255 at texel 0), with the alpha channel set to a misleading ramp.
  MemoryTexture src(4, 1, D3DFMT_A8R8G8B8), dst(4, 1, D3DFMT_A8R8G8B8);
  const uint32_t texels[4] = {0x00FF0000, 0x40000000, 0x80000000, 0xC0000000};
  for (UINT x = 0; x < 4; ++x) src.SetTexel(x, 0, texels[x]);
  ASSERT_EQ(D3DXComputeNormalMap(&dst, &src, nullptr, 0, D3DX_CHANNEL_RED, 1.0f), D3D_OK);
  EXPECT_EQ(dst.Texel(1, 0), 0xFFDA80DAu);
  EXPECT_EQ(dst.Texel(3, 0), 0xFF2680DAu);
}

TEST(D3DXComputeNormalMap, MayWriteOverItsSource) {
  MemoryTexture t(4, 1, D3DFMT_A8R8G8B8);
  FillAlphaHeights(t, {255, 0, 0, 0});
  ASSERT_EQ(D3DXComputeNormalMap(&t, &t, nullptr, 0, D3DX_CHANNEL_ALPHA, 1.0f), D3D_OK);
  EXPECT_EQ(t.Texel(0, 0), kFlat);
  EXPECT_EQ(t.Texel(1, 0), 0xFFDA80DAu);
  EXPECT_EQ(t.Texel(3, 0), 0xFF2680DAu);
}

TEST(D3DXComputeNormalMap, RefusesWhatItCannotDo) {
  MemoryTexture a8(4, 4, D3DFMT_A8R8G8B8), other(4, 4, D3DFMT_A8R8G8B8);
  MemoryTexture x8(4, 4, D3DFMT_X8R8G8B8), r5(4, 4, D3DFMT_R5G6B5), small(2, 4, D3DFMT_A8R8G8B8);
  struct Case {
    const char* Name;
    IDirect3DTexture8* Dst;
    IDirect3DTexture8* Src;
    DWORD Flags, Channel;
  };
  const Case cases[] = {
      {"null destination", nullptr, &a8, 0, D3DX_CHANNEL_ALPHA},
      {"null source", &other, nullptr, 0, D3DX_CHANNEL_ALPHA},
      {"X8R8G8B8 destination", &x8, &a8, 0, D3DX_CHANNEL_ALPHA},
      {"R5G6B5 source", &other, &r5, 0, D3DX_CHANNEL_ALPHA},
      {"sizes differ", &other, &small, 0, D3DX_CHANNEL_ALPHA},
      {"two channels", &other, &a8, 0, D3DX_CHANNEL_ALPHA | D3DX_CHANNEL_RED},
      {"no channel", &other, &a8, 0, 0},
      {"unknown flag", &other, &a8, 0x100, D3DX_CHANNEL_ALPHA},
  };
  const std::vector<uint8_t> before = other.Bytes;
  for (const Case& c : cases) {
    EXPECT_EQ(D3DXComputeNormalMap(c.Dst, c.Src, nullptr, c.Flags, c.Channel, 10.0f), D3DERR_INVALIDCALL)
        << c.Name;
  }
  EXPECT_EQ(other.Bytes, before);  // nothing written on refusal
}

TEST(D3DXComputeNormalMap, PassesOnALockFailure) {
  MemoryTexture src(2, 2, D3DFMT_A8R8G8B8), dst(2, 2, D3DFMT_A8R8G8B8);
  D3DLOCKED_RECT held;
  ASSERT_EQ(dst.LockRect(0, &held, nullptr, 0), D3D_OK);
  EXPECT_EQ(D3DXComputeNormalMap(&dst, &src, nullptr, 0, D3DX_CHANNEL_ALPHA, 1.0f), D3DERR_INVALIDCALL);
  EXPECT_FALSE(src.Locked);
}

}  // namespace
