// The scene program's input: a table of actions, each reached by its key and by its Scene menu
// command; a drag with the left mouse button turns the camera; F opens the font dialog. Every
// message goes on to the framework's handler afterwards, so its keys and menus keep working.
#include <commdlg.h>

#include <cstring>
#include <new>

#include "samples/scene/scene_app.h"
#include "samples/scene/scene_res.h"
#include "util/dx_util.h"

namespace {

// The size ChooseFontA's record has on the platform the program was written for.
constexpr DWORD ChooseFontRecordSize = 60;
constexpr int PointsPerInch = 72;

struct ActionEntry {
  WPARAM VirtualKey;
  int Command;  // 0: a key only
  void (CSceneApplication::*Action)();
};

// Letters arrive as their upper-case virtual-key codes; each auto-repeat acts again, so holding
// an arrow key keeps walking.
constexpr ActionEntry Actions[] = {
    {VK_UP, 0, &CSceneApplication::WalkForward},
    {VK_DOWN, 0, &CSceneApplication::WalkBack},
    {VK_LEFT, 0, &CSceneApplication::TurnLeft},
    {VK_RIGHT, 0, &CSceneApplication::TurnRight},
    {'W', CommandSceneWireframe, &CSceneApplication::FlipWireframe},
    {'G', CommandSceneFog, &CSceneApplication::FlipFog},
    {'L', CommandSceneLighting, &CSceneApplication::FlipLighting},
    {'M', CommandSceneMipFilter, &CSceneApplication::FlipMipFilter},
    {'F', CommandSceneFont, &CSceneApplication::SelectFont},
};

void CopyFaceName(char* destination, size_t size, const char* source) {
  size_t i = 0;
  for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

}  // namespace

LRESULT CSceneApplication::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      for (const ActionEntry& entry : Actions) {
        if (wParam == entry.VirtualKey) {
          (this->*entry.Action)();
          break;
        }
      }
      break;
    case WM_COMMAND:
      for (const ActionEntry& entry : Actions) {
        if (entry.Command != 0 && LOWORD(wParam) == entry.Command) {
          (this->*entry.Action)();
          break;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      Dragging = true;
      DragFrom = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      break;
    case WM_MOUSEMOVE:
      // A drag that ended outside the window (no button-up seen) ends at the next move.
      if (Dragging && (wParam & MK_LBUTTON)) {
        const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Camera.Drag(at.x - DragFrom.x, at.y - DragFrom.y);
        DragFrom = at;
      } else {
        Dragging = false;
      }
      break;
    case WM_LBUTTONUP:
      Dragging = false;
      break;
    default:
      break;
  }
  return CD3DApplication::HandleMessage(window, message, wParam, lParam);
}

// ---- Switches -------------------------------------------------------------------------------------

void CSceneApplication::FlipWireframe() {
  Options.Wireframe = !Options.Wireframe;
  ApplyOptions();
}

void CSceneApplication::FlipFog() {
  Options.Fog = !Options.Fog;
  ApplyOptions();
}

void CSceneApplication::FlipLighting() {
  Options.Lighting = !Options.Lighting;
  ApplyOptions();
}

void CSceneApplication::FlipMipFilter() {
  Options.MipFilter = !Options.MipFilter;
  ApplyOptions();
}

// ---- Font choice ----------------------------------------------------------------------------------

void CSceneApplication::SelectFont() {
  // The dialog opens on the current face and size, as a character height in screen pixels.
  HDC dc = GetDC(MainWindow);
  const int height = MulDiv(FontPointSize, GetDeviceCaps(dc, LOGPIXELSY), PointsPerInch);
  ReleaseDC(MainWindow, dc);

  LOGFONTA logFont;
  std::memset(&logFont, 0, sizeof(logFont));
  logFont.lfHeight = -height;
  CopyFaceName(logFont.lfFaceName, LF_FACESIZE, FontFaceName);

  CHOOSEFONTA choose;
  std::memset(&choose, 0, sizeof(choose));
  choose.lStructSize = ChooseFontRecordSize;
  choose.hwndOwner = MainWindow;
  choose.lpLogFont = &logFont;
  choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  // Cancel (or a dialog that could not open) changes nothing.
  if (!ChooseFontA(&choose)) return;

  // The old font was in use until now (the window may be painted while the dialog is open).
  DestroyAndClear(HelpFont);
  logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  CopyFaceName(FontFaceName, FontFaceNameSize, logFont.lfFaceName);
  FontPointSize = choose.iPointSize / 10;  // tenths of a point, truncated

  // Without a device (the window closed while the dialog was open) the font waits for the next.
  HelpFont = new (std::nothrow) CD3DFont(FontFaceName, static_cast<DWORD>(FontPointSize), FontFlagBold);
  if (HelpFont && Device) {
    HelpFont->CreateDeviceResources(Device);
    HelpFont->CreateResetResources();
  }
}
