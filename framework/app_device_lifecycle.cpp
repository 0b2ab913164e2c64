// Device lifecycle: creating the device from the current table entries (falling back to the
// reference device), resetting it, switching between windowed and fullscreen, and releasing it.
// The resource hooks always run in their pairs around each of these steps.
#include "framework/d3d_app.h"

#include <cstring>

#include "framework/append_text.h"
#include "util/device_cursor.h"
#include "util/dx_util.h"

namespace {

// Brings a Direct3D 8 device up from the current adapter, device and mode records, and keeps
// window, device and resources in step as it changes. InitializeEnvironment fills PresentParams,
// creates the device, then runs CreateDeviceResources and CreateResetResources; ResetEnvironment
// keeps the device and redoes only the reset resources. ToggleWindowMode goes through a reset,
// FallBackToWindowed through a full release and creation. IsWindowed and the current record's
// Windowed flag describe the same state and must change together, since different steps read one
// or the other.
constexpr DWORD FullscreenWindowStyle = WS_POPUP | WS_SYSMENU | WS_VISIBLE;

// The device text's suffix by vertex-processing behaviour; the reference device only simulates
// hardware vertex processing.
struct BehaviorText {
  DWORD Required;
  const char* Hardware;
  const char* Reference;
};
// Required is a mask: a row fits when all its bits are set, and the first fitting row wins. The
// pure row must precede the plain hardware row, because flags holding both bits satisfy either.
constexpr BehaviorText BehaviorTexts[] = {
    {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, " (pure hw vp)",
     " (simulated pure hw vp)"},
    {D3DCREATE_HARDWARE_VERTEXPROCESSING, " (hw vp)", " (simulated hw vp)"},
    {D3DCREATE_MIXED_VERTEXPROCESSING, " (mixed vp)", " (simulated mixed vp)"},
    {D3DCREATE_SOFTWARE_VERTEXPROCESSING, " (sw vp)", " (sw vp)"},
};

}  // namespace

// ---- Shared steps ---------------------------------------------------------------------------

void CD3DApplication::BuildDeviceStatsText() {
  const DeviceRecord& device = CurrentDeviceRecord();
  const DWORD flags = CurrentModeRecord().BehaviorFlags;
  const bool hardware = device.DeviceType == D3DDEVTYPE_HAL;

  DeviceStatsText[0] = '\0';
  AppendText(DeviceStatsText, sizeof DeviceStatsText, device.Description ? device.Description : "");
  for (const BehaviorText& entry : BehaviorTexts) {
    if ((flags & entry.Required) == entry.Required) {
      AppendText(DeviceStatsText, sizeof DeviceStatsText, hardware ? entry.Hardware : entry.Reference);
      break;
    }
  }
  if (hardware) {
    AppendText(DeviceStatsText, sizeof DeviceStatsText, ": ");
    AppendText(DeviceStatsText, sizeof DeviceStatsText, CurrentAdapterRecord().Identifier.Description);
  }
}

void CD3DApplication::RefreshBackBufferDesc() {
  IDirect3DSurface8* backBuffer = nullptr;
  if (SUCCEEDED(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
    backBuffer->GetDesc(&BackBufferDesc);
  }
  // GetBackBuffer adds a reference to the surface; while it is held, the next Device->Reset would
  // fail.
  ReleaseAndClear(backBuffer);
}

void CD3DApplication::SetUpCursorAndClipping() {
  if (ShowCursorWhenFullscreen && !IsWindowed) {
    HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongA(MainWindow, GCL_HCURSOR));
    InstallDeviceCursor(Device, cursor, TRUE);
    Device->ShowCursor(TRUE);
  }
  if (ClipCursorWhenFullscreen) {
    if (!IsWindowed) {
      RECT bounds = {};
      GetWindowRect(MainWindow, &bounds);
      ClipCursor(&bounds);
    } else {
      ClipCursor(nullptr);
    }
  }
}

void CD3DApplication::SetBackBufferSize() {
  if (IsWindowed) {
    PresentParams.BackBufferWidth = static_cast<UINT>(ClientBounds.right - ClientBounds.left);
    PresentParams.BackBufferHeight = static_cast<UINT>(ClientBounds.bottom - ClientBounds.top);
    // A windowed back buffer takes the desktop's format, since a windowed Direct3D 8 device shares
    // the current display mode.
    PresentParams.BackBufferFormat = CurrentAdapterRecord().DesktopMode.Format;
  } else {
    const ModeRecord& mode = CurrentModeRecord();
    PresentParams.BackBufferWidth = mode.Width;
    PresentParams.BackBufferHeight = mode.Height;
    PresentParams.BackBufferFormat = mode.Format;
  }
}

