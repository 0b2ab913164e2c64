// Construction of the demo and the hooks that hand the device's lifetime on to its three fonts.
// Every hook answers S_OK: a font that could not build its resources simply draws nothing, which
// is no reason to stop the program.
#include "demo/my_d3d_app.h"

#include <cstring>
#include <new>

#include "util/dx_util.h"

namespace {

constexpr INT DemoClientWidth = 760;
constexpr INT DemoClientHeight = 265;
constexpr char InitialFaceName[] = "Arial";
constexpr INT InitialPointSize = 48;
constexpr uint8_t InitialHue = 50;

// The small font of the statistics and the legend never changes.
constexpr char SmallFaceName[] = "Arial";
constexpr DWORD SmallPointSize = 12;

}  // namespace

// ---- Construction -------------------------------------------------------------------------------

CMyD3DApplication::CMyD3DApplication() : CD3DApplication(nullptr) {
  WindowTitle = qm::demo::DemoWindowTitle.data();
  UseDepthBuffer = FALSE;
  InitialClientWidth = DemoClientWidth;
  InitialClientHeight = DemoClientHeight;

  static_assert(sizeof(InitialFaceName) <= FontFaceNameSize);
  std::memcpy(FontFaceName, InitialFaceName, sizeof(InitialFaceName));
  FontPointSize = InitialPointSize;

  // The fonts only record face, size and flags here; no device exists yet. A font the memory
  // cannot hold stays null and its lines are not drawn.
  LargeFont = new (std::nothrow) CD3DFont(FontFaceName, static_cast<DWORD>(FontPointSize), 0);
  Dot3Font = new (std::nothrow) TD3DFontDot3(FontFaceName, static_cast<DWORD>(FontPointSize), 0);
  SmallFont = new (std::nothrow) CD3DFont(SmallFaceName, SmallPointSize, FontFlagBold);

  Hue = InitialHue;
}

CMyD3DApplication::~CMyD3DApplication() {
  DestroyAndClear(LargeFont);
  DestroyAndClear(Dot3Font);
  DestroyAndClear(SmallFont);
}

// ---- Scene and device hooks -----------------------------------------------------------------------

HRESULT CMyD3DApplication::SetupScene() { return S_OK; }

HRESULT CMyD3DApplication::CreateDeviceResources() {
  if (LargeFont) LargeFont->CreateDeviceResources(Device);
  if (Dot3Font) Dot3Font->CreateDeviceResources(Device);
  if (SmallFont) SmallFont->CreateDeviceResources(Device);
  return S_OK;
}

// CreateResetResources and AdvanceScene: demo_scene.cpp. DrawScene: demo_draw.cpp.

HRESULT CMyD3DApplication::ReleaseResetResources() {
  // The Dot3 font keeps the plain font's operation for this step.
  if (LargeFont) LargeFont->ReleaseResetResources();
  if (Dot3Font) Dot3Font->ReleaseResetResources();
  if (SmallFont) SmallFont->ReleaseResetResources();
  return S_OK;
}

HRESULT CMyD3DApplication::DestroyDeviceResources() {
  if (LargeFont) LargeFont->DestroyDeviceResources();
  if (Dot3Font) Dot3Font->DestroyDeviceResources();
  if (SmallFont) SmallFont->DestroyDeviceResources();
  return S_OK;
}

HRESULT CMyD3DApplication::TeardownScene() {
  DestroyAndClear(LargeFont);
  DestroyAndClear(Dot3Font);
  DestroyAndClear(SmallFont);
  return S_OK;
}
