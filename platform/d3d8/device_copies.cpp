// Copies between surfaces and textures: CopyRects (rectangles of one surface into another of the
// same format, no stretching or conversion) and UpdateTexture (the dirty part of a system-memory
// texture, cube texture or volume texture into a default-pool one).
#include "platform/d3d8/device.h"

#include "platform/d3d8/cube_texture.h"
#include "platform/d3d8/volume_texture.h"

#include "platform/d3d8/formats.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qm::d3d8 {

namespace {

// Whether r is a non-empty rectangle inside a width x height surface whose edges fall on the
// format's block boundaries (or on the surface's edge).
bool RectFits(const RECT& r, UINT width, UINT height, int block) {
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
      static_cast<UINT>(r.right) > width || static_cast<UINT>(r.bottom) > height)
    return false;
  return r.left % block == 0 && r.top % block == 0 &&
         (r.right % block == 0 || static_cast<UINT>(r.right) == width) &&
         (r.bottom % block == 0 || static_cast<UINT>(r.bottom) == height);
}

// Copies the rectangle r of src to (x, y) of dst, both of one format; everything already checked.
void CopyRect(Surface* src, const RECT& r, Surface* dst, LONG x, LONG y) {
  const FormatInfo& info = *FindFormat(src->Format());
  const int b = info.BlockSize;
  const size_t rowBytes = static_cast<size_t>((r.right - r.left + b - 1) / b) * info.BytesPerPixel;
  const LONG rows = (r.bottom - r.top + b - 1) / b;
  const uint8_t* from = src->Bits() + static_cast<size_t>(r.top / b) * src->Pitch() +
                        static_cast<size_t>(r.left / b) * info.BytesPerPixel;
  uint8_t* to = dst->Bits() + static_cast<size_t>(y / b) * dst->Pitch() +
                static_cast<size_t>(x / b) * info.BytesPerPixel;
  for (LONG i = 0; i < rows; ++i)
    std::memmove(to + static_cast<size_t>(i) * dst->Pitch(), from + static_cast<size_t>(i) * src->Pitch(), rowBytes);
}

// The dirty region of level 0 scaled to a level of the given size, in whole blocks, clipped.
RECT ScaledRegion(const RECT& dirty, UINT level, UINT width, UINT height, int block) {
  RECT r;
  r.left = dirty.left >> level;
  r.top = dirty.top >> level;
  // Rounded outwards, so that a texel touched on level 0 is copied on every level.
  const LONG right = static_cast<LONG>(std::min<int64_t>(dirty.right, 0x7FFFFFFF));
  const LONG bottom = static_cast<LONG>(std::min<int64_t>(dirty.bottom, 0x7FFFFFFF));
  r.right = static_cast<LONG>(std::min<int64_t>((static_cast<int64_t>(right) + (1 << level) - 1) >> level, width));
  r.bottom = static_cast<LONG>(std::min<int64_t>((static_cast<int64_t>(bottom) + (1 << level) - 1) >> level, height));
  r.left = r.left / block * block;
  r.top = r.top / block * block;
  r.right = std::min<LONG>(static_cast<LONG>(width), (r.right + block - 1) / block * block);
  r.bottom = std::min<LONG>(static_cast<LONG>(height), (r.bottom + block - 1) / block * block);
  return r;
}

}  // namespace

