// Texel codecs and the D3DX texture helpers that run on them:
//
//   Texels/Decode/<format>   a 1024 x 1024 level decoded to A8R8G8B8, as the device does for the
//                            copy the back ends sample after a write to a texture of a format
//                            they do not read
//   D3DX/FilterTexture/256   the box-filtered mip chain of a 256 x 256 A8R8G8B8 texture
#include <benchmark/benchmark.h>

#include <d3dx8.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/formats.h"
#include "platform/d3d8/texel_decode.h"
#include "platform/bridge/window_bridge.h"

namespace {

// The input bytes come from a fixed seed, so each run decodes the same data, and the set-up stays
// outside the timed loop. The format must be one that FindFormat knows, because its result is
// dereferenced at once.
void DecodeLevel(benchmark::State& state, D3DFORMAT format) {
  constexpr int Size = 1024;
  const qm::d3d8::FormatInfo& info = *qm::d3d8::FindFormat(format);
  const int pitch = qm::d3d8::RowPitch(info, Size);
  std::vector<uint8_t> bits(qm::d3d8::SurfaceSize(info, Size, Size));
  uint32_t seed = 12345;
  for (uint8_t& b : bits) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of a generator modulo 2^32 repeat quickly; the
    // lowest bit here just alternates.
    b = static_cast<uint8_t>(seed >> 24);
  }
  PALETTEENTRY palette[256];
  // Each index gets its own colour: entry 10 is red 10, green 245, blue 7.
  for (int i = 0; i < 256; ++i) palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
  std::vector<uint32_t> out(static_cast<size_t>(Size) * Size);
  for (auto _ : state) {
    qm::d3d8::DecodeSurface(format, bits.data(), pitch, Size, Size, palette,
                            reinterpret_cast<uint8_t*>(out.data()), Size * 4);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are texels, 1,048,576 an iteration, so the reported rate is texels per second.
  state.SetItemsProcessed(state.iterations() * Size * Size);
}

BENCHMARK_CAPTURE(DecodeLevel, DXT1, D3DFMT_DXT1)->Name("Texels/Decode/DXT1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeLevel, DXT5, D3DFMT_DXT5)->Name("Texels/Decode/DXT5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeLevel, P8, D3DFMT_P8)->Name("Texels/Decode/P8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeLevel, L8, D3DFMT_L8)->Name("Texels/Decode/L8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeLevel, A8L8, D3DFMT_A8L8)->Name("Texels/Decode/A8L8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeLevel, R8G8B8, D3DFMT_R8G8B8)->Name("Texels/Decode/R8G8B8")->Unit(benchmark::kMillisecond);

void FilterTexture(benchmark::State& state) {
  // The headless bridge goes in before the device is made, since the window handle below is a
  // plain number and no real window.
  qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  const HWND window = reinterpret_cast<HWND>(0x7100);
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = window;
  pp.Windowed = TRUE;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* texture = nullptr;
  // The tests stop at the first failure, so neither d3d nor device is used while null. A level
  // count of 0 asks for the full chain, nine levels from 256 down to 1.
  if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x50, &pp, &device)) ||
      FAILED(device->CreateTexture(256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture))) {
    state.SkipWithError("no device");
    return;
  }
  // Level 0 is the source, so every iteration rebuilds levels 1 to 8 from the same texels.
  for (auto _ : state) benchmark::DoNotOptimize(D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX));
  texture->Release();
  device->Release();
  d3d->Release();
  qm::bridge::OverrideWindowBridge(nullptr);
}

BENCHMARK(FilterTexture)->Name("D3DX/FilterTexture/256")->Unit(benchmark::kMillisecond);

}  // namespace
