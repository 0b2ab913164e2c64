/*
 * Builds 2D textures as a chain of owned surfaces, each level half the size of the one before, and
 * gives the rasteriser a view of that chain to sample. Locks go straight to the level surfaces,
 * while LevelWritten records a write by marking the decoded copy stale and widening the dirty
 * region of level 0. SampleView then exposes the stored bits directly or decodes the whole chain
 * to A8R8G8B8, and finishes queued draws before replacing anything they may be reading.
 */
#include "platform/d3d8/texture.h"

#include "platform/d3d8/device.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/raster/pixel_math.h"
#include "platform/d3d8/texel_decode.h"

#include <algorithm>
#include <new>

namespace qm::d3d8 {

// Keeps a single bounding box, so the gap between separate rectangles counts as dirty too: (0, 0,
// 4, 4) and then (8, 8, 12, 12) give (0, 0, 12, 12). Null means the whole surface and is stored
// with the largest possible right and bottom, so Bounds can exceed the real size.
void DirtyRegion::Add(const RECT* rect) {
  if (!rect) {
    Any = true;
    Bounds = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    return;
  }
  if (!Any) {
    Any = true;
    Bounds = *rect;
    return;
  }
  Bounds.left = std::min(Bounds.left, rect->left);
  Bounds.top = std::min(Bounds.top, rect->top);
  Bounds.right = std::max(Bounds.right, rect->right);
  Bounds.bottom = std::max(Bounds.bottom, rect->bottom);
}

// Halves each side, rounding down and stopping at 1: 256 x 64 takes 8 halvings and so has 9
// levels. Make shrinks its levels by the same rule, and the two must stay in step.
UINT FullChainLength(UINT width, UINT height, UINT depth) {
  UINT levels = 1;
  while (width > 1 || height > 1 || depth > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    depth = depth > 1 ? depth / 2 : 1;
    ++levels;
  }
  return levels;
}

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
    // With the room reserved, push_back in the loop below cannot throw, so no bad_alloc can escape
    // there and leave a new level without an owner.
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
      // Levels made so far are already in the chain, so the destructor takes them down with the
      // texture.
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
  // Levels are destroyed directly rather than released, since references to a level are counted on
  // the texture.
  for (Surface* level : Levels) level->DestroyOwned();
}

Texture* AsTexture(IDirect3DBaseTexture8* texture) {
  // Every base texture this layer hands out is one of ours; only 2D textures are Textures.
  if (!texture || texture->GetType() != D3DRTYPE_TEXTURE) return nullptr;
  return static_cast<Texture*>(static_cast<IDirect3DTexture8*>(texture));
}

DWORD Texture::SetLOD(DWORD lod) {
  const DWORD old = Lod;
  // Ignored outside the managed pool, where the old value is still returned. A value past the end
  // is clamped: 9 on a 4-level texture sets 3.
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

HRESULT Texture::AddDirtyRect(CONST RECT* rect) {
  // right and bottom are exclusive and may equal the size of level 0. The signed tests come first:
  // with left at least 0 and below right, right is positive and its cast to UINT keeps its value;
  // likewise for bottom.
  if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
               rect->top >= rect->bottom || static_cast<UINT>(rect->right) > Levels[0]->Width() ||
               static_cast<UINT>(rect->bottom) > Levels[0]->Height()))
    return D3DERR_INVALIDCALL;
  DirtyLevel0.Add(rect);
  return D3D_OK;
}

void Texture::LevelWritten(const Surface* level, const RECT* rect, bool dirty) {
  DecodedStale = true;  // every level is sampled
  if (dirty && level == Levels[0]) DirtyLevel0.Add(rect);  // UpdateTexture tracks level 0
}

