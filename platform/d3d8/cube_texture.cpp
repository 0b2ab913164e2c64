/*
 * Builds a cube texture as six equal chains of surfaces and serves the calls that describe, lock
 * or hand out one of them. Calls that name a face and a level go through one range check and then
 * on to the surface. The cube owns its surfaces and shares its reference count with them, so they
 * live and die together. Changes are recorded per face and for the top level only, whether a
 * program reports them or a surface does.
 */
#include "platform/d3d8/cube_texture.h"

#include "platform/d3d8/device.h"

#include <new>

namespace qm::d3d8 {

// Writes *out only on success. With edge 8 the full chain is 8, 4, 2, 1, so levels 0 becomes 4 and
// levels 5 is refused.
HRESULT CubeTexture::Make(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, CubeTexture** out) {
  const UINT chain = FullChainLength(edge, edge);
  if (levels == 0) levels = chain;
  if (levels > chain) return D3DERR_INVALIDCALL;
  CubeTexture* t = nullptr;
  try {
    t = new CubeTexture(device, pool);
    // Reserving here keeps every allocation of the vectors inside the try block; the push_back
    // calls below then cannot throw.
    for (auto& face : t->Faces) face.reserve(levels);
  } catch (const std::bad_alloc&) {
    // Null if the allocation of the cube itself failed, set if a reserve did.
    if (t) t->Release();
    return E_OUTOFMEMORY;
  }
  for (auto& face : t->Faces) {
    UINT size = edge;
    for (UINT i = 0; i < levels; ++i) {
      Surface* level = Surface::Make(device, SurfaceRole::TextureLevel, t, size, size, format, pool,
                                     usage, 1);
      if (!level) {
        // Dropping the only reference runs the destructor, which destroys the levels made so far.
        t->Release();
        return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
      }
      face.push_back(level);
      size = size > 1 ? size / 2 : 1;
    }
  }
  *out = t;
  return D3D_OK;
}

CubeTexture::~CubeTexture() {
  // DestroyOwned rather than Release, because a level's references are counted on the cube.
  for (auto& face : Faces)
    for (Surface* level : face) level->DestroyOwned();
}

DWORD CubeTexture::SetLOD(DWORD lod) {
  const DWORD old = Lod;
  // Outside the managed pool the call changes nothing. With 4 levels, a request for 9 is stored as
  // 3.
  if (Pool() == D3DPOOL_MANAGED) Lod = lod < LevelCount() ? lod : LevelCount() - 1;
  return old;
}

Surface* CubeTexture::Find(D3DCUBEMAP_FACES face, UINT level) const {
  // The cast turns a negative face into a huge number, so one comparison covers both ends.
  if (static_cast<UINT>(face) >= CubeFaces || level >= LevelCount()) return nullptr;
  return Faces[face][level];
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= LevelCount() || !desc) return D3DERR_INVALIDCALL;
  return Faces[0][level]->GetDesc(desc);
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  Surface* s = Find(face, level);
  if (!s) return D3DERR_INVALIDCALL;
  // Keeps the cube alive for as long as the program holds the surface.
  AddRef();  // a face's references are the cube's
  *out = s;
  return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked,
                              CONST RECT* rect, DWORD flags) {
  Surface* s = Find(face, level);
  return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  Surface* s = Find(face, level);
  return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, CONST RECT* rect) {
  Surface* top = Find(face, 0);
  if (!top) return D3DERR_INVALIDCALL;
  // A null rect skips these checks. Left and top are tested first, so right and bottom are
  // positive by the time they are cast to UINT.
  if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
               rect->top >= rect->bottom || static_cast<UINT>(rect->right) > top->Width() ||
               static_cast<UINT>(rect->bottom) > top->Height()))
    return D3DERR_INVALIDCALL;
  DirtyFace[face].Add(rect);
  return D3D_OK;
}

void CubeTexture::LevelWritten(const Surface* level, const RECT* rect, bool dirty) {
  if (!dirty) return;
  // Only a top level can match; writes to smaller levels leave no mark.
  for (UINT f = 0; f < CubeFaces; ++f)
    if (Faces[f][0] == level) DirtyFace[f].Add(rect);
}

bool CubeTexture::AnyLevelLocked() const {
  for (const auto& face : Faces)
    for (const Surface* level : face)
      if (level->IsLocked()) return true;
  return false;
}

size_t CubeTexture::MemoryBytes() const {
  size_t bytes = 0;
  for (const auto& face : Faces)
    for (const Surface* level : face) bytes += level->MemoryBytes();
  return bytes;
}

std::string CubeTexture::Describe() const {
  // Face 0 is empty until Make has added its first level; the description then shows zeros.
  const Surface* top = Faces[0].empty() ? nullptr : Faces[0][0];
  return DescribeResource("cube texture", top ? top->Width() : 0, top ? top->Height() : 0,
                          top ? static_cast<int>(top->Format()) : 0, Pool(), CurrentRefs());
}

}  // namespace qm::d3d8
