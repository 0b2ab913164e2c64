#include "platform/d3d8/resource.h"

#include <cstdint>

#include "platform/d3d8/device.h"

namespace qm::d3d8 {

template <class Interface>
ResourceBase<Interface>::ResourceBase(Device* device, D3DPOOL pool)
    : TrackedResource(pool), Dev(device) {
  Dev->Track(this);  // may throw when out of memory; nothing is held yet then
  Dev->HoldInternal();
}

template <class Interface>
ResourceBase<Interface>::~ResourceBase() {
  Device* device = Dev;
  device->Untrack(this);
  device->DropInternal();  // may end the device; nothing of this object is touched afterwards
}

template <class Interface>
ULONG ResourceBase<Interface>::Release() {
  if (Refs == 0) return 0;  // an extra release is ignored rather than freeing twice
  const ULONG left = --Refs;
  if (left == 0) {
    Dev->FinishRaster();  // a queued draw may still read this resource's memory
    delete this;
  }
  return left;
}

template <class Interface>
HRESULT ResourceBase<Interface>::GetDevice(IDirect3DDevice8** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  Dev->AddRef();
  *ppDevice = Dev;
  return D3D_OK;
}

template class ResourceBase<IDirect3DTexture8>;
template class ResourceBase<IDirect3DCubeTexture8>;
template class ResourceBase<IDirect3DVolumeTexture8>;
template class ResourceBase<IDirect3DVertexBuffer8>;
template class ResourceBase<IDirect3DIndexBuffer8>;

bool CheckBufferLock(UINT length, UINT offset, UINT* size, DWORD flags) {
  const DWORD known = D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE |
                      D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE;
  if (flags & ~known) return false;
  if (offset > length) return false;
  if (*size == 0) *size = length - offset;  // 0 locks the rest of the buffer
  return static_cast<uint64_t>(offset) + *size <= length;
}

}  // namespace qm::d3d8
