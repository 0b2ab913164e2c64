// The narrow interface between the Direct3D 8 stand-in and the window system. The Direct3D layer
// never sees Qt: it asks this bridge for the screens (its adapters), hands finished frames to a
// window, makes a window cover a screen in a display mode and gives its placement back, and asks
// whether a window is active (a fullscreen device is lost while its window is not).
//
// The Win32 stand-in provides the real bridge through QmSystemWindowBridge(); when it answers null
// the Direct3D layer uses its own headless bridge: one 1920 x 1080 screen that keeps the last
// presented frame of every window (tests put it in place with OverrideWindowBridge).
#pragma once

#include <cstdint>

#include "platform/win32/windef.h"

namespace qm::bridge {

// A display mode as programs see it: size in pixels and bits per pixel (32, 24, 16, 15, or a
// depth no program format matches, such as 8).
struct DisplayMode {
  int Width = 0, Height = 0;
  int Depth = 0;
};

struct ScreenInfo {
  char Description[512];  // manufacturer, model, connector, as a user tells the screens apart
  char DeviceName[32];    // a short name of the screen
  int X, Y;               // top-left corner on the virtual desktop, pixels
  int Width, Height;      // the real screen, pixels
  int Depth;              // the real screen's bits per pixel
  int RefreshRate;        // Hz, 0 when unknown
  int LogicalDpiY;        // logical dots per inch
  // What programs see of the screen now: the mode of a fullscreen window covering it, else the
  // real size and depth.
  DisplayMode Current;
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

  // Shows the frame in the window's client area where FramePlacement puts it. False for an
  // unknown window or a frame that is not sound.
  virtual bool PresentFrame(HWND window, const FrameView& frame) = 0;

  // Makes the window cover the screen (frameless, one native window throughout) and remembers
  // its placement. From then on, until LeaveFullscreen or while the window is minimised, the
  // window system answers programs in the mode's terms: the display, the window's rectangles,
  // the cursor and mouse messages.
  virtual bool EnterFullscreen(HWND window, int screen, const DisplayMode& mode) = 0;
  // Gives the window the placement it had before EnterFullscreen.
  virtual void LeaveFullscreen(HWND window) = 0;

  // The window exists, is not minimized and its application has the activation.
  virtual bool IsWindowActive(HWND window) = 0;
  virtual bool IsWindowMinimized(HWND window) = 0;
  virtual bool IsWindow(HWND window) = 0;

  // Client size in pixels, in the mode's terms while the window covers a screen; false for an
  // unknown window.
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

// Where a frame lands in an area of a window: stretched over all of it (a window), or scaled with
// its aspect ratio kept and centred between black bars (a window covering a screen). The one
// rule for both sides: the window paints by it, and the window system maps points through it.
struct Placement {
  int X = 0, Y = 0;
  int Width = 0, Height = 0;
};
Placement FramePlacement(int frameWidth, int frameHeight, int areaWidth, int areaHeight, bool letterbox);
// A point of the area (pixels from its top-left) in frame pixels, and the way back; an empty
// placement or frame leaves the point as it is.
void AreaToFrame(const Placement& placement, int frameWidth, int frameHeight, int* x, int* y);
void FrameToArea(const Placement& placement, int frameWidth, int frameHeight, int* x, int* y);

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