// SetWindowPos wants a width and height, so edges 100 and 740 give 640. HWND_NOTOPMOST also takes
// the window out of the topmost group, so it cannot cover a message box that follows.
void CD3DApplication::RestoreWindowBounds() {
  SetWindowPos(MainWindow, HWND_NOTOPMOST, WindowBounds.left, WindowBounds.top,
               WindowBounds.right - WindowBounds.left, WindowBounds.bottom - WindowBounds.top,
               SWP_SHOWWINDOW);
}

// Undoes creation in reverse, because resources must go before the device that made them.
// InitializeEnvironment also calls it when either create hook fails, so both release hooks must
// cope with resources that were never made.
void CD3DApplication::ReleaseDeviceAndResources() {
  ReleaseResetResources();
  DestroyDeviceResources();
  ReleaseAndClear(Device);
}

// ---- Creation -------------------------------------------------------------------------------

HRESULT CD3DApplication::InitializeEnvironment() {
  DeviceRecord& device = CurrentDeviceRecord();
  ModeRecord& mode = CurrentModeRecord();

  AdjustWindowStyle();

  std::memset(&PresentParams, 0, sizeof PresentParams);
  SetBackBufferSize();
  PresentParams.BackBufferCount = 1;
  PresentParams.MultiSampleType =
      device.Windowed ? device.WindowedMultiSample : device.FullscreenMultiSample;
  PresentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  PresentParams.hDeviceWindow = MainWindow;
  PresentParams.Windowed = device.Windowed;
  PresentParams.EnableAutoDepthStencil = UseDepthBuffer;
  PresentParams.AutoDepthStencilFormat = mode.DepthStencilFormat;

  if (device.Caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE) {
    ReportError(AppErrReducedReferenceDevice, SeverityContinue);
  }

  ReleaseAndClear(Device);
  // The ordinal in the caps, not CurrentAdapter, names the adapter: the table skips adapters
  // without usable devices, so Direct3D adapter 1 can sit in Adapters[0].
  HRESULT hr = D3DObject->CreateDevice(device.Caps.AdapterOrdinal, device.DeviceType, FocusWindow,
                                       mode.BehaviorFlags, &PresentParams, &Device);
  if (SUCCEEDED(hr) && !Device) hr = E_FAIL;  // success without a device is no device
  if (SUCCEEDED(hr)) {
    if (IsWindowed) RestoreWindowBounds();
    Device->GetDeviceCaps(&DeviceCaps);
    CreateBehaviorFlags = mode.BehaviorFlags;
    BuildDeviceStatsText();
    RefreshBackBufferDesc();
    SetUpCursorAndClipping();

    hr = CreateDeviceResources();
    if (SUCCEEDED(hr)) {
      hr = CreateResetResources();
      if (SUCCEEDED(hr)) {
        IsActive = StoredTrue;
        return S_OK;
      }
    }
    ReleaseDeviceAndResources();
  }

  // The hardware device failed: the first adapter's reference device takes over, if any.
  if (device.DeviceType == D3DDEVTYPE_HAL) {
    CurrentAdapter = 0;
    AdapterRecord& first = Adapters[0];
    for (UINT d = 0; d < first.DeviceCount; ++d) {
      if (first.Devices[d].DeviceType == D3DDEVTYPE_REF) {
        first.CurrentDevice = d;
        IsWindowed = first.Devices[d].Windowed;
        break;
      }
    }
    if (first.DeviceCount > 0 && first.Devices[first.CurrentDevice].DeviceType == D3DDEVTYPE_REF) {
      RestoreWindowBounds();
      AdjustWindowStyle();
      ReportError(hr, SeveritySwitchedToReference);
      return InitializeEnvironment();
    }
  }
  return hr;
}

// ---- Reset ----------------------------------------------------------------------------------

