// Index buffers: 16- or 32-bit vertex numbers for DrawIndexedPrimitive. Like vertex buffers, the
// back ends never read one: the draw reads the indices while it assembles its triangles.
#pragma once

#include "platform/d3d8/resource.h"

#include <vector>

namespace qm::d3d8 {

class IndexBuffer final : public ResourceBase<IDirect3DIndexBuffer8> {
 public:
  // format: D3DFMT_INDEX16 or D3DFMT_INDEX32 (checked by the caller).
  static HRESULT Make(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                      IndexBuffer** out);

  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData,
                                 DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

  std::string Describe() const override;
  const uint8_t* Data() const { return Bytes.data(); }
  UINT Length() const { return static_cast<UINT>(Bytes.size()); }
  UINT IndexSize() const { return Format == D3DFMT_INDEX32 ? 4 : 2; }
  bool IsLocked() const { return Locked; }

 private:
  IndexBuffer(Device* device, D3DPOOL pool) : ResourceBase(device, pool) {}
  bool IsInterface(REFIID riid) const override { return riid == IID_IDirect3DIndexBuffer8; }

  std::vector<uint8_t> Bytes;
  DWORD Usage = 0;
  D3DFORMAT Format = D3DFMT_INDEX16;
  bool Locked = false;
};

}  // namespace qm::d3d8