HRESULT Device::CopyRects(IDirect3DSurface8* source, CONST RECT* sourceRects, UINT count,
                          IDirect3DSurface8* destination, CONST POINT* destinationPoints) {
  Surface* src = FindOwnSurface(source);
  Surface* dst = FindOwnSurface(destination);
  if (!src || !dst || src == dst || src->Format() != dst->Format()) return D3DERR_INVALIDCALL;
  // Depth surfaces have no layout to copy, multisampled ones no single image; locked surfaces
  // belong to their lock.
  if (src->IsDepthStencil() || dst->IsDepthStencil() || src->Samples() > 1 ||
      dst->Samples() > 1 || src->IsLocked() || dst->IsLocked())
    return D3DERR_INVALIDCALL;
  if (sourceRects && count == 0) return D3DERR_INVALIDCALL;
  const RECT whole = {0, 0, static_cast<LONG>(src->Width()), static_cast<LONG>(src->Height())};
  const UINT n = sourceRects ? count : 1;
  const int block = FindFormat(src->Format())->BlockSize;
  // Every rectangle is checked before anything is copied, so a refused call changes nothing.
  for (UINT i = 0; i < n; ++i) {
    const RECT& r = sourceRects ? sourceRects[i] : whole;
    if (!RectFits(r, src->Width(), src->Height(), block)) return D3DERR_INVALIDCALL;
    const LONG x = destinationPoints ? destinationPoints[i].x : r.left;
    const LONG y = destinationPoints ? destinationPoints[i].y : r.top;
    const int64_t right = static_cast<int64_t>(x) + (r.right - r.left);
    const int64_t bottom = static_cast<int64_t>(y) + (r.bottom - r.top);
    if (x < 0 || y < 0 || right > 0x7FFFFFFF || bottom > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
    const RECT to = {x, y, static_cast<LONG>(right), static_cast<LONG>(bottom)};
    if (!RectFits(to, dst->Width(), dst->Height(), block)) return D3DERR_INVALIDCALL;
    // A partial block at the source's edge lands only on the destination's edge.
    if ((r.right - r.left) % block != (to.right - to.left) % block) return D3DERR_INVALIDCALL;
  }
  FinishRaster();  // queued draws may still read the source or write the destination
  for (UINT i = 0; i < n; ++i) {
    const RECT& r = sourceRects ? sourceRects[i] : whole;
    const LONG x = destinationPoints ? destinationPoints[i].x : r.left;
    const LONG y = destinationPoints ? destinationPoints[i].y : r.top;
    CopyRect(src, r, dst, x, y);
    const RECT to = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    dst->NoteWritten(&to, true);
  }
  return D3D_OK;
}

namespace {

// The resource of a kind behind a base-texture pointer, found by address among the device's
// resources so that a stranger's pointer is never called.
template <class Resource>
Resource* FindOwnBase(const std::vector<TrackedResource*>& resources, IDirect3DBaseTexture8* handle) {
  for (TrackedResource* r : resources) {
    auto* own = dynamic_cast<Resource*>(r);
    if (own && static_cast<IDirect3DBaseTexture8*>(own) == handle) return own;
  }
  return nullptr;
}

// Copies the dirty region of level 0, scaled to each level, from one chain of levels into
// another (level i of each from the accessors).
template <class From, class To>
void CopyDirtyLevels(UINT levels, From from, To to, const RECT& dirty) {
  const int block = FindFormat(from(0)->Format())->BlockSize;
  for (UINT level = 0; level < levels; ++level) {
    const RECT r = ScaledRegion(dirty, level, from(level)->Width(), from(level)->Height(), block);
    if (r.left >= r.right || r.top >= r.bottom) continue;
    CopyRect(from(level), r, to(level), r.left, r.top);
    to(level)->NoteWritten(&r, false);
  }
}

// Whether two chains can be updated one from the other: level 0 alike, the destination no longer.
bool ChainsCorrespond(const Surface* s0, UINT sourceLevels, const Surface* d0, UINT destLevels) {
  return s0->Width() == d0->Width() && s0->Height() == d0->Height() && s0->Format() == d0->Format() &&
         destLevels <= sourceLevels;
}

}  // namespace

HRESULT Device::UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* destination) {
  if (!source || !destination || source == destination) return D3DERR_INVALIDCALL;
  TrackedResource* src = nullptr;
  TrackedResource* dst = nullptr;
  for (TrackedResource* r : Resources) {
    auto* base = dynamic_cast<IDirect3DBaseTexture8*>(r);
    if (base == source) src = r;
    if (base == destination) dst = r;
  }
  if (!src || !dst) return D3DERR_INVALIDCALL;
  if (src->Pool() != D3DPOOL_SYSTEMMEM || dst->Pool() != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;

  if (auto* from = FindOwnBase<Texture>(Resources, source)) {
    auto* to = FindOwnBase<Texture>(Resources, destination);
    if (!to || !ChainsCorrespond(from->Level(0), from->LevelCount(), to->Level(0), to->LevelCount()) ||
        from->AnyLevelLocked() || to->AnyLevelLocked())
      return D3DERR_INVALIDCALL;
    if (!from->Dirty().Any) return D3D_OK;
    FinishRaster();
    CopyDirtyLevels(to->LevelCount(), [&](UINT i) { return from->Level(i); },
                    [&](UINT i) { return to->Level(i); }, from->Dirty().Bounds);
    from->Dirty().Clear();
    return D3D_OK;
  }
  if (auto* from = FindOwnBase<CubeTexture>(Resources, source)) {
    auto* to = FindOwnBase<CubeTexture>(Resources, destination);
    if (!to || !ChainsCorrespond(from->Level(0, 0), from->LevelCount(), to->Level(0, 0), to->LevelCount()) ||
        from->AnyLevelLocked() || to->AnyLevelLocked())
      return D3DERR_INVALIDCALL;
    FinishRaster();
    for (UINT f = 0; f < CubeFaces; ++f) {
      if (!from->Dirty(f).Any) continue;
      CopyDirtyLevels(to->LevelCount(), [&](UINT i) { return from->Level(f, i); },
                      [&](UINT i) { return to->Level(f, i); }, from->Dirty(f).Bounds);
      from->Dirty(f).Clear();
    }
    return D3D_OK;
  }
  auto* from = FindOwnBase<VolumeTexture>(Resources, source);
  auto* to = FindOwnBase<VolumeTexture>(Resources, destination);
  if (!from || !to || from->Format() != to->Format() || to->LevelCount() > from->LevelCount() ||
      from->Level(0)->Width() != to->Level(0)->Width() ||
      from->Level(0)->Height() != to->Level(0)->Height() ||
      from->Level(0)->Depth() != to->Level(0)->Depth() || from->AnyLevelLocked() || to->AnyLevelLocked())
    return D3DERR_INVALIDCALL;
  // Volumes are copied whole, level by level, while anything is dirty.
  if (!from->IsDirty()) return D3D_OK;
  for (UINT i = 0; i < to->LevelCount(); ++i)
    std::memcpy(to->Level(i)->Bits(), from->Level(i)->Bits(), from->Level(i)->MemoryBytes());
  from->SetDirty(false);
  return D3D_OK;
}

}  // namespace qm::d3d8
