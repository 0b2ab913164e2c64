// The scene program running on the offscreen window system, driven frame by frame as its loop
// drives it: the states its hooks set, the picture, the keys and menu commands, and the
// framework's lifecycle (resize, fullscreen and back, device change to REF and back, a lost
// device) with the scene still drawn after each and nothing left alive at the end.
#include <gtest/gtest.h>
#include <windows.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/d3d_res.h"
#include "platform/d3d8/test_seams.h"
#include "platform/win32/test_seams.h"
#include "samples/scene/scene_app.h"
#include "samples/scene/scene_res.h"
#include "samples/scene/scene_texture.h"
#include "util/dx_util.h"

namespace {

constexpr int64_t ClockStartNanoseconds = 1000;
constexpr int MaximumPasses = 1000;
constexpr uint32_t Sky = qm::scene::SkyColor & 0xFFFFFF;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::seams::UseManualClock(true);
    qm::seams::SetClockNanoseconds(ClockStartNanoseconds);
    qm::testing::ResetFrameTimerState();
    CD3DApplication::PauseCount = 0;
    CD3DApplication::StatsLastTime = 0.0f;
    CD3DApplication::StatsFrameCount = 0;
    qm::seams::ClearModalResponder();
    app = new CSceneApplication();
    ASSERT_EQ(app->Startup(GetModuleHandleA(nullptr)), S_OK);
    window = app->MainWindow;
    accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(ResourceAccelerators));
    qm::seams::InjectApplicationActive(true);
    Pump();
  }

  void TearDown() override {
    if (app && IsWindow(window)) SendMessageA(window, WM_CLOSE, 0, 0);
    MSG msg = {};
    for (int pass = 0; pass < MaximumPasses; ++pass) {
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        DispatchMessageA(&msg);
      }
    }
    delete app;
    qm::seams::ClearModalResponder();
    qm::seams::SetFullscreenDevicesLost(false);
    qm::seams::UseManualClock(false);
  }

  void Pump() {
    MSG msg = {};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      if (!TranslateAcceleratorA(window, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }

  bool Frame(double t) {
    qm::seams::SetClockNanoseconds(ClockStartNanoseconds + static_cast<int64_t>(t * 1e9));
    Pump();
    if (!app->IsActive || !app->IsReady) return false;
    return SUCCEEDED(app->StepFrame());
  }

  void Key(int virtualKey, unsigned modifiers = 0) {
    qm::seams::InjectKeyDown(window, virtualKey, modifiers);
    Pump();
    qm::seams::InjectKeyUp(window, virtualKey, modifiers);
    Pump();
  }

  std::vector<uint32_t> LastFrame(int* width, int* height) {
    std::vector<uint32_t> pixels;
    *width = *height = 0;
    qm::seams::LastPresentedFrame(window, &pixels, width, height);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
  }

  // Pixels of the frame's lower half that are not sky: the terrain and what stands on it.
  int SceneryPixels() {
    int width = 0, height = 0;
    const std::vector<uint32_t> frame = LastFrame(&width, &height);
    int count = 0;
    for (size_t i = frame.size() / 2; i < frame.size(); ++i) count += frame[i] != Sky ? 1 : 0;
    return count;
  }

  CSceneApplication* app = nullptr;
  HWND window = nullptr;
  HACCEL accelerators = nullptr;
};

DWORD State(IDirect3DDevice8* device, D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  device->GetRenderState(state, &value);
  return value;
}

DWORD MipFilter(IDirect3DDevice8* device) {
  DWORD value = 0;
  device->GetTextureStageState(0, D3DTSS_MIPFILTER, &value);
  return value;
}

// The states the hooks set after every reset, with the switches as the options say.
void ExpectSceneStates(IDirect3DDevice8* device, const qm::scene::SceneOptions& options) {
  struct Case {
    D3DRENDERSTATETYPE State;
    DWORD Value;
  };
  const Case cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},
      {D3DRS_SPECULARENABLE, TRUE},
      {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
      {D3DRS_FOGSTART, std::bit_cast<DWORD>(qm::scene::FogStart)},
      {D3DRS_FOGEND, std::bit_cast<DWORD>(qm::scene::FogEnd)},
      {D3DRS_FOGCOLOR, qm::scene::SkyColor},
      {D3DRS_FILLMODE, options.Wireframe ? DWORD{D3DFILL_WIREFRAME} : DWORD{D3DFILL_SOLID}},
      {D3DRS_FOGENABLE, options.Fog ? 1u : 0u},
      {D3DRS_LIGHTING, options.Lighting ? 1u : 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(State(device, c.State), c.Value) << "render state " << c.State;
  EXPECT_EQ(MipFilter(device), options.MipFilter ? DWORD{D3DTEXF_LINEAR} : DWORD{D3DTEXF_NONE});

  const D3DLIGHTTYPE types[] = {D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT, D3DLIGHT_SPOT};
  for (DWORD i = 0; i < qm::scene::LightCount; ++i) {
    D3DLIGHT8 light;
    ASSERT_EQ(device->GetLight(i, &light), D3D_OK) << "light " << i;
    EXPECT_EQ(light.Type, types[i]) << "light " << i;
    BOOL enabled = FALSE;
    device->GetLightEnable(i, &enabled);
    EXPECT_TRUE(enabled) << "light " << i;
  }
}

TEST(SceneConstruction, SettingsAndResourcesBeforeAnyDevice) {
  CSceneApplication app;
  EXPECT_STREQ(app.WindowTitle, "Quillmark Scene: lit, textured and fogged");
  EXPECT_TRUE(app.UseDepthBuffer);
  EXPECT_EQ(app.InitialClientWidth, 800);
  EXPECT_EQ(app.InitialClientHeight, 600);
  ASSERT_NE(app.HelpFont, nullptr);
  EXPECT_EQ(app.HelpFont->Device, nullptr);
  // The menu bar carries the Scene menu after the framework's File menu.
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ResourceMainMenu));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  char text[64] = {};
  GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Scene");
  DestroyMenu(menu);
}

