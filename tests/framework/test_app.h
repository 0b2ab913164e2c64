// The framework's test application: clears to a colour, logs every hook call, and can be told to
// fail a hook once. The log checker holds the device hooks to their balanced pairs.
#pragma once

#include <windows.h>
#include <d3d8.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/d3d_app.h"

namespace qm::testing {

class HookLogApp : public CD3DApplication {
 public:
  using CD3DApplication::CD3DApplication;

  std::vector<std::string> Log;
  // A hook named here answers the code once (the entry is then removed).
  std::map<std::string, HRESULT> FailOnce;
  D3DCOLOR ClearColor = 0xFF336699;
  std::vector<float> AdvancedElapsed;  // ElapsedTime at each AdvanceScene
  std::vector<float> AdvancedAppTime;  // AppTime at each AdvanceScene
  // A loop that runs away is closed at this frame (a failing test must not hang).
  int CloseAtFrame = 2000;
  int Frames = 0;
  // Sees every message before the framework does.
  std::function<void(HWND, UINT, WPARAM, LPARAM)> OnMessage;
  // Commands are seen but not carried out (tests of where commands come from).
  bool ConsumeCommands = false;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (OnMessage) OnMessage(window, message, wParam, lParam);
    if (ConsumeCommands && message == WM_COMMAND) return 0;
    return CD3DApplication::HandleMessage(window, message, wParam, lParam);
  }

  HRESULT SetupScene() override { return Note("SetupScene"); }
  HRESULT CreateDeviceResources() override { return Note("CreateDeviceResources"); }
  HRESULT CreateResetResources() override { return Note("CreateResetResources"); }
  HRESULT AdvanceScene() override {
    AdvancedElapsed.push_back(ElapsedTime);
    AdvancedAppTime.push_back(AppTime);
    return Note("AdvanceScene");
  }
  HRESULT DrawScene() override {
    if (Device) {
      Device->Clear(0, nullptr, D3DCLEAR_TARGET, ClearColor, 1.0f, 0);
      if (SUCCEEDED(Device->BeginScene())) Device->EndScene();
    }
    if (++Frames == CloseAtFrame && MainWindow) PostMessageA(MainWindow, WM_CLOSE, 0, 0);
    return Note("DrawScene");
  }
  HRESULT ReleaseResetResources() override { return Note("ReleaseResetResources"); }
  HRESULT DestroyDeviceResources() override { return Note("DestroyDeviceResources"); }
  HRESULT TeardownScene() override { return Note("TeardownScene"); }

  int Count(const std::string& hook) const {
    int n = 0;
    for (const std::string& entry : Log) n += entry == hook || entry == hook + " failed";
    return n;
  }
  // The device hooks only, in order (frames left out).
  std::vector<std::string> DeviceHooks() const {
    std::vector<std::string> hooks;
    for (const std::string& entry : Log) {
      if (entry.rfind("AdvanceScene", 0) == 0 || entry.rfind("DrawScene", 0) == 0) continue;
      hooks.push_back(entry);
    }
    return hooks;
  }

 private:
  HRESULT Note(const char* hook) {
    auto failure = FailOnce.find(hook);
    if (failure != FailOnce.end()) {
      const HRESULT code = failure->second;
      FailOnce.erase(failure);
      Log.push_back(std::string(hook) + " failed");
      return code;
    }
    Log.push_back(hook);
    return S_OK;
  }
};

// Walks the log and answers the first break of the pairs, or "" when they hold: device resources
// are created from nothing, reset resources on top of them; releases undo them in reverse order;
// a failed creation is followed by both releases (a failed reset leaves the reset resources
// released, and the next release repeats that harmlessly); TeardownScene comes last with nothing
// held.
inline std::string CheckBalancedPairs(const std::vector<std::string>& log) {
  int level = 0;               // 0 nothing, 1 device resources, 2 and reset resources
  bool tornDown = false;
  for (size_t i = 0; i < log.size(); ++i) {
    const std::string& entry = log[i];
    const std::string where = " at entry " + std::to_string(i) + " (" + entry + ")";
    if (tornDown && entry != "TeardownScene") return "a hook after TeardownScene" + where;
    if (entry == "CreateDeviceResources") {
      if (level != 0) return "device resources created twice" + where;
      level = 1;
    } else if (entry == "CreateDeviceResources failed") {
      if (level != 0) return "device resources created twice" + where;
      level = 1;
    } else if (entry == "CreateResetResources") {
      if (level != 1) return "reset resources without device resources" + where;
      level = 2;
    } else if (entry == "CreateResetResources failed") {
      if (level != 1) return "reset resources without device resources" + where;
      level = 2;
    } else if (entry == "ReleaseResetResources" || entry == "ReleaseResetResources failed") {
      // Releasing again what a failed reset already released is harmless; below level 1 not.
      if (level == 0) return "reset resources released without device resources" + where;
      level = 1;
    } else if (entry == "DestroyDeviceResources" || entry == "DestroyDeviceResources failed") {
      if (level != 1) return "device resources destroyed out of order" + where;
      level = 0;
    } else if (entry == "TeardownScene" || entry == "TeardownScene failed") {
      if (level != 0) return "TeardownScene with resources held" + where;
      if (tornDown) return "TeardownScene twice" + where;
      tornDown = true;
    }
  }
  return "";
}

}  // namespace qm::testing
