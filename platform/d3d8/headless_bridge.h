// The Direct3D layer's own window bridge for running without a window system: one 1920 x 1080
// screen at 60 Hz, windows that exist as records, and the last frame presented to each.
#pragma once

#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"

#include <map>

namespace qm::bridge {

class HeadlessBridge final : public WindowBridge {
 public:
  int ScreenCount() override;
  bool GetScreen(int index, ScreenInfo* info) override;
  bool PresentFrame(HWND window, const FrameView& frame) override;
  bool EnterFullscreen(HWND window, int screen, const DisplayMode& mode) override;
  void LeaveFullscreen(HWND window) override;
  bool IsWindowActive(HWND window) override;
  bool IsWindowMinimized(HWND window) override;
  bool IsWindow(HWND window) override;
  bool GetClientSize(HWND window, int* width, int* height) override;
  void WaitForVerticalBlank(int screen) override;

  // The seams' side.
  struct Window {
    int ClientWidth = 640, ClientHeight = 480;
    bool Active = true, Minimized = false;
    bool Fullscreen = false;
    DisplayMode Mode;  // while fullscreen
    int SavedWidth = 0, SavedHeight = 0;
    qm::seams::PresentedFrame Last;
  };
  // Null for a null handle.
  Window* Find(HWND window);
  void Forget() { Windows.clear(); }

 private:
  std::map<HWND, Window> Windows;
};

HeadlessBridge& TheHeadlessBridge();

}  // namespace qm::bridge
