/*
 * Creates surfaces, counts their references, locks their pixels and hands views of them to the
 * rasterizer. The role set at creation decides the counting: texture levels and swap chain buffers
 * forward to their container, the device's own buffers hold the device while their count is above
 * zero, and the rest delete themselves at zero. Pixel storage is sized once in Make, and the locks
 * and views point straight into it. The text for the report of live resources is put together here
 * too.
 */
#include "platform/d3d8/surface.h"

#include "platform/d3d8/device.h"
#include "platform/d3d8/formats.h"

#include <cstdio>
#include <new>

namespace qm::d3d8 {

Surface::Surface(Device* device, SurfaceRole role, LevelOwner* container, UINT width, UINT height,
                 D3DFORMAT format, D3DPOOL pool, DWORD usage, int samples)
    : TrackedResource(pool),
      Dev(device),
      Kind(role),
      Container(container),
      W(width),
      H(height),
      Fmt(format),
      SurfaceUsage(usage),
      SampleCount(samples < 1 ? 1 : samples) {}

Surface::~Surface() = default;

// Returns null for an unknown format, a zero side or lack of memory. Surfaces that belong to the
// device or a container come back untracked with a count of 0; the others start with one reference
// that belongs to the caller.
Surface* Surface::Make(Device* device, SurfaceRole role, LevelOwner* container, UINT width,
                       UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage, int samples) {
  const FormatInfo* info = FindFormat(format);
  if (!info || width == 0 || height == 0) return nullptr;
  Surface* s = new (std::nothrow)
      Surface(device, role, container, width, height, format, pool, usage, samples);
  if (!s) return nullptr;
  s->RowPitch = qm::d3d8::RowPitch(*info, width);
  s->PlaneBytes = SurfaceSize(*info, width, height);
  try {
    // The sample planes lie one after another: with a plane of 1,000 bytes and 4 samples, 4,000
    // bytes are allocated and zeroed.
    s->Pixels.assign(s->PlaneBytes * static_cast<size_t>(s->SampleCount), 0);
  } catch (const std::bad_alloc&) {
    delete s;
    return nullptr;
  }
  if (role == SurfaceRole::Image || role == SurfaceRole::RenderTarget ||
      role == SurfaceRole::DepthSurface) {
    try {
      // Tracking can throw, so it comes before the hold on the device; on failure there is only
      // the surface itself to delete.
      device->Track(s);
    } catch (const std::bad_alloc&) {
      delete s;
      return nullptr;
    }
    s->Refs = 1;
    device->HoldInternal();
  }
  return s;
}

// Deletes without looking at the count, untracking or dropping a device hold, so it fits only
// surfaces for which Make did none of this.
void Surface::DestroyOwned() { delete this; }

HRESULT Surface::QueryInterface(REFIID riid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DSurface8) {
    *ppvObj = static_cast<IDirect3DSurface8*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObj = nullptr;
  return E_NOINTERFACE;
}

ULONG Surface::AddRef() {
  switch (Kind) {
    case SurfaceRole::TextureLevel:
    case SurfaceRole::SwapChainBuffer:
      // The count returned is the container's; this surface's own Refs stays 0.
      return Container->OwnerAddRef();
    case SurfaceRole::BackBuffer:
    case SurfaceRole::DepthStencil:
      // While anyone holds the device's own surfaces, they hold the device.
      if (Refs++ == 0) Dev->HoldInternal();
      return Refs;
    default:
      break;
  }
  return ++Refs;
}

ULONG Surface::Release() {
  switch (Kind) {
    case SurfaceRole::TextureLevel:
    case SurfaceRole::SwapChainBuffer:
      return Container->OwnerRelease();
    case SurfaceRole::BackBuffer:
    case SurfaceRole::DepthStencil: {
      // The count is unsigned, so an extra release must stop here or it would wrap round.
      if (Refs == 0) return 0;
      const ULONG left = --Refs;
      if (left == 0) Dev->DropInternal();  // may end the device, and this surface with it
      return left;
    }
    default:
      break;
  }
  if (Refs == 0) return 0;
  const ULONG left = --Refs;
  if (left == 0) {
    // Copied because Dev is gone after the delete. Queued drawing must end before the pixels are
    // freed, and the hold is dropped last because that may end the device, which Untrack still
    // needs.
    Device* device = Dev;
    device->FinishRaster();
    device->Untrack(this);
    delete this;
    device->DropInternal();
  }
  return left;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  Dev->AddRef();
  *ppDevice = Dev;
  return D3D_OK;
}

HRESULT Surface::GetContainer(REFIID riid, void** ppContainer) {
  if (!ppContainer) return D3DERR_INVALIDCALL;
  // A texture level answers with its texture. Every other role, a swap chain's buffer included,
  // asks the device.
  if (Kind == SurfaceRole::TextureLevel) return Container->OwnerQueryInterface(riid, ppContainer);
  return Dev->QueryInterface(riid, ppContainer);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = Fmt;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = SurfaceUsage;
  desc->Pool = Pool();
  // The size of one sample plane, even when the surface keeps several.
  desc->Size = static_cast<UINT>(PlaneBytes);
  // The cast works because the Direct3D multisample constants equal their sample counts, 2 for two
  // samples and so on.
  desc->MultiSampleType =
      SampleCount > 1 ? static_cast<D3DMULTISAMPLE_TYPE>(SampleCount) : D3DMULTISAMPLE_NONE;
  desc->Width = W;
  desc->Height = H;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, CONST RECT* rect, DWORD flags) {
  if (!locked || Locked) return D3DERR_INVALIDCALL;
  // Depth buffers of these formats, multisampled surfaces and render targets made unlockable
  // have no CPU view.
  if (IsDepthStencil() || SampleCount > 1 || !Lockable) return D3DERR_INVALIDCALL;
  const DWORD known = D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE |
                      D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE;
  if (flags & ~known) return D3DERR_INVALIDCALL;
  // Cannot be null: Make refuses formats that FindFormat does not know.
  const FormatInfo& info = *FindFormat(Fmt);
  LONG left = 0, top = 0;
  if (rect) {
    // Empty and reversed rectangles are refused too. The casts are sound because right and bottom
    // are already known to be above a non-negative left and top.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
        rect->top >= rect->bottom || static_cast<UINT>(rect->right) > W ||
        static_cast<UINT>(rect->bottom) > H)
      return D3DERR_INVALIDCALL;
    // Block formats lock whole blocks: edges on block boundaries or on the surface's edge.
    const LONG b = info.BlockSize;
    // With a block size of 4 and a width of 10, a right edge of 8 or 10 passes and 9 fails.
    if (rect->left % b || rect->top % b ||
        (rect->right % b && static_cast<UINT>(rect->right) != W) ||
        (rect->bottom % b && static_cast<UINT>(rect->bottom) != H))
      return D3DERR_INVALIDCALL;
    // From here left and top count blocks. With a block size of 4, left 8 and top 4 become 2 and
    // 1, so the address is one pitch plus two times BytesPerPixel into the pixels.
    left = rect->left / b;
    top = rect->top / b;
  }
  Dev->FinishRaster();  // the back end may still be drawing into or reading from these pixels
  locked->Pitch = RowPitch;
  locked->pBits = Pixels.data() + static_cast<size_t>(top) * RowPitch +
                  static_cast<size_t>(left) * info.BytesPerPixel;
  Locked = true;
  // Remembered for UnlockRect, which gets no flags. A read-only lock reports no write at either
  // end; a writing lock gives its dirty region now, while the rectangle is known.
  WriteLocked = !(flags & D3DLOCK_READONLY);
  if (WriteLocked) NoteWritten(rect, !(flags & D3DLOCK_NO_DIRTY_UPDATE));
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!Locked) return D3DERR_INVALIDCALL;
  Locked = false;
  if (WriteLocked) NoteWritten(nullptr, false);  // what was written while locked is in now
  return D3D_OK;
}

