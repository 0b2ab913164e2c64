// TD3DFontDot3 on a real device: the normal map made from the atlas, its state blocks, the light
// in the texture factor, and what each switch changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tests/text/font_device.h"
#include "text/d3d_font_dot3.h"

namespace {

using Call = RecordedCall;

// The order of the rows is part of the expectation, because the recorded calls are compared as a
// sequence. Two states appear twice on purpose: ZENABLE in rows 3 and 11 and stage 0's ALPHAOP in
// rows 22 and 25, counting from 1, and the later row is the one in force once the block is
// applied. The depthTest argument therefore alters row 3 but not the result. Texture rows carry
// value 0 because RecordingDevice keeps the pointers apart, in BlockTextures.
std::vector<RecordedCall> ExpectedDot3Block(DWORD depthTest) {
  return {
      {Call::Texture, 0, 0, 0},
      {Call::Texture, 1, 0, 0},
      {Call::Render, 0, D3DRS_ZENABLE, depthTest},
      {Call::Render, 0, D3DRS_ALPHABLENDENABLE, TRUE},
      {Call::Render, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
      {Call::Render, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {Call::Render, 0, D3DRS_ALPHATESTENABLE, FALSE},
      {Call::Render, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
      {Call::Render, 0, D3DRS_FILLMODE, D3DFILL_SOLID},
      {Call::Render, 0, D3DRS_CULLMODE, D3DCULL_CCW},
      {Call::Render, 0, D3DRS_ZENABLE, D3DZB_FALSE},
      {Call::Render, 0, D3DRS_STENCILENABLE, FALSE},
      {Call::Render, 0, D3DRS_CLIPPING, TRUE},
      {Call::Render, 0, D3DRS_EDGEANTIALIAS, FALSE},
      {Call::Render, 0, D3DRS_CLIPPLANEENABLE, 0},
      {Call::Render, 0, D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
      {Call::Render, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
      {Call::Render, 0, D3DRS_FOGENABLE, FALSE},
      {Call::Stage, 0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3},
      {Call::Stage, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
      {Call::Stage, 0, D3DTSS_COLORARG2, D3DTA_TFACTOR},
      {Call::Stage, 0, D3DTSS_ALPHAOP, D3DTOP_DOTPRODUCT3},
      {Call::Stage, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
      {Call::Stage, 0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
      {Call::Stage, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {Call::Stage, 0, D3DTSS_MINFILTER, D3DTEXF_POINT},
      {Call::Stage, 0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
      {Call::Stage, 0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
      {Call::Stage, 0, D3DTSS_TEXCOORDINDEX, 0},
      {Call::Stage, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
      {Call::Stage, 1, D3DTSS_COLOROP, D3DTOP_MODULATE},
      {Call::Stage, 1, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
      {Call::Stage, 1, D3DTSS_COLORARG2, D3DTA_CURRENT},
      {Call::Stage, 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
      {Call::Stage, 1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
      {Call::Stage, 1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
      {Call::Stage, 1, D3DTSS_MINFILTER, D3DTEXF_POINT},
      {Call::Stage, 1, D3DTSS_MAGFILTER, D3DTEXF_POINT},
      {Call::Stage, 1, D3DTSS_MIPFILTER, D3DTEXF_NONE},
      {Call::Stage, 1, D3DTSS_TEXCOORDINDEX, 0},
      {Call::Stage, 1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
      {Call::Stage, 2, D3DTSS_COLOROP, D3DTOP_DISABLE},
      {Call::Stage, 2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
  };
}

// Holds a read-only lock on level 0 for as long as the object lives and unlocks it in the
// destructor. It takes no reference, so the texture has to outlive it.
struct LockedTexels {
  IDirect3DTexture8* texture;
  D3DLOCKED_RECT locked = {};
  explicit LockedTexels(IDirect3DTexture8* t) : texture(t) {
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
  }
  ~LockedTexels() { texture->UnlockRect(0); }
  // T must have the size of the texture's texel: uint32_t for A8R8G8B8, uint16_t for A4R4G4B4.
  template <typename T>
  T At(UINT x, UINT y) const {
    // Pitch counts bytes, so the row offset is added to a byte pointer before the cast, while x
    // then counts whole texels. With uint16_t, x = 3 lies 6 bytes into its row.
    return reinterpret_cast<const T*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
  }
};

// Gives the tests a font that is ready to draw, with its device and reset resources made through
// the forwarding device so that its calls are recorded.
class FontDot3Test : public FontDeviceTest {
 protected:
  void SetUp() override {
    FontDeviceTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // font would be created on a null Device.
    if (HasFatalFailure()) return;
    Font = std::make_unique<TD3DFontDot3>("Arial", 48, 0);
    ASSERT_EQ(Font->CreateDeviceResources(Device), S_OK);
    ASSERT_EQ(Font->CreateResetResources(), S_OK);
    Device->Draws.clear();
  }
  void TearDown() override {
    // The font got its resources through Device, so it has to go before the base class deletes the
    // forwarding device and releases the real one.
    Font.reset();
    FontDeviceTest::TearDown();
  }
  // The states in force while the font draws "A".
  DeviceStates StatesWhileDrawing() {
    Device->Draws.clear();
    EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);
    EXPECT_EQ(Device->Draws.size(), 1u);
    // The size check above does not end the function when it fails, so an empty reading is
    // returned rather than indexing an empty vector.
    return Device->Draws.empty() ? DeviceStates{} : Device->Draws[0].states;
  }
  std::unique_ptr<TD3DFontDot3> Font;
};

TEST_F(FontDot3Test, NormalMapKeepsTheAtlasLayoutAndItsCoverageAsAlpha) {
  // A plain font with the same name, height and flags serves as the reference for the layout. It
  // is never drawn with, so it needs no reset resources.
  CD3DFont plain("Arial", 48, 0);
  ASSERT_EQ(plain.CreateDeviceResources(Device), S_OK);
  D3DSURFACE_DESC desc = {};
  ASSERT_EQ(Font->Texture->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(desc.Width, plain.TextureWidth);
  EXPECT_EQ(desc.Height, plain.TextureHeight);
  EXPECT_EQ(Font->TextureWidth, plain.TextureWidth);
  EXPECT_EQ(Font->AtlasScale, plain.AtlasScale);
  EXPECT_EQ(std::memcmp(Font->GlyphCoords, plain.GlyphCoords, sizeof(plain.GlyphCoords)), 0);

  // Both locks last until the end of the test. Locals are destroyed in reverse order, so the atlas
  // is unlocked before plain, which owns it, goes away.
  LockedTexels normals(Font->Texture);
  LockedTexels atlas(plain.Texture);
  int flat = 0, tilted = 0;
  for (UINT y = 0; y < desc.Height; ++y) {
    for (UINT x = 0; x < desc.Width; ++x) {
      const uint32_t n = normals.At<uint32_t>(x, y);
      // In A4R4G4B4 the top four bits are alpha, so a coverage of even 1 in 15 counts: 0x1FFF &
      // 0xF000 is 0x1000. The normal map turns that into full alpha, with nothing in between.
      const bool covered = (atlas.At<uint16_t>(x, y) & 0xF000) != 0;
      ASSERT_EQ(n >> 24, covered ? 0xFFu : 0x00u) << x << "," << y;
      // 0x8080FF is the normal (0, 0, 1), pointing straight out of the texture: 0x80 stands for
      // zero in x and y, and 0xFF for one in z.
      if ((n & 0xFFFFFF) == 0x8080FF) ++flat; else ++tilted;
    }
  }
  // Away from the glyphs the height field is flat, along their edges the normals tilt.
  EXPECT_GT(flat, 0);
  EXPECT_GT(tilted, 0);
  EXPECT_EQ(normals.At<uint32_t>(desc.Width - 1, desc.Height - 1) & 0xFFFFFF, 0x8080FFu);
}

TEST_F(FontDot3Test, FailedHeightOrNormalMapKeepsTheAtlas) {
  int atlasObjects = 0;
  {
    // The cost of an atlas in live objects is measured on a plain font while it still exists, so
    // the loop below needs no fixed number for it.
    const int live = qm::seams::LiveObjectCount();
    CD3DFont plain("Arial", 20, 0);
    ASSERT_EQ(plain.CreateDeviceResources(Device), S_OK);
    atlasObjects = qm::seams::LiveObjectCount() - live;
  }
  // With nth 2 the height map fails and the font stops there; with 3 the height map exists already
  // and has to be released when the normal map fails.
  for (int nth : {2, 3}) {  // the atlas is the first texture, the height map the second
    TD3DFontDot3 font("Arial", 20, 0);
    const int live = qm::seams::LiveObjectCount();
    qm::seams::FailCreateTexture(E_OUTOFMEMORY, nth);
    EXPECT_EQ(font.CreateDeviceResources(Device), E_OUTOFMEMORY) << nth;
    ASSERT_NE(font.Texture, nullptr);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(font.Texture->GetLevelDesc(0, &desc), S_OK);
    // A finished font has an A8R8G8B8 texture, so A4R4G4B4 shows that the atlas was not replaced.
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4) << nth;
    // Only the atlas is held (the height map is gone); the atlas can be locked, so it is unlocked.
    EXPECT_EQ(qm::seams::LiveObjectCount(), live + atlasObjects) << nth;
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(font.Texture->LockRect(0, &locked, nullptr, 0), S_OK);
    font.Texture->UnlockRect(0);
  }
}

TEST_F(FontDot3Test, OwnStateBlocksReplaceTheBaseOnesAndKeepTheDepthTestOff) {
  for (DWORD flags : {DWORD{0}, FontFlagDepthTest}) {
    TD3DFontDot3 font("Arial", 12, flags);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    // The fixture's font and the atlas creation went through the same device, so the lists are
    // emptied to leave just the blocks of the next call.
    Device->Blocks.clear();
    Device->BlockTextures.clear();
    ASSERT_EQ(font.CreateResetResources(), S_OK);
    // The base pair is recorded first and deleted; this class's pair follows.
    ASSERT_EQ(Device->Blocks.size(), 4u);
    const auto expected = ExpectedDot3Block(flags ? D3DZB_TRUE : D3DZB_FALSE);
    EXPECT_EQ(Device->Blocks[2], expected);
    EXPECT_EQ(Device->Blocks[3], expected);
    // The base blocks are covered too: their texture rows must already name the normal map, since
    // it took the atlas's place before any block was recorded.
    for (IDirect3DBaseTexture8* texture : Device->BlockTextures) EXPECT_EQ(texture, font.Texture);

    Device->Draws.clear();
    ASSERT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);
    ASSERT_EQ(Device->Draws.size(), 1u);
    const DeviceStates& during = Device->Draws[0].states;
    EXPECT_EQ(during.Render(D3DRS_ZENABLE), DWORD{D3DZB_FALSE}) << "row 11 wins";
    EXPECT_EQ(during.Stage(0, D3DTSS_ALPHAOP), DWORD{D3DTOP_SELECTARG1}) << "row 25 wins";
    EXPECT_EQ(during.Render(D3DRS_ALPHATESTENABLE), DWORD{FALSE});
    EXPECT_EQ(during.Textures[0], font.Texture);
    EXPECT_EQ(during.Textures[1], font.Texture);
    EXPECT_EQ(during.Stage(2, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
  }
}

TEST_F(FontDot3Test, LightDirectionGoesIntoTheTextureFactor) {
  // The factor packs the direction as x, y, z in red, green and blue, with alpha 0xFF. A component
  // c becomes 127 * c + 128, so -1, 0 and 1 give 0x01, 0x80 and 0xFF, and the unset, all-zero
  // direction gives 0x808080.
  EXPECT_EQ(StatesWhileDrawing().Render(D3DRS_TEXTUREFACTOR), 0xFF808080u) << "before any light is set";

  // The length of 2 shows that the vector is normalised before it is stored; only (0, 0, 1)
  // encodes to 0x8080FF.
  EXPECT_EQ(Font->SetLightDirection(D3DXVECTOR3(0, 0, 2)), S_OK);
  EXPECT_EQ(Font->LightDirection, D3DXVECTOR3(0, 0, 1));
  EXPECT_EQ(StatesWhileDrawing().Render(D3DRS_TEXTUREFACTOR), 0xFF8080FFu);
  // The texture factor is not in the blocks: it stays set.
  DWORD factor = 0;
  Real->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
  EXPECT_EQ(factor, 0xFF8080FFu);

  // The direction is copied before it is normalised in place.
  D3DXVECTOR3 direction(-3, 0, 0);
  Font->SetLightDirection(direction);
  EXPECT_EQ(direction, D3DXVECTOR3(-3, 0, 0));
  // (-3, 0, 0) is normalised to (-1, 0, 0), and 127 * -1 + 128 = 1 puts 0x01 in red.
  EXPECT_EQ(StatesWhileDrawing().Render(D3DRS_TEXTUREFACTOR), 0xFF018080u);
}

// Each switch changes only the states of its own step, in the order of the steps; the states
// are compared with a plain draw's.
TEST_F(FontDot3Test, EachSwitchAltersOnlyItsStates) {
  // Taken before any switch is set, as the baseline for the cases below. The light direction stays
  // the same throughout, so the texture factor never shows up as a difference.
  const DeviceStates plain = StatesWhileDrawing();
  const auto Key = [](DWORD stage, DWORD state) { return DeviceStates::StageKey(stage, state); };
  struct Change {
    DWORD stage, state, value;
  };
  const struct Case {
    bool normalMap, modulate2x, alphaOnly;
    std::vector<Change> changes;
  } cases[] = {
      {false, true, false, {{1, D3DTSS_COLOROP, D3DTOP_MODULATE2X}, {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X}}},
      {true, false, false,
       {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}}},
      {false, false, true, {{1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}}},
      // With the normal map shown, stage 1 is disabled even when doubling.
      {true, true, false,
       {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}}},
      // The alpha switch comes last and wins on stage 1's alpha.
      {true, false, true,
       {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}}},
      {true, true, true,
       {{0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {1, D3DTSS_COLOROP, D3DTOP_DISABLE}, {1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}}},
  };
  for (const Case& c : cases) {
    // All three switches are assigned in every round, because the font is shared and a switch left
    // on by one case would leak into the next.
    Font->ShowNormalMap = c.normalMap;
    Font->Modulate2X = c.modulate2x;
    Font->TextureAlphaOnly = c.alphaOnly;
    const DeviceStates during = StatesWhileDrawing();
    std::vector<uint32_t> expectedKeys;
    for (const Change& change : c.changes) {
      expectedKeys.push_back(Key(change.stage, change.state));
      EXPECT_EQ(during.Stage(change.stage, change.state), change.value)
          << c.normalMap << c.modulate2x << c.alphaOnly << " stage " << change.stage << " state " << change.state;
    }
    // Differences walks a map and so returns its keys in ascending order, while the cases list
    // theirs in step order. Keys sort by stage first: stage 0's COLOROP is 0x10001, stage 1's is
    // 0x20001 and stage 1's ALPHAOP 0x20004.
    std::sort(expectedKeys.begin(), expectedKeys.end());
    EXPECT_EQ(DeviceStates::Differences(plain, during), expectedKeys) << c.normalMap << c.modulate2x << c.alphaOnly;
    // The arguments the switches set are those the block already has.
    EXPECT_EQ(during.Stage(0, D3DTSS_COLORARG1), DWORD{D3DTA_TEXTURE});
    EXPECT_EQ(during.Stage(1, D3DTSS_ALPHAARG1), DWORD{D3DTA_TEXTURE});
  }
}

TEST_F(FontDot3Test, EveryStateComesBackAfterTheDrawExceptTheTextureFactor) {
  // With every switch on, the draw sets states on top of the block, and these must be undone as
  // well.
  Font->ShowNormalMap = Font->Modulate2X = Font->TextureAlphaOnly = true;
  // The caller's values are chosen to differ from what the font uses, since a state that already
  // matched could not show whether it was put back.
  Real->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  Real->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
  Real->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  Real->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  Real->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
  DeviceStates before = DeviceStates::Read(Real);
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "Quillmark", DrawFlagFiltered), S_OK);
  ASSERT_EQ(Device->Draws.size(), 1u);
  // The block sets point filtering on stage 1, so linear here comes from the draw flag, which has
  // to reach the second stage as well as the first.
  EXPECT_EQ(Device->Draws[0].states.Stage(1, D3DTSS_MINFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(Device->Draws[0].states.Stage(1, D3DTSS_MAGFILTER), DWORD{D3DTEXF_LINEAR});
  const DeviceStates after = DeviceStates::Read(Real);
  EXPECT_EQ(DeviceStates::Differences(before, after),
            std::vector<uint32_t>{DeviceStates::RenderKey(D3DRS_TEXTUREFACTOR)});
  // Differences compares values only, so the textures need checks of their own.
  EXPECT_EQ(after.Textures[0], before.Textures[0]);
  EXPECT_EQ(after.Textures[1], before.Textures[1]);
}

TEST_F(FontDot3Test, DrawingNeedsTheDeviceAndTheResetResources) {
  TD3DFontDot3 noDevice("Arial", 12, 0);
  EXPECT_EQ(noDevice.DrawText(0, 0, 0xFFFFFFFF, "A", 0), E_FAIL);
  TD3DFontDot3 noReset("Arial", 12, 0);
  ASSERT_EQ(noReset.CreateDeviceResources(Device), S_OK);
  EXPECT_EQ(noReset.DrawText(0, 0, 0xFFFFFFFF, "A", 0), E_FAIL);
  // The vertex buffer comes before any recording, so when it fails neither the base pair of blocks
  // nor this class's own pair may be started.
  qm::seams::FailCreateVertexBuffer(E_OUTOFMEMORY);
  Device->Blocks.clear();
  EXPECT_EQ(noReset.CreateResetResources(), E_OUTOFMEMORY);
  EXPECT_TRUE(Device->Blocks.empty());
}

TEST_F(FontDot3Test, DestructionReleasesEverything) {
  // The fixture's font is alive at both counts, so the difference comes from the inner font alone.
  const int live = qm::seams::LiveObjectCount();
  {
    TD3DFontDot3 font("Arial", 20, 0);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    ASSERT_EQ(font.CreateResetResources(), S_OK);
  }
  EXPECT_EQ(qm::seams::LiveObjectCount(), live);
  // Explicit destruction must leave the font in a state its destructor can handle, because
  // TearDown still destroys it afterwards.
  EXPECT_EQ(Font->DestroyDeviceResources(), S_OK);
  EXPECT_EQ(Font->Texture, nullptr);
}

}  // namespace
