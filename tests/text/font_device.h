// What the font tests share: a real reference device on a headless window, and a forwarding
// device that watches the draw calls, the recorded state blocks and the states in force at each
// draw, and can pretend to have small textures.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"
#include "tests/text/forwarding_device.h"
#include "text/font_vertex.h"

// Every render state and the texture-stage states of stages 0 to 7 that the device answers,
// keyed (stage + 1) << 16 | state for stage states and state alone for render states, plus the
// textures of stages 0 and 1.
struct DeviceStates {
  std::map<uint32_t, DWORD> Values;
  IDirect3DBaseTexture8* Textures[2] = {};

  static uint32_t RenderKey(DWORD state) { return state; }
  static uint32_t StageKey(DWORD stage, DWORD state) { return ((stage + 1) << 16) | state; }

  static DeviceStates Read(IDirect3DDevice8* device) {
    DeviceStates states;
    for (DWORD state = 1; state < 256; ++state) {
      DWORD value = 0;
      if (SUCCEEDED(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value)))
        states.Values[RenderKey(state)] = value;
    }
    for (DWORD stage = 0; stage < 8; ++stage) {
      for (DWORD state = 1; state < 32; ++state) {
        DWORD value = 0;
        if (SUCCEEDED(device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), &value)))
          states.Values[StageKey(stage, state)] = value;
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

  DWORD Render(DWORD state) const { return Values.at(RenderKey(state)); }
  DWORD Stage(DWORD stage, DWORD state) const { return Values.at(StageKey(stage, state)); }

  // The keys whose values differ between two readings.
  static std::vector<uint32_t> Differences(const DeviceStates& a, const DeviceStates& b) {
    std::vector<uint32_t> keys;
    for (const auto& [key, value] : a.Values) {
      auto other = b.Values.find(key);
      if (other == b.Values.end() || other->second != value) keys.push_back(key);
    }
    return keys;
  }
};

// One call made while a state block was being recorded.
struct RecordedCall {
  enum Kind { Texture, Render, Stage } kind;
  DWORD stage;
  DWORD state;
  DWORD value;  // for SetTexture: 1 when it was the expected texture (see RecordingDevice)
  bool operator==(const RecordedCall&) const = default;
};

struct DrawCall {
  D3DPRIMITIVETYPE type;
  UINT start;
  UINT count;
  std::vector<FontVertex> vertices;  // the stream's first 3 * count vertices
  DeviceStates states;               // in force when the draw was issued
  DWORD vertexShader = 0;
  UINT stride = 0;
};

class RecordingDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;

  // 0 answers the real capabilities.
  DWORD MaxTextureWidth = 0;
  std::vector<DrawCall> Draws;
  std::vector<std::vector<RecordedCall>> Blocks;
  std::vector<IDirect3DBaseTexture8*> BlockTextures;  // the texture of each SetTexture while recording
  bool ReadStatesAtDraw = true;

  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override {
    const HRESULT hr = Inner->GetDeviceCaps(caps);
    if (SUCCEEDED(hr) && MaxTextureWidth != 0) caps->MaxTextureWidth = MaxTextureWidth;
    return hr;
  }

  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    DrawCall call{type, start, count, {}, {}};
    IDirect3DVertexBuffer8* stream = nullptr;
    if (SUCCEEDED(Inner->GetStreamSource(0, &stream, &call.stride)) && stream) {
      BYTE* data = nullptr;
      if (SUCCEEDED(stream->Lock(0, 0, &data, D3DLOCK_READONLY)) && data) {
        const auto* vertices = reinterpret_cast<const FontVertex*>(data);
        call.vertices.assign(vertices + start, vertices + start + 3 * count);
        stream->Unlock();
      }
      stream->Release();
    }
    Inner->GetVertexShader(&call.vertexShader);
    if (ReadStatesAtDraw) call.states = DeviceStates::Read(Inner);
    Draws.push_back(std::move(call));
    return Inner->DrawPrimitive(type, start, count);
  }

  HRESULT STDMETHODCALLTYPE BeginStateBlock() override {
    Recording = true;
    Blocks.emplace_back();
    return Inner->BeginStateBlock();
  }
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* token) override {
    Recording = false;
    return Inner->EndStateBlock(token);
  }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    if (Recording) Blocks.back().push_back({RecordedCall::Render, 0, static_cast<DWORD>(state), value});
    return Inner->SetRenderState(state, value);
  }
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override {
    if (Recording) Blocks.back().push_back({RecordedCall::Stage, stage, static_cast<DWORD>(state), value});
    return Inner->SetTextureStageState(stage, state, value);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    if (Recording) {
      Blocks.back().push_back({RecordedCall::Texture, stage, 0, 0});
      BlockTextures.push_back(texture);
    }
    return Inner->SetTexture(stage, texture);
  }

 private:
  bool Recording = false;
};

// A reference device on a headless window with a 760 x 265 back buffer (the demo's size).
class FontDeviceTest : public ::testing::Test {
 protected:
  static constexpr UINT BackBufferWidth = 760;
  static constexpr UINT BackBufferHeight = 265;

  void SetUp() override {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    Window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7e57));
    qm::seams::SetHeadlessClientSize(Window, BackBufferWidth, BackBufferHeight);
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(D3D, nullptr);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = BackBufferWidth;
    pp.BackBufferHeight = BackBufferHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = Window;
    pp.Windowed = TRUE;
    ASSERT_EQ(D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &Real),
              S_OK);
    Device = new RecordingDevice(Real);
  }

  void TearDown() override {
    delete Device;
    Device = nullptr;
    if (Real) Real->Release();
    if (D3D) D3D->Release();
    Real = nullptr;
    D3D = nullptr;
    qm::seams::ClearFaults();
    qm::seams::ResetHeadlessBridge();
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  // Presents the back buffer and returns it as X8R8G8B8 pixels, rows top to bottom.
  std::vector<uint32_t> PresentedPixels() {
    EXPECT_EQ(Real->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    qm::seams::PresentedFrame frame;
    EXPECT_TRUE(qm::seams::LastPresentedFrame(Window, &frame));
    EXPECT_EQ(frame.Width, static_cast<int>(BackBufferWidth));
    EXPECT_EQ(frame.Height, static_cast<int>(BackBufferHeight));
    return frame.Pixels;
  }

  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Real = nullptr;
  RecordingDevice* Device = nullptr;
  HWND Window = nullptr;
};
