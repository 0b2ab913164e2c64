// The device's creation, references and lifetime, and the report of resources still held when
// its last reference goes.
#include "platform/d3d8/device.h"

#include "platform/d3d8/faults.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/test_seams.h"
#include "platform/d3d8/texture.h"
#include "platform/d3d8/vertex_buffer.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace qm::d3d8 {

Device::Device(Direct3D8* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior)
    : D3D(d3d), AdapterIndex(adapter), DeviceType(type), FocusWindow(focusWindow),
      Behavior(behavior) {
  D3D->AddRef();
}

Device::~Device() {
  Dying = true;  // releases below must not end the device a second time
  FinishRaster();
  delete Recording;
  DeleteAllStateBlocks();
  ReleaseBindings();
  ReleaseSwapChain();
  if (InFullscreen) qm::bridge::ActiveWindowBridge()->LeaveFullscreen(PresentWindow);
  Raster.reset();
  D3D->Release();
}

HRESULT Device::Create(Direct3D8* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                       DWORD behavior, const D3DPRESENT_PARAMETERS& params, Device** out) {
  std::unique_ptr<qm::raster::Backend> raster;
  try {
    raster = qm::raster::CreateBackendFor(static_cast<uint32_t>(type));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!raster) return D3DERR_NOTAVAILABLE;
  Device* device = new (std::nothrow) Device(d3d, adapter, type, focusWindow, behavior);
  if (!device) return E_OUTOFMEMORY;
  device->Raster = std::move(raster);
  HRESULT hr = E_OUTOFMEMORY;
  try {
    // Sized for a frame of a hundred quads or so, so that drawing does not grow them.
    device->Resources.reserve(64);
    device->Vertices.reserve(600);
    device->ClipScratch.reserve(64);
    device->ClearRects.reserve(16);
    hr = device->BuildSwapChain(params);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    device->ExternalRefs = 0;
    delete device;
    return hr;
  }
  device->SetDefaultStates();
  *out = device;
  return D3D_OK;
}

HRESULT Device::QueryInterface(REFIID riid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3DDevice8) {
    *ppvObj = static_cast<IDirect3DDevice8*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObj = nullptr;
  return E_NOINTERFACE;
}

ULONG Device::AddRef() {
  ExternalGone = false;
  return ++ExternalRefs + InternalRefs;
}

ULONG Device::Release() {
  if (ExternalRefs == 0) return InternalRefs;  // an extra release is ignored
  if (--ExternalRefs > 0) return ExternalRefs + InternalRefs;
  if (InternalRefs == 0) {
    delete this;
    return 0;
  }
  // Resources still hold the device. Let go of everything the device itself holds; what is left
  // is held by the application.
  ++InternalRefs;
  LastExternalReferenceGone();
  const ULONG left = InternalRefs - 1;
  DropInternal();
  return left;
}

void Device::LastExternalReferenceGone() {
  ExternalGone = true;
  FinishRaster();
  DeleteAllStateBlocks();
  ReleaseBindings();
  if (Recording) {
    delete Recording;
    Recording = nullptr;
  }
  // Nobody can present any more: the window gets its placement back now, not when the last
  // forgotten resource goes.
  if (InFullscreen) {
    qm::bridge::ActiveWindowBridge()->LeaveFullscreen(PresentWindow);
    InFullscreen = false;
  }
#ifndef NDEBUG
  const std::string report = DescribeLiveResources();
  if (!report.empty())
    std::fprintf(stderr, "Direct3D device released while resources still hold it:\n%s",
                 report.c_str());
#endif
}

void Device::DropInternal() {
  if (InternalRefs > 0) --InternalRefs;
  if (InternalRefs == 0 && ExternalRefs == 0 && !Dying) delete this;
}

void Device::Track(TrackedResource* resource) { Resources.push_back(resource); }

void Device::Untrack(TrackedResource* resource) {
  auto it = std::find(Resources.begin(), Resources.end(), resource);
  if (it != Resources.end()) Resources.erase(it);
}

void Device::FinishRaster() {
  if (Raster) Raster->Finish();
}

std::string Device::DescribeLiveResources() const {
  std::string report;
  for (const TrackedResource* r : Resources) {
    if (r->CurrentRefs() == 0) continue;
    report += "  ";
    report += r->Describe();
    report += '\n';
  }
  for (const Surface* own : {BackBuffer, DepthBuffer}) {
    if (!own || own->CurrentRefs() == 0) continue;
    report += "  ";
    report += own->Describe();
    report += '\n';
  }
  return report;
}

size_t Device::TextureMemoryInUse() const {
  size_t used = 0;
  for (const TrackedResource* r : Resources)
    if (r->Pool() == D3DPOOL_DEFAULT || r->Pool() == D3DPOOL_MANAGED) used += r->MemoryBytes();
  for (const Surface* own : {BackBuffer, DepthBuffer})
    if (own) used += own->MemoryBytes();
  return used;
}

bool Device::TextureMemoryFor(size_t bytes) const {
  const size_t used = TextureMemoryInUse();
  const size_t budget = TextureMemoryBudget();
  return used <= budget && bytes <= budget - used;
}

UINT Device::GetAvailableTextureMem() {
  // What is left of the budget, in whole megabytes as the real platform rounds it.
  const size_t used = TextureMemoryInUse();
  const size_t budget = TextureMemoryBudget();
  const size_t left = used < budget ? budget - used : 0;
  return static_cast<UINT>(left / (1024 * 1024) * (1024 * 1024));
}

HRESULT Device::ResourceManagerDiscardBytes(DWORD) { return D3D_OK; }

HRESULT Device::GetDirect3D(IDirect3D8** ppD3D8) {
  if (!ppD3D8) return D3DERR_INVALIDCALL;
  D3D->AddRef();
  *ppD3D8 = D3D;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  FillCaps(AdapterIndex, DeviceType, caps);
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  HRESULT hr = D3D->GetAdapterDisplayMode(AdapterIndex, mode);
  if (FAILED(hr)) return hr;
  if (!Params.Windowed) {
    // Fullscreen presents the mode that was asked for, scaled to the screen.
    mode->Width = Params.BackBufferWidth;
    mode->Height = Params.BackBufferHeight;
    mode->Format = Params.BackBufferFormat;
  }
  return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  params->AdapterOrdinal = AdapterIndex;
  params->DeviceType = DeviceType;
  params->hFocusWindow = FocusWindow;
  params->BehaviorFlags = Behavior;
  return D3D_OK;
}

}  // namespace qm::d3d8

namespace qm::seams {

std::string DescribeLiveResources(IDirect3DDevice8* device) {
  if (!device) return {};
  return static_cast<qm::d3d8::Device*>(device)->DescribeLiveResources();
}

}  // namespace qm::seams
