// A scripted IDirect3D8 for the enumeration tests: adapters, modes and the answers of every check
// are data that a test describes; the object records what it was asked.
#pragma once

#include <d3d8.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qm::testing {

// Answers the capability queries of a device enumeration from plain tables. A test fills Adapters,
// each entry holding a HAL and a REF description, and the device checks find theirs through Type()
// and then search its lists. Depth/stencil format queries are also appended to DepthQueries, so a
// test can compare what was asked and in which order. The tables are read at each call, so a
// change to them shows in the next answer; no device is ever created.
struct ScriptedDeviceType {
  bool Exists = true;                      // false: every check on this type fails
  DWORD Caps2 = D3DCAPS2_CANRENDERWINDOWED;
  DWORD DevCaps = 0;
  DWORD PrimitiveMiscCaps = 0;
  // Empty by default, so CheckDeviceType refuses every format until a test fills this.
  std::vector<D3DFORMAT> DisplayFormats;   // CheckDeviceType succeeds for these
  std::vector<D3DFORMAT> DepthFormats;     // CheckDeviceFormat (depth/stencil) succeeds for these
  // The match check looks only here, not in DepthFormats: a format in neither list fails
  // CheckDeviceFormat yet passes the match.
  std::vector<D3DFORMAT> UnmatchedDepth;   // ... but CheckDepthStencilMatch fails for these
  // 0 is D3DMULTISAMPLE_NONE; a replacement list without it refuses even plain, unsampled
  // surfaces.
  std::vector<int> MultisampleTypes = {0}; // CheckDeviceMultiSampleType succeeds for these
};

struct ScriptedAdapter {
  std::string Description = "Scripted adapter";
  D3DDISPLAYMODE Desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
  // Desktop is not added to these; a test that wants it enumerated must list it here too.
  std::vector<D3DDISPLAYMODE> Modes;
  ScriptedDeviceType Hal;
  ScriptedDeviceType Ref;
};

// The refresh rate is last here but third in the structure: Mode(640, 480, D3DFMT_R5G6B5) gives
// {640, 480, 60, D3DFMT_R5G6B5}.
inline D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refresh = 60) {
  return D3DDISPLAYMODE{width, height, refresh, format};
}

struct DepthQuery {
  UINT Adapter;
  D3DDEVTYPE Type;
  D3DFORMAT Target;
  D3DFORMAT Depth;
};

class ScriptedDirect3D : public IDirect3D8 {
 public:
  std::vector<ScriptedAdapter> Adapters;
  std::vector<DepthQuery> DepthQueries;  // every depth/stencil CheckDeviceFormat, in order
  ULONG References = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  // Reaching zero deletes nothing, so the test keeps ownership and can still read the records; a
  // further Release stays at 0 instead of wrapping round.
  ULONG STDMETHODCALLTYPE Release() override { return References ? --References : 0; }

  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return D3DERR_INVALIDCALL; }
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return static_cast<UINT>(Adapters.size()); }

  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD,
                                                 D3DADAPTER_IDENTIFIER8* identifier) override {
    if (adapter >= Adapters.size() || !identifier) return D3DERR_INVALIDCALL;
    std::memset(identifier, 0, sizeof *identifier);
    // strncpy adds no terminator when it cuts a long text; copying one byte less than the cleared
    // array holds keeps the final zero.
    std::strncpy(identifier->Description, Adapters[adapter].Description.c_str(),
                 sizeof identifier->Description - 1);
    return S_OK;
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter) override {
    return adapter < Adapters.size() ? static_cast<UINT>(Adapters[adapter].Modes.size()) : 0;
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override {
    if (adapter >= Adapters.size() || mode >= Adapters[adapter].Modes.size() || !out) {
      return D3DERR_INVALIDCALL;
    }
    *out = Adapters[adapter].Modes[mode];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override {
    if (adapter >= Adapters.size() || !out) return D3DERR_INVALIDCALL;
    *out = Adapters[adapter].Desktop;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display,
                                            D3DFORMAT backBuffer, BOOL) override {
    const ScriptedDeviceType* device = Type(adapter, type);
    // The formats must be identical: an X8R8G8B8 display with an A8R8G8B8 back buffer is refused
    // even if both are listed. The windowed flag plays no part.
    if (!device || display != backBuffer || !Contains(device->DisplayFormats, display)) {
      return D3DERR_NOTAVAILABLE;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT target,
                                              DWORD usage, D3DRESOURCETYPE resource,
                                              D3DFORMAT format) override {
    const ScriptedDeviceType* device = Type(adapter, type);
    if (usage == D3DUSAGE_DEPTHSTENCIL && resource == D3DRTYPE_SURFACE) {
      // Recorded before the answer is decided, so refused queries and those for an absent adapter
      // or device are logged too. The target is logged but does not affect the answer.
      DepthQueries.push_back({adapter, type, target, format});
      if (device && Contains(device->DepthFormats, format)) return S_OK;
    }
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT,
                                                       BOOL, D3DMULTISAMPLE_TYPE sampleType) override {
    const ScriptedDeviceType* device = Type(adapter, type);
    if (!device) return D3DERR_NOTAVAILABLE;
    return Contains(device->MultisampleTypes, static_cast<int>(sampleType)) ? S_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                                   D3DFORMAT target, D3DFORMAT depth) override {
    const ScriptedDeviceType* device = Type(adapter, type);
    if (!device || adapterFormat != target || Contains(device->UnmatchedDepth, depth)) {
      return D3DERR_NOTAVAILABLE;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override {
    if (!caps) return D3DERR_INVALIDCALL;
    // Cleared before the device lookup, so a refused query leaves zeros rather than old contents,
    // and on success the capabilities not scripted read zero.
    std::memset(caps, 0, sizeof *caps);
    const ScriptedDeviceType* device = Type(adapter, type);
    if (!device) return D3DERR_NOTAVAILABLE;
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = device->Caps2;
    caps->DevCaps = device->DevCaps;
    caps->PrimitiveMiscCaps = device->PrimitiveMiscCaps;
    return S_OK;
  }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return nullptr; }
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                         IDirect3DDevice8** device) override {
    if (device) *device = nullptr;
    return D3DERR_NOTAVAILABLE;  // enumeration only
  }

 private:
  template <typename T, typename U>
  static bool Contains(const std::vector<T>& values, U value) {
    // The cast to the element type lets one search serve both the format lists and the int list of
    // sample types.
    return std::find(values.begin(), values.end(), static_cast<T>(value)) != values.end();
  }
  const ScriptedDeviceType* Type(UINT adapter, D3DDEVTYPE type) const {
    if (adapter >= Adapters.size()) return nullptr;
    const ScriptedDeviceType* device =
        type == D3DDEVTYPE_HAL ? &Adapters[adapter].Hal : type == D3DDEVTYPE_REF ? &Adapters[adapter].Ref : nullptr;
    // Null stands for a bad adapter index, a type other than HAL or REF, and a device with Exists
    // false, so callers need one test. The pointer refers into Adapters and must not be kept
    // across a change to that vector.
    return device && device->Exists ? device : nullptr;
  }
};

}  // namespace qm::testing
