// D3DApp: the application framework. One CD3DApplication per process owns the window, the
// Direct3D object, the device and the enumeration tables; a program derives from it and fills in
// the fourteen hooks. The operations are split over the app_*.cpp files by concern.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <cstddef>
#include <new>

// ---- Error codes and severities -------------------------------------------------------------

// The framework's own failure codes (high bit set, so FAILED() treats them like platform errors).
constexpr HRESULT AppErrDirect3DInit = static_cast<HRESULT>(0x82000001u);
constexpr HRESULT AppErrNoUsableDevice = static_cast<HRESULT>(0x82000003u);
constexpr HRESULT AppErrDesktopModeUnusable = static_cast<HRESULT>(0x82000004u);
constexpr HRESULT AppErrNoAcceleratedDevice = static_cast<HRESULT>(0x82000005u);
constexpr HRESULT AppErrAcceleratorLacksFeatures = static_cast<HRESULT>(0x82000006u);
constexpr HRESULT AppErrAcceleratorNoWindow = static_cast<HRESULT>(0x82000007u);
constexpr HRESULT AppErrAcceleratorNoDesktopMode = static_cast<HRESULT>(0x82000008u);
constexpr HRESULT AppErrAcceleratorLacksFeaturesInMode = static_cast<HRESULT>(0x82000009u);
constexpr HRESULT AppErrObjectsLeaked = static_cast<HRESULT>(0x8200000Au);
constexpr HRESULT AppErrMediaMissing = static_cast<HRESULT>(0x8200000Bu);
constexpr HRESULT AppErrResetFailed = static_cast<HRESULT>(0x8200000Cu);
constexpr HRESULT AppErrReducedReferenceDevice = static_cast<HRESULT>(0x8200000Du);

// What ReportError does after the text: nothing, close the application, or nothing with a
// sentence about the reference rasterizer. Any other value behaves like SeverityContinue.
constexpr int SeverityContinue = 0;
constexpr int SeverityExit = 1;
constexpr int SeveritySwitchedToReference = 2;

// ---- Enumeration tables ---------------------------------------------------------------------

constexpr UINT MaxAdapters = 10;
constexpr UINT MaxDevicesPerAdapter = 5;
constexpr UINT MaxModesPerDevice = 150;

// Booleans of the framework are 32-bit; it stores true as all bits set.
constexpr BOOL StoredTrue = -1;

// One usable fullscreen mode of one device.
struct ModeRecord {
  UINT Width;
  UINT Height;
  D3DFORMAT Format;              // display and back-buffer format
  DWORD BehaviorFlags;           // D3DCREATE_* for CreateDevice in this format
  D3DFORMAT DepthStencilFormat;  // D3DFMT_UNKNOWN without a depth buffer
};

// One device type (HAL or REF) on one adapter.
struct DeviceRecord {
  D3DDEVTYPE DeviceType;
  D3DCAPS8 Caps;  // AdapterOrdinal is the Direct3D adapter number
  const char* Description;  // "HAL" or "REF"
  BOOL CanDoWindowed;
  UINT ModeCount;
  ModeRecord Modes[MaxModesPerDevice];  // sorted by CompareModes
  UINT CurrentMode;
  BOOL Windowed;
  D3DMULTISAMPLE_TYPE WindowedMultiSample;
  D3DMULTISAMPLE_TYPE FullscreenMultiSample;
};

// One display adapter.
struct AdapterRecord {
  D3DADAPTER_IDENTIFIER8 Identifier;
  D3DDISPLAYMODE DesktopMode;
  UINT DeviceCount;
  DeviceRecord Devices[MaxDevicesPerAdapter];
  UINT CurrentDevice;
};

// Three-way comparison of two D3DDISPLAYMODE records: format (larger first), then width and
// height (smaller first).
int CompareModes(const void* a, const void* b);
// In-place quicksort of count records of recordSize bytes each.
void SortRecords(void* records, UINT count, UINT recordSize, int (*compare)(const void*, const void*));

// ---- The application object -----------------------------------------------------------------

