/*
 * Keeps an index buffer's contents in ordinary memory that Lock hands out directly, without a
 * staging copy. Make works in two steps, first the object and then its zeroed storage, and hands
 * the buffer out only when both succeed. Lock and Unlock must alternate, and one flag tracks which
 * is due.
 */
#include "platform/d3d8/index_buffer.h"

#include <cstdio>
#include <new>

namespace qm::d3d8 {

HRESULT IndexBuffer::Make(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IndexBuffer** out) {
  IndexBuffer* ib = nullptr;
  try {
    ib = new IndexBuffer(device, pool);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  try {
    ib->Bytes.assign(length, 0);
  } catch (const std::bad_alloc&) {
    // The object already exists here, so it is given up through its reference count, and out stays
    // unwritten.
    ib->Release();
    return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
  }
  ib->Usage = usage;
  ib->Format = format;
  *out = ib;
  return D3D_OK;
}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  // A second lock is refused until Unlock, and a refused call leaves the caller's pointer as it
  // was.
  if (!data || Locked || !CheckBufferLock(Length(), offset, &size, flags)) return D3DERR_INVALIDCALL;
  // Draws read the indices before they return, so a lock never waits for the back end.
  *data = Bytes.data() + offset;
  Locked = true;
  return D3D_OK;
}

HRESULT IndexBuffer::Unlock() {
  if (!Locked) return D3DERR_INVALIDCALL;
  Locked = false;
  return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = Format;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = Usage;
  desc->Pool = Pool();
  desc->Size = Length();
  return D3D_OK;
}

std::string IndexBuffer::Describe() const {
  char line[160];
  std::snprintf(line, sizeof(line), "index buffer of %u bytes, %u-bit indices, %s", Length(),
                8 * IndexSize(), PoolAndReferences(Pool(), CurrentRefs()).c_str());
  return line;
}

}  // namespace qm::d3d8
