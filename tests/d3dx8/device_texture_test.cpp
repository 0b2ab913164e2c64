// D3DXComputeNormalMap on textures made by the device, as the Dot3 font uses it.
#include <d3dx8.h>

#include <cstring>

#include "tests/d3d8/device_fixture.h"

namespace qm::test {
namespace {

class NormalMapOnDeviceTest : public DeviceTest {
 protected:
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, D3DFORMAT format) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(Device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    return t;
  }
  void WriteRow(IDirect3DTexture8* t, UINT y, const std::vector<uint32_t>& texels) {
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch, texels.data(), texels.size() * 4);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  }
  uint32_t ReadTexel(IDirect3DTexture8* t, UINT x, UINT y) {
    D3DLOCKED_RECT lr{};
    uint32_t v = 0;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + size_t(y) * lr.Pitch + x * 4, 4);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    return v;
  }
};

TEST_F(NormalMapOnDeviceTest, FillsTheNormalMapFromTheAlphaHeights) {
  // Two rows of four: a raised texel at (0, 0); the rows wrap onto each other vertically.
  IDirect3DTexture8* heights = MakeTexture(4, 2, D3DFMT_A8R8G8B8);
  IDirect3DTexture8* normals = MakeTexture(4, 2, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(heights && normals);
  WriteRow(heights, 0, {0xFF000000, 0, 0, 0});
  WriteRow(heights, 1, {0, 0, 0, 0});
  ASSERT_EQ(D3DXComputeNormalMap(normals, heights, nullptr, 0, D3DX_CHANNEL_ALPHA, 1.0f), D3D_OK);
  // (1, 0): slope +1 in x -> (1, 0, 1)/sqrt2 -> (218, 128, 218); (3, 0): -1 -> (38, 128, 218).
  // (0, 1): above and below are both (0, 0) (wrapped): no y slope; flat.
  // (0, 0): its own neighbours are all 0: flat.
  EXPECT_EQ(ReadTexel(normals, 0, 0), 0xFF8080FFu);
  EXPECT_EQ(ReadTexel(normals, 1, 0), 0xFFDA80DAu);
  EXPECT_EQ(ReadTexel(normals, 3, 0), 0xFF2680DAu);
  EXPECT_EQ(ReadTexel(normals, 0, 1), 0xFF8080FFu);
  heights->Release();
  normals->Release();
}

TEST_F(NormalMapOnDeviceTest, RefusesOtherFormatsAndSizes) {
  IDirect3DTexture8* a8 = MakeTexture(4, 4, D3DFMT_A8R8G8B8);
  IDirect3DTexture8* x8 = MakeTexture(4, 4, D3DFMT_X8R8G8B8);
  IDirect3DTexture8* a4 = MakeTexture(4, 4, D3DFMT_A4R4G4B4);
  IDirect3DTexture8* wide = MakeTexture(8, 4, D3DFMT_A8R8G8B8);
  ASSERT_TRUE(a8 && x8 && a4 && wide);
  EXPECT_EQ(D3DXComputeNormalMap(x8, a8, nullptr, 0, D3DX_CHANNEL_ALPHA, 10.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeNormalMap(a8, a4, nullptr, 0, D3DX_CHANNEL_ALPHA, 10.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeNormalMap(wide, a8, nullptr, 0, D3DX_CHANNEL_ALPHA, 10.0f), D3DERR_INVALIDCALL);
  a8->Release();
  x8->Release();
  a4->Release();
  wide->Release();
}

}  // namespace
}  // namespace qm::test