bool Surface::IsRenderTarget() const {
  return Kind == SurfaceRole::BackBuffer || Kind == SurfaceRole::RenderTarget ||
         Kind == SurfaceRole::SwapChainBuffer ||
         (Kind == SurfaceRole::TextureLevel && (SurfaceUsage & D3DUSAGE_RENDERTARGET));
}

void Surface::NoteWritten(const RECT* rect, bool dirty) {
  if (Kind == SurfaceRole::TextureLevel) Container->LevelWritten(this, rect, dirty);
}

qm::raster::SurfaceView Surface::View() {
  qm::raster::SurfaceView v;
  v.Pixels = Pixels.data();
  v.Width = static_cast<int>(W);
  v.Height = static_cast<int>(H);
  v.Pitch = RowPitch;
  v.Format = static_cast<uint32_t>(Fmt);
  // The depth layouts the back ends do not know are kept in the D24S8 word (a depth format's
  // storage is the device's own): 24 depth bits, the stencil in the low byte.
  if (Fmt == D3DFMT_D15S1 || Fmt == D3DFMT_D24X4S4) v.Format = qm::raster::FormatD24S8;
  v.Samples = SampleCount;
  // The distance in bytes from one sample plane to the next, matching the allocation in Make.
  v.SampleStride = PlaneBytes;
  return v;
}

qm::raster::TextureView Surface::TextureView() const {
  qm::raster::TextureView v;
  v.Pixels = Pixels.data();
  v.Width = static_cast<int>(W);
  v.Height = static_cast<int>(H);
  v.Pitch = RowPitch;
  v.Format = static_cast<uint32_t>(Fmt);
  return v;
}

namespace {
const char* PoolName(D3DPOOL pool) {
  switch (pool) {
    case D3DPOOL_DEFAULT: return "default";
    case D3DPOOL_MANAGED: return "managed";
    case D3DPOOL_SYSTEMMEM: return "system memory";
    default: return "scratch";
  }
}
const char* RoleName(SurfaceRole role) {
  switch (role) {
    case SurfaceRole::TextureLevel: return "texture level";
    case SurfaceRole::BackBuffer: return "back buffer";
    case SurfaceRole::DepthStencil: return "depth buffer";
    case SurfaceRole::Image: return "image surface";
    case SurfaceRole::RenderTarget: return "render target";
    case SurfaceRole::DepthSurface: return "depth-stencil surface";
    case SurfaceRole::SwapChainBuffer: return "swap chain back buffer";
  }
  // Reached only by a value outside the enumerators.
  return "surface";
}
}  // namespace

std::string PoolAndReferences(D3DPOOL pool, ULONG refs) {
  // Large enough: the longest pool name, 20 digits and the fixed words come to 51 characters and
  // the terminator.
  char text[64];
  std::snprintf(text, sizeof(text), "%s pool, %lu reference%s", PoolName(pool),
                static_cast<unsigned long>(refs), refs == 1 ? "" : "s");
  return text;
}

std::string DescribeResource(const char* kind, UINT width, UINT height, int format, D3DPOOL pool,
                             ULONG refs) {
  char line[160];
  std::snprintf(line, sizeof(line), "%s %ux%u format %d, %s", kind, width, height, format,
                PoolAndReferences(pool, refs).c_str());
  return line;
}

std::string Surface::Describe() const {
  return DescribeResource(RoleName(Kind), W, H, static_cast<int>(Fmt), Pool(), Refs);
}

}  // namespace qm::d3d8