qm::raster::TextureView Texture::SampleView() {
  Surface* top = Levels[0];
  const bool native = qm::raster::IsTextureFormat(static_cast<uint32_t>(top->Format()));
  const bool palettised = top->Format() == D3DFMT_P8;
  // A P8 copy also goes out of date when the device's palette generation changes, even though no
  // texel was written.
  const bool redecode = !native && (DecodedStale || (palettised && DecodedPalette != Dev->PaletteGeneration()));
  if (redecode) {
    // A queued draw may still read the copy being replaced.
    Dev->FinishRaster();
    size_t bytes = 0;
    for (const Surface* level : Levels) bytes += static_cast<size_t>(level->Width()) * level->Height() * 4;
    try {
      // One buffer holds all the levels back to back at 4 bytes per texel; the size changes
      // nothing on later decodes, so the memory is reused. If allocation fails, DecodedStale is
      // not cleared and a later call tries again.
      if (Decoded.size() != bytes) Decoded.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
      return {};  // sampled as no texture rather than from stale memory
    }
    size_t at = 0;
    for (Surface* level : Levels) {
      const int w = static_cast<int>(level->Width()), h = static_cast<int>(level->Height());
      DecodeSurface(level->Format(), level->Bits(), level->Pitch(), w, h, Dev->CurrentPalette(), Decoded.data() + at,
                    w * 4);
      at += static_cast<size_t>(w) * h * 4;
    }
    DecodedStale = false;
    DecodedPalette = Dev->PaletteGeneration();
  }
  if (!native && Decoded.empty()) return {};
  // The chain as the back ends read it: the levels as stored, or their decoded copies. The
  // records change only when a level's memory moves, and then after queued draws are done.
  qm::raster::TextureLevel chain[kMaxLevels];
  size_t at = 0;
  for (size_t i = 0; i < Levels.size(); ++i) {
    Surface* level = Levels[i];
    qm::raster::TextureLevel& l = chain[i];
    l.Width = static_cast<int>(level->Width());
    l.Height = static_cast<int>(level->Height());
    if (native) {
      l.Pixels = level->Bits();
      l.Pitch = level->Pitch();
    } else {
      l.Pixels = Decoded.data() + at;
      l.Pitch = l.Width * 4;
      at += static_cast<size_t>(l.Width) * l.Height * 4;
    }
  }
  // Comparing before copying leaves LevelViews untouched in the usual case, so a queued draw can
  // go on reading it without a wait.
  bool same = true;
  for (size_t i = 0; i < Levels.size() && same; ++i) {
    same = LevelViews[i].Pixels == chain[i].Pixels && LevelViews[i].Width == chain[i].Width &&
           LevelViews[i].Height == chain[i].Height && LevelViews[i].Pitch == chain[i].Pitch;
  }
  if (!same) {
    // A redecode has already waited above, so only a change without one has to wait here.
    if (!redecode) Dev->FinishRaster();
    std::copy(chain, chain + Levels.size(), LevelViews);
  }
  qm::raster::TextureView v;
  v.Pixels = LevelViews[0].Pixels;
  v.Width = LevelViews[0].Width;
  v.Height = LevelViews[0].Height;
  v.Pitch = LevelViews[0].Pitch;
  v.Format = native ? static_cast<uint32_t>(top->Format()) : qm::raster::FormatA8R8G8B8;
  // The view points into this texture's own LevelViews and pixel memory, not at copies, so it must
  // not outlive the texture.
  v.Levels = LevelViews;
  v.LevelCount = static_cast<int>(Levels.size());
  v.MinLevel = static_cast<int>(Lod);
  return v;
}

// Counts the level surfaces only; the decoded copy is not included.
size_t Texture::MemoryBytes() const {
  size_t bytes = 0;
  for (const Surface* level : Levels) bytes += level->MemoryBytes();
  return bytes;
}

bool Texture::AnyLevelLocked() const {
  for (const Surface* level : Levels)
    if (level->IsLocked()) return true;
  return false;
}

std::string Texture::Describe() const {
  // Make can release a texture before its first level exists, so an empty chain is described with
  // zero size and format.
  const Surface* top = Levels.empty() ? nullptr : Levels[0];
  return DescribeResource("texture", top ? top->Width() : 0, top ? top->Height() : 0,
                          top ? static_cast<int>(top->Format()) : 0, Pool(), CurrentRefs());
}

}  // namespace qm::d3d8
