// The Direct3D object: adapters from the window bridge's screens, their display modes, the format
// and device checks, and CreateDevice (device.cpp makes the device itself).
#include "platform/d3d8/direct3d8.h"

#include "platform/d3d8/device.h"
#include "platform/d3d8/faults.h"
#include "platform/d3d8/formats.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace qm::d3d8 {

namespace {

// The sizes offered for fullscreen use, as far as the screen is large enough; the screen's own
// size is added when it is not among them.
constexpr struct {
  UINT Width, Height;
} CommonSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 768},
    {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},  {1400, 1050},
    {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
    {2560, 1440}, {2560, 1600}, {3840, 2160},
};

// Every size is offered once in each of these formats, the 16-bit one first.
constexpr D3DFORMAT ModeFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};

// A screen that reports no refresh rate is taken to run at 60 Hz.
UINT RefreshOf(const qm::bridge::ScreenInfo& screen) {
  return screen.RefreshRate > 0 ? static_cast<UINT>(screen.RefreshRate) : 60u;
}

// Lists the modes of one screen, each size in both formats. A 1366x768 screen gets the seven
// common sizes that fit in both directions, which makes 14 modes. A screen of an uncommon size,
// such as 1600x1024, gets its own size added at the end. A screen with a width or height of zero
// or less gets none.
std::vector<D3DDISPLAYMODE> ModesFor(const qm::bridge::ScreenInfo& screen) {
  std::vector<D3DDISPLAYMODE> modes;
  const UINT sw = screen.Width > 0 ? static_cast<UINT>(screen.Width) : 0;
  const UINT sh = screen.Height > 0 ? static_cast<UINT>(screen.Height) : 0;
  bool ownSizeListed = false;
  auto add = [&](UINT w, UINT h) {
    for (D3DFORMAT f : ModeFormats) modes.push_back({w, h, RefreshOf(screen), f});
  };
  for (const auto& size : CommonSizes) {
    if (size.Width > sw || size.Height > sh) continue;
    if (size.Width == sw && size.Height == sh) ownSizeListed = true;
    add(size.Width, size.Height);
  }
  if (!ownSizeListed && sw > 0 && sh > 0) add(sw, sh);
  return modes;
}

}  // namespace

// Takes the list of adapters once, when the object is made. Later calls use these stored modes,
// while CurrentScreen asks the bridge again for the screen's present state.
Direct3D8::Direct3D8() {
  qm::bridge::WindowBridge* bridge = qm::bridge::ActiveWindowBridge();
  const int count = bridge->ScreenCount();
  for (int i = 0; i < count; ++i) {
    Adapter adapter{};
    // A screen that cannot be read is skipped, so adapter numbers and screen numbers can differ.
    // If screen 1 of three fails, adapter 1 is screen 2, which is why ScreenIndex is kept.
    if (!bridge->GetScreen(i, &adapter.Screen)) continue;
    // Both names are cut off with a zero at the end of their arrays, because GetAdapterIdentifier
    // later reads them as C strings.
    adapter.Screen.Description[sizeof(adapter.Screen.Description) - 1] = 0;
    adapter.Screen.DeviceName[sizeof(adapter.Screen.DeviceName) - 1] = 0;
    adapter.ScreenIndex = i;
    adapter.Modes = ModesFor(adapter.Screen);
    Adapters.push_back(std::move(adapter));
  }
}

// Both interfaces are answered with the same pointer, and the reference added here is the caller's
// to release. For any other interface the output is set to null.
HRESULT Direct3D8::QueryInterface(REFIID riid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDirect3D8) {
    *ppvObj = static_cast<IDirect3D8*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObj = nullptr;
  return E_NOINTERFACE;
}

ULONG Direct3D8::AddRef() { return ++Refs; }

ULONG Direct3D8::Release() {
  if (Refs == 0) return 0;  // an extra release is ignored rather than freeing twice
  // The count is copied to a local because the object, and Refs with it, is gone after the delete.
  const ULONG left = --Refs;
  if (left == 0) delete this;
  return left;
}

