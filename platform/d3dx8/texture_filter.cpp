// D3DXFilterTexture: a texture's mip chain made from one of its levels (every face's, for a cube
// texture).
#include "platform/d3dx8/d3dx8tex.h"

#include "platform/d3dx8/texel_image.h"

#include <new>

namespace {

using qm::d3dx8::TexelImage;

// A counted surface reference, given back however the scope ends.
struct HeldSurface {
  IDirect3DSurface8* Surface = nullptr;
  ~HeldSurface() {
    if (Surface) Surface->Release();
  }
};

// Fills levels srcLevel + 1 .. count - 1 of one chain, level(i) handing out a counted surface.
template <class LevelOf>
HRESULT FilterChain(UINT srcLevel, UINT count, DWORD filter, const PALETTEENTRY* palette,
                    LevelOf level) {
  TexelImage above, below;
  for (UINT i = srcLevel + 1; i < count; ++i) {
    HeldSurface from, to;
    HRESULT hr = level(i - 1, &from.Surface);
    if (SUCCEEDED(hr)) hr = level(i, &to.Surface);
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(hr)) hr = to.Surface->GetDesc(&desc);
    // The level above is read once; after that, the image just written is the one above.
    if (SUCCEEDED(hr) && i == srcLevel + 1) hr = qm::d3dx8::ReadSurface(from.Surface, nullptr, palette, &above);
    if (SUCCEEDED(hr)) {
      qm::d3dx8::Resample(above, static_cast<int>(desc.Width), static_cast<int>(desc.Height), filter, &below);
      const RECT all = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
      hr = qm::d3dx8::WriteSurface(to.Surface, all, palette, below);
    }
    if (FAILED(hr)) return hr;
    above.Texels.swap(below.Texels);
    above.Width = below.Width;
    above.Height = below.Height;
  }
  return D3D_OK;
}

}  // namespace

HRESULT WINAPI D3DXFilterTexture(IDirect3DBaseTexture8* base, CONST PALETTEENTRY* palette,
                                 UINT srcLevel, DWORD filter) {
  if (!base) return D3DERR_INVALIDCALL;
  const D3DRESOURCETYPE type = base->GetType();
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_CUBETEXTURE) return D3DERR_INVALIDCALL;
  if (srcLevel == D3DX_DEFAULT) srcLevel = 0;
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  const DWORD kind = filter & 0xFFFF;
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX ||
      (filter & ~static_cast<DWORD>(0xFFFF | D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER)))
    return D3DERR_INVALIDCALL;
  const UINT count = base->GetLevelCount();
  if (srcLevel >= count) return D3DERR_INVALIDCALL;
  // Mip levels halve: POINT and NONE alike take one texel per destination texel.
  if (kind == D3DX_FILTER_NONE) filter = D3DX_FILTER_POINT;

  try {
    if (type == D3DRTYPE_TEXTURE) {
      auto* texture = static_cast<IDirect3DTexture8*>(base);
      return FilterChain(srcLevel, count, filter, palette, [&](UINT i, IDirect3DSurface8** s) {
        return texture->GetSurfaceLevel(i, s);
      });
    }
    auto* cube = static_cast<IDirect3DCubeTexture8*>(base);
    for (UINT f = 0; f < 6; ++f) {
      const HRESULT hr = FilterChain(srcLevel, count, filter, palette, [&](UINT i, IDirect3DSurface8** s) {
        return cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), i, s);
      });
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;  // a level's image did not fit in memory
  }
}
