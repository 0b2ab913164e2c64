// Textures of every format as the device samples them, palettes, render targets (surfaces and
// render-target textures) and depth-stencil surfaces, on both device types.
#include "device_fixture.h"

#include "platform/d3d8/texel_decode.h"

#include <cstring>
#include <vector>

namespace qm::test {
namespace {

// Each TEST_P below runs once per device type, from the list at the end of the file, with stage 0
// set to show the texture unmixed.
class TextureResourceTest : public DeviceTest, public ::testing::WithParamInterface<D3DDEVTYPE> {
 protected:
  void SetUp() override {
    // The type is set before the base SetUp runs, so that it is in place by the time the base
    // class works.
    DeviceType = GetParam();
    DeviceTest::SetUp();
    ASSERT_EQ(Device->SetVertexShader(FontFvf), D3D_OK);
    // With the first argument at its default, the texture, the vertex colour has no part in the
    // result until UseDiffuse is called.
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
  }

  // A quad over pixels [x, x + w) x [y, y + h), texel for pixel at point sampling.
  void DrawQuad(float x, float y, float w, float h, DWORD color = 0xFFFFFFFF, float z = 0.5f) {
    // Direct3D 8 puts pixel centres at whole coordinates, so the edges are moved by half a pixel.
    // For an 8-texel texture at x = 4 the left edge is 3.5, pixel 4 lies 0.5 inside it, and u is
    // 0.5 / 8, the centre of texel 0. Both triangles run clockwise on the screen, which the
    // default culling keeps.
    const FontVertex v[6] = {
        {x - 0.5f, y + h - 0.5f, z, 1, color, 0, 1}, {x - 0.5f, y - 0.5f, z, 1, color, 0, 0},
        {x + w - 0.5f, y + h - 0.5f, z, 1, color, 1, 1}, {x + w - 0.5f, y - 0.5f, z, 1, color, 1, 0},
        {x + w - 0.5f, y + h - 0.5f, z, 1, color, 1, 1}, {x - 0.5f, y - 0.5f, z, 1, color, 0, 0},
    };
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(FontVertex)), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
  }

  // This lasts until COLOROP is set again: a test that draws a texture afterwards has to return to
  // SELECTARG1 itself.
  void UseDiffuse() {
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
  }

  // Fills level 0 with bytes from a simple generator; returns them as stored.
  std::vector<uint8_t> FillLevel(IDirect3DTexture8* t, UINT rows, UINT rowBytes, uint32_t seed) {
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // The copy is laid out with the lock's pitch. A caller that decodes it with the row's byte
    // count as pitch relies on the two being equal.
    std::vector<uint8_t> bytes(static_cast<size_t>(lr.Pitch) * rows);
    for (uint8_t& b : bytes) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
    // Only rowBytes of each row reach the texture; bytes past them stay in the returned copy
    // alone.
    for (UINT y = 0; y < rows; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, bytes.data() + y * lr.Pitch, rowBytes);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    return bytes;
  }

  static const PALETTEENTRY* Palette(int variant) {
    static PALETTEENTRY p[2][256];
    for (int i = 0; i < 256; ++i) {
      // The casts wrap: entry 86 has green 258 - 256 = 2. Entry 10, which later tests use, is
      // 0x0A1EF5 in variant 0 and 0xF5030A in variant 1.
      p[0][i] = {static_cast<BYTE>(i), static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), 0};
      p[1][i] = {static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 3), static_cast<BYTE>(i), 0};
    }
    // The pointer leads to static storage shared by all callers, so nobody frees it. variant must
    // be 0 or 1.
    return p[variant];
  }
};

TEST_P(TextureResourceTest, EveryTextureFormatSamplesAsItsDecodedTexels) {
  struct Case {
    D3DFORMAT Format;
    int RowBytes;  // bytes of a row of texels (or of blocks) of an 8 x 8 level
    UINT Rows;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 32, 8}, {D3DFMT_X8R8G8B8, 32, 8}, {D3DFMT_R8G8B8, 24, 8},
      {D3DFMT_R5G6B5, 16, 8},   {D3DFMT_X1R5G5B5, 16, 8}, {D3DFMT_A1R5G5B5, 16, 8},
      {D3DFMT_A4R4G4B4, 16, 8}, {D3DFMT_X4R4G4B4, 16, 8}, {D3DFMT_A8R3G3B2, 16, 8},
      {D3DFMT_R3G3B2, 8, 8},    {D3DFMT_A8, 8, 8},        {D3DFMT_L8, 8, 8},
      {D3DFMT_A8L8, 16, 8},     {D3DFMT_A4L4, 8, 8},      {D3DFMT_P8, 8, 8},
      {D3DFMT_V8U8, 16, 8},     {D3DFMT_L6V5U5, 16, 8},   {D3DFMT_DXT1, 16, 2},
      {D3DFMT_DXT2, 32, 2},     {D3DFMT_DXT3, 32, 2},     {D3DFMT_DXT4, 32, 2},
      {D3DFMT_DXT5, 32, 2},
  };
  // Palette 3 rather than 0, so a device that ignored the current palette number would fail the P8
  // case.
  ASSERT_EQ(Device->SetPaletteEntries(3, Palette(0)), D3D_OK);
  ASSERT_EQ(Device->SetCurrentTexturePalette(3), D3D_OK);
  for (const Case& c : cases) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, c.Format, D3DPOOL_MANAGED, &t), D3D_OK) << c.Format;
    D3DSURFACE_DESC desc;
    ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
    // For DXT formats Rows counts rows of blocks: DXT1 at 8 x 8 is 16 * 2 = 32 bytes.
    EXPECT_EQ(desc.Size, static_cast<UINT>(c.RowBytes) * c.Rows) << c.Format;
    // The format's number seeds the bytes, so formats do not share a pattern.
    const std::vector<uint8_t> bytes = FillLevel(t, c.Rows, static_cast<UINT>(c.RowBytes), c.Format);
    ASSERT_EQ(Device->SetTexture(0, t), D3D_OK);
    DrawQuad(4, 4, 8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The expected value comes from the decoder, whose own results are pinned by the texel
        // tests. Alpha is masked off because only colour is read back from the back buffer.
        const uint32_t expected =
            qm::d3d8::DecodeTexel(c.Format, bytes.data(), c.RowBytes, x, y, Palette(0)) & 0xFFFFFF;
        ASSERT_EQ(Pixel(4 + x, 4 + y), expected) << "format " << c.Format << " texel " << x << ", " << y;
      }
    // Unbinding comes before the release so the device keeps no hold on the texture into the next
    // format.
    ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);
    t->Release();
  }
}

