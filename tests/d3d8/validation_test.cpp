// Every refused call answers D3DERR_INVALIDCALL and leaves the device as it was.
#include "device_fixture.h"

#include <vector>

namespace qm::test {
namespace {

// Adds a flat list of device state to the fixture, so that "nothing changed" becomes a single
// comparison of two vectors. The fixture supplies Device and RefCount.
class ValidationTest : public DeviceTest {
 protected:
  // Everything a refused call could have touched, read back through the interface.
  std::vector<DWORD> Snapshot() {
    // Values are stored without their ids and compared by position, so two snapshots match only if
    // the same reads succeed in the same order with the same results.
    std::vector<DWORD> s;
    // The sweep runs over ids with no state behind them too, so a refused id such as 169 that
    // suddenly became readable would lengthen the list and break the comparison.
    for (DWORD state = 0; state < 256; ++state) {
      DWORD v = 0;
      // A failed read adds nothing. Id 3, which the table expects GetRenderState to refuse,
      // therefore leaves no entry instead of a misleading zero.
      if (SUCCEEDED(Device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &v))) s.push_back(v);
    }
    // Stages 0 to 7 with types 1 to 28 give at most 224 reads. Gaps inside the range, such as type
    // 12 if its read is refused, are skipped as above.
    for (DWORD stage = 0; stage < 8; ++stage)
      for (DWORD type = 1; type <= 28; ++type) {
        DWORD v = 0;
        if (SUCCEEDED(Device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &v)))
          s.push_back(v);
      }
    D3DVIEWPORT8 vp;
    Device->GetViewport(&vp);
    // Only the integer rectangle is kept; MinZ and MaxZ are floats and take no part in the
    // comparison.
    s.insert(s.end(), {vp.X, vp.Y, vp.Width, vp.Height});
    DWORD shader = 0;
    Device->GetVertexShader(&shader);
    // The vertex format cases go through SetVertexShader, so a rejected format that was stored
    // anyway would show here.
    s.push_back(shader);
    // Catches a refused call that took or dropped a reference on the device without giving it
    // back.
    s.push_back(static_cast<DWORD>(RefCount(Device)));
    return s;
  }
};

// One refused call, with the text that identifies it when an expectation fails.
struct Case {
  const char* Name;
  // A plain function pointer, so only lambdas without captures fit. Whatever a case needs must be
  // its own local, a constant or a static.
  HRESULT (*Call)(IDirect3DDevice8*);
};

