/*
 * Keeps a 3D texture as a chain of separately allocated levels and gives callers direct access to
 * their bytes through box locks. The texture's factory walks the chain from the full size down,
 * and each level works out its pitches from the format and fills one zeroed buffer. Levels have no
 * lifetime of their own: reference calls on them go to the texture, whose destructor deletes them.
 * Texture-level locks check the level index and pass to the level, which tracks its lock and marks
 * the texture dirty when level 0 is opened for writing.
 */
#include "platform/d3d8/volume_texture.h"

#include "platform/d3d8/device.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/texture.h"

#include <new>

namespace qm::d3d8 {

// ---------------------------------------------------------------------------------------------
// Volumes
// ---------------------------------------------------------------------------------------------

Volume* Volume::Make(Device* device, VolumeTexture* container, UINT width, UINT height, UINT depth,
                     D3DFORMAT format, D3DPOOL pool, DWORD usage) {
  const FormatInfo* info = FindFormat(format);
  if (!info || width == 0 || height == 0 || depth == 0) return nullptr;
  Volume* v = new (std::nothrow) Volume(device, container, width, height, depth, format, pool, usage);
  if (!v) return nullptr;
  v->Row = qm::d3d8::RowPitch(*info, width);
  // Slices follow one another without gaps: a Row of 64 bytes with 16 stored rows gives a Slice of
  // 1024, and a depth of 4 then needs 4096 bytes.
  v->Slice = v->Row * static_cast<int>(StoredRows(*info, height));
  try {
    v->Pixels.assign(static_cast<size_t>(v->Slice) * depth, 0);
  } catch (const std::bad_alloc&) {
    // Deleted directly, since Release would drop a reference of the container, which does not list
    // this volume yet.
    delete v;
    return nullptr;
  }
  return v;
}

HRESULT Volume::QueryInterface(REFIID riid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DVolume8) {
    *ppvObj = static_cast<IDirect3DVolume8*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObj = nullptr;
  return E_NOINTERFACE;
}

// A volume's references are its texture's.
ULONG Volume::AddRef() { return Container->AddRef(); }
ULONG Volume::Release() { return Container->Release(); }

HRESULT Volume::GetDevice(IDirect3DDevice8** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  Dev->AddRef();
  *ppDevice = Dev;
  return D3D_OK;
}

HRESULT Volume::GetContainer(REFIID riid, void** ppContainer) {
  if (!ppContainer) return D3DERR_INVALIDCALL;
  return Container->QueryInterface(riid, ppContainer);
}

HRESULT Volume::GetDesc(D3DVOLUME_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = Fmt;
  desc->Type = D3DRTYPE_VOLUME;
  desc->Usage = Usage;
  desc->Pool = PoolOf;
  desc->Size = static_cast<UINT>(Pixels.size());
  desc->Width = W;
  desc->Height = H;
  desc->Depth = D;
  return D3D_OK;
}

HRESULT Volume::LockBox(D3DLOCKED_BOX* locked, CONST D3DBOX* box, DWORD flags) {
  // A level takes one lock at a time; a second fails until UnlockBox.
  if (!locked || Locked) return D3DERR_INVALIDCALL;
  const DWORD known = D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE |
                      D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE;
  if (flags & ~known) return D3DERR_INVALIDCALL;
  UINT left = 0, top = 0, front = 0;
  if (box) {
    // Boxes are half-open: Right may equal the width, but an empty or inverted box is refused.
    if (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back ||
        box->Right > W || box->Bottom > H || box->Back > D)
      return D3DERR_INVALIDCALL;
    left = box->Left;
    top = box->Top;
    front = box->Front;
  }
  Dev->FinishRaster();
  // The lookup cannot come back null here, because Make refuses formats that FindFormat does not
  // know.
  const int bytes = FindFormat(Fmt)->BytesPerPixel;
  locked->RowPitch = Row;
  locked->SlicePitch = Slice;
  // With a Slice of 1024, a Row of 64 and 4 bytes per texel, a box at left 5, top 3, front 2
  // starts at 2048 + 192 + 20 = byte 2260.
  locked->pBits = Pixels.data() + static_cast<size_t>(front) * Slice + static_cast<size_t>(top) * Row +
                  static_cast<size_t>(left) * bytes;
  Locked = true;
  // The flag is raised when the lock is taken, not at unlock. Locks of lower levels leave it
  // alone.
  if (!(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)) && Container->Level(0) == this)
    Container->SetDirty(true);
  return D3D_OK;
}