TEST_P(TextureResourceTest, WritesAndPaletteChangesReachTheNextDraw) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &t), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // Rows are set one at a time because the pitch may be larger than the four bytes used.
  for (int y = 0; y < 4; ++y) std::memset(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, 10, 4);
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  ASSERT_EQ(Device->SetPaletteEntries(0, Palette(0)), D3D_OK);
  ASSERT_EQ(Device->SetCurrentTexturePalette(0), D3D_OK);
  ASSERT_EQ(Device->SetTexture(0, t), D3D_OK);
  DrawQuad(0, 0, 4, 4);
  // Index 10 of variant 0: red 10, green 3 * 10 = 30, blue 255 - 10 = 245.
  EXPECT_EQ(Pixel(1, 1), 0x0A1EF5u);
  // New entries in the current palette.
  ASSERT_EQ(Device->SetPaletteEntries(0, Palette(1)), D3D_OK);
  // The texture has not been touched since the last draw, so colours converted then and kept
  // without regard to the palette would show here.
  DrawQuad(0, 0, 4, 4);
  EXPECT_EQ(Pixel(1, 1), 0xF5030Au);
  // Another palette made current.
  ASSERT_EQ(Device->SetPaletteEntries(1, Palette(0)), D3D_OK);
  // Palette 1 holds the entries palette 0 had at first, so the pixel must return to its first
  // colour.
  ASSERT_EQ(Device->SetCurrentTexturePalette(1), D3D_OK);
  DrawQuad(0, 0, 4, 4);
  EXPECT_EQ(Pixel(1, 1), 0x0A1EF5u);
  // New texels.
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // One byte at row 1, column 1 is changed. Index 20 gives 20, 60, 235, which is 0x143CEB, and the
  // pixel beside it must keep its colour.
  static_cast<uint8_t*>(lr.pBits)[lr.Pitch + 1] = 20;
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  DrawQuad(0, 0, 4, 4);
  EXPECT_EQ(Pixel(1, 1), 0x143CEBu);
  EXPECT_EQ(Pixel(2, 1), 0x0A1EF5u);
  ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);
  t->Release();
}

TEST_P(TextureResourceTest, MipmappedTexturesSampleTheLevelTheirScalePicks) {
  D3DCAPS8 caps;
  ASSERT_EQ(Device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP);
  EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT);
  EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR);
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS);
  ASSERT_EQ(Device->SetPaletteEntries(0, Palette(0)), D3D_OK);
  ASSERT_EQ(Device->SetCurrentTexturePalette(0), D3D_OK);
  // Mip filtering is off by default, and then only the most detailed level would be sampled.
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT), D3D_OK);
  // Stored as sampled (A8R8G8B8) and decoded level by level (L8, P8): every byte of level l is
  // LevelByte(l), so the quad of 8 >> l pixels shows that level's one colour.
  auto levelByte = [](UINT l) { return static_cast<uint8_t>(0x25 + 0x30 * l); };
  // The levels hold 0x25, 0x55, 0x85 and 0xB5, far enough apart that a blend or a neighbouring
  // level cannot pass for the right one.
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_L8, D3DFMT_P8}) {
    IDirect3DTexture8* t = nullptr;
    // A level count of 0 asks for the full chain: 8, 4, 2 and 1 texels wide, four levels.
    ASSERT_EQ(Device->CreateTexture(8, 8, 0, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    ASSERT_EQ(t->GetLevelCount(), 4u);
    for (UINT l = 0; l < 4; ++l) {
      D3DLOCKED_RECT lr;
      ASSERT_EQ(t->LockRect(l, &lr, nullptr, 0), D3D_OK);
      std::memset(lr.pBits, levelByte(l), static_cast<size_t>(lr.Pitch) * (8 >> l));
      ASSERT_EQ(t->UnlockRect(l), D3D_OK);
    }
    auto colour = [&](UINT l) {
      // Four equal bytes serve as one texel of any of the three formats, whether it reads one byte
      // or four.
      const uint8_t texel[4] = {levelByte(l), levelByte(l), levelByte(l), levelByte(l)};
      return qm::d3d8::DecodeTexel(format, texel, 4, 0, 0, Palette(0)) & 0xFFFFFF;
    };
    ASSERT_EQ(Device->SetTexture(0, t), D3D_OK);
    for (UINT l = 0; l < 4; ++l) {
      // Squeezing 8 texels into 8 >> l pixels gives 2^l texels per pixel, the scale at which level
      // l is picked. Two pixels, for example, means a scale of 4 and level 2.
      const float size = static_cast<float>(8 >> l);
      DrawQuad(20, 20, size, size);
      EXPECT_EQ(Pixel(20, 20), colour(l)) << "format " << format << " level " << l;
    }
    // SetLOD keeps the more detailed levels from being sampled.
    EXPECT_EQ(t->SetLOD(2), 0u);
    // At this size level 0 would be chosen by scale; the limit moves the choice to level 2.
    DrawQuad(20, 20, 8, 8);
    EXPECT_EQ(Pixel(20, 20), colour(2)) << "format " << format << " at LOD 2";
    // Without this the limit would still hold, and the draw at level 1's scale below would sample
    // level 2.
    t->SetLOD(0);
    // A level written after a draw reaches the next one.
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(1, &lr, nullptr, 0), D3D_OK);
    // Level 1 has four rows. It gets level 3's byte, a colour that level 1 did not show before, so
    // a stale copy is told from a fresh one.
    std::memset(lr.pBits, levelByte(3), static_cast<size_t>(lr.Pitch) * 4);
    ASSERT_EQ(t->UnlockRect(1), D3D_OK);
    DrawQuad(20, 20, 4, 4);
    EXPECT_EQ(Pixel(20, 20), colour(3)) << "format " << format << " after writing level 1";
    ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);
    t->Release();
  }
}