TEST_F(ValidationTest, RefusedCallsChangeNothing) {
  // Static so that the captureless lambdas can name it. Besides being a clip plane, its address
  // stands in for a texture, buffer or surface that the device never created.
  static float plane[4];
  static D3DMATRIX matrix;
  // The unknown type case writes Type 0 into this shared object before passing it on.
  static D3DLIGHT8 light;
  // Each entry should break one rule, so that the refusal has one cause. Some values sit right at
  // a limit: stage 8 follows the last stage, 7, and a viewport at X 60 with width 5 ends at 65,
  // past the target. The wrapping viewport adds 0xFFFFFFF0 and 0x20, which gives 0x10 in 32 bits,
  // so a check on the plain sum would take it for a small viewport. Format 0x145 is the valid
  // 0x144 (XYZRHW, diffuse, one texture set) plus reserved bit 0.
  const Case cases[] = {
      {"unknown render state 0", [](IDirect3DDevice8* d) { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(0), 1); }},
      {"unknown render state 11", [](IDirect3DDevice8* d) { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(11), 1); }},
      {"unknown render state 169", [](IDirect3DDevice8* d) { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(169), 1); }},
      {"render state beyond the table", [](IDirect3DDevice8* d) { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(100000), 1); }},
      {"read of unknown render state", [](IDirect3DDevice8* d) { DWORD v; return d->GetRenderState(static_cast<D3DRENDERSTATETYPE>(3), &v); }},
      {"read render state into null", [](IDirect3DDevice8* d) { return d->GetRenderState(D3DRS_ZENABLE, nullptr); }},
      {"stage 8", [](IDirect3DDevice8* d) { return d->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD); }},
      {"stage far above 7", [](IDirect3DDevice8* d) { return d->SetTextureStageState(0xFFFFFFFF, D3DTSS_COLOROP, D3DTOP_ADD); }},
      {"unknown stage state 12", [](IDirect3DDevice8* d) { return d->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 1); }},
      {"unknown stage state 29", [](IDirect3DDevice8* d) { return d->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(29), 1); }},
      {"texture on stage 8", [](IDirect3DDevice8* d) { return d->SetTexture(8, nullptr); }},
      {"foreign texture", [](IDirect3DDevice8* d) { return d->SetTexture(0, reinterpret_cast<IDirect3DBaseTexture8*>(&plane)); }},
      {"foreign vertex buffer", [](IDirect3DDevice8* d) { return d->SetStreamSource(0, reinterpret_cast<IDirect3DVertexBuffer8*>(&plane), 28); }},
      {"stream 1", [](IDirect3DDevice8* d) { return d->SetStreamSource(1, nullptr, 28); }},
      {"stride above 256", [](IDirect3DDevice8* d) { return d->SetStreamSource(0, nullptr, 1000); }},
      {"vertex format with reserved bit", [](IDirect3DDevice8* d) { return d->SetVertexShader(0x145); }},
      {"vertex format without position", [](IDirect3DDevice8* d) { return d->SetVertexShader(D3DFVF_DIFFUSE); }},
      {"vertex format with nine texture sets", [](IDirect3DDevice8* d) { return d->SetVertexShader(D3DFVF_XYZRHW | 0x900); }},
      {"pixel shader handle", [](IDirect3DDevice8* d) { return d->SetPixelShader(1); }},
      {"unknown transform", [](IDirect3DDevice8* d) { return d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(1), &matrix); }},
      {"world matrix 256", [](IDirect3DDevice8* d) { return d->SetTransform(D3DTS_WORLDMATRIX(256), &matrix); }},
      {"null matrix", [](IDirect3DDevice8* d) { return d->SetTransform(D3DTS_PROJECTION, nullptr); }},
      {"multiply by null", [](IDirect3DDevice8* d) { return d->MultiplyTransform(D3DTS_VIEW, nullptr); }},
      {"null viewport", [](IDirect3DDevice8* d) { return d->SetViewport(nullptr); }},
      {"viewport past the target", [](IDirect3DDevice8* d) { D3DVIEWPORT8 v{60, 0, 5, 10, 0, 1}; return d->SetViewport(&v); }},
      {"viewport wrapping around", [](IDirect3DDevice8* d) { D3DVIEWPORT8 v{0xFFFFFFF0u, 0, 0x20, 10, 0, 1}; return d->SetViewport(&v); }},
      {"empty viewport", [](IDirect3DDevice8* d) { D3DVIEWPORT8 v{0, 0, 0, 10, 0, 1}; return d->SetViewport(&v); }},
      {"viewport depth outside 0..1", [](IDirect3DDevice8* d) { D3DVIEWPORT8 v{0, 0, 8, 8, 0, 2}; return d->SetViewport(&v); }},
      {"null material", [](IDirect3DDevice8* d) { return d->SetMaterial(nullptr); }},
      {"null light", [](IDirect3DDevice8* d) { return d->SetLight(0, nullptr); }},
      {"light of unknown type", [](IDirect3DDevice8* d) { light.Type = static_cast<D3DLIGHTTYPE>(0); return d->SetLight(0, &light); }},
      {"light never set", [](IDirect3DDevice8* d) { D3DLIGHT8 l; return d->GetLight(42, &l); }},
      {"clip plane 32", [](IDirect3DDevice8* d) { return d->SetClipPlane(32, plane); }},
      {"null clip plane", [](IDirect3DDevice8* d) { return d->SetClipPlane(0, nullptr); }},
      {"clear without rectangles", [](IDirect3DDevice8* d) { return d->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1, 0); }},
      {"clear of nothing", [](IDirect3DDevice8* d) { return d->Clear(0, nullptr, 0, 0, 1, 0); }},
      {"clear unknown flag", [](IDirect3DDevice8* d) { return d->Clear(0, nullptr, 0x10, 0, 1, 0); }},
      {"clear depth without a depth buffer", [](IDirect3DDevice8* d) { return d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0); }},
      {"apply unknown block", [](IDirect3DDevice8* d) { return d->ApplyStateBlock(77); }},
      {"capture unknown block", [](IDirect3DDevice8* d) { return d->CaptureStateBlock(77); }},
      {"delete unknown block", [](IDirect3DDevice8* d) { return d->DeleteStateBlock(77); }},
      {"end without begin", [](IDirect3DDevice8* d) { DWORD t; return d->EndStateBlock(&t); }},
      {"end scene without begin", [](IDirect3DDevice8* d) { return d->EndScene(); }},
      {"back buffer into null", [](IDirect3DDevice8* d) { return d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, nullptr); }},
      {"stereo back buffer", [](IDirect3DDevice8* d) { IDirect3DSurface8* s; return d->GetBackBuffer(0, D3DBACKBUFFER_TYPE_LEFT, &s); }},
      {"caps into null", [](IDirect3DDevice8* d) { return d->GetDeviceCaps(nullptr); }},
      {"display mode into null", [](IDirect3DDevice8* d) { return d->GetDisplayMode(nullptr); }},
      {"other render target", [](IDirect3DDevice8* d) { return d->SetRenderTarget(reinterpret_cast<IDirect3DSurface8*>(&plane), nullptr); }},
      {"palette", [](IDirect3DDevice8* d) { return d->SetCurrentTexturePalette(0); }},
      {"vertex shader program", [](IDirect3DDevice8* d) { DWORD h; return d->CreateVertexShader(nullptr, nullptr, &h, 0); }},
  };
  // Taken once, before the first call; building the table only stores pointers and does not touch
  // the device.
  const std::vector<DWORD> before = Snapshot();
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    EXPECT_EQ(c.Call(Device), D3DERR_INVALIDCALL) << c.Name;
    // The baseline is never renewed, so a lasting change also fails the cases after it. The first
    // name reported is the one to look at.
    EXPECT_EQ(Snapshot(), before) << c.Name;
  }
}

}  // namespace
}  // namespace qm::test
