// D3DXComputeNormalMap: surface normals of a height field, encoded as colours.
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3dx8/d3dx8tex.h"

namespace {

constexpr DWORD KnownFlags = D3DX_NORMALMAP_MIRROR | D3DX_NORMALMAP_INVERTSIGN;

// The height of one A8R8G8B8 texel in 0..1 from the chosen channel.
double Height(uint32_t texel, DWORD channel) {
  const double r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
  switch (channel) {
    case D3DX_CHANNEL_RED: return r / 255.0;
    case D3DX_CHANNEL_GREEN: return g / 255.0;
    case D3DX_CHANNEL_BLUE: return b / 255.0;
    case D3DX_CHANNEL_ALPHA: return double(texel >> 24) / 255.0;
    default: return (0.2125 * r + 0.7154 * g + 0.0721 * b) / 255.0;  // D3DX_CHANNEL_LUMINANCE
  }
}

// The neighbour index of i in 0..n-1: wrapped, or mirrored at the edges (the edge texel itself).
int Neighbour(int i, int n, bool mirror) {
  if (i < 0) return mirror ? 0 : n - 1;
  if (i >= n) return mirror ? n - 1 : 0;
  return i;
}

// 127 n + 128 rounded to nearest (halves up), within 1..255 for a unit component.
uint32_t Encode(double n) {
  const double v = std::floor(127.0 * n + 128.0 + 0.5);
  if (!(v >= 0.0)) return 0;  // also NaN
  return v > 255.0 ? 255u : uint32_t(v);
}

// The texel of the normal normalize(nx, ny, 1), alpha 255.
uint32_t EncodeNormal(double nx, double ny) {
  double length = std::sqrt(nx * nx + ny * ny + 1.0);
  if (!std::isfinite(length)) length = 1.0;  // an infinite or NaN amplitude: keep going
  return 0xFF000000u | (Encode(nx / length) << 16) | (Encode(ny / length) << 8) | Encode(1.0 / length);
}

bool IsA8R8G8B8Level0(IDirect3DTexture8* texture, D3DSURFACE_DESC* desc) {
  return texture && SUCCEEDED(texture->GetLevelDesc(0, desc)) && desc->Format == D3DFMT_A8R8G8B8 &&
         desc->Width > 0 && desc->Height > 0;
}

}  // namespace

HRESULT WINAPI D3DXComputeNormalMap(IDirect3DTexture8* pTexture, IDirect3DTexture8* pSrcTexture,
                                    CONST PALETTEENTRY* pSrcPalette, DWORD Flags, DWORD Channel,
                                    FLOAT Amplitude) {
  (void)pSrcPalette;
  D3DSURFACE_DESC dst{}, src{};
  if (!IsA8R8G8B8Level0(pTexture, &dst) || !IsA8R8G8B8Level0(pSrcTexture, &src)) {
    return D3DERR_INVALIDCALL;
  }
  if (dst.Width != src.Width || dst.Height != src.Height) return D3DERR_INVALIDCALL;
  if ((Flags & ~KnownFlags) != 0) return D3DERR_INVALIDCALL;
  if (Channel != D3DX_CHANNEL_RED && Channel != D3DX_CHANNEL_GREEN && Channel != D3DX_CHANNEL_BLUE &&
      Channel != D3DX_CHANNEL_ALPHA && Channel != D3DX_CHANNEL_LUMINANCE) {
    return D3DERR_INVALIDCALL;
  }
  const int w = int(src.Width), h = int(src.Height);

  // Heights first, so that source and destination may be the same texture.
  std::vector<double> heights;
  try {
    heights.resize(size_t(w) * h);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;  // nothing written yet
  }
  D3DLOCKED_RECT lock{};
  HRESULT hr = pSrcTexture->LockRect(0, &lock, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(lock.pBits) + size_t(y) * lock.Pitch;
    double* out = heights.data() + size_t(y) * w;
    if (Channel == D3DX_CHANNEL_ALPHA) {
      for (int x = 0; x < w; ++x) out[x] = double(row[size_t(x) * 4 + 3]) / 255.0;
    } else {
      for (int x = 0; x < w; ++x) {
        uint32_t texel;
        std::memcpy(&texel, row + size_t(x) * 4, 4);
        out[x] = Height(texel, Channel);
      }
    }
  }
  pSrcTexture->UnlockRect(0);

  hr = pTexture->LockRect(0, &lock, nullptr, 0);
  if (FAILED(hr)) return hr;
  const bool mirrorU = (Flags & D3DX_NORMALMAP_MIRROR_U) != 0;
  const bool mirrorV = (Flags & D3DX_NORMALMAP_MIRROR_V) != 0;
  const double amplitude = (Flags & D3DX_NORMALMAP_INVERTSIGN) ? -double(Amplitude) : double(Amplitude);
  auto at = [&](int x, int y) { return heights[size_t(y) * w + x]; };
  // Where the field is level in both directions the normal is (0, 0, 1); glyph atlases are mostly
  // level, so that texel is computed once (with the same arithmetic as every other texel).
  const uint32_t levelTexel = EncodeNormal(0.0, 0.0);
  const bool finiteAmplitude = std::isfinite(amplitude);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = static_cast<uint8_t*>(lock.pBits) + size_t(y) * lock.Pitch;
    const int up = Neighbour(y - 1, h, mirrorV), down = Neighbour(y + 1, h, mirrorV);
    for (int x = 0; x < w; ++x) {
      const int left = Neighbour(x - 1, w, mirrorU), right = Neighbour(x + 1, w, mirrorU);
      const double dx = at(left, y) - at(right, y);
      const double dy = at(x, up) - at(x, down);
      const uint32_t texel =
          (dx == 0.0 && dy == 0.0 && finiteAmplitude) ? levelTexel : EncodeNormal(amplitude * dx, amplitude * dy);
      std::memcpy(row + size_t(x) * 4, &texel, 4);
    }
  }
  pTexture->UnlockRect(0);
  return D3D_OK;
}
