// The demo: a CD3DApplication that draws one frame layout with three fonts on a dark green
// background. A texture-atlas line, two Dot3 bump-mapped lines (one lit from the mouse, one from
// a circling light tinted by a hue the user shifts), the frame statistics and the key legend.
//
// Source by concern: my_d3d_app.cpp (construction and the device hooks), demo_scene.cpp
// (reset-time states, light, matrices and the two light directions), demo_draw.cpp (DrawScene),
// demo_keys.cpp (the six letter keys and the font dialog).
#pragma once

#include <windows.h>
#include <d3d8.h>
#include <d3dx8.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "framework/d3d_app.h"
#include "text/d3d_font.h"
#include "text/d3d_font_dot3.h"

// ---- Settings ---------------------------------------------------------------------------------

// The authors' web address: the window title names it and the lowest line shows it.
inline constexpr char AuthorsWebAddress[] = "www.quillmark.example";

namespace qm::demo {

// Joins string literals at compile time, so the title is one constant with static storage (the
// framework keeps only a pointer to it).
template <size_t A, size_t B, size_t C>
constexpr std::array<char, A + B + C - 2> JoinTexts(const char (&a)[A], const char (&b)[B], const char (&c)[C]) {
  std::array<char, A + B + C - 2> joined{};
  size_t at = 0;
  for (size_t i = 0; i + 1 < A; ++i) joined[at++] = a[i];
  for (size_t i = 0; i + 1 < B; ++i) joined[at++] = b[i];
  for (size_t i = 0; i < C; ++i) joined[at++] = c[i];  // keeps the terminator
  return joined;
}

inline constexpr auto DemoWindowTitle =
    JoinTexts("Quillmark: Dot3 bumpmapped text (visit ", AuthorsWebAddress, ")");

// ---- The two light directions, as plain functions of their inputs -----------------------------

// The mouse light for a cursor at client (px, py) in a W x H back buffer: x and y run from -1 at
// the left/top edge to +1 at the right/bottom edge; inside the unit circle z lifts the vector onto
// the hemisphere facing +z, outside it stays 0 and the vector is left unnormalised.
D3DXVECTOR3 MouseLightFor(LONG px, LONG py, UINT width, UINT height);

// The orbit light at scene time t: it circles four radians a second, and the cursor's height
// tilts it (z 1 at the top edge, 0 at the bottom). Normalised.
D3DXVECTOR3 OrbitLightFor(float t, LONG py, UINT height);

// ---- The lowest line's colour -------------------------------------------------------------------

// The colour handed to the Dot3 font for the lowest line: the hue at full saturation and a little
// below neutral brightness, opaque. The light then shades it per pixel.
D3DCOLOR LowestLineColor(uint8_t hue);

}  // namespace qm::demo

// ---- The application --------------------------------------------------------------------------

class CMyD3DApplication : public CD3DApplication {
 public:
  CMyD3DApplication();
  // The fonts normally go in TeardownScene; whatever is still held (a start-up that never got
  // that far) goes here.
  ~CMyD3DApplication() override;

  HRESULT SetupScene() override;
  HRESULT CreateDeviceResources() override;
  HRESULT CreateResetResources() override;
  HRESULT AdvanceScene() override;
  HRESULT DrawScene() override;
  HRESULT ReleaseResetResources() override;
  HRESULT DestroyDeviceResources() override;
  HRESULT TeardownScene() override;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // Opens the system font dialog on the current face and size; on OK rebuilds the two large
  // fonts with the choice (which also switches D, X and C off again).
  void SelectFont();

  // Hue steps of the keys A and Z, on the 0 to 240 scale of the hue conversion.
  static constexpr uint8_t HueStep = 5;
  static constexpr uint8_t HueMaximum = 235;
  static constexpr size_t FontFaceNameSize = 100;

  CD3DFont* LargeFont = nullptr;
  TD3DFontDot3* Dot3Font = nullptr;
  CD3DFont* SmallFont = nullptr;
  char FontFaceName[FontFaceNameSize] = {};
  INT FontPointSize = 0;
  D3DXVECTOR3 MouseLight = {0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 OrbitLight = {0.0f, 0.0f, 0.0f};
  uint8_t Hue = 0;
  // The last cursor position read while the thread had the focus, in client coordinates. The
  // orbit light's tilt keeps using it while the focus is elsewhere; until the first reading it is
  // the window's top-left corner.
  POINT LastCursor = {0, 0};

 private:
  // The key actions (demo_keys.cpp).
  void FlipShowNormalMap();
  void FlipModulate2X();
  void FlipTextureAlphaOnly();
  void RaiseHue();
  void LowerHue();
};
