// What every resource of a device shares: its reference count, its hold on the device, its pool,
// and its entry in the device's list of live resources (for the Reset rule on the default pool
// and for the report of resources still held when the device's last reference goes).
#pragma once

#include "platform/d3d8/guid_compare.h"
#include "platform/d3d8/object_count.h"

#include <d3d8.h>

#include <string>

namespace qm::d3d8 {

class Device;

// One line of the report of live resources: kind, size, format, pool and reference count.
std::string DescribeResource(const char* kind, UINT width, UINT height, int format, D3DPOOL pool,
                             ULONG refs);
// "managed pool, 2 references"
std::string PoolAndReferences(D3DPOOL pool, ULONG refs);
// The checks of a vertex or index buffer lock: known flags, the range inside the buffer's
// `length` bytes; a size of 0 becomes the rest of the buffer. False for a bad lock.
bool CheckBufferLock(UINT length, UINT offset, UINT* size, DWORD flags);

class TrackedResource {
 public:
  virtual ULONG CurrentRefs() const = 0;
  // One line: kind, size, format, pool.
  virtual std::string Describe() const = 0;
  // The memory the resource's data takes, counted against the device's texture memory.
  virtual size_t MemoryBytes() const { return 0; }
  D3DPOOL Pool() const { return ResourcePool; }

 protected:
  explicit TrackedResource(D3DPOOL pool) : ResourcePool(pool) {}
  ~TrackedResource() = default;

 private:
  D3DPOOL ResourcePool;
};

// The shared methods of IDirect3DResource8, for textures and vertex buffers. The resource holds
// one reference on its device from creation to destruction.
template <class Interface>
class ResourceBase : public Interface, public TrackedResource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override {
    if (!ppvObj) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource8 || IsInterface(riid)) {
      *ppvObj = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObj = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override;
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, CONST void*, DWORD, DWORD) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override {
    return D3DERR_NOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3DERR_NOTFOUND; }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override {
    const DWORD old = Priority;
    if (Pool() == D3DPOOL_MANAGED) Priority = priority;  // only managed resources have one
    return old;
  }
  DWORD STDMETHODCALLTYPE GetPriority() override { return Priority; }
  void STDMETHODCALLTYPE PreLoad() override {}

  ULONG CurrentRefs() const override { return Refs; }
  Device* Owner() const { return Dev; }

 protected:
  ResourceBase(Device* device, D3DPOOL pool);
  virtual ~ResourceBase();
  virtual bool IsInterface(REFIID riid) const = 0;

  Device* Dev;

 private:
  ObjectCounter Counter;
  ULONG Refs = 1;
  DWORD Priority = 0;
};

}  // namespace qm::d3d8
