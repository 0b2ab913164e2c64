// Accelerator tables: a key message that matches an entry (key and exactly its Shift, Ctrl and
// Alt) becomes WM_COMMAND with the entry's command and 1 in the high word, sent to the window.
#include <map>

#include "internal/resource_registry.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// One handle per registered table, as Win32 shares a loaded resource.
std::map<const std::vector<ACCEL>*, HACCEL>& handles() {
  static auto* h = new std::map<const std::vector<ACCEL>*, HACCEL>;
  return *h;
}

const std::vector<ACCEL>* TableOf(HACCEL accelerators) {
  for (auto& [table, handle] : handles())
    if (handle == accelerators) return table;
  return nullptr;
}

}  // namespace

}  // namespace qm::win32

using namespace qm::win32;

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  const auto* table = FindAcceleratorResource(instance, name);
  if (!table) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto& h = handles();
  auto it = h.find(table);
  if (it != h.end()) return it->second;
  HACCEL handle = reinterpret_cast<HACCEL>(uintptr_t(0x41000000) + ((h.size() + 1) << 4));
  h[table] = handle;
  return handle;
}

BOOL DestroyAcceleratorTable(HACCEL accelerators) { return TableOf(accelerators) ? TRUE : FALSE; }

int TranslateAcceleratorA(HWND window, HACCEL accelerators, LPMSG msg) {
  const auto* table = TableOf(accelerators);
  if (!table || !msg || !FindWindowRecord(window)) return 0;
  const UINT m = msg->message;
  const bool keyMessage = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  const bool charMessage = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keyMessage && !charMessage) return 0;
  unsigned held = 0;
  if (!RecallKey(*msg, nullptr, &held)) {
    if (GetKeyState(VK_SHIFT) & 0x8000) held |= 1;
    if (GetKeyState(VK_CONTROL) & 0x8000) held |= 2;
    if ((GetKeyState(VK_MENU) & 0x8000) || (msg->lParam & (LPARAM(1) << 29))) held |= 4;
  }
  const bool shift = held & 1, ctrl = held & 2, alt = (held & 4) || m == WM_SYSKEYDOWN || m == WM_SYSCHAR;
  for (const ACCEL& entry : *table) {
    const bool virtualKey = entry.fVirt & FVIRTKEY;
    if (virtualKey != keyMessage) continue;
    if (entry.key != msg->wParam) continue;
    if (virtualKey && (bool(entry.fVirt & FSHIFT) != shift || bool(entry.fVirt & FCONTROL) != ctrl)) continue;
    if (bool(entry.fVirt & FALT) != alt) continue;
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}
