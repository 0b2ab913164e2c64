// D3DXCheckTextureRequirements and D3DXCreateTexture: a texture's parameters fitted to what the
// device can make.
#include "platform/d3dx8/d3dx8tex.h"

#include "platform/d3d8/formats.h"

namespace {

bool LeftOpen(UINT v) { return v == 0 || v == D3DX_DEFAULT; }

// Smallest power of two not below v: 100 gives 128, 64 stays 64 and 0 gives 1. The bound on p ends
// the loop for v above 0x80000000, where another shift would turn p into 0 and the loop would
// never finish.
UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// Counts the levels down to 1 x 1, each side halving on its own and staying at 1: 8 x 2, 4 x 1, 2
// x 1, 1 x 1 makes 4.
UINT FullChain(UINT w, UINT h) {
  UINT levels = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++levels;
  }
  return levels;
}

// Decides which 32-bit format is tried first as a fallback. DXT1 counts because its blocks can
// hold transparent texels.
bool HasAlpha(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8:
    case D3DFMT_A8R3G3B2: case D3DFMT_A2B10G10R10: case D3DFMT_A8P8: case D3DFMT_P8:
    case D3DFMT_A8L8: case D3DFMT_A4L4: case D3DFMT_A2W10V10U10: case D3DFMT_DXT1:
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The pointers are read and written in place. A null one counts as left open, and nothing is
// written back unless the call succeeds.
HRESULT WINAPI D3DXCheckTextureRequirements(IDirect3DDevice8* device, UINT* width, UINT* height,
                                            UINT* levels, DWORD usage, D3DFORMAT* format,
                                            D3DPOOL pool) {
  (void)pool;
  if (!device) return D3DERR_INVALIDCALL;
  D3DCAPS8 caps;
  D3DDISPLAYMODE mode;
  D3DDEVICE_CREATION_PARAMETERS created;
  IDirect3D8* d3d = nullptr;
  if (FAILED(device->GetDeviceCaps(&caps)) || FAILED(device->GetDisplayMode(&mode)) ||
      FAILED(device->GetCreationParameters(&created)) || FAILED(device->GetDirect3D(&d3d)))
    return D3DERR_INVALIDCALL;
  auto makes = [&](D3DFORMAT f) {
    return SUCCEEDED(d3d->CheckDeviceFormat(created.AdapterOrdinal, created.DeviceType, mode.Format,
                                            usage, D3DRTYPE_TEXTURE, f));
  };

  // The format first: the size rules depend on it.
  D3DFORMAT f = format ? *format : D3DFMT_UNKNOWN;
  if (f == D3DFMT_UNKNOWN || static_cast<UINT>(f) == D3DX_DEFAULT) f = D3DFMT_A8R8G8B8;
  if (!makes(f)) {
    // Tried in order, so the first format the device makes wins; 32-bit comes before the 16-bit
    // ones.
    const D3DFORMAT fallbacks[] = {HasAlpha(f) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
    D3DFORMAT chosen = D3DFMT_UNKNOWN;
    for (D3DFORMAT candidate : fallbacks)
      if (makes(candidate)) {
        chosen = candidate;
        break;
      }
    if (chosen == D3DFMT_UNKNOWN) {
      // GetDirect3D handed out a counted reference, so this early return must give it back too.
      d3d->Release();
      return D3DERR_NOTAVAILABLE;
    }
    f = chosen;
  }
  d3d->Release();

  UINT w = width ? *width : 0, h = height ? *height : 0;
  // A single open side copies the other: 0 x 64 becomes 64 x 64.
  if (LeftOpen(w) && LeftOpen(h)) w = h = 256;
  else if (LeftOpen(w)) w = h;
  else if (LeftOpen(h)) h = w;
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    w = NextPowerOfTwo(w);
    h = NextPowerOfTwo(h);
  }
  // The larger side wins, so 256 x 64 becomes 256 x 256.
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = (w > h ? w : h);
  if (caps.MaxTextureWidth && w > caps.MaxTextureWidth) w = caps.MaxTextureWidth;
  if (caps.MaxTextureHeight && h > caps.MaxTextureHeight) h = caps.MaxTextureHeight;
  // Block formats store 4 x 4 texel blocks, so sides round up to whole blocks: 130 becomes 132.
  if (qm::d3d8::IsBlockFormat(f)) {
    w = (w + 3) / 4 * 4;
    h = (h + 3) / 4 * 4;
  }

  // Counted from the final size, so a request for more levels than the chain has is cut to it.
  UINT n = levels ? *levels : 0;
  const UINT chain = FullChain(w, h);
  if (LeftOpen(n) || n > chain) n = chain;
  if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) n = 1;

  if (width) *width = w;
  if (height) *height = h;
  if (levels) *levels = n;
  if (format) *format = f;
  return D3D_OK;
}

HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels,
                                 DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DTexture8** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // Overwrites the by-value parameters with the fitted ones, and rejects a null device before it
  // is used below.
  const HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (FAILED(hr)) return hr;
  return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}
