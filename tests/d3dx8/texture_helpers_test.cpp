// D3DXCreateTexture's parameter rules, D3DXFilterTexture's mip chains and D3DXLoadSurface*'s
// conversions, on textures and surfaces made by the device.
#include <d3dx8.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/texel_decode.h"
#include "tests/d3d8/device_fixture.h"

namespace qm::test {
namespace {

// Drives the D3DX texture helpers against a device from DeviceTest and compares the resulting
// texels with values worked out by hand. Test data goes in through locked surfaces or plain memory
// arrays, a D3DX call converts or filters it, and Read decodes the result to A8R8G8B8, so one kind
// of expected value serves every destination format. The tests share the fixture's Device, while
// each makes and releases its own textures and surfaces. Fill, Read and Image lock or create
// surfaces themselves, so a surface must be unlocked when it is handed to them.
class TextureHelperTest : public DeviceTest {
 protected:
  // Writes texel(x, y) to each texel. Only A8R8G8B8 is accepted because the values are stored as
  // whole 32-bit words. A failed ASSERT returns from Fill alone, not from the calling test.
  static void Fill(IDirect3DSurface8* s, uint32_t (*texel)(UINT x, UINT y)) {
    D3DSURFACE_DESC desc;
    ASSERT_EQ(s->GetDesc(&desc), D3D_OK);
    ASSERT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
    // Pitch counts bytes and may exceed Width * 4, so the row offset is added to a byte pointer
    // before the cast to 32-bit texels.
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = texel(x, y);
    ASSERT_EQ(s->UnlockRect(), D3D_OK);
  }
  // Texel (x, y) of a surface of any format, decoded.
  static uint32_t Read(IDirect3DSurface8* s, UINT x, UINT y, const PALETTEENTRY* palette = nullptr) {
    // EXPECT is used here because gtest's ASSERT macros return without a value, which a function
    // returning uint32_t cannot do.
    D3DSURFACE_DESC desc;
    EXPECT_EQ(s->GetDesc(&desc), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(s->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t v = qm::d3d8::DecodeTexel(desc.Format, static_cast<const uint8_t*>(lr.pBits), lr.Pitch,
                                             static_cast<int>(x), static_cast<int>(y), palette);
    s->UnlockRect();
    return v;
  }
  // The caller owns the returned surface and must release it. When creation fails the result is
  // null and the failure is recorded, but the test runs on.
  IDirect3DSurface8* Image(UINT w, UINT h, D3DFORMAT format) {
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(Device->CreateImageSurface(w, h, format, &s), D3D_OK);
    return s;
  }
};

TEST_F(TextureHelperTest, CreateTextureFitsItsParametersToTheDevice) {
  D3DCAPS8 caps;
  ASSERT_EQ(Device->GetDeviceCaps(&caps), D3D_OK);
  // Without mipmap support the two chain cases below expect a single level. With it, 16 x 4 gives
  // 16, 8, 4, 2, 1, which is 5 levels, and 4 x 4 gives 3 however many more are asked for.
  const bool mips = caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP;
  struct Case {
    const char* Name;
    UINT Width, Height, Levels;
    DWORD Usage;
    D3DFORMAT Format;
    UINT ExpectWidth, ExpectHeight, ExpectLevels;
    D3DFORMAT ExpectFormat;
  } cases[] = {
      {"both sizes open", 0, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, 256, 256, 1, D3DFMT_A8R8G8B8},
      {"one size open takes the other", 0, 32, 1, 0, D3DFMT_A8R8G8B8, 32, 32, 1, D3DFMT_A8R8G8B8},
      {"unknown format is A8R8G8B8", 8, 8, 1, 0, D3DFMT_UNKNOWN, 8, 8, 1, D3DFMT_A8R8G8B8},
      {"unmade alpha format", 8, 8, 1, 0, D3DFMT_A8P8, 8, 8, 1, D3DFMT_A8R8G8B8},
      {"unmade opaque format", 8, 8, 1, 0, D3DFMT_G16R16, 8, 8, 1, D3DFMT_X8R8G8B8},
      {"render target of a texture-only format", 8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_L8, 8, 8, 1, D3DFMT_X8R8G8B8},
      {"DXT sides to whole blocks", 5, 6, 1, 0, D3DFMT_DXT1, 8, 8, 1, D3DFMT_DXT1},
      {"beyond the maximum", 8192, 4, 1, 0, D3DFMT_R5G6B5, caps.MaxTextureWidth, 4, 1, D3DFMT_R5G6B5},
      {"full chain", 16, 4, 0, 0, D3DFMT_A8R8G8B8, 16, 4, mips ? 5u : 1u, D3DFMT_A8R8G8B8},
      {"more levels than the chain", 4, 4, 9, 0, D3DFMT_A8R8G8B8, 4, 4, mips ? 3u : 1u, D3DFMT_A8R8G8B8},
  };
  for (const Case& c : cases) {
    UINT w = c.Width, h = c.Height, levels = c.Levels;
    D3DFORMAT f = c.Format;
    // The check rewrites its arguments in place, so it gets copies; the create call below needs
    // the original request, to show that it makes the same adjustments by itself.
    ASSERT_EQ(D3DXCheckTextureRequirements(Device, &w, &h, &levels, c.Usage, &f, D3DPOOL_DEFAULT), D3D_OK) << c.Name;
    EXPECT_EQ(w, c.ExpectWidth) << c.Name;
    EXPECT_EQ(h, c.ExpectHeight) << c.Name;
    EXPECT_EQ(levels, c.ExpectLevels) << c.Name;
    EXPECT_EQ(f, c.ExpectFormat) << c.Name;
    IDirect3DTexture8* t = nullptr;
    // Direct3D 8 does not allow render targets in the managed pool, so the case with a usage flag
    // has to use the default pool.
    const D3DPOOL pool = c.Usage ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    ASSERT_EQ(D3DXCreateTexture(Device, c.Width, c.Height, c.Levels, c.Usage, c.Format, pool, &t), D3D_OK) << c.Name;
    D3DSURFACE_DESC desc;
    ASSERT_EQ(t->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, c.ExpectWidth) << c.Name;
    EXPECT_EQ(desc.Format, c.ExpectFormat) << c.Name;
    EXPECT_EQ(t->GetLevelCount(), c.ExpectLevels) << c.Name;
    t->Release();
  }
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(D3DXCreateTexture(nullptr, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTexture(Device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(TextureHelperTest, FilterTextureBuildsTheMipChain) {
  IDirect3DTexture8* t = nullptr;
  // Zero levels asks for the full chain: 4 x 2, 2 x 1 and 1 x 1.
  ASSERT_EQ(Device->CreateTexture(4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  ASSERT_EQ(t->GetLevelCount(), 3u);
  IDirect3DSurface8* levels[3];
  // Each GetSurfaceLevel adds a reference, which the loop at the end of the test gives back.
  for (UINT i = 0; i < 3; ++i) ASSERT_EQ(t->GetSurfaceLevel(i, &levels[i]), D3D_OK);
  // Level 0: red rising to the right, green by row, alpha 255 and 0 in columns.
  Fill(levels[0], [](UINT x, UINT y) -> uint32_t {
    return ((x % 2) ? 0u : 0xFF000000u) | (x * 60u << 16) | (y * 101u << 8) | 7u;
  });
  ASSERT_EQ(D3DXFilterTexture(t, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  // Level 1 (2 x 1): each the average of a 2 x 2 group, rounded to nearest.
  EXPECT_EQ(Read(levels[1], 0, 0), 0x801E3307u);  // a (255 + 0 + 255 + 0) / 4, r (0 + 60) / 2, g 101 / 2
  EXPECT_EQ(Read(levels[1], 1, 0), 0x80963307u);  // r (120 + 180) / 2
  // Level 2 (1 x 1): the average of level 1's two texels.
  EXPECT_EQ(Read(levels[2], 0, 0), 0x805A3307u);
  // POINT: the nearest texel, the later one of a tie.
  ASSERT_EQ(D3DXFilterTexture(t, nullptr, D3DX_DEFAULT, D3DX_FILTER_POINT), D3D_OK);
  // The centre of level 1's texel 0 falls on the corner between four source texels. The tie goes
  // to (1, 1), which has alpha 0, red 60 (3C) and green 101 (65). D3DX_DEFAULT as the source level
  // means level 0.
  EXPECT_EQ(Read(levels[1], 0, 0), 0x003C6507u);
  // From level 1 only: level 1 stays, level 2 follows it.
  Fill(levels[1], [](UINT x, UINT) -> uint32_t { return x ? 0xFF0000FFu : 0xFF000001u; });
  ASSERT_EQ(D3DXFilterTexture(t, nullptr, 1, D3DX_DEFAULT), D3D_OK);
  EXPECT_EQ(Read(levels[1], 0, 0), 0xFF000001u);
  // Blue is (1 + 255) / 2 = 128, or 80 in hex. Had the filter started from level 0, the values
  // just written to level 1 would have been lost.
  EXPECT_EQ(Read(levels[2], 0, 0), 0xFF000080u);
  // The levels run from 0 to 2, so 3 is the first one out of range.
  EXPECT_EQ(D3DXFilterTexture(t, nullptr, 3, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFilterTexture(t, nullptr, 0, 77), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFilterTexture(nullptr, nullptr, 0, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
  for (IDirect3DSurface8* s : levels) s->Release();
  t->Release();
}

TEST_F(TextureHelperTest, FilterTextureWritesCompressedLevels) {
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(Device->CreateTexture(8, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t), D3D_OK);
  IDirect3DSurface8* top = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &top), D3D_OK);
  // Fill cannot write DXT1 blocks, so the red goes into a plain image first and the load
  // compresses it into the top level.
  IDirect3DSurface8* red = Image(8, 8, D3DFMT_A8R8G8B8);
  Fill(red, [](UINT, UINT) -> uint32_t { return 0xFFFF0000u; });
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(top, nullptr, nullptr, red, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  ASSERT_EQ(D3DXFilterTexture(t, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  // The chain is 8, 4, 2, 1, so the last two levels are smaller than a 4 x 4 block. Pure red has
  // an exact 5:6:5 form, which is why an exact comparison holds after compression.
  for (UINT level = 1; level < t->GetLevelCount(); ++level) {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(level, &s), D3D_OK);
    EXPECT_EQ(Read(s, 0, 0), 0xFFFF0000u) << level;
    s->Release();
  }
  red->Release();
  top->Release();
  t->Release();
}

TEST_F(TextureHelperTest, FilterTextureFillsEveryFaceOfACube) {
  IDirect3DCubeTexture8* cube = nullptr;
  ASSERT_EQ(Device->CreateCubeTexture(2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  // Each face gets its own green range, 40 apart, so a face filtered from another's texels would
  // show. The largest value is 5 * 40 + 3 = 203, which still fits the 8-bit channel.
  for (UINT f = 0; f < 6; ++f) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = (f * 40u + x * 2u + y) << 8;
    ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0), D3D_OK);
  }
  ASSERT_EQ(D3DXFilterTexture(cube, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  for (UINT f = 0; f < 6; ++f) {
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 1, &s), D3D_OK);
    EXPECT_EQ(Read(s, 0, 0), (f * 40u + 2u) << 8) << f;  // (0 + 1 + 2 + 3 + 2) / 4 above f * 40
    s->Release();
  }
  cube->Release();
}

TEST_F(TextureHelperTest, LoadSurfaceConvertsFormatsAndRectangles) {
  // An L8 image in memory, 4 x 2, rows padded to 8 bytes.
  const uint8_t luminance[16] = {0, 50, 100, 150, 0xEE, 0xEE, 0xEE, 0xEE, 200, 250, 30, 60, 0xEE, 0xEE, 0xEE, 0xEE};
  struct Case {
    D3DFORMAT Dest;
    // Narrow formats round to nearest and widen by repeating bits. For R5G6B5, 50 * 31 / 255
    // rounds to 6, which widens to 49 (31), while green rounds to 12 and widens to 48 (30). A8
    // keeps no colour, so only the opaque alpha remains.
    uint32_t Expected;  // of source texel (1, 0), luminance 50, decoded again from the destination
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0xFF323232}, {D3DFMT_X8R8G8B8, 0xFF323232}, {D3DFMT_R5G6B5, 0xFF313031},
      {D3DFMT_A4R4G4B4, 0xFF333333}, {D3DFMT_L8, 0xFF323232},       {D3DFMT_A8L8, 0xFF323232},
      {D3DFMT_R3G3B2, 0xFF242455},   {D3DFMT_A8, 0xFF000000},
  };
  const RECT all = {0, 0, 4, 2};
  for (const Case& c : cases) {
    IDirect3DSurface8* s = Image(4, 4, c.Dest);
    const RECT to = {0, 0, 4, 2};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &to, luminance, D3DFMT_L8, 8, nullptr, &all, D3DX_FILTER_NONE, 0), D3D_OK) << c.Dest;
    EXPECT_EQ(Read(s, 1, 0), c.Expected) << c.Dest;
    s->Release();
  }
  // A part of the source to a part of the destination.
  IDirect3DSurface8* s = Image(8, 8, D3DFMT_A8R8G8B8);
  // Right and bottom are exclusive, so this is the two texels 250 and 30 of the second row.
  // Reaching them depends on the 8-byte pitch; a pitch of 4 would land in the EE padding.
  const RECT part = {1, 1, 3, 2};
  const RECT to = {5, 6, 7, 7};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &to, luminance, D3DFMT_L8, 8, nullptr, &part, D3DX_FILTER_POINT, 0), D3D_OK);
  EXPECT_EQ(Read(s, 5, 6), 0xFFFAFAFAu);
  EXPECT_EQ(Read(s, 6, 6), 0xFF1E1E1Eu);
  // The texel just left of the target rectangle must keep the 0 it had in the new surface.
  EXPECT_EQ(Read(s, 4, 6), 0u);
  // The colour key makes its colour transparent black.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &to, luminance, D3DFMT_L8, 8, nullptr, &part, D3DX_FILTER_POINT, 0xFFFAFAFA), D3D_OK);
  // The key is compared as a full A8R8G8B8 colour: luminance 250 decodes to FFFAFAFA and matches,
  // while its neighbour 30 does not and is copied as usual.
  EXPECT_EQ(Read(s, 5, 6), 0u);
  EXPECT_EQ(Read(s, 6, 6), 0xFF1E1E1Eu);
  // Bad arguments.
  const RECT outside = {0, 0, 9, 1};
  // The right edge of 9 lies past the 8-texel width, and the call is refused rather than clipped.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &outside, luminance, D3DFMT_L8, 8, nullptr, &all, D3DX_FILTER_NONE, 0), D3DERR_INVALIDCALL);
  // A bare memory pointer carries no size, so the source rectangle is required here, unlike in the
  // surface version.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, luminance, D3DFMT_L8, 8, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, luminance, D3DFMT_A8P8, 8, nullptr, &all, D3DX_FILTER_NONE, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, luminance, D3DFMT_L8, 8, nullptr, &all, 99, 0), D3DERR_INVALIDCALL);
  s->Release();
}

TEST_F(TextureHelperTest, LoadSurfaceScalesByItsFilter) {
  // 2 x 1 source: black and white, scaled to 4 x 1 and to 1 x 1.
  const uint32_t source[2] = {0xFF000000, 0xFFFFFFFF};
  const RECT from = {0, 0, 2, 1};
  struct Case {
    DWORD Filter;
    UINT Width;
    // Only the first Width entries are compared. For LINEAR, destination texel 1 has its centre at
    // 1.5 * 2 / 4 - 0.5 = 0.25 between the source texels, giving 63.75, rounded to 64 (40). NONE
    // copies without scaling and leaves the rest at 0. POINT down to one texel is a tie, so the
    // later, white texel wins.
    uint32_t Expected[4];
  } cases[] = {
      {D3DX_FILTER_NONE, 4, {0xFF000000, 0xFFFFFFFF, 0, 0}},
      {D3DX_FILTER_POINT, 4, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}},
      {D3DX_FILTER_LINEAR, 4, {0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF}},
      {D3DX_FILTER_BOX, 4, {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}},
      {D3DX_FILTER_BOX, 1, {0xFF808080}},
      {D3DX_DEFAULT, 1, {0xFF808080}},
      {D3DX_FILTER_POINT | D3DX_FILTER_DITHER, 1, {0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    IDirect3DSurface8* s = Image(c.Width, 1, D3DFMT_A8R8G8B8);
    // The pitch of 8 is one row of two 4-byte texels.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 8, nullptr, &from, c.Filter, 0), D3D_OK);
    for (UINT x = 0; x < c.Width; ++x) EXPECT_EQ(Read(s, x, 0), c.Expected[x]) << "filter " << c.Filter << " texel " << x;
    s->Release();
  }
}

TEST_F(TextureHelperTest, LoadSurfaceFromSurfaceReadsPalettesAndItself) {
  PALETTEENTRY palette[256] = {};
  // The flags byte of 0 does not become alpha: the texels are expected opaque, with 10, 20, 30
  // read back as 0A, 14, 1E.
  palette[1] = {10, 20, 30, 0};
  palette[2] = {200, 100, 50, 0};
  IDirect3DSurface8* indexed = Image(2, 1, D3DFMT_P8);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(indexed->LockRect(&lr, nullptr, 0), D3D_OK);
  static_cast<uint8_t*>(lr.pBits)[0] = 1;
  static_cast<uint8_t*>(lr.pBits)[1] = 2;
  ASSERT_EQ(indexed->UnlockRect(), D3D_OK);
  IDirect3DSurface8* colours = Image(4, 1, D3DFMT_A8R8G8B8);
  const RECT left = {0, 0, 2, 1};
  // Only the left half is written, so the right half is still empty for the self-copy that
  // follows.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(colours, nullptr, &left, indexed, palette, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  EXPECT_EQ(Read(colours, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(Read(colours, 1, 0), 0xFFC86432u);
  // Onto itself: the left half copied to the right half.
  const RECT right = {2, 0, 4, 1};
  // Source and destination are the same surface with rectangles that do not overlap; texel 3 must
  // receive what texel 1 holds.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(colours, nullptr, &right, colours, nullptr, &left, D3DX_FILTER_NONE, 0), D3D_OK);
  EXPECT_EQ(Read(colours, 3, 0), 0xFFC86432u);
  // Depth surfaces cannot be read.
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(Device->CreateDepthStencilSurface(4, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(colours, nullptr, nullptr, depth, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(nullptr, nullptr, nullptr, colours, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3DERR_INVALIDCALL);
  depth->Release();
  colours->Release();
  indexed->Release();
}

}  // namespace
}  // namespace qm::test
