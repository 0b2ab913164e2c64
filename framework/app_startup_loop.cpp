// Construction, the window procedure, start-up and the message loop of CD3DApplication, with
// the base bodies of the hooks that do nothing.
#include "framework/d3d_app.h"

#include "framework/d3d_res.h"
#include "util/dx_util.h"

CD3DApplication* ActiveApplication = nullptr;
WNDCLASSA MainWindowClass = {};

namespace {

constexpr UINT Direct3DSdkVersion = 220;
constexpr DWORD FrameworkWindowStyle =
    WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;  // no maximize box

}  // namespace

// ---- Construction ---------------------------------------------------------------------------

CD3DApplication::CD3DApplication(HWND existingWindow) {
  // The resources travel with the framework: registering here keeps the resource script linked
  // into every program and in place before Startup loads the icon, the menu and the dialog.
  RegisterFrameworkResources();

  ActiveApplication = this;
  MainWindow = existingWindow;
  IsFrameMoving = StoredTrue;
  ClipCursorWhenFullscreen = StoredTrue;
  MinDepthBits = 16;
  MinStencilBits = 0;
  InitialClientWidth = 400;
  InitialClientHeight = 300;
  WindowTitle = "D3D8 Application";
  DeviceStatsText[0] = '\0';
  FrameStatsText[0] = '\0';
}

CD3DApplication::~CD3DApplication() {
  if (SavedWindowProc) {
    SetWindowLongA(MainWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SavedWindowProc));
  }
  // A window that outlives the object must not reach it through the window procedure.
  if (ActiveApplication == this) ActiveApplication = nullptr;
  // A shutdown without a device (after a device re-creation failed) keeps the Direct3D object,
  // since a caller further up may still be using it; nothing does once the object goes.
  ReleaseAndClear(D3DObject);
}

// ---- Window procedure -----------------------------------------------------------------------

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only after the object is gone (a window that survived it) is there no application.
  if (!ActiveApplication) return DefWindowProcA(window, message, wParam, lParam);
  return ActiveApplication->HandleMessage(window, message, wParam, lParam);
}

// ---- Start-up -------------------------------------------------------------------------------

HRESULT CD3DApplication::Startup(HINSTANCE instance) {
  D3DObject = Direct3DCreate8(Direct3DSdkVersion);
  if (!D3DObject) return ReportError(AppErrDirect3DInit, SeverityExit);

  // Every failure from here on lets go of the Direct3D object before the report closes the window.
  auto fail = [this](HRESULT code) {
    ReleaseAndClear(D3DObject);
    return ReportError(code, SeverityExit);
  };

  HRESULT hr = EnumerateDevices();
  if (FAILED(hr)) return fail(hr);

  if (!MainWindow) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    MainWindowClass.style = 0;
    MainWindowClass.lpfnWndProc = WindowProc;
    MainWindowClass.cbClsExtra = 0;
    MainWindowClass.cbWndExtra = 0;
    MainWindowClass.hInstance = module;
    MainWindowClass.hIcon = LoadIconA(module, MAKEINTRESOURCEA(ResourceMainIcon));
    MainWindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    MainWindowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    MainWindowClass.lpszMenuName = nullptr;
    MainWindowClass.lpszClassName = "D3D Window";
    RegisterClassA(&MainWindowClass);

    WindowStyle = FrameworkWindowStyle;
    RECT bounds = {0, 0, InitialClientWidth, InitialClientHeight};
    AdjustWindowRect(&bounds, WindowStyle, TRUE);  // TRUE: the window has a menu

    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(ResourceMainMenu));
    MainWindow = CreateWindowExA(0, "D3D Window", WindowTitle, WindowStyle, CW_USEDEFAULT,
                                 CW_USEDEFAULT, bounds.right - bounds.left,
                                 bounds.bottom - bounds.top, nullptr, menu, instance, nullptr);
    if (!MainWindow) {
      // Everything after this point acts on the window; without one, stop here.
      if (menu) DestroyMenu(menu);
      return fail(E_FAIL);
    }
  } else {
    SavedWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongA(MainWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc)));
  }

  SetWindowTextA(MainWindow, WindowTitle);
  if (!FocusWindow) FocusWindow = MainWindow;
  WindowStyle = static_cast<DWORD>(GetWindowLongA(MainWindow, GWL_STYLE));
  GetWindowRect(MainWindow, &WindowBounds);
  GetClientRect(MainWindow, &ClientBounds);

  FrameTimer(TimerResume);

  hr = SetupScene();
  if (FAILED(hr)) return fail(hr);

  hr = InitializeEnvironment();
  if (FAILED(hr)) return fail(hr);

  IsReady = StoredTrue;
  return S_OK;
}

// ---- Message loop ---------------------------------------------------------------------------

INT CD3DApplication::Run() {
  HACCEL accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(ResourceAccelerators));

  // A WM_QUIT already waiting ends the loop before it starts.
  MSG msg = {};
  msg.message = WM_NULL;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);

  while (msg.message != WM_QUIT) {
    // Active: poll and render whenever the queue is empty. Inactive: sleep until a message.
    BOOL got = IsActive ? PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)
                        : GetMessageA(&msg, nullptr, 0, 0);
    if (got) {
      if (!TranslateAcceleratorA(MainWindow, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    } else if (IsActive && IsReady) {
      if (FAILED(StepFrame())) SendMessageA(MainWindow, WM_CLOSE, 0, 0);
    }
  }
  return static_cast<INT>(msg.wParam);
}

// ---- Hooks without a base behaviour ---------------------------------------------------------

HRESULT CD3DApplication::CheckDeviceCaps(const D3DCAPS8*, DWORD, D3DFORMAT) { return S_OK; }
HRESULT CD3DApplication::SetupScene() { return S_OK; }
HRESULT CD3DApplication::CreateDeviceResources() { return S_OK; }
HRESULT CD3DApplication::CreateResetResources() { return S_OK; }
HRESULT CD3DApplication::AdvanceScene() { return S_OK; }
HRESULT CD3DApplication::DrawScene() { return S_OK; }
HRESULT CD3DApplication::ReleaseResetResources() { return S_OK; }
HRESULT CD3DApplication::DestroyDeviceResources() { return S_OK; }
HRESULT CD3DApplication::TeardownScene() { return S_OK; }
