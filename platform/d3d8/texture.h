// Textures: a chain of levels, each a surface; the back ends sample level 0.
//
// The back ends read six formats directly (qm::raster::IsTextureFormat). A texture of any other
// format hands them a decoded A8R8G8B8 copy of level 0 instead, made when a draw first needs it
// after a write to the level (or, for P8, after the palette changed).
#pragma once

#include "platform/d3d8/resource.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/surface_memory.h"

#include <vector>

namespace qm::d3d8 {

// The region of level 0 that UpdateTexture copies next: empty, a rectangle, or everything.
struct DirtyRegion {
  bool Any = true;  // a new resource is dirty as a whole
  RECT Bounds{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
  void Add(const RECT* rect);
  void Clear() { Any = false; }
};

// The number of levels of a full chain down to 1 x 1 (x 1).
UINT FullChainLength(UINT width, UINT height, UINT depth = 1);

class Texture final : public ResourceBase<IDirect3DTexture8>, public LevelOwner {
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

  // LevelOwner
  ULONG OwnerAddRef() override { return AddRef(); }
  ULONG OwnerRelease() override { return Release(); }
  HRESULT OwnerQueryInterface(REFIID riid, void** out) override { return QueryInterface(riid, out); }
  void LevelWritten(const Surface* level, const RECT* rect, bool dirty) override;

  std::string Describe() const override;
  size_t MemoryBytes() const override;
  // What the back ends sample: the levels as stored, or their decoded copies.
  qm::raster::TextureView SampleView();
  bool AnyLevelLocked() const;
  Surface* Level(UINT i) const { return Levels[i]; }
  UINT LevelCount() const { return static_cast<UINT>(Levels.size()); }
  D3DFORMAT Format() const { return Levels[0]->Format(); }
  DirtyRegion& Dirty() { return DirtyLevel0; }

 private:
  Texture(Device* device, D3DPOOL pool) : ResourceBase(device, pool) {}
  ~Texture() override;
  bool IsInterface(REFIID riid) const override {
    return riid == IID_IDirect3DBaseTexture8 || riid == IID_IDirect3DTexture8;
  }

  std::vector<Surface*> Levels;
  DWORD Lod = 0;
  DirtyRegion DirtyLevel0;
  // Longer than any chain: textures are at most MaxTextureSize (4096, 13 levels) on a side.
  static constexpr size_t kMaxLevels = 16;
  // The chain the back ends last read (see SampleView).
  qm::raster::TextureLevel LevelViews[kMaxLevels];
  // The decoded copies of the levels, one after the other, for formats the back ends do not read.
  SurfaceBytes Decoded;
  bool DecodedStale = true;
  uint64_t DecodedPalette = 0;  // the palette generation it was decoded with (P8)
};

// The texture behind a base-texture pointer, when it is a 2D texture of ours; null otherwise.
Texture* AsTexture(IDirect3DBaseTexture8* texture);

}  // namespace qm::d3d8
