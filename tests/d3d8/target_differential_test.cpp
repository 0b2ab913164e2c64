// REF and HAL drawing the same random scenes into render-target textures, render targets and an
// additional swap chain, through textures of every format: the pixels must be the same, byte for
// byte.
#include "device_fixture.h"

#include <cstring>
#include <vector>

namespace qm::test {
namespace {

// splitmix64: the same sequence on every machine.
class Rng {
 public:
  // Two generators built from the same seed give the same run of values; DrawScene relies on this
  // to hand both devices one scene.
  explicit Rng(uint64_t seed) : State(seed) {}
  uint32_t Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The result is bits 16 to 47 of the mixed 64-bit state; the cast drops what lies above them.
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
  }
  // n must not be 0, since it divides. The result runs from 0 to n - 1.
  uint32_t Below(uint32_t n) { return Next() % n; }
  // Both ends are reachable: 0 gives 0.0 and 0xFFFF gives exactly 1.0.
  float Unit() { return static_cast<float>(Next() & 0xFFFF) / 65535.0f; }

 private:
  uint64_t State;
};

// Scenes pick from this list by index, so adding, removing or reordering entries changes what a
// given seed draws.
constexpr D3DFORMAT TextureFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,   D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
    D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_R3G3B2,
    D3DFMT_A8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,   D3DFMT_P8,
    D3DFMT_V8U8,     D3DFMT_L6V5U5,   D3DFMT_DXT1,     D3DFMT_DXT3,   D3DFMT_DXT5,
};
// DrawScene indexes this with Below(4), so the length and that number have to change together.
constexpr D3DFORMAT TargetFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
// Indexed with Below(6) in DrawScene; the same tie between length and number holds here.
constexpr D3DFORMAT DepthFormats[] = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};

// One device and what a scene draws with on it.
class SceneDevice : public DeviceTest {
 public:
  explicit SceneDevice(D3DDEVTYPE type) { DeviceType = type; }
  void Open() { SetUp(); }
  void Close() { TearDown(); }
  IDirect3DDevice8* D() { return Device; }
  // googletest's TestBody is pure virtual; the empty body lets a fixture be created as a plain
  // object, so one test can own two devices.
  void TestBody() override {}
};

