// The procedural texture: value noise at three scales tints a pattern of irregular stone slabs
// between dark joints, green moss where the noise is high.
#include "samples/scene/scene_texture.h"

#include <d3dx8.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "util/dx_util.h"

namespace qm::scene {

namespace {

// A hash of a lattice point to [0, 1); the lattice wraps at `period` so the texture tiles.
float LatticeValue(int x, int y, int period) {
  uint32_t h = static_cast<uint32_t>((x % period + period) % period) * 374761393u +
               static_cast<uint32_t>((y % period + period) % period) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65536.0f;
}

// Smoothly interpolated lattice values, `period` cells across the texture.
float ValueNoise(float u, float v, int period) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
  const float top = LatticeValue(x0, y0, period) + sx * (LatticeValue(x0 + 1, y0, period) - LatticeValue(x0, y0, period));
  const float bottom =
      LatticeValue(x0, y0 + 1, period) + sx * (LatticeValue(x0 + 1, y0 + 1, period) - LatticeValue(x0, y0 + 1, period));
  return top + sy * (bottom - top);
}

uint32_t Channel(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

uint32_t SceneTexel(UINT x, UINT y) {
  const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(SceneTextureSize);
  const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(SceneTextureSize);
  const float noise = 0.5f * ValueNoise(u, v, 4) + 0.3f * ValueNoise(u, v, 16) + 0.2f * ValueNoise(u, v, 64);

  // Slabs four to a side, every other row shifted by half a slab; the joints are 3 texels wide.
  constexpr UINT Slab = SceneTextureSize / 4;
  const UINT row = y / Slab;
  const UINT shifted = (x + (row % 2) * (Slab / 2)) % SceneTextureSize;
  const bool joint = (y % Slab) < 3 || (shifted % Slab) < 3;

  float r = 0.45f + 0.35f * noise, g = 0.42f + 0.33f * noise, b = 0.38f + 0.25f * noise;
  const float moss = std::clamp((noise - 0.55f) * 4.0f, 0.0f, 1.0f);
  r += moss * (0.25f - r);
  g += moss * (0.55f - g);
  b += moss * (0.15f - b);
  if (joint) r *= 0.35f, g *= 0.35f, b *= 0.35f;
  return 0xFF000000u | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

HRESULT CreateSceneTexture(IDirect3DDevice8* device, IDirect3DTexture8** texture) {
  *texture = nullptr;
  IDirect3DTexture8* made = nullptr;
  // Mip levels 0: the whole chain down to 1 x 1.
  HRESULT hr = D3DXCreateTexture(device, SceneTextureSize, SceneTextureSize, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &made);
  if (FAILED(hr)) return hr;

  // The top level is written as A8R8G8B8 texels and converted to whatever format was given.
  std::vector<uint32_t> texels(SceneTextureSize * SceneTextureSize);
  for (UINT y = 0; y < SceneTextureSize; ++y)
    for (UINT x = 0; x < SceneTextureSize; ++x) texels[y * SceneTextureSize + x] = SceneTexel(x, y);
  IDirect3DSurface8* top = nullptr;
  hr = made->GetSurfaceLevel(0, &top);
  if (SUCCEEDED(hr)) {
    const RECT all = {0, 0, static_cast<LONG>(SceneTextureSize), static_cast<LONG>(SceneTextureSize)};
    hr = D3DXLoadSurfaceFromMemory(top, nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, SceneTextureSize * 4, nullptr, &all,
                                   D3DX_FILTER_NONE, 0);
    top->Release();
  }
  if (SUCCEEDED(hr)) hr = D3DXFilterTexture(made, nullptr, 0, D3DX_FILTER_BOX);
  if (FAILED(hr)) {
    ReleaseAndClear(made);
    return hr;
  }
  *texture = made;
  return D3D_OK;
}

}  // namespace qm::scene
