// One frame of the demo: the dark green background and eight pieces of text, drawn from a table
// in the order of its rows.
#include "demo/hue.h"
#include "demo/my_d3d_app.h"
#include "util/d3d_util.h"

namespace {

constexpr D3DCOLOR BackgroundColor = 0x00008800;  // dark green: red 0, green 136, blue 0

constexpr D3DCOLOR Red = PackArgb(255, 255, 0, 0);
constexpr D3DCOLOR Blue = PackArgb(255, 0, 0, 255);
constexpr D3DCOLOR Yellow = PackArgb(255, 255, 255, 0);
constexpr D3DCOLOR White = PackArgb(255, 255, 255, 255);

// The lowest line's tint: the current hue at full saturation, a little below neutral brightness.
constexpr uint8_t HueSaturation = 240;
constexpr uint8_t HueBrightness = 100;

enum class FontSlot { Large, Dot3, Small };
enum class LightSlot { None, Mouse, Orbit };
enum class TextSource { Fixed, WebAddress, FrameStats };
enum class ColorSource { Fixed, Hue };

struct TextRow {
  FontSlot Font;
  LightSlot Light;  // set on the Dot3 font just before its row
  float X, Y;       // top-left corner of the first cell, in pixels
  ColorSource ColorFrom;
  D3DCOLOR Color;
  TextSource TextFrom;
  const char* Text;
};

// The key help pairs each letter (white) with its description (yellow) on the same line.
constexpr TextRow FrameRows[] = {
    {FontSlot::Large, LightSlot::None, 20, 75, ColorSource::Fixed, Red, TextSource::Fixed, "CD3DFont.DrawText"},
    {FontSlot::Dot3, LightSlot::Mouse, 20, 135, ColorSource::Fixed, Blue, TextSource::Fixed, "TD3DFontDot3.DrawText"},
    {FontSlot::Dot3, LightSlot::Orbit, 20, 190, ColorSource::Hue, 0, TextSource::WebAddress, nullptr},
    {FontSlot::Small, LightSlot::None, 2, 0, ColorSource::Fixed, Yellow, TextSource::FrameStats, nullptr},
    {FontSlot::Small, LightSlot::None, 5, 20, ColorSource::Fixed, White, TextSource::Fixed, "F\nX\nA / Z"},
    {FontSlot::Small, LightSlot::None, 45, 20, ColorSource::Fixed, Yellow, TextSource::Fixed,
     "- Choose different font\n- Modulate 2X\n- Modify color hue of lowest text"},
    {FontSlot::Small, LightSlot::None, 305, 20, ColorSource::Fixed, White, TextSource::Fixed, "D\nC"},
    {FontSlot::Small, LightSlot::None, 320, 20, ColorSource::Fixed, Yellow, TextSource::Fixed,
     "- Switch Bumped / \"normal texture\" view\n- Blend to Black / Back buffer"},
};

}  // namespace

// The conversion packs red, green and blue as a D3DCOLOR does; only the alpha is added.
D3DCOLOR qm::demo::LowestLineColor(uint8_t hue) {
  const uint32_t rgb = HsbToRgb(MakeHsb(hue, HueSaturation, HueBrightness));
  return PackArgb(255, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

HRESULT CMyD3DApplication::DrawScene() {
  if (!Device) return S_OK;
  Device->Clear(0, nullptr, D3DCLEAR_TARGET, BackgroundColor, 1.0f, 0);
  // A device that cannot begin a scene (lost) simply shows nothing this frame.
  if (FAILED(Device->BeginScene())) return S_OK;

  for (const TextRow& row : FrameRows) {
    const char* text = row.Text;
    if (row.TextFrom == TextSource::WebAddress) text = AuthorsWebAddress;
    if (row.TextFrom == TextSource::FrameStats) text = FrameStatsText;
    const D3DCOLOR color = row.ColorFrom == ColorSource::Hue ? qm::demo::LowestLineColor(Hue) : row.Color;

    switch (row.Font) {
      case FontSlot::Large:
        if (LargeFont) LargeFont->DrawText(row.X, row.Y, color, text, 0);
        break;
      case FontSlot::Small:
        if (SmallFont) SmallFont->DrawText(row.X, row.Y, color, text, 0);
        break;
      case FontSlot::Dot3:
        if (!Dot3Font) break;
        if (row.Light == LightSlot::Mouse) Dot3Font->SetLightDirection(MouseLight);
        if (row.Light == LightSlot::Orbit) Dot3Font->SetLightDirection(OrbitLight);
        Dot3Font->DrawText(row.X, row.Y, color, text, 0);
        break;
    }
  }

  Device->EndScene();
  return S_OK;
}