// Draws scene `seed` on a device into a target made the way `targetKind` says and returns the
// target's bytes, rows packed.
std::vector<uint8_t> DrawScene(IDirect3DDevice8* device, uint64_t seed, int targetKind) {
  // The sequence restarts in each call, so the values match between devices only while both calls
  // take the same path and consume the same count. Failures are reported with EXPECT because
  // ASSERT cannot be used in a function that returns a value; a missing target yields an empty
  // vector.
  Rng rng(seed);
  // Width is 24 to 63 and height 16 to 39, so many targets have sizes that are not powers of two.
  const UINT w = 24 + rng.Below(40), h = 16 + rng.Below(24);
  const D3DFORMAT targetFormat = TargetFormats[rng.Below(4)];
  IDirect3DTexture8* targetTexture = nullptr;
  IDirect3DSurface8* target = nullptr;
  IDirect3DSwapChain8* chain = nullptr;
  std::vector<uint8_t> bytes;
  if (targetKind == 0) {
    EXPECT_EQ(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, targetFormat, D3DPOOL_DEFAULT, &targetTexture), D3D_OK);
    if (!targetTexture) return bytes;
    targetTexture->GetSurfaceLevel(0, &target);
  } else if (targetKind == 1) {
    EXPECT_EQ(device->CreateRenderTarget(w, h, targetFormat, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
  } else {
    D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(3), w, h);
    // The chain gets X8R8G8B8 where A8R8G8B8 was picked. Both take four bytes a pixel, so the row
    // size worked out from targetFormat further down still fits.
    pp.BackBufferFormat = targetFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : targetFormat;
    EXPECT_EQ(device->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
    if (chain) chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &target);
  }
  if (!target) return bytes;
  IDirect3DSurface8* depth = nullptr;
  const bool useDepth = rng.Below(2);
  if (useDepth) {
    EXPECT_EQ(device->CreateDepthStencilSurface(w, h, DepthFormats[rng.Below(6)], D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  }
  IDirect3DSurface8* back = nullptr;
  device->GetRenderTarget(&back);
  EXPECT_EQ(device->SetRenderTarget(target, depth), D3D_OK);
  // The depth flag goes in only with a depth surface bound, as clearing a depth buffer that is not
  // there fails the call.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), rng.Next() | (rng.Next() << 16), 1.0f, 0), D3D_OK);

  // A texture of a random format filled with random bytes (and a palette for P8).
  const D3DFORMAT textureFormat = TextureFormats[rng.Below(sizeof(TextureFormats) / sizeof(TextureFormats[0]))];
  IDirect3DTexture8* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, textureFormat, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT lr;
  if (texture && SUCCEEDED(texture->LockRect(0, &lr, nullptr, 0))) {
    // An 8 x 8 level of a DXT format is stored as two rows of 4 x 4 blocks, so only two rows of
    // pitch bytes exist to be written.
    const UINT rows = (textureFormat == D3DFMT_DXT1 || textureFormat == D3DFMT_DXT3 || textureFormat == D3DFMT_DXT5) ? 2 : 8;
    for (UINT y = 0; y < rows; ++y)
      for (int x = 0; x < lr.Pitch; ++x) static_cast<uint8_t*>(lr.pBits)[y * lr.Pitch + x] = static_cast<uint8_t>(rng.Next());
    texture->UnlockRect(0);
  }
  PALETTEENTRY palette[256];
  // Filled for each format, not just P8, so the count of random values used here does not depend
  // on the texture.
  for (PALETTEENTRY& e : palette) e = {static_cast<BYTE>(rng.Next()), static_cast<BYTE>(rng.Next()), static_cast<BYTE>(rng.Next()), 0};
  device->SetPaletteEntries(0, palette);
  device->SetCurrentTexturePalette(0);

  device->SetVertexShader(FontFvf);
  device->SetTexture(0, texture);
  const DWORD ops[] = {D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTOP_MODULATE2X, D3DTOP_ADD};
  // COLORARG1 is left at its default, the texture, so SELECTARG1 shows the texture alone and the
  // other three mix it with the vertex colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, ops[rng.Below(4)]);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  const DWORD filter = rng.Below(2) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
  // The values 1 to 5 are the addressing modes from D3DTADDRESS_WRAP to D3DTADDRESS_MIRRORONCE.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, 1 + rng.Below(5));
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, 1 + rng.Below(5));
  device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, rng.Next() | (rng.Next() << 16));
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, rng.Below(2));
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_DITHERENABLE, rng.Below(2));
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, depth ? D3DZB_TRUE : D3DZB_FALSE);

  // Two to seven triangles, three vertices each.
  std::vector<FontVertex> v(3 * (2 + rng.Below(6)));
  for (FontVertex& p : v) {
    // Positions run from -0.2 to 1.2 times the target size (for w = 40, from -8 to 48), so
    // triangles cross the edges and need clipping. Texture coordinates run from -1 to 2, which
    // brings the addressing modes into play.
    p = {rng.Unit() * w * 1.4f - 0.2f * w, rng.Unit() * h * 1.4f - 0.2f * h, rng.Unit(), 1.0f,
         rng.Next() | (rng.Next() << 16), rng.Unit() * 3 - 1, rng.Unit() * 3 - 1};
  }
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(v.size() / 3), v.data(), sizeof(FontVertex)), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  if (chain) {
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // The old target is bound again first, so the scene's target is no longer in use by the device
  // when it is locked and released.
  EXPECT_EQ(device->SetRenderTarget(back, nullptr), D3D_OK);
  if (SUCCEEDED(target->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
    // Only the pixels of a row are kept, without the padding up to the pitch, so devices with
    // different pitches still compare equal.
    const size_t row = w * (targetFormat == D3DFMT_R5G6B5 || targetFormat == D3DFMT_X1R5G5B5 ? 2 : 4);
    for (UINT y = 0; y < h; ++y) {
      const uint8_t* p = static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch;
      bytes.insert(bytes.end(), p, p + row);
    }
    target->UnlockRect();
  }
  device->SetTexture(0, nullptr);
  if (texture) texture->Release();
  if (depth) depth->Release();
  back->Release();
  target->Release();
  if (targetTexture) targetTexture->Release();
  if (chain) chain->Release();
  return bytes;
}

TEST(TargetDifferential, RefAndHalDrawTheSameIntoEveryKindOfTarget) {
  SceneDevice ref(D3DDEVTYPE_REF), hal(D3DDEVTYPE_HAL);
  ref.Open();
  hal.Open();
  for (uint64_t seed = 1; seed <= 90; ++seed) {
    // Thirty seeds go to each kind: seed 1 draws into a render target, seed 2 into a swap chain,
    // seed 3 into a texture.
    const int kind = static_cast<int>(seed % 3);
    const std::vector<uint8_t> a = DrawScene(ref.D(), seed, kind);
    const std::vector<uint8_t> b = DrawScene(hal.D(), seed, kind);
    // Two empty results would compare equal, so a scene that failed to draw has to be caught here.
    ASSERT_FALSE(a.empty()) << "seed " << seed;
    ASSERT_EQ(a.size(), b.size()) << "seed " << seed;
    // Ends at a.size() when nothing differs; otherwise it is the index of the first differing
    // byte, a shorter report than two whole images.
    size_t first = 0;
    while (first < a.size() && a[first] == b[first]) ++first;
    EXPECT_EQ(first, a.size()) << "seed " << seed << " (target kind " << kind << "): first difference at byte " << first;
  }
  hal.Close();
  ref.Close();
}

}  // namespace
}  // namespace qm::test
