// The window system's side of the Direct3D bridge. Until the Qt windows exist the Direct3D layer
// runs on its headless bridge.
#include "platform/d3d8/window_bridge.h"

qm::bridge::WindowBridge* QmSystemWindowBridge() { return nullptr; }