HRESULT CD3DApplication::ResetEnvironment() {
  if (!Device) return D3DERR_INVALIDCALL;  // nothing to reset

  HRESULT hr = ReleaseResetResources();
  if (FAILED(hr)) return hr;
  hr = Device->Reset(&PresentParams);
  if (FAILED(hr)) return hr;

  RefreshBackBufferDesc();
  SetUpCursorAndClipping();

  hr = CreateResetResources();
  if (FAILED(hr)) return hr;

  // Stopped time: let the next frame advance the scene once for the new device state.
  if (!IsFrameMoving) {
    SingleStepPending = StoredTrue;
    FrameTimer(TimerResume);
    FrameTimer(TimerFreeze);
  }
  return S_OK;
}

// ---- Windowed and fullscreen ----------------------------------------------------------------

HRESULT CD3DApplication::ToggleWindowMode() {
  DeviceRecord& device = CurrentDeviceRecord();
  if (!IsWindowed && !device.CanDoWindowed) return FallBackToWindowed();

  // Stays FALSE until the switch has succeeded; a failed switch to fullscreen returns E_FAIL with
  // it still FALSE.
  IsReady = FALSE;
  // The rectangle to come back to is where the window is now: the window manager may have placed
  // or moved it since WindowBounds was last read, without a sizing loop to tell us.
  if (IsWindowed) GetWindowRect(MainWindow, &WindowBounds);
  IsWindowed = IsWindowed ? FALSE : StoredTrue;
  device.Windowed = IsWindowed;

  AdjustWindowStyle();

  const ModeRecord& mode = CurrentModeRecord();
  PresentParams.Windowed = device.Windowed;
  PresentParams.MultiSampleType = IsWindowed ? device.WindowedMultiSample : device.FullscreenMultiSample;
  PresentParams.AutoDepthStencilFormat = mode.DepthStencilFormat;
  PresentParams.hDeviceWindow = MainWindow;
  SetBackBufferSize();

  if (FAILED(ResetEnvironment())) {
    if (IsWindowed) return FallBackToWindowed();
    return E_FAIL;
  }

  if (IsWindowed) RestoreWindowBounds();
  IsReady = StoredTrue;
  return S_OK;
}

// Keeps the current device if it can run windowed, else takes the first in table order that can.
// It then rebuilds instead of resetting, as the choice may have moved to another device or
// adapter.
HRESULT CD3DApplication::FallBackToWindowed() {
  if (!CurrentDeviceRecord().CanDoWindowed) {
    bool found = false;
    for (UINT a = 0; a < AdapterCount && !found; ++a) {
      for (UINT d = 0; d < Adapters[a].DeviceCount; ++d) {
        if (Adapters[a].Devices[d].CanDoWindowed) {
          CurrentAdapter = a;
          Adapters[a].CurrentDevice = d;
          found = true;
          break;
        }
      }
    }
    if (!found) return E_FAIL;
  }

  CurrentDeviceRecord().Windowed = StoredTrue;
  IsWindowed = StoredTrue;
  IsReady = FALSE;

  // InitializeEnvironment releases only Device before creating, so the resources must go here.
  ReleaseDeviceAndResources();

  HRESULT hr = InitializeEnvironment();
  if (FAILED(hr)) return ReportError(hr, SeverityExit);
  IsReady = StoredTrue;
  return S_OK;
}

HRESULT CD3DApplication::AdjustWindowStyle() {
  if (IsWindowed) {
    SetWindowLongA(MainWindow, GWL_STYLE, static_cast<LONG_PTR>(WindowStyle));
    if (SavedMenu) SetMenu(MainWindow, SavedMenu);
  } else {
    SetWindowLongA(MainWindow, GWL_STYLE, static_cast<LONG_PTR>(FullscreenWindowStyle));
    HMENU menu = GetMenu(MainWindow);
    // Keeps the handle only if a menu is attached: a second fullscreen call finds none, and
    // storing null would lose the menu that windowed mode puts back.
    if (menu) SavedMenu = menu;
    SetMenu(MainWindow, nullptr);
  }
  return S_OK;
}

// ---- Release --------------------------------------------------------------------------------

HRESULT CD3DApplication::ShutdownEnvironment() {
  // Both flags drop before the release, so code that checks them finds no usable device during
  // teardown.
  IsActive = FALSE;
  IsReady = FALSE;
  if (Device) {
    ReleaseDeviceAndResources();
    ReleaseAndClear(D3DObject);
  }
  return TeardownScene();
}
