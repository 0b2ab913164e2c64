// The Direct3D 8 API layer's own cost, through the device on the headless window bridge, at the
// demo's 760 x 265:
//
//   D3D8/Frame/HAL      a frame shaped like the demo's: clear, ten batches of 50 quads, each with
//                       the fonts' capture / apply / apply of state blocks, a DISCARD lock of a
//                       dynamic vertex buffer and one DrawPrimitive, then Present (back end
//                       included, small untextured quads so the API layer's part shows)
//   D3D8/StateBlocks    one capture and two applies of the fonts' 30-state blocks
//   Present/Windowed    Present alone (resolve, cursor, hand-off to the window), windowed
#include <benchmark/benchmark.h>

#include <d3d8.h>

#include <cstring>

#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"

namespace {

// Sets up one windowed device and measures three slices of its work: a whole text-like frame,
// state block traffic alone, and Present alone. The constructor installs the headless bridge,
// creates the device and its resources, and records two state blocks; the destructor takes this
// down again. Batch relies on that setup: it captures Restore, applies Font, refills the one
// vertex buffer, draws, and applies Restore. The benchmark functions build the device before their
// timed loops, so creation cost stays out of the results.
struct BenchDevice {
  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Device = nullptr;
  IDirect3DVertexBuffer8* Buffer = nullptr;
  IDirect3DTexture8* Texture = nullptr;
  DWORD Restore = 0, Font = 0;
  // A made-up handle, not a real window; it only works while the headless bridge installed by the
  // constructor stands in for the window system.
  HWND Window = reinterpret_cast<HWND>(0x7000);

  explicit BenchDevice(D3DDEVTYPE type) {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 760;
    pp.BackBufferHeight = 265;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = Window;
    pp.Windowed = TRUE;
    D3D->CreateDevice(0, type, Window, 0x50, &pp, &Device);
    // Holds exactly one batch: 50 quads x 6 corners x 28 bytes = 8400. Raise it together with the
    // loop count and the draw count in Batch.
    Device->CreateVertexBuffer(8400, 0x208, 0, D3DPOOL_DEFAULT, &Buffer);
    Device->CreateTexture(256, 256, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &Texture);
    // Calls between BeginStateBlock and EndStateBlock are recorded, not applied. Both blocks
    // record the same 30 states (1 texture, 16 render states, 11 + 2 stage states), so a capture
    // into Restore covers exactly what Font overwrites. The values recorded into Restore are
    // placeholders until the first capture.
    for (DWORD* block : {&Restore, &Font}) {
      Device->BeginStateBlock();
      Device->SetTexture(0, Texture);
      const D3DRENDERSTATETYPE states[] = {D3DRS_ZENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,
                                           D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAREF,
                                           D3DRS_ALPHAFUNC, D3DRS_FILLMODE, D3DRS_CULLMODE,
                                           D3DRS_STENCILENABLE, D3DRS_CLIPPING, D3DRS_EDGEANTIALIAS,
                                           D3DRS_CLIPPLANEENABLE, D3DRS_VERTEXBLEND,
                                           D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_FOGENABLE};
      // Paired with states by index, so D3DRS_SRCBLEND gets 5 and D3DRS_DESTBLEND gets 6; both
      // arrays and the loop bound of 16 must change together.
      const DWORD values[] = {0, 1, 5, 6, 1, 8, 7, 3, 3, 0, 1, 0, 0, 0, 0, 0};
      for (size_t i = 0; i < 16; ++i) Device->SetRenderState(states[i], values[i]);
      const D3DTEXTURESTAGESTATETYPE stages[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                 D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
                                                 D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER,
                                                 D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS};
      const DWORD stageValues[] = {4, 2, 0, 4, 2, 0, 1, 1, 0, 0, 0};
      for (size_t i = 0; i < 11; ++i) Device->SetTextureStageState(0, stages[i], stageValues[i]);
      Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
      Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
      Device->EndStateBlock(block);
    }
  }

  ~BenchDevice() {
    Device->DeleteStateBlock(Restore);
    Device->DeleteStateBlock(Font);
    // Unbinds the buffer so that the device drops its own reference before the buffer is released.
    Device->SetStreamSource(0, nullptr, 0);
    Buffer->Release();
    Texture->Release();
    Device->Release();
    D3D->Release();
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  void Batch(int row) {
    // Must come before Font is applied, or the caller's states would be lost. The shader and
    // stream set below are not in the block, so they stay set after the batch.
    Device->CaptureStateBlock(Restore);
    Device->ApplyStateBlock(Font);
    Device->SetVertexShader(0x144);
    Device->SetPixelShader(0);
    Device->SetStreamSource(0, Buffer, 28);
    BYTE* p = nullptr;
    Buffer->Lock(0, 0, &p, D3DLOCK_DISCARD);
    float* f = reinterpret_cast<float*>(p);
    for (int q = 0; q < 50; ++q) {
      // The last quad of the last row (q = 49, row = 9) spans x 696 to 708 and y 226 to 246,
      // inside the 760 x 265 back buffer.
      const float x = 10.0f + 14.0f * q, y = 10.0f + 24.0f * row, w = 12.0f, h = 20.0f;
      const float corners[6][4] = {{x, y + h, 0, 1}, {x, y, 0, 0}, {x + w, y + h, 1, 1},
                                   {x + w, y, 1, 0}, {x + w, y + h, 1, 1}, {x, y, 0, 0}};
      for (const auto& c : corners) {
        // Direct3D 8 puts pixel centres on whole coordinates, so the half-pixel shift lines the
        // quad up with pixels: the first one runs from 9.5 to 21.5 and covers columns 10 to 21,
        // its 12 pixels.
        f[0] = c[0] - 0.5f;
        f[1] = c[1] - 0.5f;
        f[2] = 0.9f;
        f[3] = 1.0f;
        const DWORD color = 0xFFFFFF00;
        // Copies the colour's bits into a float slot; an assignment would convert the number
        // instead.
        std::memcpy(&f[4], &color, 4);
        f[5] = c[2] * 0.05f;
        f[6] = c[3] * 0.08f;
        // Seven 4-byte fields make the 28-byte stride given to SetStreamSource.
        f += 7;
      }
    }
    Buffer->Unlock();
    Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
    Device->ApplyStateBlock(Restore);
  }
};

void D3D8Frame(benchmark::State& state) {
  BenchDevice b(D3DDEVTYPE_HAL);
  for (auto _ : state) {
    b.Device->TestCooperativeLevel();
    b.Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF008800, 1.0f, 0);
    b.Device->BeginScene();
    for (int row = 0; row < 10; ++row) b.Batch(row);
    b.Device->EndScene();
    b.Device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}
BENCHMARK(D3D8Frame)->Name("D3D8/Frame/HAL")->Unit(benchmark::kMillisecond);

void D3D8StateBlocks(benchmark::State& state) {
  BenchDevice b(D3DDEVTYPE_HAL);
  // Ending on Restore leaves the states as they were captured, so the next iteration starts from
  // the same point.
  for (auto _ : state) {
    b.Device->CaptureStateBlock(b.Restore);
    b.Device->ApplyStateBlock(b.Font);
    b.Device->ApplyStateBlock(b.Restore);
  }
}
BENCHMARK(D3D8StateBlocks)->Name("D3D8/StateBlocks");

void D3D8Present(benchmark::State& state) {
  BenchDevice b(D3DDEVTYPE_HAL);
  for (auto _ : state) b.Device->Present(nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK(D3D8Present)->Name("Present/Windowed")->Unit(benchmark::kMicrosecond);

}  // namespace
