// Text start-up cost: the demo builds three fonts as soon as its device exists ("Arial" 48
// CD3DFont, "Arial" 48 TD3DFontDot3, "Arial" 12 bold CD3DFont), and its first frame waits for
// them. Measured on a fresh device each iteration: CreateDeviceResources (atlas; for the Dot3 font
// the height field and normal map too) and CreateResetResources. Also the parts alone, and the
// per-frame DrawText of the demo's lines. Headless: bench/main.cpp picks Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <d3d8.h>

#include <memory>

#include <cstdint>
#include <vector>

#include "platform/bridge/window_bridge.h"
#include "text/atlas_texels.h"
#include "text/dot3_height_field.h"
#include "text/d3d_font.h"
#include "text/d3d_font_dot3.h"

namespace {

// A device as the demo has one: 760 x 265 windowed, on the fast rasterizer when it is offered.
struct BenchDevice {
  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Device = nullptr;

  BenchDevice() {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!D3D) return;
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xbe7c));
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 760;
    pp.BackBufferHeight = 265;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
      if (SUCCEEDED(D3D->CreateDevice(D3DADAPTER_DEFAULT, type, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                      &Device)))
        break;
      Device = nullptr;
    }
  }
  ~BenchDevice() {
    if (Device) Device->Release();
    if (D3D) D3D->Release();
    qm::bridge::OverrideWindowBridge(nullptr);
  }
};

void BM_StartupDeviceResources(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<BenchDevice>();
    if (!device->Device) {
      state.SkipWithError("no device");
      return;
    }
    CD3DFont large("Arial", 48, 0);
    TD3DFontDot3 dot3("Arial", 48, 0);
    CD3DFont small("Arial", 12, FontFlagBold);
    state.ResumeTiming();

    HRESULT hr = large.CreateDeviceResources(device->Device);
    hr |= dot3.CreateDeviceResources(device->Device);
    hr |= small.CreateDeviceResources(device->Device);
    hr |= large.CreateResetResources();
    hr |= dot3.CreateResetResources();
    hr |= small.CreateResetResources();

    state.PauseTiming();
    if (FAILED(hr)) state.SkipWithError("font resources failed");
    large.ReleaseResetResources();
    dot3.ReleaseResetResources();
    small.ReleaseResetResources();
    large.DestroyDeviceResources();
    dot3.DestroyDeviceResources();
    small.DestroyDeviceResources();
    device.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupDeviceResources)->Name("Startup/DeviceResources")->Unit(benchmark::kMillisecond);

// One font's device resources alone (the parts of the figure above).
template <typename Font>
void BM_FontDeviceResources(benchmark::State& state, DWORD points, DWORD flags) {
  BenchDevice device;
  if (!device.Device) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) {
    Font font("Arial", points, flags);
    if (FAILED(font.CreateDeviceResources(device.Device))) state.SkipWithError("font resources failed");
    benchmark::DoNotOptimize(font.Texture);
  }
}
void BM_AtlasDeviceResources(benchmark::State& state, DWORD points, DWORD flags) {
  BM_FontDeviceResources<CD3DFont>(state, points, flags);
}
void BM_Dot3DeviceResources(benchmark::State& state, DWORD points, DWORD flags) {
  BM_FontDeviceResources<TD3DFontDot3>(state, points, flags);
}
BENCHMARK_CAPTURE(BM_AtlasDeviceResources, 48, 48, 0)->Name("Text/AtlasDeviceResources/48")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dot3DeviceResources, 48, 48, 0)->Name("Text/Dot3DeviceResources/48")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AtlasDeviceResources, 12bold, 12, FontFlagBold)
    ->Name("Text/AtlasDeviceResources/12bold")
    ->Unit(benchmark::kMillisecond);

// The fonts' own per-texel passes over a 1024 x 1024 atlas (no GDI, no device): the texel
// conversion, the height field and the coverage alpha.
void BM_TexelPasses(benchmark::State& state) {
  constexpr DWORD size = 1024;
  std::vector<uint32_t> dib(size_t(size) * size);
  for (size_t i = 0; i < dib.size(); ++i) dib[i] = (i * 2654435761u >> 7) % 3 == 0 ? 0x00FFFFFF : uint32_t(i % 256) * 0x010101;
  std::vector<uint16_t> atlas(dib.size());
  std::vector<uint32_t> heights(dib.size()), normals(dib.size(), 0xFF8080FF);
  for (auto _ : state) {
    ConvertCoverageToTexels(dib.data(), size, size, atlas.data(), size * 2);
    BuildGlyphHeightField(atlas.data(), size * 2, heights.data(), size * 4, size, size);
    ApplyCoverageAlpha(normals.data(), size * 4, atlas.data(), size * 2, size, size);
    benchmark::DoNotOptimize(normals.data());
  }
}
BENCHMARK(BM_TexelPasses)->Name("Text/TexelPasses/1024")->Unit(benchmark::kMillisecond);

// The demo's per-frame text: the atlas line, two Dot3 lines and the legend, drawn into a scene.
void BM_DemoTextFrame(benchmark::State& state) {
  BenchDevice device;
  if (!device.Device) {
    state.SkipWithError("no device");
    return;
  }
  CD3DFont large("Arial", 48, 0);
  TD3DFontDot3 dot3("Arial", 48, 0);
  CD3DFont small("Arial", 12, FontFlagBold);
  large.CreateDeviceResources(device.Device);
  dot3.CreateDeviceResources(device.Device);
  small.CreateDeviceResources(device.Device);
  large.CreateResetResources();
  dot3.CreateResetResources();
  small.CreateResetResources();
  for (auto _ : state) {
    device.Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00008800, 1.0f, 0);
    device.Device->BeginScene();
    large.DrawText(20, 75, 0xFFFF0000, "CD3DFont.DrawText", 0);
    dot3.SetLightDirection(D3DXVECTOR3(0.3f, -0.2f, 0.9f));
    dot3.DrawText(20, 135, 0xFF0000FF, "TD3DFontDot3.DrawText", 0);
    dot3.SetLightDirection(D3DXVECTOR3(0.7f, 0.7f, 0.1f));
    dot3.DrawText(20, 190, 0xFFA0D500, "quillmark.example", 0);
    small.DrawText(2, 0, 0xFFFFFF00, "60.00 fps (760x265), X8R8G8B8", 0);
    small.DrawText(5, 20, 0xFFFFFFFF, "F\nX\nA / Z", 0);
    small.DrawText(45, 20, 0xFFFFFF00,
                   "- Choose different font\n- Modulate 2X\n- Modify color hue of lowest text", 0);
    small.DrawText(305, 20, 0xFFFFFFFF, "D\nC", 0);
    small.DrawText(320, 20, 0xFFFFFF00,
                   "- Switch Bumped / \"normal texture\" view\n- Blend to Black / Back buffer", 0);
    device.Device->EndScene();
  }
}
BENCHMARK(BM_DemoTextFrame)->Name("Text/DemoTextFrame")->Unit(benchmark::kMillisecond);

}  // namespace
