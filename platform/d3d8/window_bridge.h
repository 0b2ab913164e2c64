// The narrow interface between the Direct3D 8 stand-in and the window system. The Direct3D layer
// never sees Qt: it asks this bridge for the screens (its adapters), hands finished frames to a
// window, makes a window cover a screen for fullscreen use and gives its placement back, and asks
// whether a window is active (a fullscreen device is lost while its window is not).
//
// The Win32 stand-in provides the real bridge through QmSystemWindowBridge(); when it answers null
// the Direct3D layer uses its own headless bridge: one 1920 x 1080 screen that keeps the last
// presented frame of every window (tests put it in place with OverrideWindowBridge).
#pragma once

#include "platform/win32/windef.h"

namespace qm::bridge {

struct ScreenInfo {
  char Description[512];  // manufacturer, model, connector
  char DeviceName[32];    // a short name of the screen
  int X, Y;               // top-left corner on the virtual desktop, pixels
  int Width, Height;      // pixels
  int RefreshRate;        // Hz, 0 when unknown
  int LogicalDpiY;        // logical dots per inch
};

// A frame handed to a window: 32-bit X8R8G8B8 pixels, rows Pitch bytes apart.
struct FrameView {
  const uint32_t* Pixels;
  int Width, Height;
  int Pitch;
};

class WindowBridge {
 public:
  virtual ~WindowBridge() = default;

  virtual int ScreenCount() = 0;
  // False for an index out of range.
  virtual bool GetScreen(int index, ScreenInfo* info) = 0;

  // Shows the frame in the window's client area: stretched to the client area when windowed,
  // scaled with black bars (aspect ratio kept) when the window covers a screen. False for an
  // unknown window.
  virtual bool PresentFrame(HWND window, const FrameView& frame) = 0;

  // Makes the window cover the screen (frameless, on top) and remembers its placement.
  virtual bool EnterFullscreen(HWND window, int screen) = 0;
  // Gives the window the placement it had before EnterFullscreen.
  virtual void LeaveFullscreen(HWND window) = 0;

  // The window exists, is not minimized and its application has the activation.
  virtual bool IsWindowActive(HWND window) = 0;
  virtual bool IsWindowMinimized(HWND window) = 0;
  virtual bool IsWindow(HWND window) = 0;

  // Client size in pixels; false for an unknown window.
  virtual bool GetClientSize(HWND window, int* width, int* height) = 0;
  // Where the client area's top-left pixel is on the virtual desktop; false when the bridge does
  // not know (a window without a place on a screen).
  virtual bool GetClientOrigin(HWND window, int* x, int* y) {
    (void)window;
    (void)x;
    (void)y;
    return false;
  }

  // Waits for the next refresh of the screen (fullscreen pacing).
  virtual void WaitForVerticalBlank(int screen) = 0;
};

// The bridge in use: an override set by a test, else the window system's, else the headless one.
WindowBridge* ActiveWindowBridge();
// Tests may put a bridge of their own in place; null restores the default.
void OverrideWindowBridge(WindowBridge* bridge);
// The Direct3D layer's own headless bridge.
WindowBridge* HeadlessWindowBridge();

}  // namespace qm::bridge

// Defined by the Win32 stand-in: the bridge onto the real window system; with no display to
// connect to, a bridge without screens.
qm::bridge::WindowBridge* QmSystemWindowBridge();
