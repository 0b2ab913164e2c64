// State blocks: recording changes nothing, the last value wins, capture refreshes only what was
// recorded, apply sets it, delete ends it, and unknown handles are refused. Also the defaults
// every block starts from.
#include "device_fixture.h"

#include <cstring>

namespace qm::test {
namespace {

// Checks the device's state through its getters before and after blocks are recorded, captured,
// applied and deleted. Most tests build their block with the shared recording helper, change the
// live state to values that differ from both the defaults and the recorded ones where that
// matters, and then see which values come back. Reference counts returned by Release show who
// still holds a texture. Blocks are deleted at the end of the tests that use the fixture's device,
// while tests that need other creation parameters or an early release make a device of their own.
class StateBlockTest : public DeviceTest {
 protected:
  // Records the font-like block of the system: a texture, a few render and stage states, the
  // same state twice.
  DWORD RecordBlock(IDirect3DBaseTexture8* texture) {
    // EXPECT is used throughout because the ASSERT macros return without a value and cannot be
    // used in a function that returns a handle.
    EXPECT_EQ(Device->BeginStateBlock(), D3D_OK);
    EXPECT_EQ(Device->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    EXPECT_EQ(Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    EXPECT_EQ(Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
    EXPECT_EQ(Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);  // last value wins
    EXPECT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3), D3D_OK);
    EXPECT_EQ(Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    EXPECT_EQ(Device->SetVertexShader(0x144), D3D_OK);
    DWORD handle = 0;
    EXPECT_EQ(Device->EndStateBlock(&handle), D3D_OK);
    // Zero is never a valid handle; the test of refused handles relies on that.
    EXPECT_NE(handle, 0u);
    return handle;
  }
};

TEST_F(StateBlockTest, DefaultsAreThePublishedOnes) {
  // Render states travel as DWORDs, so a float state is compared by its bits: 0x3F800000 is 1.0f
  // for the fog end.
  struct { D3DRENDERSTATETYPE State; DWORD Value; } renders[] = {
      {D3DRS_ZENABLE, D3DZB_FALSE},      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},  {D3DRS_ALPHAREF, 0},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_LIGHTING, TRUE},
      {D3DRS_ZWRITEENABLE, TRUE},        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_FILLMODE, D3DFILL_SOLID},   {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_COLORWRITEENABLE, 0xF},     {D3DRS_FOGEND, 0x3F800000},
  };
  for (const auto& r : renders) EXPECT_EQ(RenderState(r.State), r.Value) << r.State;
  // Only stage 0 starts enabled. The other seven have both operations disabled, yet their
  // arguments, filters and addressing have the same defaults as stage 0.
  for (DWORD stage = 0; stage < 8; ++stage) {
    EXPECT_EQ(StageState(stage, D3DTSS_COLOROP), stage == 0 ? DWORD(D3DTOP_MODULATE) : DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(StageState(stage, D3DTSS_ALPHAOP), stage == 0 ? DWORD(D3DTOP_SELECTARG1) : DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(StageState(stage, D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(stage, D3DTSS_COLORARG2), DWORD(D3DTA_CURRENT));
    EXPECT_EQ(StageState(stage, D3DTSS_ALPHAARG1), DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(stage, D3DTSS_ALPHAARG2), DWORD(D3DTA_CURRENT));
    // Each stage starts with the texture coordinate set of its own number, so this default differs
    // from stage to stage.
    EXPECT_EQ(StageState(stage, D3DTSS_TEXCOORDINDEX), stage);
    EXPECT_EQ(StageState(stage, D3DTSS_MINFILTER), DWORD(D3DTEXF_POINT));
    EXPECT_EQ(StageState(stage, D3DTSS_MAGFILTER), DWORD(D3DTEXF_POINT));
    EXPECT_EQ(StageState(stage, D3DTSS_MIPFILTER), DWORD(D3DTEXF_NONE));
    EXPECT_EQ(StageState(stage, D3DTSS_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(StageState(stage, D3DTSS_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
  }
  D3DVIEWPORT8 vp;
  ASSERT_EQ(Device->GetViewport(&vp), D3D_OK);
  // With no SetViewport call, the viewport spans the whole back buffer.
  EXPECT_EQ(vp.Width, Params.BackBufferWidth);
  EXPECT_EQ(vp.Height, Params.BackBufferHeight);
  EXPECT_EQ(vp.MaxZ, 1.0f);
}

TEST_F(StateBlockTest, AutomaticDepthBufferTurnsZOn) {
  // Uses a second window and device, because the depth buffer is chosen at creation and the
  // fixture's device already exists.
  D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(5));
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D16;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_REF, FakeWindow(5), 0x40, &pp, &device), D3D_OK);
  DWORD z = 0;
  ASSERT_EQ(device->GetRenderState(D3DRS_ZENABLE, &z), D3D_OK);
  EXPECT_EQ(z, DWORD(D3DZB_TRUE));
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // D16 has no stencil bits, so a stencil clear is refused although a depth buffer is attached.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // A count of 0 shows that the automatic depth buffer does not itself keep the device alive.
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(StateBlockTest, RecordingChangesNothing) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
  const DWORD handle = RecordBlock(texture);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  // Starts from a pointer that is not null, so the check below passes only if GetTexture really
  // writes null. The shader variable starts at 1 for the same reason.
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(0x1);
  ASSERT_EQ(Device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  DWORD shader = 1;
  ASSERT_EQ(Device->GetVertexShader(&shader), D3D_OK);
  EXPECT_EQ(shader, 0u);
  // The block holds the texture by a counted reference until it is deleted.
  EXPECT_EQ(RefCount(texture), 2u);
  // The remaining reference is the block's, so DeleteStateBlock is what finally frees the texture.
  EXPECT_EQ(texture->Release(), 1u);
  ASSERT_EQ(Device->DeleteStateBlock(handle), D3D_OK);
}

TEST_F(StateBlockTest, ApplySetsTheRecordedValuesLastOneWinning) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
  const DWORD handle = RecordBlock(texture);
  // The default is already D3DZB_FALSE. Setting TRUE first makes sure that the FALSE seen after
  // the apply comes from the block.
  ASSERT_EQ(Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);  // not recorded
  ASSERT_EQ(Device->ApplyStateBlock(handle), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), DWORD(D3DZB_FALSE));
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_DOTPRODUCT3));
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  IDirect3DBaseTexture8* bound = nullptr;
  ASSERT_EQ(Device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, texture);
  // GetTexture returned a counted reference; without this release the final count would not reach
  // 0.
  bound->Release();
  DWORD shader = 0;
  ASSERT_EQ(Device->GetVertexShader(&shader), D3D_OK);
  EXPECT_EQ(shader, 0x144u);
  // The stage and the block each hold the texture by now. Both must let go before the last Release
  // can return 0.
  ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);
  ASSERT_EQ(Device->DeleteStateBlock(handle), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(StateBlockTest, CaptureRefreshesOnlyTheRecordedStates) {
  // A null texture is recorded like any other value, which keeps this test free of resources.
  const DWORD handle = RecordBlock(nullptr);
  // The caller's values, as a font's restore block captures them before drawing.
  ASSERT_EQ(Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR), D3D_OK);
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678), D3D_OK);
  // Replaces the values stored at recording: source blend goes from SRCALPHA to DESTCOLOR and the
  // stage 0 operation from DOTPRODUCT3 to ADD. The texture factor has no entry in the block, so
  // 0x12345678 is not taken.
  ASSERT_EQ(Device->CaptureStateBlock(handle), D3D_OK);
  // Draw with other values, then put the captured ones back.
  ASSERT_EQ(Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO), D3D_OK);
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xCAFEBABE), D3D_OK);
  ASSERT_EQ(Device->ApplyStateBlock(handle), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_DESTCOLOR));
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_ADD));
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xCAFEBABEu);  // never recorded, never restored
  ASSERT_EQ(Device->DeleteStateBlock(handle), D3D_OK);
}

