/*
 * Keeps a Direct3D 8 vertex buffer's contents in system memory and hands out direct pointers into
 * it. Make creates the object, then its bytes; Lock checks the request and returns an address
 * inside them, and Unlock ends the access. One flag pairs the two calls, so a second Lock before
 * Unlock fails, as does Unlock without a Lock.
 */
#include "platform/d3d8/vertex_buffer.h"

#include "platform/d3d8/faults.h"

#include "platform/d3d8/device.h"

#include <cstdio>
#include <new>

namespace qm::d3d8 {

HRESULT VertexBuffer::Make(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                           VertexBuffer** out) {
  VertexBuffer* vb = nullptr;
  try {
    vb = new VertexBuffer(device, pool);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  try {
    // Lock hands out pointers into this storage, so it must not be resized while locked.
    vb->Bytes.assign(length, 0);
  } catch (const std::bad_alloc&) {
    // On failure *out stays unwritten.
    vb->Release();
    return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
  }
  vb->Usage = usage;
  vb->Fvf = fvf;
  *out = vb;
  return D3D_OK;
}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  // A refused call leaves *data and the lock flag unchanged.
  if (!data || Locked || !CheckBufferLock(Length(), offset, &size, flags)) return D3DERR_INVALIDCALL;
  // The back ends keep their own copies of decoded vertices, so neither DISCARD nor NOOVERWRITE
  // has to wait for drawing: the memory is free the moment DrawPrimitive returns.
  if (VertexBufferLocksWait()) Owner()->FinishRaster();
  *data = Bytes.data() + offset;
  Locked = true;
  return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (!Locked) return D3DERR_INVALIDCALL;
  Locked = false;
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = Usage;
  desc->Pool = Pool();
  desc->Size = Length();
  desc->FVF = Fvf;
  return D3D_OK;
}

std::string VertexBuffer::Describe() const {
  // Longer text is cut to 159 characters plus the terminator.
  char line[160];
  std::snprintf(line, sizeof(line), "vertex buffer of %u bytes, vertex format 0x%x, %s",
                Length(), static_cast<unsigned>(Fvf),
                PoolAndReferences(Pool(), CurrentRefs()).c_str());
  return line;
}

}  // namespace qm::d3d8
