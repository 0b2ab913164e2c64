// Creating, showing and destroying windows, with the messages Win32 sends on the way: creation
// (WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE), showing (WM_SHOWWINDOW,
// WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS) and destruction (WM_DESTROY, WM_NCDESTROY), all of
// them through the window procedure before the call returns.
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <cstring>

#include "internal/menu_bar.h"
#include "internal/qt_app.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// Window calls here run their messages through the window procedure before they return, and the
// widgets follow the same steps. A procedure may destroy any window while it handles a message, so
// the code keeps the HWND and looks the record up again before using it further. Activation and
// focus are flags, this one for the application and one each per window record; messages go out
// only when a flag changes. Showing a window raises the flags, and destroying the last active one
// lowers this one.
bool applicationActive = false;
constexpr size_t kMaxTextLength = 32767;

// Null gives an empty string. strnlen bounds the read as well as the copy, so a text of 40000
// characters keeps its first 32767.
std::string Clipped(const char* text) {
  if (!text) return {};
  return std::string(text, strnlen(text, kMaxTextLength));
}

}  // namespace

bool ApplicationActive() { return applicationActive; }

// Does nothing when the state is unchanged, so WM_ACTIVATEAPP goes out once per change. The flag
// is set before anything is sent, so a procedure that asks during the message sees the new state.
void SetApplicationActive(bool active) {
  if (active == applicationActive) return;
  applicationActive = active;
  // Keys held when another application took over are released there, not here; as on Win32,
  // nothing counts as held any more once the application has lost the activation.
  if (!active) {
    ReleaseAllKeys();
    LeaveMenuMode();
    MinimiseCoveringWindows();
  } else {
    CoverScreensOfActiveProgram();
  }
  // Handles are resolved one at a time because the procedure of an earlier window may have
  // destroyed a later one. Controls are left out; dialogs and top-level windows are told.
  for (HWND h : AllWindows()) {
    Window* w = FindWindowRecord(h);
    if (w && w->Kind != WindowKind::Control && !w->Destroying)
      SendMessageA(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
  }
}

// Activating a window activates the application first, so WM_ACTIVATEAPP precedes WM_ACTIVATE.
// Deactivating one leaves the application's state alone, since another of its windows may be
// taking over.
void NoteActivation(HWND window, bool active) {
  Window* w = FindWindowRecord(window);
  if (!w || w->Destroying || w->Activated == active) return;
  if (active) SetApplicationActive(true);
  // The WM_ACTIVATEAPP handlers have run by now and may have destroyed this window, leaving the
  // old pointer dangling.
  if (!(w = FindWindowRecord(window))) return;
  w->Activated = active;
  SendMessageA(window, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
}

// Changes this window's flag only; the window that had the focus before needs a call of its own to
// get WM_KILLFOCUS.
void NoteFocus(HWND window, bool focused) {
  Window* w = FindWindowRecord(window);
  if (!w || w->Destroying || w->Focused == focused) return;
  w->Focused = focused;
  SendMessageA(window, focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

}  // namespace qm::win32

using namespace qm::win32;

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Classes are found by name here, so a class given as an atom (a 16-bit value in the pointer) is
  // refused like a missing one.
  if (!className || IS_INTRESOURCE(className)) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  auto windowClass = FindWindowClass(className);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && !FindWindowRecord(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  if (child && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A top-level window created without a menu takes its class's. If that cannot be loaded, menu
  // stays null and the window is created without one.
  if (!child && !menu && windowClass->Record.lpszMenuName)
    menu = LoadMenuA(instance ? instance : windowClass->Record.hInstance, windowClass->Record.lpszMenuName);
  // For a child window this argument is the control id, not a menu, so it must not be checked as
  // one.
  if (!child && menu && !IsMenuHandle(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  if (!EnsureApplication()) {
    // No window system to show a window on.
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }

  // From here on a record exists, so a refused creation has to go through DestroyWindow; the
  // returns above leave no record behind.
  Window* w = NewWindowRecord(child ? WindowKind::Control : WindowKind::TopLevel);
  const HWND handle = w->Handle;
  w->Class = windowClass;
  w->Procedure = windowClass->Record.lpfnWndProc;
  // The window starts hidden, so its style must not claim otherwise. ShowWindow sets the bit at
  // the end, while WM_CREATE still sees the style as it was passed.
  w->Style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->ExStyle = exStyle;
  w->Parent = parent;
  w->Instance = instance;
  w->Text = Clipped(windowName);
  if (child) w->Id = reinterpret_cast<LONG_PTR>(menu);

  // Widgets first, hidden, so that the procedure can already ask for rectangles while it is being created.
  if (child) {
    Window* p = FindWindowRecord(parent);
    // Positions of a child count from the parent's client area, so it goes into the client widget;
    // a parent without one, such as a control, hosts it directly.
    QWidget* host = p->Client ? static_cast<QWidget*>(p->Client.data()) : p->Widget.data();
    auto* widget = new ClientWidget(handle, host);
    w->Widget = widget;
    widget->setGeometry(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y, std::max(0, width), std::max(0, height));
  } else {
    auto* top = new TopLevelWidget(handle);
    w->Widget = top;
    w->Client = new ClientWidget(handle, top);
    top->setWindowTitle(QString::fromLatin1(w->Text.c_str()));
    QIcon icon = WindowIconOf(windowClass->Record.hIcon);
    if (!icon.isNull()) top->setWindowIcon(icon);
    if (menu) AttachMenuBar(*w, menu);
    // Callers give the outer rectangle, while Qt's setGeometry takes the area inside the frame.
    // With margins of 4 left and right, a width of 300 leaves 292 inside.
    const QMargins m = NominalFrameMargins(style);
    // CW_USEDEFAULT sizes: a reasonable window on the screen the system would choose.
    if (width == CW_USEDEFAULT) {
      // The margins added here are taken off again below, so the inside is exactly 640 x 480. A
      // default width replaces the height too, even one that was given.
      width = 640 + m.left() + m.right();
      height = 480 + m.top() + m.bottom();
    }
    const QSize inner(std::max(1, width - m.left() - m.right()), std::max(1, height - m.top() - m.bottom()));
    if (x == CW_USEDEFAULT) {
      // The default position is ours to choose right away (the program reads its rectangle at
      // once): centred on the primary screen's work area.
      QScreen* screen = QGuiApplication::primaryScreen();
      const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
      // A work area 1920 wide starting at 0 puts a window 648 wide at x = 636. One larger than the
      // area starts at its corner, so the title bar stays reachable. A default x replaces y too.
      x = area.x() + std::max(0, (area.width() - width) / 2);
      y = area.y() + std::max(0, (area.height() - height) / 2);
    }
    top->setGeometry(QRect(QPoint(x + m.left(), (y == CW_USEDEFAULT ? 0 : y) + m.top()), inner));
    NoteProgramGeometryChange(*w);
    ApplyTopLevelStyle(*w);
    LayoutTopLevel(*w);
    SendMinMaxInfo(*w);
    // WM_GETMINMAXINFO has already reached the procedure, ahead of WM_NCCREATE, and the window may
    // be gone.
    if (!(w = FindWindowRecord(handle))) return nullptr;
  }

  // Lives on the stack, so a procedure must copy what it wants to keep. For a top-level window
  // with default size or position, it holds the values chosen above.
  CREATESTRUCTA create{};
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  // The two creation messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1. Either
  // way the window still gets WM_DESTROY and WM_NCDESTROY.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!FindWindowRecord(handle)) return nullptr;
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!(w = FindWindowRecord(handle))) return nullptr;
  w->Created = true;
  ReportGeometry(*w, false);
  if (!FindWindowRecord(handle)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  // Showing runs the procedure again, so the handle is returned only if the window outlived it.
  return FindWindowRecord(handle) ? handle : nullptr;
}

// Returns whether the window was visible before, not whether the call worked: showing a hidden
// window gives FALSE.
BOOL ShowWindow(HWND window, int command) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Widget) return FALSE;
  QWidget* widget = w->Widget;
  const bool wasVisible = widget->isVisible();
  // Controls get no messages, and every command except SW_HIDE simply shows them.
  if (w->Kind == WindowKind::Control) {
    widget->setVisible(command != SW_HIDE);
    if (command == SW_HIDE) w->Style &= ~static_cast<DWORD>(WS_VISIBLE); else w->Style |= WS_VISIBLE;
    return wasVisible;
  }
  NoteProgramGeometryChange(*w);
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    if (!(w = FindWindowRecord(window))) return TRUE;
    w->Style &= ~static_cast<DWORD>(WS_VISIBLE);
    widget->hide();
    NoteActivation(window, false);
    return TRUE;
  }
  if (!wasVisible) {
    SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = FindWindowRecord(window))) return FALSE;
  }
  w->Style |= WS_VISIBLE;
  // Qt reads the attribute below when the widget is shown, so it has to be set before the switch.
  const bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE;
  widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      widget->showMinimized();
      break;
    case SW_MAXIMIZE:
      w->Style |= WS_MAXIMIZE;  // the program's own request, allowed without a maximize box
      widget->showMaximized();
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (widget->isMinimized() || widget->isMaximized()) widget->showNormal(); else widget->show();
      break;
    default:
      widget->show();
      break;
  }
  w->NeedsPaint = true;
  // Only a window that was hidden and is not minimised is activated here. The messages are sent at
  // once instead of waiting for the window system; a later report of the same state finds the
  // flags set and sends nothing.
  if (activate && !widget->isMinimized() && !wasVisible) {
    widget->activateWindow();
    NoteActivation(window, true);
    if ((w = FindWindowRecord(window)) && w->Client) {
      w->Client->setFocus(Qt::ActiveWindowFocusReason);
      NoteFocus(window, true);
    }
  }
  if ((w = FindWindowRecord(window))) ReportGeometry(*w, false);
  return wasVisible;
}