TEST_P(TextureResourceTest, PalettesAreCheckedAndKept) {
  PALETTEENTRY read[256];
  UINT current = 0;
  EXPECT_EQ(Device->GetCurrentTexturePalette(&current), D3D_OK);
  EXPECT_EQ(current, 0xFFFFu);  // none yet
  // A palette number has no entries until they are set, and until then it can neither be read nor
  // made current.
  EXPECT_EQ(Device->GetPaletteEntries(5, read), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetCurrentTexturePalette(5), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetPaletteEntries(5, nullptr), D3DERR_INVALIDCALL);
  // 0xFFFF is the number reported when no palette is current, so it cannot name one.
  EXPECT_EQ(Device->SetPaletteEntries(0xFFFF, Palette(0)), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->GetCurrentTexturePalette(nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(Device->SetPaletteEntries(5, Palette(1)), D3D_OK);
  ASSERT_EQ(Device->GetPaletteEntries(5, read), D3D_OK);
  // The whole structure must come back, flags byte included.
  EXPECT_EQ(std::memcmp(read, Palette(1), sizeof(read)), 0);
  ASSERT_EQ(Device->SetCurrentTexturePalette(5), D3D_OK);
  EXPECT_EQ(Device->GetCurrentTexturePalette(&current), D3D_OK);
  // The same number that was refused earlier is accepted now that its entries exist.
  EXPECT_EQ(current, 5u);
}

TEST_P(TextureResourceTest, BlockTexturesLockWholeBlocks) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(Device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t), D3D_OK);
  EXPECT_EQ(t->GetLevelCount(), 4u);
  // Edges must fall on multiples of four. The block at (4, 4) starts one row of blocks, 16 bytes,
  // and one block, 8 bytes, into the level. The refused rectangles start at 2 or end at 6, inside
  // a block.
  struct Case {
    RECT Rect;
    HRESULT Expected;
    size_t Offset;  // from the start of the level
  } cases[] = {
      {{4, 4, 8, 8}, D3D_OK, 16 + 8},
      {{0, 0, 4, 4}, D3D_OK, 0},
      {{2, 0, 4, 4}, D3DERR_INVALIDCALL, 0},
      {{0, 0, 6, 4}, D3DERR_INVALIDCALL, 0},
  };
  D3DLOCKED_RECT whole;
  // This lock is only for the level's base address, against which the offsets are measured after
  // it has been unlocked.
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(whole.Pitch, 16);
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  for (const Case& c : cases) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, &c.Rect, 0), c.Expected);
    // A refused lock leaves nothing to unlock.
    if (c.Expected != D3D_OK) continue;
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits) - static_cast<uint8_t*>(whole.pBits),
              static_cast<ptrdiff_t>(c.Offset));
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  }
  // The 2 x 2 and 1 x 1 levels still hold a whole block, and lock whole.
  D3DSURFACE_DESC desc;
  ASSERT_EQ(t->GetLevelDesc(3, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Size, 8u);
  // The right edge of 1 is no multiple of four, but it is the level's own edge, so the rectangle
  // covers all there is.
  const RECT one = {0, 0, 1, 1};
  D3DLOCKED_RECT lr;
  EXPECT_EQ(t->LockRect(3, &lr, &one, 0), D3D_OK);
  EXPECT_EQ(t->UnlockRect(3), D3D_OK);
  t->Release();
}

TEST_P(TextureResourceTest, DrawingIntoARenderTargetTextureAndSamplingIt) {
  IDirect3DTexture8* target = nullptr;
  // Render-target usage is only allowed in the default pool.
  ASSERT_EQ(Device->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Device->GetRenderTarget(&back), D3D_OK);

  ASSERT_EQ(Device->SetRenderTarget(level, nullptr), D3D_OK);
  D3DVIEWPORT8 vp;
  ASSERT_EQ(Device->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.Width, 16u);  // the viewport follows the new target
  EXPECT_EQ(vp.Height, 8u);
  IDirect3DSurface8* current = nullptr;
  // GetRenderTarget adds a reference with each call, which is why the pointer is released right
  // after the comparison.
  ASSERT_EQ(Device->GetRenderTarget(&current), D3D_OK);
  EXPECT_EQ(current, level);
  current->Release();
  // The pointer starts as a value that is not null, so the test can tell that the failing call
  // cleared it.
  IDirect3DSurface8* noDepth = reinterpret_cast<IDirect3DSurface8*>(1);
  EXPECT_EQ(Device->GetDepthStencilSurface(&noDepth), D3DERR_NOTFOUND);
  EXPECT_EQ(noDepth, nullptr);

  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  UseDiffuse();
  // The right half turns green and the left half keeps the clear colour, so a mirrored or shifted
  // result would show.
  DrawQuad(8, 0, 8, 8, 0xFF00FF00);

  // Back to the back buffer, and the texture drawn onto it.
  ASSERT_EQ(Device->SetRenderTarget(back, nullptr), D3D_OK);
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // UseDiffuse left the stage showing the vertex colour, which would hide the texture.
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
  ASSERT_EQ(Device->SetTexture(0, target), D3D_OK);
  DrawQuad(20, 10, 16, 8);
  // The quad covers columns 20 to 35 and rows 10 to 17. Its left half ends at 27 and the green
  // begins at 28; column 19 lies outside and keeps the black of the clear.
  EXPECT_EQ(Pixel(20, 10), 0x102030u);
  EXPECT_EQ(Pixel(27, 17), 0x102030u);
  EXPECT_EQ(Pixel(28, 10), 0x00FF00u);
  EXPECT_EQ(Pixel(35, 17), 0x00FF00u);
  EXPECT_EQ(Pixel(19, 10), 0x000000u);
  ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);

  // The device held the texture while it was the target; it is the application's again.
  level->Release();
  back->Release();
  EXPECT_EQ(target->Release(), 0u);
}

TEST_P(TextureResourceTest, RenderTargetsAndDepthSurfacesOfEveryFormat) {
  const D3DFORMAT depths[] = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
  const D3DFORMAT colours[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Device->GetRenderTarget(&back), D3D_OK);
  UseDiffuse();
  ASSERT_EQ(Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
  for (D3DFORMAT cf : colours) {
    for (D3DFORMAT df : depths) {
      IDirect3DSurface8* rt = nullptr;
      IDirect3DSurface8* ds = nullptr;
      // Made lockable, because the result is read through LockRect on the target itself.
      ASSERT_EQ(Device->CreateRenderTarget(8, 8, cf, D3DMULTISAMPLE_NONE, TRUE, &rt), D3D_OK);
      ASSERT_EQ(Device->CreateDepthStencilSurface(8, 8, df, D3DMULTISAMPLE_NONE, &ds), D3D_OK);
      D3DSURFACE_DESC desc;
      ASSERT_EQ(ds->GetDesc(&desc), D3D_OK);
      EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DEPTHSTENCIL));
      EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
      D3DLOCKED_RECT lr;
      EXPECT_EQ(ds->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
      ASSERT_EQ(Device->SetRenderTarget(rt, ds), D3D_OK);
      // These three formats have stencil bits; on the others a stencil clear must be refused.
      const bool stencil = df == D3DFMT_D15S1 || df == D3DFMT_D24S8 || df == D3DFMT_D24X4S4;
      EXPECT_EQ(Device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0xFF), stencil ? D3D_OK : D3DERR_INVALIDCALL);
      ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
      // A near quad, then a far one over it: the far one is hidden where the near one is.
      DrawQuad(0, 0, 4, 8, 0xFFFF0000, 0.25f);
      DrawQuad(0, 0, 8, 8, 0xFF0000FF, 0.75f);
      ASSERT_EQ(rt->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      // Row 2 is addressed here, so the decoder gets y = 0 and needs no pitch. Pure red and blue
      // come through the 16-bit formats without loss.
      const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + 2 * lr.Pitch;
      const uint32_t nearTexel = qm::d3d8::DecodeTexel(cf, row, 0, 1, 0, nullptr) & 0xFFFFFF;
      const uint32_t farTexel = qm::d3d8::DecodeTexel(cf, row, 0, 6, 0, nullptr) & 0xFFFFFF;
      ASSERT_EQ(rt->UnlockRect(), D3D_OK);
      EXPECT_EQ(nearTexel, 0xFF0000u) << cf << " " << df;
      EXPECT_EQ(farTexel, 0x0000FFu) << cf << " " << df;
      // While they live, Reset is refused.
      D3DPRESENT_PARAMETERS pp = Params;
      EXPECT_EQ(Device->Reset(&pp), D3DERR_INVALIDCALL);
      // Binding the back buffer with no depth makes the device drop both surfaces; only then can
      // the releases below return 0.
      ASSERT_EQ(Device->SetRenderTarget(back, nullptr), D3D_OK);
      EXPECT_EQ(rt->Release(), 0u);
      EXPECT_EQ(ds->Release(), 0u);
    }
  }
  // The reference to the back buffer is given up before the Reset that has to succeed.
  back->Release();
  D3DPRESENT_PARAMETERS pp = Params;
  EXPECT_EQ(Device->Reset(&pp), D3D_OK);
}