HRESULT Direct3D8::RegisterSoftwareDevice(void*) { return D3DERR_INVALIDCALL; }

UINT Direct3D8::GetAdapterCount() { return static_cast<UINT>(Adapters.size()); }

HRESULT Direct3D8::GetAdapterIdentifier(UINT adapter, DWORD flags,
                                        D3DADAPTER_IDENTIFIER8* id) {
  if (!IsAdapter(adapter) || !id || (flags & ~static_cast<DWORD>(D3DENUM_NO_WHQL_LEVEL)))
    return D3DERR_INVALIDCALL;
  const qm::bridge::ScreenInfo& screen = Adapters[adapter].Screen;
  // Clears the whole structure first, so members not filled in below read as zero and the name
  // bytes copied into the identifier are padded with zeros.
  std::memset(id, 0, sizeof(*id));
  std::snprintf(id->Driver, sizeof(id->Driver), "%s", "qm_d3d8");
  // Falls back to the device name when the screen has no description. snprintf cuts a long text to
  // fit and always terminates it.
  std::snprintf(id->Description, sizeof(id->Description), "%s",
                screen.Description[0] ? screen.Description : screen.DeviceName);
  id->DriverVersion.QuadPart = (8LL << 48) | (1LL << 32);  // 8.1.0.0
  // A stable identifier per screen: its position in the list and its name.
  id->DeviceIdentifier.Data1 = 0x51d30800u + adapter;
  // Takes at most the eight bytes of Data4 and stops at the end of a shorter name. Two screens
  // whose names begin alike still differ through Data1.
  for (size_t i = 0; i < sizeof(id->DeviceIdentifier.Data4) && screen.DeviceName[i]; ++i)
    id->DeviceIdentifier.Data4[i] = static_cast<BYTE>(screen.DeviceName[i]);
  id->WHQLLevel = (flags & D3DENUM_NO_WHQL_LEVEL) ? 0 : 1;
  return D3D_OK;
}

UINT Direct3D8::GetAdapterModeCount(UINT adapter) {
  return IsAdapter(adapter) ? static_cast<UINT>(Adapters[adapter].Modes.size()) : 0;
}

HRESULT Direct3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  // Modes are numbered in the order ModesFor added them, so each size takes two neighbouring
  // numbers. On a screen of at least 640x480, mode 0 is 640x480 in R5G6B5 and mode 1 the same size
  // in X8R8G8B8.
  if (!IsAdapter(adapter) || !out || mode >= Adapters[adapter].Modes.size())
    return D3DERR_INVALIDCALL;
  *out = Adapters[adapter].Modes[mode];
  return D3D_OK;
}

// Answers the screen as it is now, or as it was when this object was made if the bridge gives no
// usable size. The adapter is not checked here, so callers must have passed IsAdapter first.
qm::bridge::ScreenInfo Direct3D8::CurrentScreen(UINT adapter) const {
  qm::bridge::ScreenInfo screen = Adapters[adapter].Screen;
  qm::bridge::ScreenInfo now{};
  if (qm::bridge::ActiveWindowBridge()->GetScreen(Adapters[adapter].ScreenIndex, &now) &&
      now.Width > 0 && now.Height > 0)
    screen = now;
  return screen;
}

D3DFORMAT Direct3D8::DesktopFormat(UINT adapter) const {
  return FormatOfDepth(CurrentScreen(adapter).Depth);
}

HRESULT Direct3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
  if (!IsAdapter(adapter) || !out) return D3DERR_INVALIDCALL;
  // Fullscreen never changes the real mode, but it is emulated completely: while a fullscreen
  // window covers the screen the bridge answers its mode, else the screen as it is now.
  const qm::bridge::ScreenInfo screen = CurrentScreen(adapter);
  // The emulated mode counts only when both of its sides are positive. Width, height and format
  // are then all taken from it, so the answer never mixes two modes.
  const bool emulated = screen.Current.Width > 0 && screen.Current.Height > 0;
  const int width = emulated ? screen.Current.Width : screen.Width;
  const int height = emulated ? screen.Current.Height : screen.Height;
  // A negative size would turn into a huge unsigned number, so it is answered as 0.
  out->Width = static_cast<UINT>(width > 0 ? width : 0);
  out->Height = static_cast<UINT>(height > 0 ? height : 0);
  out->RefreshRate = RefreshOf(screen);
  out->Format = FormatOfDepth(emulated ? screen.Current.Depth : screen.Depth);
  return D3D_OK;
}

