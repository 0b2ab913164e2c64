// The demo run headless and driven from outside, as the program's own loop drives it: the real
// CMyD3DApplication on the offscreen window system with the settable clock, its hooks counted so
// that callers can prove they ran in their pairs. Shared by the soak tool, the leak and fault
// tests and the message fuzzer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "demo/my_d3d_app.h"

namespace qm::soak {

// How often each resource hook has run since the application was made.
struct HookCounts {
  int CreateDevice = 0;
  int CreateReset = 0;
  int ReleaseReset = 0;
  int DestroyDevice = 0;
  int Teardown = 0;
};

// The demo with its hooks counted; every hook is the demo's own, unchanged.
class CountingDemo : public CMyD3DApplication {
 public:
  HRESULT CreateDeviceResources() override;
  HRESULT CreateResetResources() override;
  HRESULT ReleaseResetResources() override;
  HRESULT DestroyDeviceResources() override;
  HRESULT TeardownScene() override;

  HookCounts Hooks;
};

// What is wrong with the hook pairs and run-state flags right now; empty when all holds:
// - device hooks: one CreateDeviceResources per DestroyDeviceResources, at most one open, and
//   open exactly while a device exists; reset hooks likewise nested inside them;
// - TeardownScene at most once, and only with no device left; not ready after it;
// - while the window exists and the application runs: IsActive is false exactly when the window
//   is minimized; IsReady only with a device; IsWindowed matches the window's style.
std::string CheckInvariants(const CountingDemo& app, HWND window);

class HeadlessDemo {
 public:
  // The clock advances this much before each frame (60 frames a second of scene time).
  static constexpr int64_t FrameNanoseconds = 16'666'667;

  // Puts the process-wide state (clock, frame timer, pause count) at its start.
  HeadlessDemo();
  // Closes the window if it is still open, runs the loop to WM_QUIT and destroys the application.
  ~HeadlessDemo();

  HeadlessDemo(const HeadlessDemo&) = delete;
  HeadlessDemo& operator=(const HeadlessDemo&) = delete;

  // Constructs the demo and runs its Startup. After a failed start-up the object is kept (the
  // program's entry leaves it to the end of the process); the destructor frees it.
  HRESULT Start();

  // Dispatches what is queued, as Run does (accelerators, translation). False once WM_QUIT came.
  bool Pump();
  // One empty-queue pass of Run: the clock advances a frame, the queue is pumped, and if the
  // application is active and ready StepFrame runs (a failure closes the window, as in Run).
  // True when a frame was stepped.
  bool Frame();
  // Lets the window system settle (sizing timers, posted events) and pumps.
  void Settle(int milliseconds = 5);

  // Closes the window (WM_CLOSE) and pumps until WM_QUIT; true when it arrived.
  bool Close();
  // Destroys the application object (after a close, as the entry does after Run).
  void Destroy();

  bool QuitReceived() const { return quit; }
  CountingDemo* App() const { return app; }
  HWND Window() const { return window; }
  int FramesStepped() const { return frames; }

 private:
  CountingDemo* app = nullptr;
  HWND window = nullptr;
  HACCEL accelerators = nullptr;
  bool quit = false;
  int frames = 0;
};

// Resident memory of this process in bytes, from /proc/self/statm; 0 when unreadable.
uint64_t ResidentBytes();

}  // namespace qm::soak
