// A tiny program on the framework: one coloured triangle from a vertex buffer and a line of atlas
// text, three frames through the framework's own loop, then the window closes. It checks the
// centre of its back buffer each frame and that the device hooks ran in balanced pairs; exit
// code 0 only when all of that held.
#include <windows.h>
#include <d3d8.h>

#include <cstdio>

#include "framework/d3d_app.h"
#include "text/d3d_font.h"
#include "util/dx_util.h"

namespace {

struct TriangleVertex {
  float X, Y, Z, Rhw;
  D3DCOLOR Colour;
};
constexpr DWORD TriangleFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

constexpr D3DCOLOR Background = 0xFF203040;
constexpr D3DCOLOR TriangleColour = 0xFFFF8000;
constexpr int FramesToDraw = 3;

// Clockwise on the screen (y down), so the default culling keeps it; it covers the centre.
constexpr TriangleVertex Triangle[3] = {
    {10.0f, 10.0f, 0.5f, 1.0f, TriangleColour},
    {150.0f, 10.0f, 0.5f, 1.0f, TriangleColour},
    {80.0f, 110.0f, 0.5f, 1.0f, TriangleColour},
};

class CTinyApplication : public CD3DApplication {
 public:
  CTinyApplication() {
    WindowTitle = "Tiny program";
    InitialClientWidth = 160;
    InitialClientHeight = 120;
  }

  HRESULT SetupScene() override {
    Font = new CD3DFont("Arial", 10, FontFlagBold);
    return S_OK;
  }
  HRESULT CreateDeviceResources() override {
    ++DevicePairs;
    return Font->CreateDeviceResources(Device);
  }
  HRESULT CreateResetResources() override {
    ++ResetPairs;
    HRESULT hr = Device->CreateVertexBuffer(sizeof(Triangle), D3DUSAGE_WRITEONLY, TriangleFvf, D3DPOOL_DEFAULT, &Vertices);
    if (FAILED(hr)) return hr;
    BYTE* data = nullptr;
    hr = Vertices->Lock(0, sizeof(Triangle), &data, 0);
    if (FAILED(hr)) return hr;
    for (size_t i = 0; i < sizeof(Triangle); ++i) data[i] = reinterpret_cast<const BYTE*>(Triangle)[i];
    Vertices->Unlock();
    return Font->CreateResetResources();
  }
  HRESULT DrawScene() override {
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, Background, 1.0f, 0);
    if (FAILED(Device->BeginScene())) return S_OK;
    // The vertex colour alone: stage 0 would otherwise modulate it with a texture it does not have.
    Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    Device->SetVertexShader(TriangleFvf);
    Device->SetStreamSource(0, Vertices, sizeof(TriangleVertex));
    HRESULT hr = Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    if (SUCCEEDED(hr)) hr = Font->DrawText(2.0f, 2.0f, 0xFFFFFFFF, "tiny", 0);
    Device->EndScene();
    if (FAILED(hr)) return hr;
    if (CentreIsTheTriangle()) ++FramesRight;
    if (++FramesDrawn == FramesToDraw) PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    return S_OK;
  }
  HRESULT ReleaseResetResources() override {
    --ResetPairs;
    ReleaseAndClear(Vertices);
    return Font->ReleaseResetResources();
  }
  HRESULT DestroyDeviceResources() override {
    --DevicePairs;
    return Font->DestroyDeviceResources();
  }
  HRESULT TeardownScene() override {
    DestroyAndClear(Font);
    return S_OK;
  }

  int FramesDrawn = 0;
  int FramesRight = 0;
  int DevicePairs = 0;  // creations minus releases
  int ResetPairs = 0;

 private:
  bool CentreIsTheTriangle() {
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) return false;
    D3DSURFACE_DESC desc = {};
    D3DLOCKED_RECT locked = {};
    bool right = false;
    backBuffer->GetDesc(&desc);
    if ((desc.Format == D3DFMT_X8R8G8B8 || desc.Format == D3DFMT_A8R8G8B8) &&
        SUCCEEDED(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      const BYTE* row = static_cast<const BYTE*>(locked.pBits) + (desc.Height / 2) * static_cast<UINT>(locked.Pitch);
      const DWORD centre = reinterpret_cast<const DWORD*>(row)[desc.Width / 2];
      right = (centre & 0xFFFFFF) == (TriangleColour & 0xFFFFFF);
      backBuffer->UnlockRect();
    }
    ReleaseAndClear(backBuffer);
    return right;
  }

  CD3DFont* Font = nullptr;
  IDirect3DVertexBuffer8* Vertices = nullptr;
};

}  // namespace

int main() {
  CTinyApplication* application = new CTinyApplication();
  if (FAILED(application->Startup(GetModuleHandleA(nullptr)))) {
    std::fprintf(stderr, "tiny_app: the framework did not start\n");
    return 1;
  }
  application->Run();
  const bool ok = application->FramesDrawn == FramesToDraw && application->FramesRight == FramesToDraw &&
                  application->DevicePairs == 0 && application->ResetPairs == 0;
  std::printf("tiny_app: %d frames drawn, %d with the triangle at the centre, hooks %s\n", application->FramesDrawn,
              application->FramesRight,
              application->DevicePairs == 0 && application->ResetPairs == 0 ? "balanced" : "unbalanced");
  delete application;
  return ok ? 0 : 1;
}