TEST_F(SceneTest, ResetTimeStatesAndTheTexture) {
  ExpectSceneStates(app->Device, app->Options);
  ASSERT_TRUE(Frame(0.1));
  ExpectSceneStates(app->Device, app->Options);
  ASSERT_EQ(app->ResetEnvironment(), S_OK);
  ExpectSceneStates(app->Device, app->Options);

  // The texture carries its whole mip chain where the device samples mip levels (one level
  // otherwise, as D3DXCreateTexture decides), the top level as generated.
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(qm::scene::CreateSceneTexture(app->Device, &texture), D3D_OK);
  D3DCAPS8 caps;
  app->Device->GetDeviceCaps(&caps);
  EXPECT_EQ(texture->GetLevelCount(), (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) ? 9u : 1u);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  const uint32_t* row = static_cast<const uint32_t*>(locked.pBits) + 37 * (locked.Pitch / 4);
  EXPECT_EQ(row[101] & 0xFFFFFF, qm::scene::SceneTexel(101, 37) & 0xFFFFFF);
  texture->UnlockRect(0);
  ReleaseAndClear(texture);
}

TEST_F(SceneTest, KeysAndMenuCommandsSwitchTheStatesAndResetsKeepThem) {
  struct Case {
    int Key;
    int Command;
    bool qm::scene::SceneOptions::*Option;
  };
  const Case cases[] = {
      {'W', CommandSceneWireframe, &qm::scene::SceneOptions::Wireframe},
      {'G', CommandSceneFog, &qm::scene::SceneOptions::Fog},
      {'L', CommandSceneLighting, &qm::scene::SceneOptions::Lighting},
      {'M', CommandSceneMipFilter, &qm::scene::SceneOptions::MipFilter},
  };
  for (const Case& c : cases) {
    const bool before = app->Options.*c.Option;
    Key(c.Key);
    EXPECT_EQ(app->Options.*c.Option, !before) << "key " << char(c.Key);
    ExpectSceneStates(app->Device, app->Options);
    ASSERT_EQ(app->ResetEnvironment(), S_OK);
    ExpectSceneStates(app->Device, app->Options);
    SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(c.Command), 0);
    EXPECT_EQ(app->Options.*c.Option, before) << "command " << c.Command;
    ExpectSceneStates(app->Device, app->Options);
  }
}

