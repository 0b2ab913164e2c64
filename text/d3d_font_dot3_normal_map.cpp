// TD3DFontDot3: turning the glyph atlas into a normal map. The height of a texel is the sum of
// the coverage nibbles of its 3 x 3 neighbourhood (0 to 135), the platform's normal-map routine
// derives the normals from that height field, and the alpha pass gives the normal map the atlas's
// exact coverage mask (opaque wherever the coverage is at least 1/16).
#include "text/d3d_font_dot3.h"
#include "text/dot3_height_field.h"
#include "util/dx_util.h"

namespace {

// Locks level 0 for writing and reading; a lock without memory counts as a failure.
HRESULT LockLevel0(IDirect3DTexture8* texture, D3DLOCKED_RECT* locked) {
  HRESULT hr = texture->LockRect(0, locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (!locked->pBits) {
    texture->UnlockRect(0);
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT TD3DFontDot3::CreateDeviceResources(IDirect3DDevice8* device) {
  HRESULT hr = CD3DFont::CreateDeviceResources(device);
  if (FAILED(hr)) return hr;

  D3DLOCKED_RECT atlas = {};
  hr = LockLevel0(Texture, &atlas);
  if (FAILED(hr)) return hr;

  IDirect3DTexture8* heightMap = nullptr;
  hr = Device->CreateTexture(TextureWidth, TextureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &heightMap);
  if (FAILED(hr)) {
    Texture->UnlockRect(0);
    return hr;
  }
  D3DLOCKED_RECT heights = {};
  hr = LockLevel0(heightMap, &heights);
  if (FAILED(hr)) {
    Texture->UnlockRect(0);
    heightMap->Release();
    return hr;
  }
  BuildGlyphHeightField(atlas.pBits, atlas.Pitch, heights.pBits, heights.Pitch, TextureWidth, TextureHeight);
  Texture->UnlockRect(0);
  heightMap->UnlockRect(0);

  IDirect3DTexture8* normalMap = nullptr;
  hr = Device->CreateTexture(TextureWidth, TextureHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &normalMap);
  if (FAILED(hr)) {
    heightMap->Release();
    return hr;
  }
  // The alpha pass below overwrites whatever alpha the routine writes; its result is not needed.
  D3DXComputeNormalMap(normalMap, heightMap, nullptr, 0, D3DX_CHANNEL_ALPHA, NormalMapAmplitude);
  heightMap->Release();

  D3DLOCKED_RECT normals = {};
  hr = LockLevel0(normalMap, &normals);
  if (FAILED(hr)) {
    normalMap->Release();
    return hr;
  }
  hr = LockLevel0(Texture, &atlas);
  if (FAILED(hr)) {
    normalMap->UnlockRect(0);
    normalMap->Release();
    return hr;
  }
  ApplyCoverageAlpha(normals.pBits, normals.Pitch, atlas.pBits, atlas.Pitch, TextureWidth, TextureHeight);
  Texture->UnlockRect(0);
  normalMap->UnlockRect(0);

  // The normal map takes the atlas's place; the atlas goes.
  ReleaseAndClear(Texture);
  Texture = normalMap;
  return S_OK;
}