// A parent gets WM_DESTROY while its children still exist, and WM_NCDESTROY after they are gone.
// Destroying is set before the first message, so a nested call for the same window stops at once.
static void DestroyTree(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w || w->Destroying) return;
  w->Destroying = true;
  SendMessageA(window, WM_DESTROY, 0, 0);
  for (HWND child : ChildWindows(window)) DestroyTree(child);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  DropQueuedFor(window);
  if ((w = FindWindowRecord(window))) {
    if (w->Kind != WindowKind::Control && w->Widget) {
      w->Widget->hide();
      // Deferred, because destruction may have been started from an event handler of this very
      // widget, which must return before the widget is deleted.
      w->Widget->deleteLater();
    }
  }
  ForgetWindowRecord(window);
}

BOOL DestroyWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A handler of WM_DESTROY may call this again for its own window; that counts as success and
  // sends nothing twice.
  if (w->Destroying) return TRUE;
  if (w->Kind != WindowKind::Control && w->Widget && w->Widget->isVisible()) {
    SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    if (!(w = FindWindowRecord(window))) return TRUE;
  }
  if (w->Menu) NoteMenuOwner(w->Menu, nullptr);
  // Owned windows (dialogs of this window) go first.
  for (HWND h : AllWindows()) {
    Window* owned = FindWindowRecord(h);
    if (owned && owned->Kind == WindowKind::Dialog && owned->Parent == window) {
      owned->DialogEnded = true;
      DestroyTree(h);
    }
  }
  // Read now, since the record no longer exists after DestroyTree.
  const bool wasActive = w->Activated;
  DestroyTree(window);
  if (wasActive) {
    // The application stays active only while one of its windows is.
    bool anyActive = false;
    for (HWND h : AllWindows())
      if (Window* o = FindWindowRecord(h); o && o->Activated) anyActive = true;
    // Qt is asked as well, since the active window may be one that has no record with its flag
    // set.
    if (!anyActive && QApplication::activeWindow() == nullptr) SetApplicationActive(false);
  }
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