TEST_F(StateBlockTest, HandlesAreRefusedOnceDeletedOrWhenUnknown) {
  const DWORD handle = RecordBlock(nullptr);
  ASSERT_EQ(Device->DeleteStateBlock(handle), D3D_OK);
  // The list holds a handle that was valid until just now, then zero and two numbers that were
  // never handed out. Each must fail in all three calls.
  for (DWORD token : {handle, 0u, 12345u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Device->ApplyStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(Device->CaptureStateBlock(token), D3DERR_INVALIDCALL);
    EXPECT_EQ(Device->DeleteStateBlock(token), D3DERR_INVALIDCALL);
  }
  const DWORD next = RecordBlock(nullptr);
  // The new block must not get the number just freed, or an old copy of that handle would silently
  // act on the new block.
  EXPECT_NE(next, handle);
  ASSERT_EQ(Device->DeleteStateBlock(next), D3D_OK);
}

TEST_F(StateBlockTest, RecordingRules) {
  DWORD handle = 0;
  EXPECT_EQ(Device->EndStateBlock(&handle), D3DERR_INVALIDCALL);  // not recording
  ASSERT_EQ(Device->BeginStateBlock(), D3D_OK);
  EXPECT_EQ(Device->BeginStateBlock(), D3DERR_INVALIDCALL);  // already recording
  // A bad call is refused while recording too, and recorded as nothing.
  EXPECT_EQ(Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1), 5), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  ASSERT_EQ(Device->SetRenderState(D3DRS_DITHERENABLE, TRUE), D3D_OK);
  // If this refused call ended the recording, the EndStateBlock below would fail as not recording
  // and the dither state would be lost.
  EXPECT_EQ(Device->EndStateBlock(nullptr), D3DERR_INVALIDCALL);  // still recording after this
  ASSERT_EQ(Device->EndStateBlock(&handle), D3D_OK);
  ASSERT_EQ(Device->ApplyStateBlock(handle), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_DITHERENABLE), DWORD(TRUE));
  ASSERT_EQ(Device->DeleteStateBlock(handle), D3D_OK);
}

