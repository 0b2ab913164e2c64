// DrawText of both fonts with arbitrary bytes, lengths, positions (NaN and infinities included),
// colours, flags, Dot3 switches and light directions. Beyond not crashing: every call succeeds,
// the caller's states (render states, all stage states, the textures of stages 0 and 1) are the
// same afterwards (the Dot3 font's texture factor aside, which it leaves set on purpose), and no
// reference or object is gained or lost.
#include <fuzzer/FuzzedDataProvider.h>

#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"
#include "tests/fuzz/fuzz_setup.h"
#include "text/d3d_font.h"
#include "text/d3d_font_dot3.h"

namespace {

using qm::fuzz::Require;

struct Fixture {
  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Device = nullptr;
  CD3DFont* Large = nullptr;
  TD3DFontDot3* Dot3 = nullptr;
  CD3DFont* Small = nullptr;
};
Fixture F;

// The caller's view of the device: every render state and stage state it answers, and the
// textures of the two stages the fonts use.
struct States {
  std::map<uint32_t, DWORD> Values;
  IDirect3DBaseTexture8* Textures[2] = {};
  bool operator==(const States&) const = default;
};

States ReadStates(IDirect3DDevice8* device, bool skipTextureFactor) {
  States states;
  for (DWORD state = 1; state < 256; ++state) {
    if (skipTextureFactor && state == D3DRS_TEXTUREFACTOR) continue;
    DWORD value = 0;
    if (SUCCEEDED(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value))) states.Values[state] = value;
  }
  for (DWORD stage = 0; stage < 8; ++stage) {
    for (DWORD state = 1; state < 32; ++state) {
      DWORD value = 0;
      if (SUCCEEDED(device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), &value)))
        states.Values[((stage + 1) << 16) | state] = value;
    }
  }
  for (DWORD stage = 0; stage < 2; ++stage) {
    IDirect3DBaseTexture8* texture = nullptr;
    if (SUCCEEDED(device->GetTexture(stage, &texture)) && texture) {
      states.Textures[stage] = texture;
      texture->Release();  // identity only
    }
  }
  return states;
}

ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

float RawFloat(FuzzedDataProvider& data) {
  const uint32_t bits = data.ConsumeIntegral<uint32_t>();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qm::fuzz::UseHeadlessWindowSystem();
  qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
  F.D3D = Direct3DCreate8(D3D_SDK_VERSION);
  Require(F.D3D != nullptr, "no Direct3D object");
  D3DPRESENT_PARAMETERS params = {};
  params.BackBufferWidth = 192;
  params.BackBufferHeight = 96;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = reinterpret_cast<HWND>(0x1230);
  params.Windowed = TRUE;
  Require(SUCCEEDED(F.D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, params.hDeviceWindow,
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &F.Device)),
          "no device");
  // The demo's three fonts.
  F.Large = new CD3DFont("Arial", 48, 0);
  F.Dot3 = new TD3DFontDot3("Arial", 48, 0);
  F.Small = new CD3DFont("Arial", 12, FontFlagBold);
  Require(SUCCEEDED(F.Large->CreateDeviceResources(F.Device)) && SUCCEEDED(F.Large->CreateResetResources()),
          "large font");
  Require(SUCCEEDED(F.Dot3->CreateDeviceResources(F.Device)) && SUCCEEDED(F.Dot3->CreateResetResources()),
          "Dot3 font");
  Require(SUCCEEDED(F.Small->CreateDeviceResources(F.Device)) && SUCCEEDED(F.Small->CreateResetResources()),
          "small font");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const int which = data.ConsumeIntegralInRange(0, 2);
  const float x = data.ConsumeBool() ? RawFloat(data) : data.ConsumeFloatingPointInRange(-300.0f, 300.0f);
  const float y = data.ConsumeBool() ? RawFloat(data) : data.ConsumeFloatingPointInRange(-300.0f, 300.0f);
  const D3DCOLOR color = data.ConsumeIntegral<uint32_t>();
  const DWORD flags = data.ConsumeIntegral<uint32_t>();
  const uint8_t switches = data.ConsumeIntegral<uint8_t>();
  const D3DXVECTOR3 light = {RawFloat(data), RawFloat(data), RawFloat(data)};
  // The rest is the text: every piece between zero bytes is drawn, so lengths from 0 up arrive.
  std::vector<char> text = data.ConsumeRemainingBytes<char>();
  text.push_back('\0');

  IDirect3DDevice8* device = F.Device;
  const int objects = qm::seams::LiveObjectCount();
  const ULONG deviceReferences = References(device);
  const States before = ReadStates(device, which == 1);

  Require(SUCCEEDED(device->BeginScene()), "BeginScene");
  for (size_t at = 0; at < text.size();) {
    const char* piece = text.data() + at;
    HRESULT hr = S_OK;
    if (which == 0) {
      hr = F.Large->DrawText(x, y, color, piece, flags);
    } else if (which == 1) {
      F.Dot3->ShowNormalMap = (switches & 1) != 0;
      F.Dot3->Modulate2X = (switches & 2) != 0;
      F.Dot3->TextureAlphaOnly = (switches & 4) != 0;
      F.Dot3->SetLightDirection(light);
      hr = F.Dot3->DrawText(x, y, color, piece, flags);
    } else {
      hr = F.Small->DrawText(x, y, color, piece, flags);
    }
    Require(hr == S_OK, "DrawText failed");
    at += std::strlen(piece) + 1;
  }
  Require(SUCCEEDED(device->EndScene()), "EndScene");

  Require(ReadStates(device, which == 1) == before, "DrawText left the caller's states changed");
  Require(References(device) == deviceReferences, "the device's reference count changed");
  Require(qm::seams::LiveObjectCount() == objects, "Direct3D objects were made or lost");
  return 0;
}
