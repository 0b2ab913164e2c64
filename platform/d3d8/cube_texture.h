// Cube textures: six faces (D3DCUBEMAP_FACE_POSITIVE_X .. NEGATIVE_Z), each a chain of square
// levels held as surfaces. The back ends do not sample them yet: a stage with a cube texture
// reads as a stage without a texture.
#pragma once

#include "platform/d3d8/resource.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture.h"

#include <vector>

namespace qm::d3d8 {

// D3DCUBEMAP_FACES runs from 0 to 5, so its values index the face arrays directly.
inline constexpr UINT CubeFaces = 6;

// Created by Make and destroyed by its last Release. Surfaces reach the cube through LevelOwner,
// which forwards their reference counting here and reports writes to their pixels.
class CubeTexture final : public ResourceBase<IDirect3DCubeTexture8>, public LevelOwner {
 public:
  // Levels 0 makes the full chain down to 1 x 1.
  static HRESULT Make(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                      D3DPOOL pool, CubeTexture** out);

  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD STDMETHODCALLTYPE SetLOD(DWORD LODNew) override;
  // Stays 0 outside the managed pool, where SetLOD stores nothing.
  DWORD STDMETHODCALLTYPE GetLOD() override { return Lod; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return LevelCount(); }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                              IDirect3DSurface8** ppCubeMapSurface) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES FaceType, UINT Level,
                                     D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                     DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
  HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES FaceType, CONST RECT* pDirtyRect) override;

  // LevelOwner
  ULONG OwnerAddRef() override { return AddRef(); }
  // Can delete the cube, and the calling surface with it, when this was the last reference.
  ULONG OwnerRelease() override { return Release(); }
  HRESULT OwnerQueryInterface(REFIID riid, void** out) override { return QueryInterface(riid, out); }
  void LevelWritten(const Surface* level, const RECT* rect, bool dirty) override;

  std::string Describe() const override;
  size_t MemoryBytes() const override;
  // Face 0 speaks for all six, since Make gives them equal chains.
  UINT LevelCount() const { return static_cast<UINT>(Faces[0].size()); }
  // Unlike Find, this checks no range: face must be below CubeFaces and level below LevelCount().
  Surface* Level(UINT face, UINT level) const { return Faces[face][level]; }
  // Returns the region itself, so the caller can change it as well as read it.
  DirtyRegion& Dirty(UINT face) { return DirtyFace[face]; }
  bool AnyLevelLocked() const;

 private:
  CubeTexture(Device* device, D3DPOOL pool) : ResourceBase(device, pool) {}
  // Private, so that a cube can end only through its reference count.
  ~CubeTexture() override;
  bool IsInterface(REFIID riid) const override {
    return riid == IID_IDirect3DBaseTexture8 || riid == IID_IDirect3DCubeTexture8;
  }
  Surface* Find(D3DCUBEMAP_FACES face, UINT level) const;

  // Indexed by face, then by level with the largest first. The pointers are owned and freed in the
  // destructor.
  std::vector<Surface*> Faces[CubeFaces];
  // One region per face, in pixels of its top level.
  DirtyRegion DirtyFace[CubeFaces];
  DWORD Lod = 0;
};

}  // namespace qm::d3d8
