// TD3DFontDot3: light direction, its packing into the texture factor, and lifetime.
#include "text/d3d_font_dot3.h"

#include <cmath>

namespace {

// Round to nearest, ties to even (the default floating-point rounding mode), clamped to a byte so
// that values outside the documented ranges cannot spill into the neighbouring channel.
DWORD PackChannel(float value) {
  const float rounded = std::nearbyint(value);
  if (!(rounded >= 0.0f)) return 0;  // also NaN
  if (rounded > 255.0f) return 255;
  return static_cast<DWORD>(rounded);
}

}  // namespace

D3DCOLOR VectorToColor(const D3DXVECTOR3& v, float height) {
  const DWORD red = PackChannel(127.0f * v.x + 128.0f);
  const DWORD green = PackChannel(127.0f * v.y + 128.0f);
  const DWORD blue = PackChannel(127.0f * v.z + 128.0f);
  const DWORD alpha = PackChannel(255.0f * height);
  return (alpha << 24) + (red << 16) + (green << 8) + blue;
}

TD3DFontDot3::~TD3DFontDot3() {
  ReleaseResetResources();
  DestroyDeviceResources();
}

HRESULT TD3DFontDot3::DestroyDeviceResources() { return CD3DFont::DestroyDeviceResources(); }

HRESULT TD3DFontDot3::SetLightDirection(D3DXVECTOR3 direction) {
  D3DXVec3Normalize(&LightDirection, &direction);
  return S_OK;
}
