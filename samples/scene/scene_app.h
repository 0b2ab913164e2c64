// quillmark-scene: a second program on the framework, a lit, textured, fogged 3D landscape. The
// user walks it with the arrow keys and looks around by dragging with the mouse; W, G, L and M
// switch wireframe, fog, lighting and the mip filter, F chooses the help text's font.
//
// Source by concern: scene_app.cpp (construction and the framework's hooks), scene_draw.cpp
// (DrawScene: the scene and the text), scene_keys.cpp (keys, mouse, menu commands, the font
// choice), scene_resources.cpp (icon and menu), scene_renderer.cpp (the scene on the device),
// scene_geometry.cpp, scene_texture.cpp, scene_camera.cpp (what it is made of).
#pragma once

#include <windows.h>
#include <d3d8.h>
#include <d3dx8.h>

#include <cstddef>

#include "framework/d3d_app.h"
#include "samples/scene/scene_camera.h"
#include "samples/scene/scene_renderer.h"
#include "text/d3d_font.h"

inline constexpr char SceneWindowTitle[] = "Quillmark Scene: lit, textured and fogged";

class CSceneApplication : public CD3DApplication {
 public:
  CSceneApplication();
  ~CSceneApplication() override;

  HRESULT SetupScene() override;
  HRESULT CreateDeviceResources() override;
  HRESULT CreateResetResources() override;
  HRESULT AdvanceScene() override;
  HRESULT DrawScene() override;
  HRESULT ReleaseResetResources() override;
  HRESULT DestroyDeviceResources() override;
  HRESULT TeardownScene() override;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The key and menu actions (scene_keys.cpp).
  void WalkForward() { Camera.Walk(1.0f); }
  void WalkBack() { Camera.Walk(-1.0f); }
  void TurnLeft() { Camera.Turn(-1.0f); }
  void TurnRight() { Camera.Turn(1.0f); }
  void FlipWireframe();
  void FlipFog();
  void FlipLighting();
  void FlipMipFilter();
  // Opens the system font dialog on the help font's face and size; on OK rebuilds the font.
  void SelectFont();

  static constexpr size_t FontFaceNameSize = 100;

  qm::scene::SceneRenderer Renderer;
  qm::scene::SceneCamera Camera;
  qm::scene::SceneOptions Options;
  // The scene's own clock: AppTime at the last AdvanceScene, so that a repaint while paused draws
  // the same moment again.
  float SceneTime = 0.0f;
  CD3DFont* HelpFont = nullptr;
  char FontFaceName[FontFaceNameSize] = {};
  INT FontPointSize = 0;
  // A drag with the left button held: where the cursor was at the last mouse message.
  bool Dragging = false;
  POINT DragFrom = {0, 0};

 private:
  void ApplyOptions();
};
