// Resource creation: textures, cube and volume textures, vertex buffers, image surfaces.
#include "platform/d3d8/device.h"

#include "platform/d3d8/cube_texture.h"
#include "platform/d3d8/volume_texture.h"

#include "platform/d3d8/faults.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/fvf.h"
#include "platform/d3d8/index_buffer.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture.h"
#include "platform/d3d8/vertex_buffer.h"

namespace qm::d3d8 {

namespace {

// Vertex buffers beyond this are refused as out of memory rather than attempted.
constexpr UINT MaxVertexBufferBytes = 256u * 1024u * 1024u;

// The three pools a resource may be created in; any other value, D3DPOOL_SCRATCH included, makes
// the create calls that use this test fail.
bool KnownPool(D3DPOOL pool) {
  return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM;
}

}  // namespace

// Shared gate for the three texture kinds. Argument errors come first, then an injected fault,
// then the memory check, so a bad call gets INVALIDCALL whatever the state of memory. Flat and
// cube textures pass a depth of 1.
HRESULT Device::CheckTextureArguments(D3DRESOURCETYPE type, UINT width, UINT height, UINT depth,
                                      UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  if (width == 0 || height == 0 || depth == 0 || width > MaxTextureSize ||
      height > MaxTextureSize || depth > MaxTextureSize)
    return D3DERR_INVALIDCALL;
  // Usage bits other than these two are refused. The next checks tie render targets to the default
  // pool and keep dynamic textures out of the managed pool.
  if (usage & ~static_cast<DWORD>(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  if (!KnownPool(pool)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // The formats a texture may have do not depend on the display's format here.
  if (FAILED(D3D->CheckDeviceFormat(AdapterIndex, DeviceType, D3DFMT_X8R8G8B8, usage, type, format)))
    return D3DERR_INVALIDCALL;
  // Block-compressed textures are whole blocks at the top level.
  const FormatInfo& info = *FindFormat(format);
  // With a BlockSize of 4, a width of 12 passes and a width of 10 is refused. The info pointer is
  // used without a null test, so the format check above has to stay ahead of it.
  if (width % info.BlockSize || height % info.BlockSize) return D3DERR_INVALIDCALL;
  // A level count of 0 passes and asks for the full chain; a larger count than the full chain has
  // is an error, not clamped.
  if (levels > FullChainLength(width, height, depth)) return D3DERR_INVALIDCALL;
  HRESULT hr = TakeFault(FaultKind::CreateTexture);
  if (FAILED(hr)) return hr;
  const UINT chain = levels ? levels : FullChainLength(width, height, depth);
  // ChainSize is multiplied by this, so a cube map is charged for six full chains.
  const size_t faces = type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  // Only default-pool textures are held against texture memory; managed and system-memory ones
  // skip this test.
  if (pool == D3DPOOL_DEFAULT &&
      !TextureMemoryFor(ChainSize(info, width, height, depth, chain) * faces))
    return D3DERR_OUTOFVIDEOMEMORY;
  return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  HRESULT hr = CheckTextureArguments(D3DRTYPE_TEXTURE, width, height, 1, levels, usage, format, pool);
  if (FAILED(hr)) return hr;
  Texture* texture = nullptr;
  // The level count is passed on as the caller gave it, so Make may receive 0 and has to handle it
  // as the full chain.
  hr = Texture::Make(this, width, height, levels, usage, format, pool, &texture);
  if (FAILED(hr)) return hr;
  *out = texture;
  return D3D_OK;
}

// The power-of-two test clears the lowest set bit: 64 & 63 is 0 and passes, while 48 & 47 is 32
// and is refused.
HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DCubeTexture8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Cube faces are squares of a power of two.
  if (edge & (edge - 1)) return D3DERR_INVALIDCALL;
  // An edge of 0 gets through the power-of-two test, since 0 & anything is 0, and is refused here
  // by the size check.
  HRESULT hr = CheckTextureArguments(D3DRTYPE_CUBETEXTURE, edge, edge, 1, levels, usage, format, pool);
  if (FAILED(hr)) return hr;
  CubeTexture* cube = nullptr;
  hr = CubeTexture::Make(this, edge, levels, usage, format, pool, &cube);
  if (FAILED(hr)) return hr;
  *out = cube;
  return D3D_OK;
}

HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                    D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DVolumeTexture8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Volumes are never drawn into.
  if (usage & D3DUSAGE_RENDERTARGET) return D3DERR_INVALIDCALL;
  // Render-target usage has already been turned away, so D3DUSAGE_DYNAMIC is the one usage bit
  // that can still pass here.
  HRESULT hr = CheckTextureArguments(D3DRTYPE_VOLUMETEXTURE, width, height, depth, levels, usage,
                                     format, pool);
  if (FAILED(hr)) return hr;
  VolumeTexture* volume = nullptr;
  hr = VolumeTexture::Make(this, width, height, depth, levels, usage, format, pool, &volume);
  if (FAILED(hr)) return hr;
  *out = volume;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (length == 0 || !KnownPool(pool)) return D3DERR_INVALIDCALL;
  const DWORD known = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP |
                      D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;
  if (usage & ~known) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // An FVF of 0 means no declared vertex layout and skips this test. Otherwise the code must
  // decode and the buffer must hold at least one vertex: D3DFVF_XYZ | D3DFVF_DIFFUSE takes 12 + 4
  // = 16 bytes, so a length of 12 is refused.
  if (fvf != 0) {
    FvfLayout layout;
    if (!DecodeFvf(fvf, &layout) || length < layout.Size) return D3DERR_INVALIDCALL;
  }
  // A length of exactly the limit passes. The error code names the kind of memory the pool would
  // have used, and it is returned before a fault is taken or anything is allocated.
  if (length > MaxVertexBufferBytes)
    return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
  HRESULT hr = TakeFault(FaultKind::CreateVertexBuffer);
  if (FAILED(hr)) return hr;
  VertexBuffer* vb = nullptr;
  hr = VertexBuffer::Make(this, length, usage, fvf, pool, &vb);
  if (FAILED(hr)) return hr;
  *out = vb;
  return D3D_OK;
}

// Follows the vertex buffer path with the same usage bits and size limit, but with an index format
// in place of the FVF and no injected fault.
HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (length == 0 || !KnownPool(pool)) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  const DWORD known = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP |
                      D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;
  if (usage & ~known) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  if (length > MaxVertexBufferBytes)
    return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
  IndexBuffer* ib = nullptr;
  const HRESULT hr = IndexBuffer::Make(this, length, usage, format, pool, &ib);
  if (FAILED(hr)) return hr;
  *out = ib;
  return D3D_OK;
}

// The surface lives in system memory with one sample and no parent, so its pool does not stand in
// the way of Reset the way a default-pool resource does.
HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                   IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0 || width > MaxTextureSize || height > MaxTextureSize ||
      !IsTextureFormat(format))
    return D3DERR_INVALIDCALL;
  Surface* s = Surface::Make(this, SurfaceRole::Image, nullptr, width, height, format,
                             D3DPOOL_SYSTEMMEM, 0, 1);
  // The pool is system memory, so failure is reported as E_OUTOFMEMORY, not as a lack of video
  // memory.
  if (!s) return E_OUTOFMEMORY;
  *out = s;
  return D3D_OK;
}

}  // namespace qm::d3d8