HRESULT Volume::UnlockBox() {
  if (!Locked) return D3DERR_INVALIDCALL;
  Locked = false;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------------
// Volume textures
// ---------------------------------------------------------------------------------------------

HRESULT VolumeTexture::Make(Device* device, UINT width, UINT height, UINT depth, UINT levels,
                            DWORD usage, D3DFORMAT format, D3DPOOL pool, VolumeTexture** out) {
  const UINT chain = FullChainLength(width, height, depth);
  if (levels == 0) levels = chain;
  if (levels > chain) return D3DERR_INVALIDCALL;
  VolumeTexture* t = nullptr;
  try {
    t = new VolumeTexture(device, pool);
    // Reserving up front means push_back in the loop below cannot throw and lose a volume.
    t->Levels.reserve(levels);
  } catch (const std::bad_alloc&) {
    if (t) t->Release();
    return E_OUTOFMEMORY;
  }
  t->Fmt = format;
  UINT w = width, h = height, d = depth;
  for (UINT i = 0; i < levels; ++i) {
    Volume* v = Volume::Make(device, t, w, h, d, format, pool, usage);
    if (!v) {
      // Dropping the texture also deletes the levels already in the chain.
      t->Release();
      return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
    }
    t->Levels.push_back(v);
    // A side that reaches 1 stays there, as a zero side would make Volume::Make fail: 16 x 8 x 4
    // goes on to 8 x 4 x 2, 4 x 2 x 1, 2 x 1 x 1 and 1 x 1 x 1.
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    d = d > 1 ? d / 2 : 1;
  }
  *out = t;
  return D3D_OK;
}

VolumeTexture::~VolumeTexture() {
  // Calling Release on a level would only come back to this texture, so the levels are deleted
  // outright.
  for (Volume* v : Levels) v->DestroyOwned();
}

DWORD VolumeTexture::SetLOD(DWORD lod) {
  const DWORD old = Lod;
  // Other pools ignore the request. With 5 levels, asking for 9 stores 4.
  if (Pool() == D3DPOOL_MANAGED) Lod = lod < LevelCount() ? lod : LevelCount() - 1;
  return old;
}

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
  if (level >= LevelCount() || !desc) return D3DERR_INVALIDCALL;
  return Levels[level]->GetDesc(desc);
}

HRESULT VolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (level >= LevelCount()) return D3DERR_INVALIDCALL;
  // The caller's reference is taken on the texture, and Release on the returned volume gives it
  // back.
  AddRef();
  *out = Levels[level];
  return D3D_OK;
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, CONST D3DBOX* box, DWORD flags) {
  if (level >= LevelCount()) return D3DERR_INVALIDCALL;
  return Levels[level]->LockBox(locked, box, flags);
}

HRESULT VolumeTexture::UnlockBox(UINT level) {
  if (level >= LevelCount()) return D3DERR_INVALIDCALL;
  return Levels[level]->UnlockBox();
}

HRESULT VolumeTexture::AddDirtyBox(CONST D3DBOX* box) {
  const Volume* top = Levels[0];
  // The box is only validated; its extent is not kept, and a valid or null box marks the whole
  // texture.
  if (box && (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back ||
              box->Right > top->Width() || box->Bottom > top->Height() || box->Back > top->Depth()))
    return D3DERR_INVALIDCALL;
  Dirty = true;
  return D3D_OK;
}

bool VolumeTexture::AnyLevelLocked() const {
  for (const Volume* v : Levels)
    if (v->IsLocked()) return true;
  return false;
}

size_t VolumeTexture::MemoryBytes() const {
  size_t bytes = 0;
  for (const Volume* v : Levels) bytes += v->MemoryBytes();
  return bytes;
}

std::string VolumeTexture::Describe() const {
  // A texture whose first level could not be made has no size to report, so it shows 0 x 0.
  const Volume* top = Levels.empty() ? nullptr : Levels[0];
  return DescribeResource("volume texture", top ? top->Width() : 0, top ? top->Height() : 0,
                          static_cast<int>(Fmt), Pool(), CurrentRefs());
}

}  // namespace qm::d3d8
