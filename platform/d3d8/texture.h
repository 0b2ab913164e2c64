// Textures: a chain of levels, each a surface; the back ends sample level 0.
#pragma once

#include "platform/d3d8/resource.h"
#include "platform/d3d8/surface.h"

#include <vector>

namespace qm::d3d8 {

class Texture final : public ResourceBase<IDirect3DTexture8> {
 public:
  // Levels 0 makes the full chain down to 1 x 1.
  static HRESULT Make(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                      D3DFORMAT format, D3DPOOL pool, Texture** out);

  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE SetLOD(DWORD LODNew) override;
  DWORD STDMETHODCALLTYPE GetLOD() override { return Lod; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(Levels.size()); }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyRect(CONST RECT* pDirtyRect) override;

  std::string Describe() const override;
  qm::raster::TextureView Level0View() const { return Levels[0]->TextureView(); }
  bool AnyLevelLocked() const;

 private:
  Texture(Device* device, D3DPOOL pool) : ResourceBase(device, pool) {}
  ~Texture() override;
  bool IsInterface(REFIID riid) const override {
    return riid == IID_IDirect3DBaseTexture8 || riid == IID_IDirect3DTexture8;
  }

  std::vector<Surface*> Levels;
  DWORD Lod = 0;
};

// The texture behind a base-texture pointer, when it is one of ours; null otherwise.
Texture* AsTexture(IDirect3DBaseTexture8* texture);

}  // namespace qm::d3d8
