// The scene program's frame at 1024 x 768, through IDirect3DDevice8 as the program draws it:
// clear of colour and depth, the five lit, textured, fogged objects (about 13 000 triangles
// through the vertex stage), the help text and the statistics, and a read lock of the back
// buffer that waits for every queued draw.
//   SceneFrame/HAL/1   the HAL device drawing on one thread
//   SceneFrame/HAL/0   the HAL device with one worker per hardware thread
#include <benchmark/benchmark.h>

#include <windows.h>
#include <d3d8.h>

#include <memory>

#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"
#include "samples/scene/scene_camera.h"
#include "samples/scene/scene_renderer.h"
#include "text/d3d_font.h"

namespace {

class SceneFrame {
 public:
  SceneFrame(int workers, UINT width, UINT height) {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    qm::seams::SetHalWorkerCount(workers);
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = reinterpret_cast<HWND>(0x1230);
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    if (D3D) {
      D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, pp.hDeviceWindow,
                        D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &pp, &Device);
    }
    qm::seams::SetHalWorkerCount(0);
    if (!Device) return;
    Font = std::make_unique<CD3DFont>("Arial", 12, FontFlagBold);
    Ready = SUCCEEDED(Renderer.CreateDeviceResources(Device)) &&
            SUCCEEDED(Renderer.CreateResetResources(width, height, qm::scene::SceneOptions{})) &&
            SUCCEEDED(Font->CreateDeviceResources(Device)) && SUCCEEDED(Font->CreateResetResources());
  }

  ~SceneFrame() {
    Font.reset();
    Renderer.DestroyDeviceResources();
    if (Device) Device->Release();
    if (D3D) D3D->Release();
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  bool Usable() const { return Device && Ready; }

  void Draw(float t) {
    Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, qm::scene::SkyColor, 1.0f, 0);
    Device->BeginScene();
    Renderer.Draw(Camera.ViewMatrix(), t);
    Font->DrawText(2, 0, 0xFFFFFF00, "60.00 fps (1024x768x32) (D16)", 0);
    Font->DrawText(2, 15, 0xFFFFFF00, "HAL (pure hw vp): Screen 1", 0);
    Font->DrawText(2, 30, 0xFFFFFFFF, "Wireframe off, fog on, lighting on, mip filter linear", 0);
    Device->EndScene();
    IDirect3DSurface8* back = nullptr;
    if (SUCCEEDED(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) {
      D3DLOCKED_RECT locked;
      if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        benchmark::DoNotOptimize(locked.pBits);
        back->UnlockRect();
      }
      back->Release();
    }
  }

 private:
  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Device = nullptr;
  qm::scene::SceneRenderer Renderer;
  qm::scene::SceneCamera Camera;
  std::unique_ptr<CD3DFont> Font;
  bool Ready = false;
};

void SceneFrameBenchmark(benchmark::State& st, int workers) {
  SceneFrame frame(workers, 1024, 768);
  if (!frame.Usable()) {
    st.SkipWithError("no device or no scene resources");
    return;
  }
  // The scene moves from frame to frame as in the program, at 60 frames a second.
  float t = 1.5f;
  for (auto _ : st) {
    frame.Draw(t);
    t += 1.0f / 60.0f;
  }
}

BENCHMARK_CAPTURE(SceneFrameBenchmark, HAL1, 1)->Name("SceneFrame/HAL/1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrameBenchmark, HAL0, 0)->Name("SceneFrame/HAL/0")->Unit(benchmark::kMillisecond);

}  // namespace
