// TD3DFontDot3: turning the glyph atlas into a normal map. The height of a texel is the sum of
// the coverage nibbles of its 3 x 3 neighbourhood (0 to 135), the platform's normal-map routine
// derives the normals from that height field, and the alpha pass gives the normal map the atlas's
// exact coverage mask (opaque wherever the coverage is at least 1/16).
#include <cstdint>
#include <vector>

#include "text/d3d_font_dot3.h"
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

inline const uint16_t* AtlasRow(const D3DLOCKED_RECT& atlas, DWORD y) {
  return reinterpret_cast<const uint16_t*>(static_cast<const BYTE*>(atlas.pBits) + static_cast<size_t>(y) * atlas.Pitch);
}

inline uint32_t* ArgbRow(const D3DLOCKED_RECT& surface, DWORD y) {
  return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(surface.pBits) + static_cast<size_t>(y) * surface.Pitch);
}

// The height field. Texels are numbered row by row (index y * width + x) and a neighbour counts
// only when its index lies inside the atlas: rows above the top and below the bottom are zero,
// while the neighbour left of column 0 is the last texel of the row above and the one right of
// the last column the first texel of the row below. The nibbles are laid out in one line with
// width + 1 zeros on either side, so the nine reads never leave the buffer and the index rule
// holds without a test per texel: a horizontal 3-sum along the line, then three of those a row
// apart.
void WriteHeightField(const D3DLOCKED_RECT& atlas, const D3DLOCKED_RECT& heightMap, DWORD width, DWORD height) {
  const size_t count = static_cast<size_t>(width) * height;
  const size_t pad = static_cast<size_t>(width) + 1;
  std::vector<uint8_t> nibbles(count + 2 * pad, 0);
  for (DWORD y = 0; y < height; ++y) {
    const uint16_t* row = AtlasRow(atlas, y);
    uint8_t* out = nibbles.data() + pad + static_cast<size_t>(y) * width;
    for (DWORD x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(row[x] >> 12);
  }
  // rowSums[i] = nibble[i - 1] + nibble[i] + nibble[i + 1] in line order, for every padded index
  // from 1 to the last but one (the reads below stay within pad - 1 of the atlas).
  std::vector<uint8_t> rowSums(nibbles.size(), 0);
  for (size_t i = 1; i + 1 < nibbles.size(); ++i) {
    rowSums[i] = static_cast<uint8_t>(nibbles[i - 1] + nibbles[i] + nibbles[i + 1]);
  }
  for (DWORD y = 0; y < height; ++y) {
    uint32_t* out = ArgbRow(heightMap, y);
    const uint8_t* centre = rowSums.data() + pad + static_cast<size_t>(y) * width;
    const uint8_t* above = centre - width;
    const uint8_t* below = centre + width;
    for (DWORD x = 0; x < width; ++x) {
      const uint32_t s = static_cast<uint32_t>(above[x]) + centre[x] + below[x];
      out[x] = s << 24;
    }
  }
}

// The normal map keeps its colours and takes the atlas's coverage mask as its alpha.
void WriteCoverageAlpha(const D3DLOCKED_RECT& normalMap, const D3DLOCKED_RECT& atlas, DWORD width, DWORD height) {
  for (DWORD y = 0; y < height; ++y) {
    uint32_t* out = ArgbRow(normalMap, y);
    const uint16_t* in = AtlasRow(atlas, y);
    for (DWORD x = 0; x < width; ++x) {
      const uint32_t opaque = (in[x] & 0xF000u) ? 0xFF000000u : 0u;
      out[x] = (out[x] & 0x00FFFFFFu) | opaque;
    }
  }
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
  WriteHeightField(atlas, heights, TextureWidth, TextureHeight);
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
  WriteCoverageAlpha(normals, atlas, TextureWidth, TextureHeight);
  Texture->UnlockRect(0);
  normalMap->UnlockRect(0);

  // The normal map takes the atlas's place; the atlas goes.
  ReleaseAndClear(Texture);
  Texture = normalMap;
  return S_OK;
}