TEST_F(StateBlockTest, ADeviceReleasedWhileRecordingOrHoldingBlocksLetsGoOfEverything) {
  D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(12));
  // Runs both orders of release: the texture before the device, then the device before the
  // texture.
  for (bool withTexture : {false, true}) {
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(12), 0x40, &pp, &device), D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    DWORD handle = 0;
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->EndStateBlock(&handle), D3D_OK);
    // A second recording is opened and left unfinished, so the device has to clean up a completed
    // block and a half-recorded one, each with its own reference to the texture.
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);  // still recording at release
    ASSERT_EQ(device->SetTexture(1, texture), D3D_OK);
    if (withTexture) {
      // The application keeps its texture past the device: the blocks let go of theirs.
      EXPECT_EQ(device->Release(), 1u);
      EXPECT_EQ(texture->Release(), 0u);
    } else {
      // Three references existed: the application's, the finished block's and the open
      // recording's. Giving up the first leaves 2, and releasing the device must then free the
      // texture and itself.
      EXPECT_EQ(texture->Release(), 2u);  // held by both blocks
      EXPECT_EQ(device->Release(), 0u);
    }
  }
}

TEST_F(StateBlockTest, PredefinedBlocksCaptureTheirPartOfTheState) {
  ASSERT_EQ(Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
  DWORD all = 0, pixel = 0;
  // CreateStateBlock captures the current values immediately, so both blocks hold INVSRCALPHA, and
  // the full one also holds CULL_CW, before the live state is changed below.
  ASSERT_EQ(Device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
  ASSERT_EQ(Device->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  // The pixel block goes first. Applying the full block before it would restore the cull mode too
  // and hide whether the pixel block touches it.
  ASSERT_EQ(Device->ApplyStateBlock(pixel), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));  // a vertex state
  ASSERT_EQ(Device->ApplyStateBlock(all), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  // The refused call must leave the handle variable unchanged, because the same variable is used
  // to delete the block on the next line.
  EXPECT_EQ(Device->CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(9), &all), D3DERR_INVALIDCALL);
  ASSERT_EQ(Device->DeleteStateBlock(all), D3D_OK);
  ASSERT_EQ(Device->DeleteStateBlock(pixel), D3D_OK);
}

TEST_F(StateBlockTest, TransformsLightsAndMaterialAreKeptAndRecorded) {
  D3DMATRIX m{};
  // Gives each element its own value, for example i = 6 puts 6 in m[1][2], so a transposed or
  // partly copied matrix cannot compare equal.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i);
  ASSERT_EQ(Device->SetTransform(D3DTS_WORLD, &m), D3D_OK);
  D3DMATRIX got{};
  // D3DTS_WORLD and D3DTS_WORLDMATRIX(0) are the same transform, so a value set through one name
  // is read back through the other.
  ASSERT_EQ(Device->GetTransform(D3DTS_WORLDMATRIX(0), &got), D3D_OK);
  EXPECT_EQ(std::memcmp(&m, &got, sizeof(m)), 0);
  EXPECT_EQ(Device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(4), &m), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);

  // Zeroed first so that the fields not set here have known bytes for the memcmp below.
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 0.5f, 0.25f, 1};
  light.Direction = {0, -1, 0};
  ASSERT_EQ(Device->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(Device->LightEnable(0, TRUE), D3D_OK);
  D3DLIGHT8 back{};
  ASSERT_EQ(Device->GetLight(0, &back), D3D_OK);
  EXPECT_EQ(std::memcmp(&light, &back, sizeof(light)), 0);
  BOOL on = FALSE;
  ASSERT_EQ(Device->GetLightEnable(0, &on), D3D_OK);
  EXPECT_TRUE(on);
  // Light 7 was never set, and reading it is an error rather than a default light.
  EXPECT_EQ(Device->GetLight(7, &back), D3DERR_INVALIDCALL);
  light.Type = static_cast<D3DLIGHTTYPE>(9);
  EXPECT_EQ(Device->SetLight(1, &light), D3DERR_INVALIDCALL);

  D3DMATERIAL8 material{};
  material.Diffuse = {0.1f, 0.2f, 0.3f, 0.4f};
  material.Power = 8;
  ASSERT_EQ(Device->BeginStateBlock(), D3D_OK);
  ASSERT_EQ(Device->SetMaterial(&material), D3D_OK);
  // Light 0 is on when this is recorded. It must still read as on after EndStateBlock and go off
  // only once the block is applied.
  ASSERT_EQ(Device->LightEnable(0, FALSE), D3D_OK);
  DWORD handle = 0;
  ASSERT_EQ(Device->EndStateBlock(&handle), D3D_OK);
  ASSERT_EQ(Device->GetLightEnable(0, &on), D3D_OK);
  EXPECT_TRUE(on);
  ASSERT_EQ(Device->ApplyStateBlock(handle), D3D_OK);
  ASSERT_EQ(Device->GetLightEnable(0, &on), D3D_OK);
  EXPECT_FALSE(on);
  D3DMATERIAL8 gotMaterial{};
  ASSERT_EQ(Device->GetMaterial(&gotMaterial), D3D_OK);
  // The material was passed to SetMaterial only during the recording, so a match here shows that
  // the block stored all of it and the apply put it in force.
  EXPECT_EQ(std::memcmp(&material, &gotMaterial, sizeof(material)), 0);
  ASSERT_EQ(Device->DeleteStateBlock(handle), D3D_OK);
}

}  // namespace
}  // namespace qm::test
