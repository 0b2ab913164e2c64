// The demo's six letter keys and the font choice. The keys are looked at, never consumed: every
// message, these included, goes on to the framework's handler.
#include <commdlg.h>

#include <cstring>
#include <new>

#include "demo/my_d3d_app.h"
#include "util/dx_util.h"

namespace {

// The size ChooseFontA's record has on the platform the program was written for.
constexpr DWORD ChooseFontRecordSize = 60;
constexpr int PointsPerInch = 72;

// Copies a zero-terminated face name into a fixed buffer, cut to fit and always terminated.
void CopyFaceName(char* destination, size_t size, const char* source) {
  size_t i = 0;
  for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
  destination[i] = '\0';
}

struct KeyEntry {
  WPARAM VirtualKey;
  void (CMyD3DApplication::*Action)();
};

}  // namespace

LRESULT CMyD3DApplication::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Letters arrive as their upper-case virtual-key codes whatever Shift or Caps Lock do; with Alt
  // held they come as WM_SYSKEYDOWN and are left to the framework (Alt+X exits).
  static constexpr KeyEntry Keys[] = {
      {'D', &CMyD3DApplication::FlipShowNormalMap},    // "- Switch Bumped / \"normal texture\" view"
      {'X', &CMyD3DApplication::FlipModulate2X},       // "- Modulate 2X"
      {'C', &CMyD3DApplication::FlipTextureAlphaOnly}, // "- Blend to Black / Back buffer"
      {'F', &CMyD3DApplication::SelectFont},           // "- Choose different font"
      {'A', &CMyD3DApplication::RaiseHue},             // "- Modify color hue of lowest text"
      {'Z', &CMyD3DApplication::LowerHue},
  };
  if (message == WM_KEYDOWN) {
    for (const KeyEntry& key : Keys) {
      if (wParam == key.VirtualKey) {
        (this->*key.Action)();
        break;
      }
    }
  }
  return CD3DApplication::HandleMessage(window, message, wParam, lParam);
}

// ---- Key actions ----------------------------------------------------------------------------------

// Each auto-repeated key-down flips again, as holding a key on this platform always has.
void CMyD3DApplication::FlipShowNormalMap() {
  if (Dot3Font) Dot3Font->ShowNormalMap = !Dot3Font->ShowNormalMap;
}

void CMyD3DApplication::FlipModulate2X() {
  if (Dot3Font) Dot3Font->Modulate2X = !Dot3Font->Modulate2X;
}

void CMyD3DApplication::FlipTextureAlphaOnly() {
  if (Dot3Font) Dot3Font->TextureAlphaOnly = !Dot3Font->TextureAlphaOnly;
}

// A runs 0, 5, ..., 235, 0; Z runs 235, 230, ..., 5, 235 (from 5 or below it wraps to the top).
void CMyD3DApplication::RaiseHue() {
  Hue = static_cast<uint8_t>(Hue + HueStep);
  if (Hue > HueMaximum) Hue = 0;
}

void CMyD3DApplication::LowerHue() {
  if (Hue <= HueStep)
    Hue = HueMaximum;
  else
    Hue = static_cast<uint8_t>(Hue - HueStep);
}

// ---- Font choice ----------------------------------------------------------------------------------

void CMyD3DApplication::SelectFont() {
  // The dialog opens on the current face and size, as a character height in screen pixels.
  HDC dc = GetDC(MainWindow);
  const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
  const int height = MulDiv(FontPointSize, pixelsPerInch, PointsPerInch);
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

  // Cancel (or a dialog that could not open) changes nothing and is not worth a message.
  if (!ChooseFontA(&choose)) return;

  // The old fonts were in use until now (the window may be painted while the dialog is open).
  DestroyAndClear(LargeFont);
  DestroyAndClear(Dot3Font);

  logFont.lfFaceName[LF_FACESIZE - 1] = '\0';  // the dialog's answer, terminated whatever it wrote
  CopyFaceName(FontFaceName, FontFaceNameSize, logFont.lfFaceName);
  FontPointSize = choose.iPointSize / 10;  // tenths of a point, truncated

  // Failures are not reported: a font that could not be built draws nothing. Without a device
  // (the window closed while the dialog was open) the fonts wait for the next one.
  LargeFont = new (std::nothrow) CD3DFont(FontFaceName, static_cast<DWORD>(FontPointSize), 0);
  if (LargeFont && Device) {
    LargeFont->CreateDeviceResources(Device);
    LargeFont->CreateResetResources();
  }
  Dot3Font = new (std::nothrow) TD3DFontDot3(FontFaceName, static_cast<DWORD>(FontPointSize), 0);
  if (Dot3Font && Device) {
    Dot3Font->CreateDeviceResources(Device);
    Dot3Font->CreateResetResources();
  }
}
