// Device enumeration: the adapters, device types and fullscreen modes found at start-up, each
// mode with the vertex-processing behaviour and depth/stencil format it would be created with,
// and the choice of the start-up adapter, device and mode.
#include "framework/d3d_app.h"

#include <cstdlib>
#include <cstring>

namespace {

// Working lists, one adapter at a time. Surplus modes or formats beyond them are ignored.
constexpr UINT MaxWorkingModes = 100;
constexpr UINT MaxWorkingFormats = 20;

// Smaller modes cannot hold the framework's windows and dialogs.
constexpr UINT MinModeWidth = 640;
constexpr UINT MinModeHeight = 400;

struct DeviceTypeEntry {
  D3DDEVTYPE Type;
  const char* Description;
};
// Tried in this order on every adapter.
constexpr DeviceTypeEntry DeviceTypes[] = {
    {D3DDEVTYPE_HAL, "HAL"},
    {D3DDEVTYPE_REF, "REF"},
};

// Vertex-processing candidates, best first; the hook takes the first it accepts.
struct BehaviorCandidate {
  DWORD Flags;
  bool NeedsHardwareTransform;
  bool NeedsPureDevice;
};
constexpr BehaviorCandidate BehaviorCandidates[] = {
    {D3DCREATE_PUREDEVICE | D3DCREATE_HARDWARE_VERTEXPROCESSING, true, true},
    {D3DCREATE_HARDWARE_VERTEXPROCESSING, true, false},
    {D3DCREATE_MIXED_VERTEXPROCESSING, true, false},
    {D3DCREATE_SOFTWARE_VERTEXPROCESSING, false, false},
};

// Depth/stencil formats in order of preference with the most depth and stencil bits each offers.
struct DepthFormatEntry {
  D3DFORMAT Format;
  DWORD DepthBits;
  DWORD StencilBits;
};
constexpr DepthFormatEntry DepthFormats[] = {
    {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
    {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
};

bool IsSixteenBitFormat(D3DFORMAT format) {
  return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// What the enumeration learned about hardware devices; it only picks the reference warning.
struct HardwareFindings {
  bool Present = false;        // some format passed the device-type check
  bool Accepted = false;       // some mode was accepted
  bool Windowed = false;       // a checked device can render windowed
  bool DesktopUsable = false;  // ... and passed the check on its desktop format
};

HRESULT ReferenceWarningCode(const HardwareFindings& hardware) {
  if (!hardware.Present) return AppErrNoAcceleratedDevice;
  if (!hardware.Accepted) return AppErrAcceleratorLacksFeatures;
  if (!hardware.Windowed) return AppErrAcceleratorNoWindow;
  if (!hardware.DesktopUsable) return AppErrAcceleratorNoDesktopMode;
  return AppErrAcceleratorLacksFeaturesInMode;
}

}  // namespace

// ---- Sorting --------------------------------------------------------------------------------

int CompareModes(const void* a, const void* b) {
  const D3DDISPLAYMODE& first = *static_cast<const D3DDISPLAYMODE*>(a);
  const D3DDISPLAYMODE& second = *static_cast<const D3DDISPLAYMODE*>(b);
  const UINT firstFormat = static_cast<UINT>(first.Format);
  const UINT secondFormat = static_cast<UINT>(second.Format);
  // Larger format values first: the 16-bit formats before the 32-bit ones.
  if (firstFormat > secondFormat) return -1;
  if (firstFormat < secondFormat) return +1;
  if (first.Width < second.Width) return -1;
  if (first.Width > second.Width) return +1;
  if (first.Height < second.Height) return -1;
  if (first.Height > second.Height) return +1;
  return 0;
}

namespace {

struct SortContext {
  unsigned char* Records;
  size_t RecordSize;
  int (*Compare)(const void*, const void*);
  unsigned char* Pivot;
  unsigned char* Swap;

  unsigned char* At(long index) const { return Records + static_cast<size_t>(index) * RecordSize; }
};

void SortRange(const SortContext& context, long low, long high) {
  long i = low;
  long j = high;
  std::memcpy(context.Pivot, context.At((low + high) / 2), context.RecordSize);
  do {
    while (context.Compare(context.At(i), context.Pivot) < 0) ++i;
    while (context.Compare(context.At(j), context.Pivot) > 0) --j;
    if (i <= j) {
      std::memcpy(context.Swap, context.At(i), context.RecordSize);
      std::memcpy(context.At(i), context.At(j), context.RecordSize);
      std::memcpy(context.At(j), context.Swap, context.RecordSize);
      ++i;
      --j;
    }
  } while (i <= j);
  if (low < j) SortRange(context, low, j);
  if (i < high) SortRange(context, i, high);
}

}  // namespace

void SortRecords(void* records, UINT count, UINT recordSize, int (*compare)(const void*, const void*)) {
  if (count < 2 || recordSize == 0 || !records || !compare) return;
  // One block holds the pivot, one serves for swaps; both go back on every exit.
  unsigned char* scratch = static_cast<unsigned char*>(std::malloc(2 * static_cast<size_t>(recordSize)));
  if (!scratch) return;
  SortContext context = {static_cast<unsigned char*>(records), recordSize, compare, scratch,
                         scratch + recordSize};
  SortRange(context, 0, static_cast<long>(count) - 1);
  std::free(scratch);
}

// ---- Depth formats --------------------------------------------------------------------------

bool CD3DApplication::FindDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT target,
                                      D3DFORMAT* depthFormat) {
  for (const DepthFormatEntry& entry : DepthFormats) {
    const bool stencilAllowed =
        entry.StencilBits == 0 ? MinStencilBits == 0 : MinStencilBits <= entry.StencilBits;
    if (MinDepthBits > entry.DepthBits || !stencilAllowed) continue;
    if (FAILED(D3DObject->CheckDeviceFormat(adapter, type, target, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_SURFACE, entry.Format))) {
      continue;
    }
    if (FAILED(D3DObject->CheckDepthStencilMatch(adapter, type, target, target, entry.Format))) {
      continue;
    }
    *depthFormat = entry.Format;
    return true;
  }
  return false;
}

// ---- Enumeration ----------------------------------------------------------------------------

HRESULT CD3DApplication::EnumerateDevices() {
  HardwareFindings hardware;

  const UINT adapterTotal = D3DObject->GetAdapterCount();
  for (UINT n = 0; n < adapterTotal && AdapterCount < MaxAdapters; ++n) {
    // The next free slot: an adapter that yields nothing leaves it to the next one.
    AdapterRecord& adapter = Adapters[AdapterCount];
    std::memset(&adapter, 0, sizeof adapter);
    D3DObject->GetAdapterIdentifier(n, D3DENUM_NO_WHQL_LEVEL, &adapter.Identifier);
    D3DObject->GetAdapterDisplayMode(n, &adapter.DesktopMode);
    adapter.DeviceCount = 0;
    adapter.CurrentDevice = 0;

    // Modes unique by size and format (refresh rates folded), formats in order of appearance
    // after the desktop format.
    D3DDISPLAYMODE modes[MaxWorkingModes] = {};
    UINT modeCount = 0;
    D3DFORMAT formats[MaxWorkingFormats] = {};
    UINT formatCount = 0;
    formats[formatCount++] = adapter.DesktopMode.Format;

    const UINT modeTotal = D3DObject->GetAdapterModeCount(n);
    for (UINT m = 0; m < modeTotal; ++m) {
      D3DDISPLAYMODE mode = {};
      D3DObject->EnumAdapterModes(n, m, &mode);
      if (mode.Width < MinModeWidth || mode.Height < MinModeHeight) continue;
      bool known = false;
      for (UINT k = 0; k < modeCount && !known; ++k) {
        known = modes[k].Width == mode.Width && modes[k].Height == mode.Height &&
                modes[k].Format == mode.Format;
      }
      if (known || modeCount == MaxWorkingModes) continue;
      UINT f = 0;
      while (f < formatCount && formats[f] != mode.Format) ++f;
      if (f == formatCount) {
        if (formatCount == MaxWorkingFormats) continue;  // a format beyond the list: skip its modes
        formats[formatCount++] = mode.Format;
      }
      mode.RefreshRate = 0;
      modes[modeCount++] = mode;
    }

    SortRecords(modes, modeCount, sizeof(D3DDISPLAYMODE), CompareModes);

    for (const DeviceTypeEntry& deviceType : DeviceTypes) {
      if (adapter.DeviceCount == MaxDevicesPerAdapter) break;
      const bool isHardware = deviceType.Type == D3DDEVTYPE_HAL;
      DeviceRecord& device = adapter.Devices[adapter.DeviceCount];
      device.DeviceType = deviceType.Type;
      D3DObject->GetDeviceCaps(n, deviceType.Type, &device.Caps);
      device.Description = deviceType.Description;
      device.ModeCount = 0;
      device.CurrentMode = 0;
      device.CanDoWindowed = FALSE;
      device.Windowed = FALSE;
      device.WindowedMultiSample = D3DMULTISAMPLE_NONE;
      device.FullscreenMultiSample = D3DMULTISAMPLE_NONE;

      const bool rendersWindowed = (device.Caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0;
      const bool hardwareTransform = (device.Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
      const bool pureDevice = (device.Caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0;

      bool accepted[MaxWorkingFormats] = {};
      DWORD behavior[MaxWorkingFormats] = {};
      D3DFORMAT depth[MaxWorkingFormats] = {};

      for (UINT i = 0; i < formatCount; ++i) {
        const D3DFORMAT format = formats[i];
        accepted[i] = false;
        depth[i] = D3DFMT_UNKNOWN;
        if (FAILED(D3DObject->CheckDeviceType(n, deviceType.Type, format, format, FALSE))) continue;
        if (isHardware) {
          hardware.Present = true;
          if (rendersWindowed) {
            hardware.Windowed = true;
            if (i == 0) hardware.DesktopUsable = true;
          }
        }
        for (const BehaviorCandidate& candidate : BehaviorCandidates) {
          if (candidate.NeedsHardwareTransform && !hardwareTransform) continue;
          if (candidate.NeedsPureDevice && !pureDevice) continue;
          if (SUCCEEDED(CheckDeviceCaps(&device.Caps, candidate.Flags, format))) {
            behavior[i] = candidate.Flags;
            accepted[i] = true;
            break;
          }
        }
        if (accepted[i] && UseDepthBuffer) {
          D3DFORMAT found = D3DFMT_UNKNOWN;
          if (FindDepthFormat(n, deviceType.Type, format, &found)) {
            depth[i] = found;
          } else {
            accepted[i] = false;
          }
        }
      }

      // The accepted modes, in the sorted order.
      for (UINT k = 0; k < modeCount && device.ModeCount < MaxModesPerDevice; ++k) {
        UINT i = 0;
        while (i < formatCount && formats[i] != modes[k].Format) ++i;
        if (i == formatCount || !accepted[i]) continue;
        ModeRecord& record = device.Modes[device.ModeCount++];
        record.Width = modes[k].Width;
        record.Height = modes[k].Height;
        record.Format = modes[k].Format;
        record.BehaviorFlags = behavior[i];
        record.DepthStencilFormat = depth[i];
        if (isHardware) hardware.Accepted = true;
      }

      // Default fullscreen mode: the first 16-bit 640 x 480, else the last 640 x 480, else 0.
      for (UINT k = 0; k < device.ModeCount; ++k) {
        const ModeRecord& record = device.Modes[k];
        if (record.Width != 640 || record.Height != 480) continue;
        device.CurrentMode = k;
        if (IsSixteenBitFormat(record.Format)) break;
      }

      if (accepted[0] && rendersWindowed) {
        device.CanDoWindowed = StoredTrue;
        device.Windowed = StoredTrue;
      }

      if (device.ModeCount > 0) ++adapter.DeviceCount;  // otherwise the next type reuses the slot
    }

    if (adapter.DeviceCount > 0) ++AdapterCount;
  }

  if (AdapterCount == 0) return AppErrNoUsableDevice;

  // The first device that can run windowed starts the program.
  for (UINT a = 0; a < AdapterCount; ++a) {
    AdapterRecord& adapter = Adapters[a];
    for (UINT d = 0; d < adapter.DeviceCount; ++d) {
      if (!adapter.Devices[d].Windowed) continue;
      adapter.CurrentDevice = d;
      CurrentAdapter = a;
      IsWindowed = StoredTrue;
      if (adapter.Devices[d].DeviceType == D3DDEVTYPE_REF) {
        ReportError(ReferenceWarningCode(hardware), SeveritySwitchedToReference);
      }
      return S_OK;
    }
  }
  return AppErrDesktopModeUnusable;
}
