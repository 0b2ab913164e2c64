// The demo's text frame drawn by the fast device is the reference device's, pixel for pixel:
// the fonts rely on the −0.5 offsets, point sampling, the alpha test and the Dot3 stages there too.
#include <gtest/gtest.h>

#include <memory>

#include "tests/text/font_device.h"
#include "text/d3d_font.h"
#include "text/d3d_font_dot3.h"

namespace {

// Draws one fixed scene with three fonts on a device of the requested type and returns the pixels
// it presented, so that the test can render the scene on both devices and compare. Each call
// builds and releases its own Direct3D object, device and fonts. The fixture has to install the
// headless window bridge first, because the window handle is only a number. If device creation
// fails the result is empty, and the test's size check ends the run.
std::vector<uint32_t> DemoTextFrame(D3DDEVTYPE type, bool showNormalMap, bool modulate2x, bool alphaOnly) {
  // D3DDEVTYPE_HAL is 1 and D3DDEVTYPE_REF is 2, so the windows are 0x4a2 and 0x4a3 and each
  // device type's frame is looked up under its own handle.
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4a1 + type));
  qm::seams::SetHeadlessClientSize(window, 760, 265);
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = 760;
  pp.BackBufferHeight = 265;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, type, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
            S_OK);
  std::vector<uint32_t> pixels;
  if (device) {
    {
      // The fonts sit in an inner scope so that their destructors run before the device is
      // released below.
      CD3DFont large("Arial", 48, 0);
      TD3DFontDot3 dot3("Arial", 48, 0);
      CD3DFont small("Arial", 12, FontFlagBold);
      large.CreateDeviceResources(device);
      dot3.CreateDeviceResources(device);
      small.CreateDeviceResources(device);
      large.CreateResetResources();
      dot3.CreateResetResources();
      small.CreateResetResources();
      dot3.ShowNormalMap = showNormalMap;
      dot3.Modulate2X = modulate2x;
      dot3.TextureAlphaOnly = alphaOnly;
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00008800, 1.0f, 0);
      device->BeginScene();
      large.DrawText(20, 75, 0xFFFF0000, "CD3DFont.DrawText", 0);
      dot3.SetLightDirection(D3DXVECTOR3(0.3f, -0.4f, 0.8f));
      dot3.DrawText(20, 135, 0xFF0000FF, "TD3DFontDot3.DrawText", 0);
      dot3.SetLightDirection(D3DXVECTOR3(-0.7f, 0.6f, 0.2f));
      dot3.DrawText(20, 190, 0xFFA0D500, "quillmark.example", DrawFlagFiltered);
      small.DrawText(5, 20, 0xFFFFFFFF, "F\nX\nA / Z", 0);
      small.DrawText(45, 20, 0xFFFFFF00, "- Choose different font\n- Modulate 2X\n- Modify color hue of lowest text", 0);
      device->EndScene();
      device->Present(nullptr, nullptr, nullptr, nullptr);
      qm::seams::PresentedFrame frame;
      EXPECT_TRUE(qm::seams::LastPresentedFrame(window, &frame));
      pixels = frame.Pixels;
      large.ReleaseResetResources();
      dot3.ReleaseResetResources();
      small.ReleaseResetResources();
    }
    device->Release();
  }
  d3d->Release();
  return pixels;
}

class FontHalTest : public ::testing::Test {
 protected:
  void SetUp() override { qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge()); }
  void TearDown() override {
    qm::seams::ResetHeadlessBridge();
    qm::bridge::OverrideWindowBridge(nullptr);
  }
};

TEST_F(FontHalTest, FastDeviceDrawsTheDemoTextExactlyAsTheReference) {
  for (int switches = 0; switches < 8; ++switches) {
    // Bits 0, 1 and 2 pick the three dot3 switches, so the loop covers all eight combinations: 5
    // (binary 101) sets n and a but not m.
    const bool n = switches & 1, m = switches & 2, a = switches & 4;
    const auto ref = DemoTextFrame(D3DDEVTYPE_REF, n, m, a);
    const auto hal = DemoTextFrame(D3DDEVTYPE_HAL, n, m, a);
    ASSERT_EQ(ref.size(), size_t(760) * 265);
    ASSERT_EQ(hal.size(), ref.size());
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      // The mask leaves out the top byte, which carries no colour in X8R8G8B8. The post-increment
      // is 0 only at the first mismatch, so first keeps that index.
      if ((ref[i] & 0xFFFFFF) != (hal[i] & 0xFFFFFF) && differing++ == 0) first = i;
    }
    // With rows of 760 pixels, index 1540 is reported as 20,2.
    EXPECT_EQ(differing, 0u) << "switches " << switches << ", first at " << first % 760 << "," << first / 760
                             << std::hex << ": REF " << ref[first] << " HAL " << hal[first];
  }
}

}  // namespace
