// One frame of the scene program: the sky, the scene from the camera, and the text over it (the
// statistics, the switches' states and the key help), drawn from a table.
#include <cstdio>

#include "samples/scene/scene_app.h"
#include "util/d3d_util.h"

namespace {

constexpr D3DCOLOR Yellow = PackArgb(255, 255, 255, 0);
constexpr D3DCOLOR White = PackArgb(255, 255, 255, 255);


enum class TextSource { Fixed, FrameStats, DeviceStats, Switches };

struct TextRow {
  float X, Y;           // top-left corner of the first cell, in pixels
  bool FromBottom;      // Y counts up from the back buffer's bottom edge
  D3DCOLOR Color;
  TextSource TextFrom;
  const char* Text;
};

// The key help pairs each key (white) with what it does (yellow), as lines of the same height.
constexpr TextRow FrameRows[] = {
    {2, 0, false, Yellow, TextSource::FrameStats, nullptr},
    {2, 15, false, Yellow, TextSource::DeviceStats, nullptr},
    {2, 30, false, White, TextSource::Switches, nullptr},
    {5, 112, true, White, TextSource::Fixed, "Arrows\nDrag\nW / G\nL / M\nF"},
    {85, 112, true, Yellow, TextSource::Fixed,
     "- Walk and turn\n- Look around\n- Wireframe / Fog\n- Lighting / Mip filter\n- Choose help font"},
};

const char* OnOff(bool on) { return on ? "on" : "off"; }

}  // namespace

HRESULT CSceneApplication::DrawScene() {
  if (!Device) return S_OK;
  Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, qm::scene::SkyColor, 1.0f, 0);
  // A device that cannot begin a scene (lost) simply shows nothing this frame.
  if (FAILED(Device->BeginScene())) return S_OK;

  // An object the device refuses to draw is left out of the picture, which is no reason to end
  // the program.
  Renderer.Draw(Camera.ViewMatrix(), SceneTime);

  char switches[96];
  std::snprintf(switches, sizeof switches, "Wireframe %s, fog %s, lighting %s, mip filter %s", OnOff(Options.Wireframe),
                OnOff(Options.Fog), OnOff(Options.Lighting), Options.MipFilter ? "linear" : "none");
  if (HelpFont) {
    for (const TextRow& row : FrameRows) {
      const char* text = row.Text;
      if (row.TextFrom == TextSource::FrameStats) text = FrameStatsText;
      if (row.TextFrom == TextSource::DeviceStats) text = DeviceStatsText;
      if (row.TextFrom == TextSource::Switches) text = switches;
      const float y = row.FromBottom ? static_cast<float>(BackBufferDesc.Height) - row.Y : row.Y;
      HelpFont->DrawText(row.X, y, row.Color, text, 0);
    }
  }

  Device->EndScene();
  return S_OK;
}
