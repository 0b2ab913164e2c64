// Which window bridge the Direct3D layer talks to.
#include "platform/bridge/window_bridge.h"

namespace qm::bridge {

namespace {
WindowBridge* Override = nullptr;
}

WindowBridge* ActiveWindowBridge() {
  if (Override) return Override;
  // Asked every time: the window system may come up after the first Direct3D call.
  if (WindowBridge* system = QmSystemWindowBridge()) return system;
  return HeadlessWindowBridge();
}

void OverrideWindowBridge(WindowBridge* bridge) { Override = bridge; }

}  // namespace qm::bridge
