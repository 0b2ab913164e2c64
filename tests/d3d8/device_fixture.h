// A Direct3D object and a windowed device on the headless window bridge, shared by the device
// tests. Every test ends with nothing alive.
#pragma once

#include "platform/d3d8/test_seams.h"
#include "platform/d3d8/raster/backend.h"
#include "platform/bridge/window_bridge.h"

#include <d3d8.h>
#include <gtest/gtest.h>

#include <string>

namespace qm::test {

// The vertex the fonts draw with: a transformed position, a diffuse colour, one coordinate set.
struct FontVertex {
  // The members follow the order Direct3D expects for FontFvf: 16 bytes of position, 4 of colour
  // and 8 of coordinates, 28 in all.
  float x, y, z, rhw;
  DWORD color;
  float tu, tv;
};
// The flags add up to 0x144.
constexpr DWORD FontFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Makes a distinct non-null handle for each small number, 0x1010 for 1 and 0x1020 for 2. No real
// window stands behind it, so it is of use only with the headless bridge.
inline HWND FakeWindow(uintptr_t n = 1) { return reinterpret_cast<HWND>(0x1000 + 0x10 * n); }

inline D3DPRESENT_PARAMETERS WindowedParams(HWND window, UINT width = 64, UINT height = 32) {
  // Value initialisation zeroes the rest: no depth buffer, no multisampling, no flags, default
  // refresh rate.
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  return pp;
}

inline D3DPRESENT_PARAMETERS FullscreenParams(HWND window, UINT width = 640, UINT height = 480,
                                              D3DFORMAT format = D3DFMT_X8R8G8B8) {
  D3DPRESENT_PARAMETERS pp = WindowedParams(window, width, height);
  pp.BackBufferFormat = format;
  pp.Windowed = FALSE;
  return pp;
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bridge is set before Direct3D is created, and the live count is taken before it too, so
    // that TearDown can expect exactly that count again.
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    qm::seams::ResetHeadlessBridge();
    qm::seams::ClearFaults();
    qm::seams::SetFullscreenDevicesLost(false);
    LiveBefore = qm::seams::LiveObjectCount();
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(D3D, nullptr);
    Window = FakeWindow();
    Params = WindowedParams(Window);
    ASSERT_EQ(D3D->CreateDevice(D3DADAPTER_DEFAULT, DeviceType, Window,
                                D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                                &Params, &Device),
              D3D_OK);
  }

  void TearDown() override {
    // TearDown also runs after an ASSERT failed in SetUp, hence the null checks. A test that
    // releases the device itself must set Device to nullptr.
    if (Device) {
      // The description is taken first because the release may destroy the device. The device goes
      // before D3D, on which it holds a reference.
      const std::string held = qm::seams::DescribeLiveResources(Device);
      EXPECT_EQ(Device->Release(), 0u) << held;
    }
    if (D3D) {
      EXPECT_EQ(D3D->Release(), 0u);
    }
    EXPECT_EQ(qm::seams::LiveObjectCount(), LiveBefore);
    qm::seams::ClearFaults();
    qm::seams::SetFullscreenDevicesLost(false);
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  DWORD RenderState(D3DRENDERSTATETYPE state) {
    // A marker value, so that a getter which succeeds without writing anything shows up in the
    // caller's comparison.
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(Device->GetRenderState(state, &value), D3D_OK);
    return value;
  }
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(Device->GetTextureStageState(stage, state, &value), D3D_OK);
    return value;
  }
  // The colour of a back-buffer pixel (X8R8G8B8, the X bits dropped), read with a read-only lock.
  uint32_t Pixel(int x, int y) {
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes, so the row offset is added to a byte pointer before x steps in four-byte
    // pixels.
    const uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
    back->UnlockRect();
    // A reference kept here would keep the device alive past TearDown's release.
    back->Release();
    return p & 0x00FFFFFFu;
  }

  // The reference count an interface has, read without changing it.
  static ULONG RefCount(IUnknown* object) {
    // Release returns the count after its decrement, which is the one before AddRef. The object
    // must still be alive.
    object->AddRef();
    return object->Release();
  }

  // SetUp reads this when it creates the device, so a derived fixture that wants another type has
  // to set it earlier, for example in its constructor.
  D3DDEVTYPE DeviceType = D3DDEVTYPE_REF;
  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Device = nullptr;
  HWND Window = nullptr;
  D3DPRESENT_PARAMETERS Params{};
  int LiveBefore = 0;
};

}  // namespace qm::test
