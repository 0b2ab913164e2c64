// D3DXFilterTexture: a texture's mip chain made from one of its levels.
#include "platform/d3dx8/d3dx8tex.h"

#include "platform/d3dx8/texel_image.h"

HRESULT WINAPI D3DXFilterTexture(IDirect3DBaseTexture8* base, CONST PALETTEENTRY* palette,
                                 UINT srcLevel, DWORD filter) {
  using qm::d3dx8::TexelImage;
  if (!base || base->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
  auto* texture = static_cast<IDirect3DTexture8*>(base);
  if (srcLevel == D3DX_DEFAULT) srcLevel = 0;
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_BOX;
  const DWORD kind = filter & 0xFFFF;
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX ||
      (filter & ~static_cast<DWORD>(0xFFFF | D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER)))
    return D3DERR_INVALIDCALL;
  const UINT count = texture->GetLevelCount();
  if (srcLevel >= count) return D3DERR_INVALIDCALL;
  // Mip levels halve: POINT and NONE alike take one texel per destination texel.
  if (kind == D3DX_FILTER_NONE) filter = D3DX_FILTER_POINT;

  TexelImage above, below;
  for (UINT level = srcLevel + 1; level < count; ++level) {
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* to = nullptr;
    HRESULT hr = texture->GetSurfaceLevel(level - 1, &from);
    if (SUCCEEDED(hr)) hr = texture->GetSurfaceLevel(level, &to);
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(hr)) hr = to->GetDesc(&desc);
    // The level above is read once; after that, the image just written is the one above.
    if (SUCCEEDED(hr) && level == srcLevel + 1) hr = qm::d3dx8::ReadSurface(from, nullptr, palette, &above);
    if (SUCCEEDED(hr)) {
      qm::d3dx8::Resample(above, static_cast<int>(desc.Width), static_cast<int>(desc.Height), filter, &below);
      const RECT all = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
      hr = qm::d3dx8::WriteSurface(to, all, palette, below);
    }
    if (from) from->Release();
    if (to) to->Release();
    if (FAILED(hr)) return hr;
    above.Texels.swap(below.Texels);
    above.Width = below.Width;
    above.Height = below.Height;
  }
  return D3D_OK;
}
