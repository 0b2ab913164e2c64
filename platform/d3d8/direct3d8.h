// The Direct3D object: one adapter per screen of the window bridge, their modes, capabilities and
// format checks, and device creation.
#pragma once

#include "platform/d3d8/guid_compare.h"
#include "platform/d3d8/object_count.h"
#include "platform/d3d8/raster/backend.h"
#include "platform/bridge/window_bridge.h"

#include <d3d8.h>

#include <memory>
#include <vector>

namespace qm::d3d8 {

struct Adapter {
  qm::bridge::ScreenInfo Screen;
  int ScreenIndex;
  std::vector<D3DDISPLAYMODE> Modes;
};

// Fills the capabilities of a device type on an adapter (caps.cpp).
void FillCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps);

// The largest texture and image-surface edge the devices make, as the caps report it.
inline constexpr UINT MaxTextureSize = 4096;
// HAL and REF are the device types this layer makes.
inline bool IsKnownDeviceType(D3DDEVTYPE type) {
  return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF;
}

class Direct3D8 final : public IDirect3D8 {
 public:
  Direct3D8();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override;
  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                 D3DADAPTER_IDENTIFIER8* pIdentifier) override;
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override;
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode,
                                             D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType,
                                            D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
                                            BOOL Windowed) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType,
                                              D3DFORMAT AdapterFormat, DWORD Usage,
                                              D3DRESOURCETYPE RType,
                                              D3DFORMAT CheckFormat) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(
      UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
      D3DMULTISAMPLE_TYPE MultiSampleType) override;
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType,
                                                   D3DFORMAT AdapterFormat,
                                                   D3DFORMAT RenderTargetFormat,
                                                   D3DFORMAT DepthStencilFormat) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType,
                                          D3DCAPS8* pCaps) override;
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                         DWORD BehaviorFlags,
                                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         IDirect3DDevice8** ppReturnedDeviceInterface) override;

  // For the devices.
  bool IsAdapter(UINT adapter) const { return adapter < Adapters.size(); }
  const Adapter& AdapterAt(UINT adapter) const { return Adapters[adapter]; }
  // The adapter's screen as the bridge reports it now (the snapshot if the screen went away).
  qm::bridge::ScreenInfo CurrentScreen(UINT adapter) const;
  // The real desktop's format (windowed devices show their frames on it).
  D3DFORMAT DesktopFormat(UINT adapter) const;
  bool HasMode(UINT adapter, UINT width, UINT height, D3DFORMAT format) const;
  bool SupportsSamples(D3DDEVTYPE type, int count);
  // Checks the presentation parameters for a device of this type on this adapter; fills in the
  // members left to the device (zero back-buffer size, count 0) when they are sound.
  HRESULT ValidatePresentParameters(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                    D3DPRESENT_PARAMETERS* params);

 private:
  ~Direct3D8() = default;

  ObjectCounter Counter;
  ULONG Refs = 1;
  std::vector<Adapter> Adapters;
};

}  // namespace qm::d3d8
