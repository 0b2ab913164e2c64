// The scene's resource script as C++ data: its own icon (a sun over green hills) and a menu bar
// with the Scene menu after the framework's File menu. Registered after the framework's, they
// replace icon 101 and menu 141; the context menu, the accelerators and the device dialog stay
// the framework's.
#include "samples/scene/scene_res.h"

#include <cstdint>

#include "framework/d3d_res.h"
#include "platform/win32/resources.h"

namespace {

using qm::res::IconImage;
using qm::res::MenuItem;

// ---- Icon 101: the sun over two green hills on a rounded sky tile ------------------------------

// The colour at (x, y) of a size x size icon: drawn by shape rather than by hand, so both sizes
// are the same picture.
uint32_t IconColor(int x, int y, int size) {
  const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
  const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
  // Rounded corners: outside a circle of a fifth of the side around each inner corner point.
  const float corner = 0.2f;
  const float cu = u < corner ? corner - u : (u > 1 - corner ? u - (1 - corner) : 0.0f);
  const float cv = v < corner ? corner - v : (v > 1 - corner ? v - (1 - corner) : 0.0f);
  if (cu * cu + cv * cv > corner * corner) return 0x00000000;

  const float sunU = u - 0.68f, sunV = v - 0.3f;
  const float backHill = 0.62f - 0.18f * (1.0f - (u - 0.3f) * (u - 0.3f) * 4.0f);
  const float frontHill = 0.78f - 0.14f * (1.0f - (u - 0.75f) * (u - 0.75f) * 5.0f);
  if (v > frontHill) return 0xFF2E8B3A;
  if (v > backHill) return 0xFF1F6B2C;
  if (sunU * sunU + sunV * sunV < 0.028f) return 0xFFFFD040;
  const uint32_t blue = static_cast<uint32_t>(200 + 55 * v);
  return 0xFF000000u | 0x60u << 16 | 0xA0u << 8 | (blue > 255 ? 255 : blue);
}

template <int Size>
struct IconPixels {
  uint32_t Argb[Size * Size];
  IconPixels() {
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) Argb[y * Size + x] = IconColor(x, y, Size);
  }
};

// ---- Menu 141 ------------------------------------------------------------------------------------

constexpr MenuItem SceneItems[] = {
    {0, CommandSceneWireframe, "&Wireframe\tW", nullptr, 0},
    {0, CommandSceneFog, "Fo&g\tG", nullptr, 0},
    {0, CommandSceneLighting, "&Lighting\tL", nullptr, 0},
    {0, CommandSceneMipFilter, "&Mip filter\tM", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {0, CommandSceneFont, "Help &font...\tF", nullptr, 0},
};
constexpr MenuItem MainMenu[] = {
    {MF_POPUP, 0, "&File", FrameworkFileMenu, FrameworkFileMenuCount},
    {MF_POPUP, 0, "&Scene", SceneItems, sizeof SceneItems / sizeof SceneItems[0]},
};

}  // namespace

void RegisterSceneResources() {
  static const IconPixels<32> large;
  static const IconPixels<16> small;
  const IconImage icon[] = {
      {32, 32, large.Argb, nullptr, 0, nullptr},
      {16, 16, small.Argb, nullptr, 0, nullptr},
  };
  qm::res::RegisterResourceIcon(nullptr, ResourceMainIcon, icon);
  qm::res::RegisterResourceMenu(nullptr, ResourceMainMenu, MainMenu);
}