TEST_P(TextureResourceTest, BadTargetsAreRefusedAndChangeNothing) {
  IDirect3DSurface8* back = nullptr;
  // Kept to compare with the target after the refused calls.
  ASSERT_EQ(Device->GetRenderTarget(&back), D3D_OK);
  IDirect3DTexture8* plain = nullptr;
  ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &plain), D3D_OK);
  IDirect3DSurface8* plainLevel = nullptr;
  ASSERT_EQ(plain->GetSurfaceLevel(0, &plainLevel), D3D_OK);
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &image), D3D_OK);
  IDirect3DSurface8* small = nullptr;
  // At 8 x 8 it is smaller than the 16 x 16 target below, which one of the refusals depends on.
  ASSERT_EQ(Device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &small), D3D_OK);
  IDirect3DSurface8* rt = nullptr;
  ASSERT_EQ(Device->CreateRenderTarget(16, 16, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, FALSE, &rt), D3D_OK);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(rt->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // made unlockable

  // A level of a texture made without render-target usage cannot be a target. The next calls try
  // an image surface as target, a depth surface as target, and a colour surface as depth.
  EXPECT_EQ(Device->SetRenderTarget(plainLevel, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetRenderTarget(image, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetRenderTarget(small, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetRenderTarget(rt, rt), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetRenderTarget(rt, small), D3DERR_INVALIDCALL);  // smaller than the target
  IDirect3DSurface8* current = nullptr;
  ASSERT_EQ(Device->GetRenderTarget(&current), D3D_OK);
  // After five refusals the device must still draw where it drew before.
  EXPECT_EQ(current, back);
  current->Release();

  IDirect3DSurface8* s = nullptr;
  // In turn: a format that cannot be a target, a zero width, a sample count that is not supported,
  // and a null result pointer.
  EXPECT_EQ(Device->CreateRenderTarget(8, 8, D3DFMT_A4R4G4B4, D3DMULTISAMPLE_NONE, TRUE, &s), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateRenderTarget(0, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &s), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_3_SAMPLES, FALSE, &s), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateDepthStencilSurface(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, &s), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateDepthStencilSurface(8, 8, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, &s), D3DERR_INVALIDCALL);
  // s began as null, so this also shows that none of the refused calls stored a surface.
  EXPECT_EQ(s, nullptr);

  rt->Release();
  small->Release();
  image->Release();
  plainLevel->Release();
  plain->Release();
  back->Release();
}

// Surfaces filled with texel (x, y) = x + 16 y in every byte of A8R8G8B8 pixels.
IDirect3DSurface8* NumberedImage(IDirect3DDevice8* device, UINT w, UINT h) {
  // The caller owns the surface and releases it. Numbers are unique while w is at most 16: pixel
  // (2, 1) holds 18, and an 8 x 8 image ends at 7 + 16 * 7 = 119.
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(device->CreateImageSurface(w, h, D3DFMT_A8R8G8B8, &s), D3D_OK);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = x + 16 * y;
  EXPECT_EQ(s->UnlockRect(), D3D_OK);
  return s;
}

// Pixels are read as 32 bits whatever the surface's format, so it suits only four-byte formats
// that can be locked. The top byte is returned too, so expected values include it.
uint32_t ReadPixel(IDirect3DSurface8* s, int x, int y) {
  D3DLOCKED_RECT lr;
  EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
  s->UnlockRect();
  return p;
}

TEST_P(TextureResourceTest, CopyRectsCopiesWithoutStretchingAndRefusesWhatDoesNotFit) {
  IDirect3DSurface8* src = NumberedImage(Device, 8, 8);
  IDirect3DSurface8* dst = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &dst), D3D_OK);
  // The 2 x 1 rectangle goes to (5, 0), so (1, 1) and (2, 1) arrive at columns 5 and 6 and column
  // 7 stays 0. The second moves by (-6, 0), bringing (7, 7) to (1, 7).
  const RECT rects[2] = {{1, 1, 3, 2}, {6, 6, 8, 8}};
  const POINT points[2] = {{5, 0}, {0, 6}};
  ASSERT_EQ(Device->CopyRects(src, rects, 2, dst, points), D3D_OK);
  EXPECT_EQ(ReadPixel(dst, 5, 0), 1u + 16u);
  EXPECT_EQ(ReadPixel(dst, 6, 0), 2u + 16u);
  EXPECT_EQ(ReadPixel(dst, 7, 0), 0u);
  EXPECT_EQ(ReadPixel(dst, 1, 7), 7u + 16u * 7u);
  // Null points keep each rectangle where it is; null rectangles copy everything.
  ASSERT_EQ(Device->CopyRects(src, rects, 1, dst, nullptr), D3D_OK);
  EXPECT_EQ(ReadPixel(dst, 2, 1), 2u + 16u);
  ASSERT_EQ(Device->CopyRects(src, nullptr, 0, dst, nullptr), D3D_OK);
  EXPECT_EQ(ReadPixel(dst, 4, 4), 4u + 64u);

  IDirect3DSurface8* other = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &other), D3D_OK);
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(Device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  IDirect3DSurface8* depth2 = nullptr;
  ASSERT_EQ(Device->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth2), D3D_OK);
  // The right edge of 9 is one past the surface.
  const RECT outside = {4, 4, 9, 8};
  const RECT empty = {2, 2, 2, 4};
  // The first rectangle is two wide, so placed at (7, 7) it would reach column 9.
  const POINT over = {7, 7};
  struct Bad {
    const char* Name;
    IDirect3DSurface8 *From, *To;
    const RECT* Rects;
    UINT Count;
    const POINT* Points;
  } bad[] = {
      {"same surface", src, src, nullptr, 0, nullptr},
      {"formats differ", src, other, nullptr, 0, nullptr},
      {"depth surfaces", depth, depth2, nullptr, 0, nullptr},
      {"null source", nullptr, dst, nullptr, 0, nullptr},
      {"rectangle outside the source", src, dst, &outside, 1, nullptr},
      {"empty rectangle", src, dst, &empty, 1, nullptr},
      {"destination outside", src, dst, rects, 1, &over},
      {"rectangles but no count", src, dst, rects, 0, points},
  };
  // dst has been written by the copies above. This surface still holds zeros and takes its place
  // in the refused calls, so a stray write can be seen.
  IDirect3DSurface8* fresh = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &fresh), D3D_OK);
  for (const Bad& b : bad) {
    IDirect3DSurface8* to = b.To == dst ? fresh : b.To;
    EXPECT_EQ(Device->CopyRects(b.From, b.Rects, b.Count, to, b.Points), D3DERR_INVALIDCALL) << b.Name;
  }
  // The second rectangle does not fit: the first is not copied either.
  const RECT firstFitsSecondNot[2] = {{0, 0, 2, 2}, {0, 0, 9, 1}};
  // All rectangles are checked before the first is copied. Source pixel (1, 1) holds 17, so the 0
  // read below shows that the first one was held back.
  EXPECT_EQ(Device->CopyRects(src, firstFitsSecondNot, 2, fresh, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(ReadPixel(fresh, 1, 1), 0u);
  for (IDirect3DSurface8* s : {src, dst, other, depth, depth2, fresh}) s->Release();
}

TEST_P(TextureResourceTest, UpdateTextureCopiesTheDirtyRegionIntoEveryLevel) {
  IDirect3DTexture8* sys = nullptr;
  IDirect3DTexture8* vid = nullptr;
  // The source has the full chain of four levels and the destination only two. Equal top sizes are
  // enough; the levels the destination has are the ones checked.
  ASSERT_EQ(Device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys), D3D_OK);
  ASSERT_EQ(Device->CreateTexture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &vid), D3D_OK);
  auto fill = [&](IDirect3DTexture8* t, UINT level, uint32_t value) {
    D3DSURFACE_DESC desc;
    ASSERT_EQ(t->GetLevelDesc(level, &desc), D3D_OK);
    D3DLOCKED_RECT lr;
    // Writing without marking the texture dirty leaves the dirty region to be controlled by the
    // test itself.
    ASSERT_EQ(t->LockRect(level, &lr, nullptr, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = value;
    ASSERT_EQ(t->UnlockRect(level), D3D_OK);
  };
  // Goes through the level's surface and releases it each time, so the texture's count is back
  // where it was after each read.
  auto read = [&](IDirect3DTexture8* t, UINT level, int x, int y) {
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(t->GetSurfaceLevel(level, &s), D3D_OK);
    const uint32_t p = ReadPixel(s, x, y);
    s->Release();
    return p;
  };
  // A new texture is dirty as a whole.
  fill(sys, 0, 0x11);
  fill(sys, 1, 0x22);
  ASSERT_EQ(Device->UpdateTexture(sys, vid), D3D_OK);
  EXPECT_EQ(read(vid, 0, 7, 7), 0x11u);
  EXPECT_EQ(read(vid, 1, 3, 3), 0x22u);
  // Nothing dirty: nothing copied.
  fill(sys, 0, 0x33);
  fill(sys, 1, 0x44);
  // The first update used up the dirty region, and the two fills above did not add to it, so the
  // old values must stay.
  ASSERT_EQ(Device->UpdateTexture(sys, vid), D3D_OK);
  EXPECT_EQ(read(vid, 0, 0, 0), 0x11u);
  // A dirty rectangle on level 0, and its scaled rectangle on level 1.
  const RECT dirty = {4, 4, 6, 6};
  ASSERT_EQ(sys->AddDirtyRect(&dirty), D3D_OK);
  ASSERT_EQ(Device->UpdateTexture(sys, vid), D3D_OK);
  EXPECT_EQ(read(vid, 0, 4, 4), 0x33u);
  EXPECT_EQ(read(vid, 0, 5, 5), 0x33u);
  EXPECT_EQ(read(vid, 0, 3, 4), 0x11u);
  EXPECT_EQ(read(vid, 0, 6, 6), 0x11u);
  EXPECT_EQ(read(vid, 1, 2, 2), 0x44u);
  EXPECT_EQ(read(vid, 1, 1, 1), 0x22u);
  // A lock marks its rectangle dirty.
  D3DLOCKED_RECT lr;
  const RECT corner = {0, 0, 1, 1};
  // No flag is given here, unlike in fill, so the lock itself adds its rectangle to the dirty
  // region.
  ASSERT_EQ(sys->LockRect(0, &lr, &corner, 0), D3D_OK);
  *static_cast<uint32_t*>(lr.pBits) = 0x55;
  ASSERT_EQ(sys->UnlockRect(0), D3D_OK);
  ASSERT_EQ(Device->UpdateTexture(sys, vid), D3D_OK);
  EXPECT_EQ(read(vid, 0, 0, 0), 0x55u);
  // The source holds 0x33 at this place; the old 0x11 shows that the copy stopped at the locked
  // texel.
  EXPECT_EQ(read(vid, 0, 1, 1), 0x11u);

  IDirect3DTexture8* other = nullptr;
  ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &other), D3D_OK);
  IDirect3DTexture8* managed = nullptr;
  ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  EXPECT_EQ(Device->UpdateTexture(sys, other), D3DERR_INVALIDCALL);    // sizes differ
  EXPECT_EQ(Device->UpdateTexture(sys, managed), D3DERR_INVALIDCALL);  // not the default pool
  EXPECT_EQ(Device->UpdateTexture(vid, sys), D3DERR_INVALIDCALL);      // the wrong way round
  EXPECT_EQ(Device->UpdateTexture(nullptr, vid), D3DERR_INVALIDCALL);
  // One texture cannot be both ends of the copy, and this one is in the default pool, not in
  // system memory.
  EXPECT_EQ(Device->UpdateTexture(vid, vid), D3DERR_INVALIDCALL);
  for (IDirect3DTexture8* t : {sys, vid, other, managed}) t->Release();
}

