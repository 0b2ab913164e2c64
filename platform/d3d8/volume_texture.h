// Volume textures: a chain of levels, each a volume of width x height x depth texels stored as
// depth slices of rows. The back ends do not sample them yet: a stage with a volume texture reads
// as a stage without a texture.
#pragma once

#include "platform/d3d8/resource.h"
#include "platform/d3d8/surface_memory.h"

#include <vector>

namespace qm::d3d8 {

class VolumeTexture;

// One level of a volume texture, with its own pixel buffer and lock state. It comes from Make and
// ends through DestroyOwned; references taken on it keep the whole texture alive, so a caller may
// hold a level after releasing the texture pointer itself.
class Volume final : public IDirect3DVolume8 {
 public:
  static Volume* Make(Device* device, VolumeTexture* container, UINT width, UINT height,
                      UINT depth, D3DFORMAT format, D3DPOOL pool, DWORD usage);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  // Private data is not stored: setting it is refused, so reading or freeing it finds nothing.
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, CONST void*, DWORD, DWORD) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override {
    return D3DERR_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3DERR_NOTFOUND; }
  HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVOLUME_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE LockBox(D3DLOCKED_BOX* pLockedVolume, CONST D3DBOX* pBox,
                                    DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockBox() override;

  UINT Width() const { return W; }
  UINT Height() const { return H; }
  UINT Depth() const { return D; }
  bool IsLocked() const { return Locked; }
  uint8_t* Bits() { return Pixels.data(); }
  int RowPitch() const { return Row; }
  int SlicePitch() const { return Slice; }
  size_t MemoryBytes() const { return Pixels.size(); }
  // The destructor is private, which leaves this as the way for the texture to end a level.
  // Nothing may use the volume afterwards.
  void DestroyOwned() { delete this; }

 private:
  Volume(Device* device, VolumeTexture* container, UINT width, UINT height, UINT depth,
         D3DFORMAT format, D3DPOOL pool, DWORD usage)
      : Dev(device), Container(container), W(width), H(height), D(depth), Fmt(format),
        PoolOf(pool), Usage(usage) {}
  ~Volume() = default;

  ObjectCounter Counter;
  Device* Dev;
  // Not counted: the texture owns this volume, and a counted pointer back would form a cycle that
  // keeps both alive.
  VolumeTexture* Container;
  UINT W, H, D;
  D3DFORMAT Fmt;
  D3DPOOL PoolOf;
  DWORD Usage;
  // Distances in bytes from one row to the next and from one slice to the next, set once in Make.
  int Row = 0, Slice = 0;
  // Sized once in Make and not resized afterwards, so a pointer handed out by LockBox stays valid
  // as long as the volume exists.
  SurfaceBytes Pixels;
  bool Locked = false;
};

// Owns the level chain and the state shared across it: format, level of detail and dirty flag.
// Pixel access is left to the levels.
class VolumeTexture final : public ResourceBase<IDirect3DVolumeTexture8> {
 public:
  // Levels 0 makes the full chain down to 1 x 1 x 1.
  static HRESULT Make(Device* device, UINT width, UINT height, UINT depth, UINT levels,
                      DWORD usage, D3DFORMAT format, D3DPOOL pool, VolumeTexture** out);

  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
  DWORD STDMETHODCALLTYPE SetLOD(DWORD LODNew) override;
  DWORD STDMETHODCALLTYPE GetLOD() override { return Lod; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return LevelCount(); }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE GetVolumeLevel(UINT Level, IDirect3DVolume8** ppVolumeLevel) override;
  HRESULT STDMETHODCALLTYPE LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, CONST D3DBOX* pBox,
                                    DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockBox(UINT Level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyBox(CONST D3DBOX* pDirtyBox) override;

  std::string Describe() const override;
  size_t MemoryBytes() const override;
  UINT LevelCount() const { return static_cast<UINT>(Levels.size()); }
  // No range check: callers compare against LevelCount first. Index 0 exists in every texture that
  // Make returns successfully.
  Volume* Level(UINT i) const { return Levels[i]; }
  D3DFORMAT Format() const { return Fmt; }
  bool AnyLevelLocked() const;
  // UpdateTexture copies whole levels while anything of level 0 is dirty.
  bool IsDirty() const { return Dirty; }
  void SetDirty(bool dirty) { Dirty = dirty; }

 private:
  VolumeTexture(Device* device, D3DPOOL pool) : ResourceBase(device, pool) {}
  ~VolumeTexture() override;
  bool IsInterface(REFIID riid) const override {
    return riid == IID_IDirect3DBaseTexture8 || riid == IID_IDirect3DVolumeTexture8;
  }

  // Owning raw pointers, largest level first, each side half of the one before but at least 1.
  std::vector<Volume*> Levels;
  D3DFORMAT Fmt = D3DFMT_UNKNOWN;
  // Stays 0 outside the managed pool; otherwise SetLOD keeps it below the level count.
  DWORD Lod = 0;
  // Starts true, so a new texture counts as changed before its first lock.
  bool Dirty = true;
};

}  // namespace qm::d3d8