// Members are public: derived applications and their tests read and set the framework's state
// directly, as the hooks do.
class CD3DApplication {
 public:
  // The hooks, in slot order. Slots 1 to 9 do nothing in the base class and answer S_OK.
  virtual HRESULT AdjustWindowStyle();                                                        // 0
  virtual HRESULT CheckDeviceCaps(const D3DCAPS8* caps, DWORD behaviorFlags, D3DFORMAT format);  // 1
  virtual HRESULT SetupScene();                                                               // 2
  virtual HRESULT CreateDeviceResources();                                                    // 3
  virtual HRESULT CreateResetResources();                                                     // 4
  virtual HRESULT AdvanceScene();                                                             // 5
  virtual HRESULT DrawScene();                                                                // 6
  virtual HRESULT ReleaseResetResources();                                                    // 7
  virtual HRESULT DestroyDeviceResources();                                                   // 8
  virtual HRESULT TeardownScene();                                                            // 9
  virtual HRESULT Startup(HINSTANCE instance);                                                // 10
  virtual INT Run();                                                                          // 11
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);     // 12
  virtual void SetPaused(BOOL pause);                                                         // 13

  // Pass 0 to let Startup create the window; a window handed in is taken over instead.
  explicit CD3DApplication(HWND existingWindow = nullptr);
  // Gives a taken-over window its previous window procedure back; releases nothing else.
  virtual ~CD3DApplication();

  CD3DApplication(const CD3DApplication&) = delete;
  CD3DApplication& operator=(const CD3DApplication&) = delete;

  // ---- Storage (app_storage.cpp): an application object starts zero-filled, the fields a derived
  // class appends included, before any constructor runs; for every form of new (plain, over-
  // aligned, arrays, placement into storage the caller owns). Objects of static storage are
  // zeroed by the language. An object on the stack gets only what its initialisers set.
  static void* operator new(size_t size);
  static void* operator new(size_t size, std::align_val_t alignment);
  static void* operator new[](size_t size);
  static void* operator new[](size_t size, std::align_val_t alignment);
  static void* operator new(size_t size, void* storage) noexcept;
  // Out of memory: null instead of an exception, for entries that report it themselves.
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
  static void operator delete(void* object) noexcept;
  static void operator delete(void* object, std::align_val_t alignment) noexcept;
  static void operator delete[](void* objects) noexcept;
  static void operator delete[](void* objects, std::align_val_t alignment) noexcept;
  static void operator delete(void* object, void* storage) noexcept;
  static void operator delete(void* object, const std::nothrow_t&) noexcept;
  static void operator delete(void* object, std::align_val_t alignment, const std::nothrow_t&) noexcept;

  // ---- Enumeration (app_enumeration.cpp)
  HRESULT EnumerateDevices();
  bool FindDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT target, D3DFORMAT* depthFormat);

  // ---- Device lifecycle (app_device_lifecycle.cpp)
  HRESULT InitializeEnvironment();
  HRESULT ResetEnvironment();
  HRESULT ToggleWindowMode();
  HRESULT FallBackToWindowed();
  HRESULT ShutdownEnvironment();

  // ---- Frames (app_frame.cpp)
  HRESULT StepFrame();

  // ---- Device dialog (app_device_dialog.cpp)
  HRESULT RunDeviceDialog();
  static INT_PTR CALLBACK DeviceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  // ---- Errors (app_errors.cpp): shows the box and returns the code it was given.
  HRESULT ReportError(HRESULT code, int severity);

  // The current entries of the tables.
  AdapterRecord& CurrentAdapterRecord() { return Adapters[CurrentAdapter]; }
  DeviceRecord& CurrentDeviceRecord() {
    AdapterRecord& adapter = CurrentAdapterRecord();
    return adapter.Devices[adapter.CurrentDevice];
  }
  ModeRecord& CurrentModeRecord() {
    DeviceRecord& device = CurrentDeviceRecord();
    return device.Modes[device.CurrentMode];
  }

  // ---- Fields, in order; each starts zeroed, the constructor sets the defaults.
  AdapterRecord Adapters[MaxAdapters]{};
  UINT AdapterCount = 0;
  UINT CurrentAdapter = 0;

  BOOL IsWindowed = FALSE;
  BOOL IsActive = FALSE;
  BOOL IsReady = FALSE;
  BOOL AppHasFocus = FALSE;
  WNDPROC SavedWindowProc = nullptr;
  BOOL IsFrameMoving = FALSE;
  BOOL SingleStepPending = FALSE;

  D3DPRESENT_PARAMETERS PresentParams{};
  HWND MainWindow = nullptr;
  HWND FocusWindow = nullptr;
  HMENU SavedMenu = nullptr;
  IDirect3D8* D3DObject = nullptr;
  IDirect3DDevice8* Device = nullptr;
  D3DCAPS8 DeviceCaps{};
  D3DSURFACE_DESC BackBufferDesc{};
  DWORD CreateBehaviorFlags = 0;
  DWORD WindowStyle = 0;
  RECT WindowBounds{};
  RECT ClientBounds{};

  FLOAT AppTime = 0.0f;
  FLOAT ElapsedTime = 0.0f;
  FLOAT FramesPerSecond = 0.0f;
  char DeviceStatsText[90]{};
  char FrameStatsText[90]{};

  const char* WindowTitle = nullptr;
  BOOL UseDepthBuffer = FALSE;
  DWORD MinDepthBits = 0;
  DWORD MinStencilBits = 0;
  INT InitialClientWidth = 0;
  INT InitialClientHeight = 0;
  BOOL ShowCursorWhenFullscreen = FALSE;
  BOOL ClipCursorWhenFullscreen = FALSE;

  // ---- Process-wide values of frame stepping (app_frame.cpp); one application per process.
  static INT PauseCount;
  static FLOAT StatsLastTime;
  static UINT StatsFrameCount;

 private:
  // The default processing of a message: the taken-over window's procedure, else DefWindowProcA.
  LRESULT DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Steps of the device lifecycle shared by creation and reset.
  void BuildDeviceStatsText();
  void RefreshBackBufferDesc();
  void SetUpCursorAndClipping();
  // The back buffer's size and format: the client area in the desktop format when windowed, the
  // current mode when fullscreen.
  void SetBackBufferSize();
  // Puts the window back at WindowBounds (shown, not topmost).
  void RestoreWindowBounds();
  // Releases the device's hooks' resources and the device, ignoring the hooks' results.
  void ReleaseDeviceAndResources();
  // Frame-rate text of StepFrame.
  void UpdateFrameStats(float now);
  // Parts of HandleMessage.
  LRESULT HandleCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ResizeSequence(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ShowContextMenu(HWND window, LPARAM lParam);
  LRESULT CloseSequence(HWND window);
};

// ---- Process-wide values ----------------------------------------------------------------------

// The one application of the process; WindowProc routes every window message to it.
extern CD3DApplication* ActiveApplication;
// The window class "D3D Window", registered by Startup.
extern WNDCLASSA MainWindowClass;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the framework's resource script (icon, menus, accelerators, device dialog) with the
// program's module; the constructor calls it, so a program always carries the resources.
void RegisterFrameworkResources();