TEST_P(TextureResourceTest, AvailableTextureMemoryCountsWhatLives) {
  EXPECT_EQ(Device->GetAvailableTextureMem(), 511u << 20);  // 512 MiB less the back buffer
  qm::seams::SetTextureMemoryBudget(size_t(16) << 20);
  const UINT before = Device->GetAvailableTextureMem();
  // 16 MiB less a small back buffer is just under 16, and the fraction is cut off.
  EXPECT_EQ(before, 15u << 20);  // whole megabytes
  IDirect3DTexture8* big = nullptr;
  ASSERT_EQ(Device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big), D3D_OK);
  // 1024 * 1024 * 4 bytes is 4 MiB, so 15 falls to 11.
  EXPECT_EQ(Device->GetAvailableTextureMem(), 11u << 20);
  IDirect3DSurface8* rt = nullptr;
  ASSERT_EQ(Device->CreateRenderTarget(1024, 512, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, FALSE, &rt), D3D_OK);
  // 1024 * 512 * 2 bytes is 1 MiB more.
  EXPECT_EQ(Device->GetAvailableTextureMem(), 10u << 20);
  // Beyond what is left, default-pool resources are refused as out of video memory; managed
  // ones are not (they live in system memory and are brought in as needed).
  IDirect3DTexture8* more[4] = {};
  // Four textures of 2 MiB bring the use to 13 MiB and the back buffer, leaving a little under 3
  // MiB: too little for either 4 MiB request that follows.
  for (IDirect3DTexture8*& t : more)
    ASSERT_EQ(Device->CreateTexture(1024, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
  IDirect3DTexture8* refused = nullptr;
  EXPECT_EQ(Device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &refused), D3DERR_OUTOFVIDEOMEMORY);
  IDirect3DSurface8* refusedTarget = nullptr;
  EXPECT_EQ(Device->CreateRenderTarget(1024, 1024, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &refusedTarget), D3DERR_OUTOFVIDEOMEMORY);
  IDirect3DTexture8* managed = nullptr;
  EXPECT_EQ(Device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  // The managed texture is counted although it was not refused. Its 4 MiB exceed what was left,
  // and the figure stops at 0 instead of wrapping round.
  EXPECT_EQ(Device->GetAvailableTextureMem(), 0u);
  managed->Release();
  for (IDirect3DTexture8* t : more) t->Release();
  rt->Release();
  big->Release();
  // The refused requests must have left nothing counted, or the figure would not return to its
  // start.
  EXPECT_EQ(Device->GetAvailableTextureMem(), before);
  // The run for the other device type begins by expecting 511 MiB, so the small budget must not
  // outlast this one.
  qm::seams::SetTextureMemoryBudget(0);
}

TEST_P(TextureResourceTest, RasterStatusIsAPlaceOnTheScreen) {
  D3DCAPS8 caps;
  ASSERT_EQ(Device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.Caps & D3DCAPS_READ_SCANLINE);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(Device->GetDisplayMode(&mode), D3D_OK);
  // The scan line depends on the moment of the call, so only its range can be checked, over many
  // readings.
  for (int i = 0; i < 100; ++i) {
    D3DRASTER_STATUS status;
    ASSERT_EQ(Device->GetRasterStatus(&status), D3D_OK);
    EXPECT_LT(status.ScanLine, mode.Height);
    if (status.InVBlank) {
      // During the vertical blank no line is being drawn and the line is reported as 0.
      EXPECT_EQ(status.ScanLine, 0u);
    }
  }
  EXPECT_EQ(Device->GetRasterStatus(nullptr), D3DERR_INVALIDCALL);
}

TEST_P(TextureResourceTest, CubeTexturesHoldSixFacesOfLevels) {
  IDirect3DCubeTexture8* cube = nullptr;
  // Each face is 8 x 8, and a level count of 0 gives the chain 8, 4, 2, 1.
  ASSERT_EQ(Device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(cube->GetLevelCount(), 4u);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(cube->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Height, 2u);
  // Each face is a surface of its own, counted on the cube, whose container is the cube.
  IDirect3DSurface8* faces[6] = {};
  // Each face's level 1 gets a value of its own, so faces that shared storage would overwrite one
  // another.
  for (UINT f = 0; f < 6; ++f) {
    ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 1, &faces[f]), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(faces[f]->LockRect(&lr, nullptr, 0), D3D_OK);
    *static_cast<uint32_t*>(lr.pBits) = 0x1000 + f;
    ASSERT_EQ(faces[f]->UnlockRect(), D3D_OK);
  }
  // One reference is the test's own and six come from the face surfaces.
  EXPECT_EQ(RefCount(cube), 7u);
  for (UINT f = 0; f < 6; ++f) {
    D3DLOCKED_RECT lr;
    // Written through the surfaces and read through the cube, so both ways must lead to the same
    // memory.
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(lr.pBits), 0x1000u + f);
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 1), D3D_OK);
  }
  void* container = nullptr;
  ASSERT_EQ(faces[3]->GetContainer(IID_IDirect3DCubeTexture8, &container), D3D_OK);
  EXPECT_EQ(container, cube);
  // GetContainer adds a reference, and the count would not reach 0 at the end without this.
  static_cast<IUnknown*>(container)->Release();
  for (IDirect3DSurface8* s : faces) s->Release();
  IDirect3DSurface8* none = nullptr;
  D3DLOCKED_RECT lr;
  // Faces are numbered 0 to 5 and the levels here 0 to 3, so 6 and 4 are the first numbers past
  // the end.
  EXPECT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(6), 0, &none), D3DERR_INVALIDCALL);
  EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 4, &none), D3DERR_INVALIDCALL);
  EXPECT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(7), 0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  // A stage takes it (and samples nothing from it yet); state blocks hold it.
  ASSERT_EQ(Device->SetTexture(0, cube), D3D_OK);
  IDirect3DBaseTexture8* bound = nullptr;
  ASSERT_EQ(Device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, cube);
  bound->Release();
  // No pixel is checked; the draw just has to succeed with a cube bound.
  DrawQuad(0, 0, 4, 4);
  ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);
  EXPECT_EQ(cube->Release(), 0u);

  IDirect3DCubeTexture8* bad = nullptr;
  // In turn: an edge of 6, which is no power of two; five levels where 8 allows four; a render
  // target outside the default pool; a zero edge; and a depth format.
  EXPECT_EQ(Device->CreateCubeTexture(6, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateCubeTexture(8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateCubeTexture(8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateCubeTexture(0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateCubeTexture(8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(bad, nullptr);
}

TEST_P(TextureResourceTest, CubeFacesAreRenderTargetsAndUpdateFaceByFace) {
  IDirect3DCubeTexture8* sys = nullptr;
  IDirect3DCubeTexture8* target = nullptr;
  ASSERT_EQ(Device->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &sys), D3D_OK);
  ASSERT_EQ(Device->CreateCubeTexture(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  D3DLOCKED_RECT lr;
  for (UINT f = 0; f < 6; ++f) {
    // Each face is filled with its own number, so a copy that mixed up the faces would be seen.
    ASSERT_EQ(sys->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = 0xFF000000u | f;
    ASSERT_EQ(sys->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0), D3D_OK);
  }
  ASSERT_EQ(Device->UpdateTexture(sys, target), D3D_OK);
  IDirect3DSurface8* negY = nullptr;
  ASSERT_EQ(target->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &negY), D3D_OK);
  // D3DCUBEMAP_FACE_NEGATIVE_Y is face 3.
  EXPECT_EQ(ReadPixel(negY, 2, 2), 0xFF000003u);
  // Drawn into as a render target.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Device->GetRenderTarget(&back), D3D_OK);
  ASSERT_EQ(Device->SetRenderTarget(negY, nullptr), D3D_OK);
  UseDiffuse();
  // Only the left two columns are drawn, so column 2 still has to show the value copied earlier.
  DrawQuad(0, 0, 2, 4, 0xFF00FF00);
  // The face is taken off the device before it is locked for reading.
  ASSERT_EQ(Device->SetRenderTarget(back, nullptr), D3D_OK);
  EXPECT_EQ(ReadPixel(negY, 1, 3), 0xFF00FF00u);
  EXPECT_EQ(ReadPixel(negY, 2, 3), 0xFF000003u);
  // A dirty rectangle on one face copies that face only.
  const RECT corner = {0, 0, 1, 1};
  // The source still holds 3 in this face, so the copied corner turns from green back to 3, while
  // (1, 1), outside the rectangle, stays green.
  ASSERT_EQ(sys->AddDirtyRect(D3DCUBEMAP_FACE_NEGATIVE_Y, &corner), D3D_OK);
  ASSERT_EQ(Device->UpdateTexture(sys, target), D3D_OK);
  EXPECT_EQ(ReadPixel(negY, 0, 0), 0xFF000003u);
  EXPECT_EQ(ReadPixel(negY, 1, 1), 0xFF00FF00u);
  IDirect3DTexture8* flat = nullptr;
  ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &flat), D3D_OK);
  EXPECT_EQ(Device->UpdateTexture(sys, flat), D3DERR_INVALIDCALL);  // the types differ
  flat->Release();
  back->Release();
  negY->Release();
  sys->Release();
  target->Release();
}

TEST_P(TextureResourceTest, VolumeTexturesLockBoxesOfSlices) {
  IDirect3DVolumeTexture8* volume = nullptr;
  // A8L8 takes two bytes: a row of 8 texels is 16 bytes and a slice of four rows is 64. Level 1 is
  // 4 x 2 x 1, hence its 16 bytes.
  ASSERT_EQ(Device->CreateVolumeTexture(8, 4, 2, 0, 0, D3DFMT_A8L8, D3DPOOL_SYSTEMMEM, &volume), D3D_OK);
  EXPECT_EQ(volume->GetType(), D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(volume->GetLevelCount(), 4u);  // 8x4x2, 4x2x1, 2x1x1, 1x1x1
  D3DVOLUME_DESC desc;
  ASSERT_EQ(volume->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(desc.Depth, 1u);
  EXPECT_EQ(desc.Size, 16u);
  EXPECT_EQ(desc.Type, D3DRTYPE_VOLUME);
  D3DLOCKED_BOX whole;
  ASSERT_EQ(volume->LockBox(0, &whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(whole.RowPitch, 16);
  EXPECT_EQ(whole.SlicePitch, 64);
  EXPECT_EQ(volume->LockBox(0, &whole, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
  // An unlock needs a lock to end, so the second one is refused.
  EXPECT_EQ(volume->UnlockBox(0), D3DERR_INVALIDCALL);
  // The members are left, top, right, bottom, front, back. The start is one slice (64), one row
  // (16) and two texels (4) into the level.
  const D3DBOX box = {2, 1, 4, 3, 1, 2};
  D3DLOCKED_BOX part;
  ASSERT_EQ(volume->LockBox(0, &part, &box, 0), D3D_OK);
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 64 + 16 + 4);
  ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
  // The right edge of 9 goes past the width of 8.
  const D3DBOX outside = {0, 0, 9, 1, 0, 1};
  EXPECT_EQ(volume->LockBox(0, &part, &outside, 0), D3DERR_INVALIDCALL);
  IDirect3DVolume8* level = nullptr;
  ASSERT_EQ(volume->GetVolumeLevel(2, &level), D3D_OK);
  // A level has no count of its own: the reference taken on it is counted on the volume.
  EXPECT_EQ(RefCount(volume), 2u);
  void* container = nullptr;
  ASSERT_EQ(level->GetContainer(IID_IDirect3DVolumeTexture8, &container), D3D_OK);
  EXPECT_EQ(container, volume);
  static_cast<IUnknown*>(container)->Release();
  level->Release();

  // UpdateTexture into a default-pool volume.
  IDirect3DVolumeTexture8* target = nullptr;
  // Two levels against the source's four, with the same top size.
  ASSERT_EQ(Device->CreateVolumeTexture(8, 4, 2, 2, 0, D3DFMT_A8L8, D3DPOOL_DEFAULT, &target), D3D_OK);
  ASSERT_EQ(volume->LockBox(1, &part, nullptr, 0), D3D_OK);
  // Byte 3 is the alpha of the second A8L8 texel; the test follows this single byte through the
  // copy.
  static_cast<uint8_t*>(part.pBits)[3] = 0x77;
  ASSERT_EQ(volume->UnlockBox(1), D3D_OK);
  ASSERT_EQ(Device->UpdateTexture(volume, target), D3D_OK);
  ASSERT_EQ(target->LockBox(1, &part, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits)[3], 0x77);
  ASSERT_EQ(target->UnlockBox(1), D3D_OK);
  ASSERT_EQ(Device->SetTexture(1, target), D3D_OK);
  // Unbinding drops the device's reference before the target is released.
  ASSERT_EQ(Device->SetTexture(1, nullptr), D3D_OK);
  target->Release();
  EXPECT_EQ(volume->Release(), 0u);

  IDirect3DVolumeTexture8* bad = nullptr;
  // In turn: a block format, a depth of 0, five levels where a size of 8 allows four, and
  // render-target usage. None of them is available for volumes.
  EXPECT_EQ(Device->CreateVolumeTexture(8, 8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateVolumeTexture(8, 8, 0, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateVolumeTexture(8, 8, 8, 5, 0, D3DFMT_L8, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->CreateVolumeTexture(8, 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(bad, nullptr);
}

TEST_P(TextureResourceTest, AnAdditionalSwapChainDrawsAndPresentsToItsOwnWindow) {
  // A window other than the device's own, so that frames presented to each can be told apart.
  const HWND second = FakeWindow(2);
  D3DPRESENT_PARAMETERS pp = WindowedParams(second, 16, 8);
  IDirect3DSwapChain8* chain = nullptr;
  ASSERT_EQ(Device->CreateAdditionalSwapChain(&pp, &chain), D3D_OK);
  IDirect3DSurface8* chainBack = nullptr;
  ASSERT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &chainBack), D3D_OK);
  EXPECT_EQ(RefCount(chain), 2u);  // the back buffer's reference is the chain's
  D3DSURFACE_DESC desc;
  ASSERT_EQ(chainBack->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 16u);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Device->GetRenderTarget(&back), D3D_OK);

  // The device's usual calls draw into the chain once its back buffer is the target; there is no
  // separate way to draw into it.
  ASSERT_EQ(Device->SetRenderTarget(chainBack, nullptr), D3D_OK);
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  UseDiffuse();
  DrawQuad(8, 0, 8, 8, 0xFFFFFF00);
  ASSERT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  qm::seams::PresentedFrame frame;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(second, &frame));
  ASSERT_EQ(frame.Width, 16);
  // The frame is one row after another, 16 pixels each. Row 3, column 2 shows the clear colour,
  // and column 12 lies in the quad, which starts at 8.
  EXPECT_EQ(frame.Pixels[3 * 16 + 2], 0xFF0000FFu);
  EXPECT_EQ(frame.Pixels[3 * 16 + 12], 0xFFFFFF00u);
  // The device's own window is untouched by it.
  EXPECT_FALSE(qm::seams::LastPresentedFrame(Window, &frame));
  // While it lives, Reset is refused; the device gives back the target it held.
  ASSERT_EQ(Device->SetRenderTarget(back, nullptr), D3D_OK);
  D3DPRESENT_PARAMETERS reset = Params;
  EXPECT_EQ(Device->Reset(&reset), D3DERR_INVALIDCALL);
  IDirect3DSurface8* none = nullptr;
  // The chain has a single back buffer, so index 1 is past the end.
  EXPECT_EQ(chain->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &none), D3DERR_INVALIDCALL);
  const RECT part = {0, 0, 4, 4};
  EXPECT_EQ(chain->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);  // rectangles need a copy swap effect
  // The back buffer's reference is counted on the chain, so it goes before the release that must
  // return 0.
  chainBack->Release();
  back->Release();
  EXPECT_EQ(chain->Release(), 0u);
  // The same parameters that were refused while the chain lived are accepted now that it is gone.
  EXPECT_EQ(Device->Reset(&reset), D3D_OK);

  D3DPRESENT_PARAMETERS fullscreen = FullscreenParams(second);
  // An additional chain has to be windowed. chain still holds the old pointer here, so the null
  // checked next shows that the refused call cleared it.
  EXPECT_EQ(Device->CreateAdditionalSwapChain(&fullscreen, &chain), D3DERR_INVALIDCALL);
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(Device->CreateAdditionalSwapChain(nullptr, &chain), D3DERR_INVALIDCALL);
  D3DPRESENT_PARAMETERS badFormat = WindowedParams(second);
  // A4R4G4B4 is a texture format and cannot be a back buffer's.
  badFormat.BackBufferFormat = D3DFMT_A4R4G4B4;
  EXPECT_EQ(Device->CreateAdditionalSwapChain(&badFormat, &chain), D3DERR_INVALIDCALL);
}

TEST_P(TextureResourceTest, TheFrontBufferIsTheScreenAsLastPresented) {
  UseDiffuse();
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0), D3D_OK);
  // The quad covers the lower right quarter of the 64 x 32 back buffer.
  DrawQuad(32, 16, 32, 16, 0xFFFF8000);
  ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(Device->GetDisplayMode(&mode), D3D_OK);
  IDirect3DSurface8* front = nullptr;
  // GetFrontBuffer wants a surface of the display mode's size in A8R8G8B8; the refusals below
  // change the size and the format one at a time.
  ASSERT_EQ(Device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &front), D3D_OK);
  ASSERT_EQ(Device->GetFrontBuffer(front), D3D_OK);
  // The headless window's 640 x 480 client area at the screen's corner shows the 64 x 32 frame
  // stretched; the rest of the screen is black.
  EXPECT_EQ(ReadPixel(front, 5, 5), 0xFF203040u);
  EXPECT_EQ(ReadPixel(front, 639, 479), 0xFFFF8000u);
  EXPECT_EQ(ReadPixel(front, 319, 239), 0xFF203040u);
  EXPECT_EQ(ReadPixel(front, 320, 240), 0xFFFF8000u);
  EXPECT_EQ(ReadPixel(front, 700, 10), 0xFF000000u);
  IDirect3DSurface8* small = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(64, 32, D3DFMT_A8R8G8B8, &small), D3D_OK);
  EXPECT_EQ(Device->GetFrontBuffer(small), D3DERR_INVALIDCALL);
  IDirect3DSurface8* wrongFormat = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_X8R8G8B8, &wrongFormat), D3D_OK);
  EXPECT_EQ(Device->GetFrontBuffer(wrongFormat), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->GetFrontBuffer(nullptr), D3DERR_INVALIDCALL);
  wrongFormat->Release();
  small->Release();
  front->Release();

  // Fullscreen: the mode's size, the frame as it is.
  D3DPRESENT_PARAMETERS pp = FullscreenParams(Window);
  ASSERT_EQ(Device->Reset(&pp), D3D_OK);
  ASSERT_EQ(Device->SetVertexShader(FontFvf), D3D_OK);  // Reset restored the defaults
  // The texture stage states went back to their defaults with the Reset too.
  UseDiffuse();
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
  // Columns 600 to 639 and rows 400 to 479. With no stretching, (600, 400) is the quad's first
  // pixel and (599, 400) still background.
  DrawQuad(600, 400, 40, 80, 0xFF00FF00);
  ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(Device->CreateImageSurface(640, 480, D3DFMT_A8R8G8B8, &front), D3D_OK);
  ASSERT_EQ(Device->GetFrontBuffer(front), D3D_OK);
  EXPECT_EQ(ReadPixel(front, 0, 0), 0xFF112233u);
  EXPECT_EQ(ReadPixel(front, 600, 400), 0xFF00FF00u);
  EXPECT_EQ(ReadPixel(front, 599, 400), 0xFF112233u);
  front->Release();
  // The windowed parameters are restored from Params, which the fullscreen Reset did not touch.
  pp = Params;
  ASSERT_EQ(Device->Reset(&pp), D3D_OK);
}

INSTANTIATE_TEST_SUITE_P(BothDevices, TextureResourceTest,
                         ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const ::testing::TestParamInfo<D3DDEVTYPE>& info) {
                           // The name becomes the suffix of each test's name, so a failure says
                           // which device it came from. googletest allows only letters, digits and
                           // underscores here.
                           return info.param == D3DDEVTYPE_REF ? "REF" : "HAL";
                         });

}  // namespace
}  // namespace qm::test