// Sends WM_PAINT directly, past the queue, and only if painting is due. The mark is not cleared
// here; ValidateRect does that.
BOOL UpdateWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (w->NeedsPaint) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

// The rectangle and the erase flag are ignored: the whole window becomes due for painting. A null
// window marks all windows but asks no widget to repaint.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  if (!window) {
    for (HWND h : AllWindows())
      if (Window* w = FindWindowRecord(h)) w->NeedsPaint = true;
    return TRUE;
  }
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  w->NeedsPaint = true;
  if (w->Widget) w->Widget->update();
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  w->NeedsPaint = false;
  return TRUE;
}

// Goes through the procedure, which can thus see, change or refuse the new text.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
  Window* w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return 0;
  // Terminated up front, so the caller reads an empty string when the window is unknown or its
  // procedure writes nothing.
  buffer[0] = 0;
  if (!FindWindowRecord(window)) return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(bufferSize), reinterpret_cast<LPARAM>(buffer)));
}

HWND GetParent(HWND window) {
  Window* w = FindWindowRecord(window);
  return w ? w->Parent : nullptr;
}

HWND GetFocus() {
  // While another application is active, the keyboard focus is with one of its windows: none of
  // ours has it. The window that had it gets it back with the activation.
  if (!ApplicationActive()) return nullptr;
  for (HWND h : AllWindows())
    if (Window* w = FindWindowRecord(h); w && w->Focused) return h;
  // Dialog controls keep Qt's focus.
  QWidget* focus = QApplication::instance() ? QApplication::focusWidget() : nullptr;
  if (focus)
    for (HWND h : AllWindows())
      if (Window* w = FindWindowRecord(h); w && w->Widget == focus) return h;
  return nullptr;
}

