// Construction of the scene program and the framework's hooks, which hand the device's lifetime
// on to the renderer and the help font. A renderer that could not build its resources fails
// the device's creation (the framework then tells the user and tries another device); a font
// that could not build simply draws nothing.
#include "samples/scene/scene_app.h"

#include <cstring>
#include <new>

#include "samples/scene/scene_res.h"
#include "util/dx_util.h"

namespace {

constexpr INT SceneClientWidth = 800;
constexpr INT SceneClientHeight = 600;
constexpr char InitialFaceName[] = "Arial";
constexpr INT InitialPointSize = 12;

}  // namespace

// ---- Construction -------------------------------------------------------------------------------

CSceneApplication::CSceneApplication() : CD3DApplication(nullptr) {
  RegisterSceneResources();
  WindowTitle = SceneWindowTitle;
  UseDepthBuffer = TRUE;
  MinDepthBits = 16;
  InitialClientWidth = SceneClientWidth;
  InitialClientHeight = SceneClientHeight;

  static_assert(sizeof(InitialFaceName) <= FontFaceNameSize);
  std::memcpy(FontFaceName, InitialFaceName, sizeof(InitialFaceName));
  FontPointSize = InitialPointSize;
  // Only face, size and flags here; no device exists yet.
  HelpFont = new (std::nothrow) CD3DFont(FontFaceName, static_cast<DWORD>(FontPointSize), FontFlagBold);
}

CSceneApplication::~CSceneApplication() { DestroyAndClear(HelpFont); }

// ---- Scene and device hooks -----------------------------------------------------------------------

HRESULT CSceneApplication::SetupScene() { return S_OK; }

HRESULT CSceneApplication::CreateDeviceResources() {
  if (HelpFont) HelpFont->CreateDeviceResources(Device);
  return Renderer.CreateDeviceResources(Device);
}

HRESULT CSceneApplication::CreateResetResources() {
  if (HelpFont) HelpFont->CreateResetResources();
  return Renderer.CreateResetResources(BackBufferDesc.Width, BackBufferDesc.Height, Options);
}

HRESULT CSceneApplication::AdvanceScene() {
  SceneTime = AppTime;
  return S_OK;
}

HRESULT CSceneApplication::ReleaseResetResources() {
  if (HelpFont) HelpFont->ReleaseResetResources();
  Renderer.ReleaseResetResources();
  return S_OK;
}

HRESULT CSceneApplication::DestroyDeviceResources() {
  if (HelpFont) HelpFont->DestroyDeviceResources();
  Renderer.DestroyDeviceResources();
  return S_OK;
}

HRESULT CSceneApplication::TeardownScene() {
  DestroyAndClear(HelpFont);
  return S_OK;
}

void CSceneApplication::ApplyOptions() { Renderer.ApplyOptions(Options); }