// Size and format must match a listed mode exactly; the refresh rate is left to the caller. The
// adapter must already have been checked.
bool Direct3D8::HasMode(UINT adapter, UINT width, UINT height, D3DFORMAT format) const {
  for (const D3DDISPLAYMODE& m : Adapters[adapter].Modes)
    if (m.Width == width && m.Height == height && m.Format == format) return true;
  return false;
}

HRESULT Direct3D8::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                   D3DFORMAT backBufferFormat, BOOL windowed) {
  if (!IsAdapter(adapter) || !IsKnownDeviceType(type)) return D3DERR_INVALIDCALL;
  if (windowed) {
    // A window shows the desktop as it is; the back buffer is converted at Present.
    const D3DFORMAT desktop = DesktopFormat(adapter);
    // In a window the display format cannot be chosen: it has to be the desktop's present one. The
    // back buffer may then be any render-target format.
    if (displayFormat != desktop || !IsDisplayFormat(desktop)) return D3DERR_NOTAVAILABLE;
    return IsRenderTargetFormat(backBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  if (!IsDisplayFormat(displayFormat)) return D3DERR_NOTAVAILABLE;
  // Fullscreen needs a back buffer in the display format. The one exception is A8R8G8B8 on an
  // X8R8G8B8 display, where the two differ only in having alpha.
  const bool same = backBufferFormat == displayFormat ||
                    (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
  return same ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                     DWORD usage, D3DRESOURCETYPE rtype, D3DFORMAT format) {
  // A bad adapter or device type is a caller's mistake and answers D3DERR_INVALIDCALL. From here
  // on, a combination that merely cannot be had answers D3DERR_NOTAVAILABLE.
  if (!IsAdapter(adapter) || !IsKnownDeviceType(type)) return D3DERR_INVALIDCALL;
  if (!IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
  const bool target = usage & D3DUSAGE_RENDERTARGET;
  const bool depth = usage & D3DUSAGE_DEPTHSTENCIL;
  // No resource can be a colour target and a depth surface at once, so the cases below need not
  // consider the two together.
  if (target && depth) return D3DERR_NOTAVAILABLE;
  switch (rtype) {
    case D3DRTYPE_SURFACE:
      if (depth) return IsDepthFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
      if (target) return IsRenderTargetFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
      return IsTextureFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_TEXTURE:
      if (depth) return D3DERR_NOTAVAILABLE;
      if (target) return IsRenderTargetFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
      return IsTextureFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    case D3DRTYPE_CUBETEXTURE: {
      if (depth) return D3DERR_NOTAVAILABLE;
      // FindFormat may answer null for a format it does not know, so the pointer is tested before
      // its Cube flag is read.
      const FormatInfo* info = FindFormat(format);
      if (target) return IsRenderTargetFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
      return info && info->Cube ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    case D3DRTYPE_VOLUMETEXTURE: {
      if (depth || target) return D3DERR_NOTAVAILABLE;
      const FormatInfo* info = FindFormat(format);
      return info && info->Volume ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    case D3DRTYPE_VERTEXBUFFER:
      return format == D3DFMT_VERTEXDATA && !target && !depth ? D3D_OK : D3DERR_NOTAVAILABLE;
    default:
      // Index buffers are not made by this device.
      return D3DERR_NOTAVAILABLE;
  }
}

bool Direct3D8::SupportsSamples(D3DDEVTYPE type, int count) {
  // One sample or fewer means no multisampling, which is possible everywhere, so the back end is
  // not asked.
  if (count <= 1) return true;
  return qm::raster::BackendSupportsSamples(static_cast<uint32_t>(type), count);
}

HRESULT Direct3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type,
                                              D3DFORMAT surfaceFormat, BOOL,
                                              D3DMULTISAMPLE_TYPE samples) {
  if (!IsAdapter(adapter) || !IsKnownDeviceType(type)) return D3DERR_INVALIDCALL;
  // Here 1 is not a sample type, and neither is anything above 16. Types such as 3 or 8 are valid
  // to ask about but not offered, so they get D3DERR_NOTAVAILABLE below.
  if (samples > D3DMULTISAMPLE_16_SAMPLES || samples == 1) return D3DERR_INVALIDCALL;
  if (!IsRenderTargetFormat(surfaceFormat) && !IsDepthFormat(surfaceFormat))
    return D3DERR_NOTAVAILABLE;
  if (samples == D3DMULTISAMPLE_NONE) return D3D_OK;
  if (samples != D3DMULTISAMPLE_2_SAMPLES && samples != D3DMULTISAMPLE_4_SAMPLES)
    return D3DERR_NOTAVAILABLE;
  return SupportsSamples(type, static_cast<int>(samples)) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          D3DFORMAT targetFormat, D3DFORMAT depthFormat) {
  if (!IsAdapter(adapter) || !IsKnownDeviceType(type)) return D3DERR_INVALIDCALL;
  if (!IsDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
  // The back ends keep depth apart from colour, so any depth layout goes with any target.
  return IsRenderTargetFormat(targetFormat) && IsDepthFormat(depthFormat) ? D3D_OK
                                                                          : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (!IsAdapter(adapter) || !IsKnownDeviceType(type) || !caps) return D3DERR_INVALIDCALL;
  FillCaps(adapter, type, caps);
  return D3D_OK;
}

HMONITOR Direct3D8::GetAdapterMonitor(UINT adapter) {
  // An unknown adapter answers null. The 1 added below keeps the token of adapter 0 from being
  // null too.
  if (!IsAdapter(adapter)) return nullptr;
  // A token per adapter; nothing in this system dereferences monitor handles.
  return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(adapter) + 1);
}

HRESULT Direct3D8::ValidatePresentParameters(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                             D3DPRESENT_PARAMETERS* pp) {
  if (!pp) return D3DERR_INVALIDCALL;
  // All changes are made on a copy, which goes back to the caller only at the very end. A refused
  // call therefore leaves the caller's structure as it was.
  D3DPRESENT_PARAMETERS p = *pp;
  qm::bridge::WindowBridge* bridge = qm::bridge::ActiveWindowBridge();
  // The device window wins over the focus window, and one of them must be a live window.
  const HWND window = p.hDeviceWindow ? p.hDeviceWindow : focusWindow;
  if (!window || !bridge->IsWindow(window)) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX) return D3DERR_INVALIDCALL;
  // Zero asks for the default, which is one back buffer. It is filled in before the copy effects
  // are checked, so zero passes their "exactly one" rule.
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
    return D3DERR_INVALIDCALL;
  // Multisampling goes only with the discard effect.
  if (p.SwapEffect != D3DSWAPEFFECT_DISCARD && p.MultiSampleType != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  if ((p.SwapEffect == D3DSWAPEFFECT_COPY || p.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC) &&
      p.BackBufferCount != 1)
    return D3DERR_INVALIDCALL;
  if (p.Flags & ~static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) return D3DERR_INVALIDCALL;
  if (p.Flags && p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;

  if (p.Windowed) {
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
      // Only the sides left at 0 are taken from the window's client area; a given side is kept. A
      // client area that is empty, as it can be for a minimised window, gives 1 so that the back
      // buffer always has a size. With a width of 800 given and a client area of 640x0, the result
      // is 800x1.
      int w = 0, h = 0;
      if (!bridge->GetClientSize(window, &w, &h)) return D3DERR_INVALIDCALL;
      if (p.BackBufferWidth == 0) p.BackBufferWidth = w > 0 ? static_cast<UINT>(w) : 1;
      if (p.BackBufferHeight == 0) p.BackBufferHeight = h > 0 ? static_cast<UINT>(h) : 1;
    }
    // An unknown format means the desktop's. It has to be filled in before CheckDeviceType, which
    // needs a real format.
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = DesktopFormat(adapter);
    if (FAILED(CheckDeviceType(adapter, type, DesktopFormat(adapter), p.BackBufferFormat, TRUE)))
      return D3DERR_INVALIDCALL;
  } else {
    if (p.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
    // Nothing is filled in for fullscreen: size and format must name one of the adapter's modes,
    // so a zero size or an unknown format fails here.
    if (!HasMode(adapter, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat))
      return D3DERR_INVALIDCALL;
    // A rate given outright must equal the one the screen runs at, with 60 standing in when the
    // screen reports none.
    if (p.FullScreen_RefreshRateInHz != D3DPRESENT_RATE_DEFAULT &&
        p.FullScreen_RefreshRateInHz != RefreshOf(CurrentScreen(adapter)))
      return D3DERR_INVALIDCALL;
  }
  // The intervals this device knows, windowed or not: one refresh (the default) or none.
  if (p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
      p.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
      p.FullScreen_PresentationInterval != static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE))
    return D3DERR_INVALIDCALL;
  // Back buffers above 8192 on a side (far beyond any screen) are refused before any memory is
  // asked for.
  if (p.BackBufferWidth > 8192 || p.BackBufferHeight > 8192) return D3DERR_INVALIDCALL;
  if (FAILED(CheckDeviceMultiSampleType(adapter, type, p.BackBufferFormat, p.Windowed,
                                        p.MultiSampleType)))
    return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil) {
    // The adapter format is the desktop's in a window and the back buffer's own in fullscreen,
    // where the mode has that format. Without an automatic depth surface, the depth format is not
    // looked at.
    if (FAILED(CheckDepthStencilMatch(adapter, type, p.Windowed ? DesktopFormat(adapter) : p.BackBufferFormat,
                                      p.BackBufferFormat, p.AutoDepthStencilFormat)))
      return D3DERR_INVALIDCALL;
  }
  *pp = p;  // the members the device filled in are handed back, as callers expect
  return D3D_OK;
}

HRESULT Direct3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                                D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!IsAdapter(adapter) || !IsKnownDeviceType(type) || !params) return D3DERR_INVALIDCALL;
  // Exactly one kind of vertex processing; a pure device only with hardware processing.
  const DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                       D3DCREATE_MIXED_VERTEXPROCESSING);
  // Comparing the masked bits with each single flag refuses both none and several: software and
  // hardware together equal neither flag alone.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  if ((behavior & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  const DWORD known = D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE |
                      processing;
  // Any behaviour flag not listed above is refused instead of being quietly ignored.
  if (behavior & ~known) return D3DERR_INVALIDCALL;
  if (!focusWindow && !params->hDeviceWindow) return D3DERR_INVALIDCALL;

  // Validation fills in this copy, and params receives it only after the device exists. A failure
  // at any step leaves the caller's parameters unchanged and the output null.
  D3DPRESENT_PARAMETERS p = *params;
  HRESULT hr = ValidatePresentParameters(adapter, type, focusWindow, &p);
  if (FAILED(hr)) return hr;
  // Asked after validation, so invalid parameters are still answered with their own error. A
  // failing result here ends the call before any device is made.
  hr = TakeFault(FaultKind::CreateDevice, type);
  if (FAILED(hr)) return hr;

  Device* device = nullptr;
  hr = Device::Create(this, adapter, type, focusWindow, behavior, p, &device);
  if (FAILED(hr)) return hr;
  *params = p;
  *out = device;
  return D3D_OK;
}

}  // namespace qm::d3d8

IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion) {
  // The version must match the headers this was built with exactly; any other gets null.
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  try {
    // The constructor also allocates the lists of adapters and modes, so the handler covers those
    // as well as the object itself. If the constructor throws, the language frees the object's
    // memory.
    return new qm::d3d8::Direct3D8();
  } catch (const std::bad_alloc&) {
    return nullptr;  // no Direct3D object can be made
  }
}