TEST_F(SceneTest, TheFrameShowsTheSceneAndTheArrowsAndADragMoveTheCamera) {
  for (double t = 0.1; t < 1.25; t += 0.1) ASSERT_TRUE(Frame(t));
  EXPECT_NE(std::strstr(app->FrameStatsText, "fps (800x600x"), nullptr) << app->FrameStatsText;
  EXPECT_GT(SceneryPixels(), 800 * 300 * 9 / 10);

  Key(VK_RETURN);  // time stops: only the camera changes the picture now
  ASSERT_TRUE(Frame(1.3));
  int width = 0, height = 0;
  const std::vector<uint32_t> still = LastFrame(&width, &height);
  ASSERT_TRUE(Frame(1.4));
  EXPECT_EQ(LastFrame(&width, &height), still);

  // W draws the scene as lines: most of the ground's pixels show the sky colour through it; W
  // again gives the solid picture back.
  const int solid = SceneryPixels();
  Key('W');
  ASSERT_TRUE(Frame(1.4));
  const int wireframe = SceneryPixels();
  EXPECT_GT(wireframe, 0);
  EXPECT_LT(wireframe, solid / 2);
  Key('W');
  ASSERT_TRUE(Frame(1.4));
  EXPECT_EQ(LastFrame(&width, &height), still);

  const struct {
    int Key;
    const char* What;
  } keys[] = {{VK_LEFT, "left"}, {VK_UP, "up"}, {VK_RIGHT, "right"}, {VK_DOWN, "down"}};
  std::vector<uint32_t> previous = still;
  for (const auto& k : keys) {
    Key(k.Key);
    ASSERT_TRUE(Frame(1.5));
    const std::vector<uint32_t> moved = LastFrame(&width, &height);
    EXPECT_NE(moved, previous) << k.What;
    previous = moved;
  }

  const float yaw = app->Camera.Yaw, pitch = app->Camera.Pitch;
  qm::seams::InjectMouseButton(window, 1, true, 400, 300);
  qm::seams::InjectMouseMove(window, 450, 280, 0);
  qm::seams::InjectMouseButton(window, 1, false, 450, 280);
  Pump();
  EXPECT_NEAR(app->Camera.Yaw, yaw + 50 * qm::scene::SceneCamera::DragRadians, 1e-5f);
  EXPECT_NEAR(app->Camera.Pitch, pitch + 20 * qm::scene::SceneCamera::DragRadians, 1e-5f);
  // A move without the button held turns nothing.
  qm::seams::InjectMouseMove(window, 100, 100, 0);
  Pump();
  EXPECT_NEAR(app->Camera.Yaw, yaw + 50 * qm::scene::SceneCamera::DragRadians, 1e-5f);
}

