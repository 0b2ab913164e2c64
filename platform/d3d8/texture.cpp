#include "platform/d3d8/texture.h"

#include "platform/d3d8/device.h"

#include <new>

namespace qm::d3d8 {

namespace {
UINT FullChainLength(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}
}  // namespace

HRESULT Texture::Make(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                      D3DFORMAT format, D3DPOOL pool, Texture** out) {
  const UINT chain = FullChainLength(width, height);
  if (levels == 0) levels = chain;
  if (levels > chain) return D3DERR_INVALIDCALL;
  Texture* t = nullptr;
  try {
    t = new Texture(device, pool);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  try {
    t->Levels.reserve(levels);
  } catch (const std::bad_alloc&) {
    t->Release();
    return E_OUTOFMEMORY;
  }
  UINT w = width, h = height;
  for (UINT i = 0; i < levels; ++i) {
    Surface* level = Surface::Make(device, SurfaceRole::TextureLevel, t, w, h, format, pool,
                                   usage, 1);
    if (!level) {
      t->Release();
      return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
    }
    t->Levels.push_back(level);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  *out = t;
  return D3D_OK;
}

Texture::~Texture() {
  for (Surface* level : Levels) level->DestroyOwned();
}

Texture* AsTexture(IDirect3DBaseTexture8* texture) {
  // Every base texture this layer hands out is a Texture; volume and cube textures are never made.
  return texture ? static_cast<Texture*>(texture) : nullptr;
}

DWORD Texture::SetLOD(DWORD lod) {
  const DWORD old = Lod;
  if (Pool() == D3DPOOL_MANAGED) Lod = lod < Levels.size() ? lod : static_cast<DWORD>(Levels.size() - 1);
  return old;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= Levels.size() || !desc) return D3DERR_INVALIDCALL;
  HRESULT hr = Levels[level]->GetDesc(desc);
  if (SUCCEEDED(hr)) desc->Type = D3DRTYPE_SURFACE;
  return hr;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  if (level >= Levels.size()) {
    *out = nullptr;
    return D3DERR_INVALIDCALL;
  }
  AddRef();  // a level's references are the texture's
  *out = Levels[level];
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, CONST RECT* rect, DWORD flags) {
  if (level >= Levels.size()) return D3DERR_INVALIDCALL;
  return Levels[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= Levels.size()) return D3DERR_INVALIDCALL;
  return Levels[level]->UnlockRect();
}

HRESULT Texture::AddDirtyRect(CONST RECT*) { return D3D_OK; }

bool Texture::AnyLevelLocked() const {
  for (const Surface* level : Levels)
    if (level->IsLocked()) return true;
  return false;
}

std::string Texture::Describe() const {
  const Surface* top = Levels.empty() ? nullptr : Levels[0];
  return DescribeResource("texture", top ? top->Width() : 0, top ? top->Height() : 0,
                          top ? static_cast<int>(top->Format()) : 0, Pool(), CurrentRefs());
}

}  // namespace qm::d3d8
