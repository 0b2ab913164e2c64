// The tables behind window handles and window classes.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "internal/qt_app.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// Holds the process-wide state that every function below works on. A window record is owned by
// exactly one of two places: the map while its handle is valid, then the forgotten list until no
// message send is in progress. The creation order is kept beside the map, since a hash map has
// none. Classes are shared, so a record's class pointer stays usable on its own.
struct Tables {
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<HWND> order;
  // Starts at 1 so that the first handle is 0x10 and no window ever gets the null handle.
  uintptr_t nextSerial = 1;
  std::vector<std::shared_ptr<WindowClass>> classes;
  // Records whose handles are already dead but which code further up the call stack may still
  // point to.
  std::vector<std::unique_ptr<Window>> forgotten;
  int sendDepth = 0;
};

Tables& tables() {
  static Tables* t = new Tables;  // lives for the process; windows may outlive static destruction
  return *t;
}

// Serial numbers shifted so that handles look like the small aligned values Win32 hands out.
uintptr_t SerialOf(HWND window) { return reinterpret_cast<uintptr_t>(window) >> 4; }

// Class names match without regard to case, so "Main" and "MAIN" are one class.
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

Window* FindWindowRecord(HWND window) {
  if (!window) return nullptr;
  auto& t = tables();
  auto it = t.windows.find(SerialOf(window));
  // The shift drops the low four bits, so 0x10 and 0x1F both lead to serial 1; comparing the whole
  // handle turns the second away.
  if (it == t.windows.end() || it->second->Handle != window) return nullptr;
  return it->second.get();
}

// The returned pointer is borrowed from the map. It stays good when the map grows, because the map
// owns the record through a unique_ptr and rehashing does not move the record itself.
Window* NewWindowRecord(WindowKind kind) {
  auto& t = tables();
  auto record = std::make_unique<Window>();
  const uintptr_t serial = t.nextSerial++;
  record->Handle = reinterpret_cast<HWND>(serial << 4);
  record->Kind = kind;
  Window* raw = record.get();
  t.windows.emplace(serial, std::move(record));
  t.order.push_back(raw->Handle);
  return raw;
}

// Lookups fail from here on, but the record itself is only parked. Freeing it at once would leave
// a handler that destroyed its own window with a dangling Window pointer.
void ForgetWindowRecord(HWND window) {
  auto& t = tables();
  t.order.erase(std::remove(t.order.begin(), t.order.end(), window), t.order.end());
  auto it = t.windows.find(SerialOf(window));
  if (it == t.windows.end()) return;
  t.forgotten.push_back(std::move(it->second));
  t.windows.erase(it);
}

void FreeForgottenRecords() {
  auto& t = tables();
  if (t.sendDepth == 0) t.forgotten.clear();
}

int& SendDepth() { return tables().sendDepth; }

// Returns a copy, so a caller can create or destroy windows while it walks the list; it should
// look each handle up again, as UnregisterClassA does.
std::vector<HWND> AllWindows() { return tables().order; }

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  for (HWND h : tables().order) {
    Window* w = FindWindowRecord(h);
    if (w && w->Parent == parent && (w->Style & WS_CHILD)) children.push_back(h);
  }
  return children;
}

// Climbs from child to parent and stops at the first window without WS_CHILD, or at a child whose
// parent has no record. A popup therefore counts as its own top level even if it has a parent.
HWND TopLevelOf(HWND window) {
  Window* w = FindWindowRecord(window);
  while (w && (w->Style & WS_CHILD) && FindWindowRecord(w->Parent)) w = FindWindowRecord(w->Parent);
  return w ? w->Handle : nullptr;
}

std::shared_ptr<WindowClass> FindWindowClass(const char* name) {
  if (!name) return nullptr;
  for (auto& c : tables().classes)
    if (SameName(c->Name, name)) return c;
  return nullptr;
}

// Counts from the steady clock's own epoch, so values serve for differences and deadlines, not as
// time of day.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace qm::win32

using namespace qm::win32;

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (IS_INTRESOURCE(windowClass->lpszClassName) || std::strlen(windowClass->lpszClassName) > 255) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindWindowClass(windowClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->Name = windowClass->lpszClassName;
  c->Record = *windowClass;
  if (windowClass->lpszMenuName) {
    if (IS_INTRESOURCE(windowClass->lpszMenuName)) {
      c->MenuIsId = true;
    } else {
      c->MenuName = windowClass->lpszMenuName;
    }
  }
  // The copied record still points at the caller's strings, which may vanish after the call, so it
  // is redirected to the strings this class owns.
  c->Record.lpszClassName = c->Name.c_str();
  // A menu given by number stays as copied, since its pointer is the number itself; an empty menu
  // name becomes null.
  if (!c->MenuIsId) c->Record.lpszMenuName = c->MenuName.empty() ? nullptr : c->MenuName.c_str();
  auto& classes = tables().classes;
  classes.push_back(c);
  // Atoms of registered classes start where the system's predefined ones end.
  return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className || IS_INTRESOURCE(className)) return FALSE;
  auto c = FindWindowClass(className);
  if (!c) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
  }
  for (HWND h : AllWindows()) {
    Window* w = FindWindowRecord(h);
    if (w && w->Class == c) return FALSE;  // still in use
  }
  auto& classes = tables().classes;
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

ULONG_PTR GetClassLongA(HWND window, int index) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Class) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const WNDCLASSA& r = w->Class->Record;
  switch (index) {
    case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(r.hCursor);
    case GCL_HICON: return reinterpret_cast<ULONG_PTR>(r.hIcon);
    // WNDCLASSA has no field for a small icon, so the class's one icon answers for both sizes.
    case GCL_HICONSM: return reinterpret_cast<ULONG_PTR>(r.hIcon);
    case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(r.hbrBackground);
    case GCL_HMODULE: return reinterpret_cast<ULONG_PTR>(r.hInstance);
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(r.lpfnWndProc);
    case GCL_STYLE: return r.style;
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(r.cbWndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(r.cbClsExtra);
    case GCL_MENUNAME: return reinterpret_cast<ULONG_PTR>(r.lpszMenuName);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

ULONG_PTR GetClassLongPtrA(HWND window, int index) { return GetClassLongA(window, index); }
