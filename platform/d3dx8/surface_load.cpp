// D3DXLoadSurfaceFromMemory and D3DXLoadSurfaceFromSurface: rectangles of texels copied between
// formats and sizes.
#include "platform/d3dx8/d3dx8tex.h"

#include "platform/d3dx8/texel_image.h"

#include <new>

namespace {

using qm::d3dx8::TexelImage;

// Loads a rectangle of texels into a surface, from raw memory or from another surface. Both entry
// points decode the source into a TexelImage and pass it to Store, which checks the filter and
// destination, applies the colour key, resamples to the size of the destination rectangle and
// encodes the result. The source is fully decoded before the destination is locked for writing.
// Running out of memory is reported as E_OUTOFMEMORY instead of leaving as an exception.
bool KnownFilter(DWORD filter) {
  const DWORD kind = filter & 0xFFFF;
  return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX &&
         !(filter & ~static_cast<DWORD>(0xFFFF | D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER));
}

// Resamples the source image into the destination rectangle and writes it.
HRESULT Store(IDirect3DSurface8* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
              TexelImage& src, DWORD filter, D3DCOLOR colorKey) {
  if (filter == D3DX_DEFAULT) filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
  if (!KnownFilter(filter)) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  HRESULT hr = dest->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  RECT r;
  // All checks come before the first write, so a rejected call leaves the destination as it was.
  if (!qm::d3dx8::SurfaceRect(desc, destRect, &r) || !qm::d3dx8::CanWrite(desc.Format))
    return D3DERR_INVALIDCALL;
  // A key of 0 turns keying off. The match covers all 32 bits, alpha included, and is done before
  // resampling, since blended texels would no longer equal the key.
  if (colorKey != 0)
    for (uint32_t& t : src.Texels)
      if (t == colorKey) t = 0;
  TexelImage out;
  qm::d3dx8::Resample(src, r.right - r.left, r.bottom - r.top, filter, &out);
  return qm::d3dx8::WriteSurface(dest, r, destPalette, out);
}

}  // namespace

HRESULT WINAPI D3DXLoadSurfaceFromMemory(IDirect3DSurface8* dest, CONST PALETTEENTRY* destPalette,
                                         CONST RECT* destRect, LPCVOID srcMemory,
                                         D3DFORMAT srcFormat, UINT srcPitch,
                                         CONST PALETTEENTRY* srcPalette, CONST RECT* srcRect,
                                         DWORD filter, D3DCOLOR colorKey) {
  // The upper bound keeps the pitch positive when it is cast to int below.
  if (!dest || !srcMemory || !srcRect || !qm::d3dx8::CanRead(srcFormat) || srcPitch == 0 ||
      srcPitch > 0x7FFFFFFF)
    return D3DERR_INVALIDCALL;
  // The memory block comes without a size, so only the sign and order of the edges can be checked;
  // the caller must supply memory that covers the rectangle.
  if (srcRect->left < 0 || srcRect->top < 0 || srcRect->left >= srcRect->right ||
      srcRect->top >= srcRect->bottom)
    return D3DERR_INVALIDCALL;
  try {
    TexelImage src;
    qm::d3dx8::ReadTexels(srcFormat, static_cast<const uint8_t*>(srcMemory), static_cast<int>(srcPitch),
                          *srcRect, srcPalette, &src);
    return Store(dest, destPalette, destRect, src, filter, colorKey);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;  // images too large to convert
  }
}

HRESULT WINAPI D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, CONST PALETTEENTRY* destPalette,
                                          CONST RECT* destRect, IDirect3DSurface8* srcSurface,
                                          CONST PALETTEENTRY* srcPalette, CONST RECT* srcRect,
                                          DWORD filter, D3DCOLOR colorKey) {
  if (!dest || !srcSurface) return D3DERR_INVALIDCALL;
  try {
    // Read whole before anything is written, so the source may be the destination.
    TexelImage src;
    const HRESULT hr = qm::d3dx8::ReadSurface(srcSurface, srcRect, srcPalette, &src);
    if (FAILED(hr)) return hr;
    return Store(dest, destPalette, destRect, src, filter, colorKey);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