// The previous holder is read before anything changes and is returned even for an unknown window.
// Only top-level windows are flagged and told here; for the others GetFocus relies on Qt's focus
// widget.
HWND SetFocus(HWND window) {
  HWND previous = GetFocus();
  Window* w = FindWindowRecord(window);
  if (!w) return previous;
  if (w->Client) w->Client->setFocus(); else if (w->Widget) w->Widget->setFocus();
  if (w->Kind == WindowKind::TopLevel) NoteFocus(window, true);
  return previous;
}

HWND GetActiveWindow() {
  for (HWND h : AllWindows())
    if (Window* w = FindWindowRecord(h); w && w->Activated) return h;
  return nullptr;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// Only asks the window system. Activated is not touched, so GetActiveWindow changes once
// NoteActivation is called.
BOOL SetForegroundWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Widget) return FALSE;
  w->Widget->raise();
  w->Widget->activateWindow();
  return TRUE;
}

// Returns whether the window was disabled before, so FALSE is no sign of failure. WM_ENABLE goes
// out only on a change: disabling a window already disabled returns TRUE and sends nothing.
BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  const bool wasDisabled = (w->Style & WS_DISABLED) != 0;
  if (enable) w->Style &= ~static_cast<DWORD>(WS_DISABLED); else w->Style |= WS_DISABLED;
  if (w->Widget) w->Widget->setEnabled(enable != FALSE);
  if (wasDisabled == (enable == FALSE)) return wasDisabled;
  SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Looks at the window's own style only; a disabled parent does not count, and an unknown handle
// reads as disabled.
BOOL IsWindowEnabled(HWND window) {
  Window* w = FindWindowRecord(window);
  return w && !(w->Style & WS_DISABLED);
}
