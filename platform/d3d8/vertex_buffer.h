// Vertex buffers. The back ends never read a buffer: DrawPrimitive decodes the vertices into the
// back end's own records, so a lock never waits for drawing and D3DLOCK_DISCARD hands back the
// same memory at once.
#pragma once

#include "platform/d3d8/resource.h"

#include <vector>

namespace qm::d3d8 {

class VertexBuffer final : public ResourceBase<IDirect3DVertexBuffer8> {
 public:
  static HRESULT Make(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                      VertexBuffer** out);

  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData,
                                 DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

  std::string Describe() const override;
  const uint8_t* Data() const { return Bytes.data(); }
  uint8_t* MutableData() { return Bytes.data(); }
  DWORD Format() const { return Fvf; }
  UINT Length() const { return static_cast<UINT>(Bytes.size()); }
  size_t MemoryBytes() const override { return Bytes.size(); }
  bool IsLocked() const { return Locked; }

 private:
  VertexBuffer(Device* device, D3DPOOL pool) : ResourceBase(device, pool) {}
  bool IsInterface(REFIID riid) const override { return riid == IID_IDirect3DVertexBuffer8; }

  std::vector<uint8_t> Bytes;
  DWORD Usage = 0;
  DWORD Fvf = 0;
  bool Locked = false;
};

}  // namespace qm::d3d8
