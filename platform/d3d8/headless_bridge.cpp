/*
 * Emulates windows as records in one map keyed by handle, so frames can be presented and inspected
 * without a display. Most calls reach their record through Find, which creates it on first use, so
 * even a query about an unknown handle registers it. Entering fullscreen replaces the record's
 * client size and leaving puts it back, while GetScreen derives the current mode from those same
 * records.
 */
#include "platform/d3d8/headless_bridge.h"

#include <cstring>

namespace qm::bridge {

namespace {
constexpr int ScreenWidth = 1920, ScreenHeight = 1080, ScreenRefresh = 60;
}

HeadlessBridge& TheHeadlessBridge() {
  static HeadlessBridge bridge;
  return bridge;
}

WindowBridge* HeadlessWindowBridge() { return &TheHeadlessBridge(); }

// The map keeps its elements in place, so the pointer stays good as other windows are added, until
// Forget clears the records.
HeadlessBridge::Window* HeadlessBridge::Find(HWND window) {
  if (!window) return nullptr;
  return &Windows[window];  // a window seen for the first time gets the defaults
}

int HeadlessBridge::ScreenCount() { return 1; }

bool HeadlessBridge::GetScreen(int index, ScreenInfo* info) {
  if (index != 0 || !info) return false;
  *info = ScreenInfo{};
  std::strncpy(info->Description, "Headless display (virtual, no connector)",
               sizeof(info->Description) - 1);
  std::strncpy(info->DeviceName, "HEADLESS", sizeof(info->DeviceName) - 1);
  info->Width = ScreenWidth;
  info->Height = ScreenHeight;
  info->Depth = 32;
  info->Current = DisplayMode{ScreenWidth, ScreenHeight, 32};
  // With several fullscreen windows that are not minimized, the last in handle order decides the
  // mode; with none, the screen size stands.
  for (const auto& [handle, w] : Windows)
    if (w.Fullscreen && !w.Minimized) info->Current = w.Mode;
  info->RefreshRate = ScreenRefresh;
  info->LogicalDpiY = 96;
  return true;
}

bool HeadlessBridge::PresentFrame(HWND window, const FrameView& frame) {
  Window* w = Find(window);
  if (!w || !frame.Pixels || frame.Width <= 0 || frame.Height <= 0) return false;
  qm::seams::PresentedFrame& last = w->Last;
  last.Width = frame.Width;
  last.Height = frame.Height;
  last.Pixels.resize(static_cast<size_t>(frame.Width) * frame.Height);  // reused frame to frame
  // Copying row by row drops pitch padding: at width 640 and pitch 2816, row 2 is read from byte
  // 5632 but stored at byte 5120.
  for (int y = 0; y < frame.Height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(frame.Pixels) + static_cast<size_t>(y) * frame.Pitch;
    std::memcpy(&last.Pixels[static_cast<size_t>(y) * frame.Width], row,
                static_cast<size_t>(frame.Width) * 4);
  }
  ++last.PresentCount;
  return true;
}

bool HeadlessBridge::EnterFullscreen(HWND window, int screen, const DisplayMode& mode) {
  Window* w = Find(window);
  if (!w || screen != 0 || mode.Width <= 0 || mode.Height <= 0) return false;
  // Only the first entry saves the size, so 640 x 480 is still restored after switching to 800 x
  // 600 and then 1024 x 768.
  if (!w->Fullscreen) {
    w->SavedWidth = w->ClientWidth;
    w->SavedHeight = w->ClientHeight;
  }
  w->Fullscreen = true;
  w->Mode = mode;
  // The window covers the emulated display: its client area is the mode.
  w->ClientWidth = mode.Width;
  w->ClientHeight = mode.Height;
  return true;
}

void HeadlessBridge::LeaveFullscreen(HWND window) {
  Window* w = Find(window);
  if (!w || !w->Fullscreen) return;
  w->Fullscreen = false;
  w->ClientWidth = w->SavedWidth;
  w->ClientHeight = w->SavedHeight;
}

bool HeadlessBridge::IsWindowActive(HWND window) {
  Window* w = Find(window);
  return w && w->Active && !w->Minimized;
}

bool HeadlessBridge::IsWindowMinimized(HWND window) {
  Window* w = Find(window);
  return w && w->Minimized;
}

// Does not go through Find, so asking leaves no record behind.
bool HeadlessBridge::IsWindow(HWND window) { return window != nullptr; }

bool HeadlessBridge::GetClientSize(HWND window, int* width, int* height) {
  Window* w = Find(window);
  if (!w) return false;
  if (width) *width = w->ClientWidth;
  if (height) *height = w->ClientHeight;
  return true;
}

// Tests run as fast as they can; there is no display to wait for.
void HeadlessBridge::WaitForVerticalBlank(int) {}

}  // namespace qm::bridge