TEST_F(SceneTest, LifecycleResizeFullscreenDeviceChangeAndLossKeepTheSceneDrawn) {
  qm::seams::SetSizeMoveSettleMilliseconds(1);
  qm::seams::ModalResponder responder;
  responder.MessageBox = [](const qm::seams::ModalRecord&) { return IDOK; };
  std::string wanted = "REF";
  responder.Dialog = [&wanted](HWND dialog, const qm::seams::ModalRecord& record) {
    if (record.ResourceId != ResourceDeviceDialog) return;
    HWND devices = GetDlgItem(dialog, ControlDeviceList);
    const LRESULT count = SendMessageA(devices, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char name[64] = {};
      SendMessageA(devices, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      if (name == wanted) qm::seams::ChooseComboItem(devices, static_cast<int>(i));
    }
    qm::seams::ClickButton(GetDlgItem(dialog, IDOK));
  };
  qm::seams::SetModalResponder(responder);
  double t = 0.1;
  const auto drawn = [&](const char* what) {
    ASSERT_TRUE(Frame(t += 0.05)) << what;
    EXPECT_GT(SceneryPixels(), 1000) << what;
  };
  drawn("start");

  // Resize by dragging the border: the back buffer and the projection's aspect follow. The
  // window system may still be placing the new window (the offscreen screen is narrower than
  // it), and a late move would undo the drag: the drag starts once the rectangle holds still.
  RECT outer = {}, last = {};
  for (int i = 0, still = 0; i < MaximumPasses && still < 20; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GetWindowRect(window, &outer);
    const bool same = outer.left == last.left && outer.top == last.top && outer.right == last.right &&
                      outer.bottom == last.bottom;
    still = same ? still + 1 : 0;
    last = outer;
  }
  qm::seams::InjectResizeDragStart(window);
  qm::seams::InjectResizeDragTo(window, outer.right - outer.left - 100, outer.bottom - outer.top - 100);
  qm::seams::InjectResizeDragEnd(window);
  for (int i = 0; i < MaximumPasses && app->BackBufferDesc.Height == 600; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(app->BackBufferDesc.Width, 700u);
  EXPECT_EQ(app->BackBufferDesc.Height, 500u);
  D3DMATRIX projection;
  app->Device->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_NEAR(projection._22 / projection._11, 700.0f / 500.0f, 1e-4f);
  drawn("resized");

  // Alt+Enter to fullscreen; there the device is lost and comes back through a reset.
  Key(VK_RETURN, qm::seams::ModAlt);
  ASSERT_FALSE(app->IsWindowed);
  drawn("fullscreen");
  qm::seams::SetFullscreenDevicesLost(true);
  Frame(t += 0.05);
  qm::seams::SetFullscreenDevicesLost(false);
  Frame(t += 0.05);  // the reset pass
  ExpectSceneStates(app->Device, app->Options);
  drawn("after the loss");
  Key(VK_RETURN, qm::seams::ModAlt);
  ASSERT_TRUE(app->IsWindowed);
  drawn("windowed again");

  // F2 to the reference device and back to HAL.
  Key(VK_F2);
  EXPECT_EQ(std::string(app->DeviceStatsText).substr(0, 3), "REF");
  ExpectSceneStates(app->Device, app->Options);
  drawn("REF");
  wanted = "HAL";
  Key(VK_F2);
  EXPECT_EQ(std::string(app->DeviceStatsText).substr(0, 3), "HAL");
  drawn("HAL again");

  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app->Device, nullptr);
  EXPECT_EQ(app->HelpFont, nullptr);
  EXPECT_EQ(qm::seams::LiveObjectCount(), 0);
  // The responder holds `wanted`, which ends with this test; the settle time is the default again.
  qm::seams::ClearModalResponder();
  qm::seams::SetSizeMoveSettleMilliseconds(250);
}

TEST_F(SceneTest, TheFontDialogReplacesTheHelpFont) {
  qm::seams::ModalResponder responder;
  responder.FontDialog = [](const qm::seams::ModalRecord&, qm::seams::FontChoice* choice) {
    choice->Face = "Liberation Serif";
    choice->PointSizeTenths = 160;
    return true;
  };
  qm::seams::SetModalResponder(responder);
  ASSERT_TRUE(Frame(0.1));
  Key('F');
  EXPECT_STREQ(app->FontFaceName, "Liberation Serif");
  EXPECT_EQ(app->FontPointSize, 16);
  ASSERT_NE(app->HelpFont, nullptr);
  EXPECT_EQ(app->HelpFont->Device, app->Device);
  ASSERT_TRUE(Frame(0.2));
}

}  // namespace
