// Window longs: the style (switching a window between the sizable captioned frame and the
// frameless popup at once), the window procedure (subclassing; the previous procedure comes back
// for CallWindowProcA), and the small per-window values.
#include "internal/window_system.h"

using namespace qm::win32;

// Reads and writes the per-window values kept in the record that FindWindowRecord returns for a
// handle. Both directions try a dialog's own slots first, then the named indices, then the class's
// extra storage, so a dialog's slots win over extra storage at the same index. An unknown window
// or index sets the last error and yields 0, which can also be a stored value. Style writes go on
// to ApplyTopLevelStyle, so they can change the live window before the call returns.
LONG_PTR GetWindowLongA(HWND window, int index) {
  Window* w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->Kind == WindowKind::Dialog && index >= 0) {
    switch (index) {
      case DWL_MSGRESULT: return w->DialogMessageResult;
      case DWL_DLGPROC: return reinterpret_cast<LONG_PTR>(w->DialogProcedure);
      case DWL_USER: return w->DialogUser;
      default: break;
    }
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->Style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ExStyle);
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->Procedure);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->Instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->Parent);
    case GWL_ID: return w->Id;
    case GWL_USERDATA: return w->UserData;
    default:
      break;
  }
  const int extra = w->Class ? w->Class->Record.cbWndExtra : 0;
  // A slot needs four bytes inside the class's extra size: with 8 bytes, index 4 fits (4 + 4 <= 8)
  // and 5 does not. A slot never written reads as 0.
  if (index >= 0 && index + 4 <= extra) {
    auto it = w->ExtraLongs.find(index);
    return it == w->ExtraLongs.end() ? 0 : it->second;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  Window* w = FindWindowRecord(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Taken before any change, since every successful write returns the old value.
  const LONG_PTR previous = GetWindowLongA(window, index);
  if (w->Kind == WindowKind::Dialog && index >= 0 && (index == DWL_MSGRESULT || index == DWL_DLGPROC || index == DWL_USER)) {
    if (index == DWL_MSGRESULT) w->DialogMessageResult = value;
    if (index == DWL_DLGPROC) w->DialogProcedure = reinterpret_cast<DLGPROC>(value);
    if (index == DWL_USER) w->DialogUser = value;
    return previous;
  }
  switch (index) {
    case GWL_STYLE: {
      // Minimized, maximized and visible are states the window keeps, not the caller's to set here.
      const DWORD keep = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;
      // For a visible window, passing just WS_POPUP stores WS_POPUP | WS_VISIBLE.
      const DWORD style = (static_cast<DWORD>(value) & ~keep) | (w->Style & keep);
      if (style == w->Style) return previous;
      w->Style = style;
      // This can send WM_GETMINMAXINFO, whose handler may destroy the window, so w is not used
      // afterwards.
      ApplyTopLevelStyle(*w);
      return previous;
    }
    case GWL_EXSTYLE:
      w->ExStyle = static_cast<DWORD>(value);
      ApplyTopLevelStyle(*w);
      return previous;
    case GWL_WNDPROC:
      // A null procedure is refused and the current one stays in place.
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      w->Procedure = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWL_HINSTANCE:
      w->Instance = reinterpret_cast<HINSTANCE>(value);
      return previous;
    case GWL_ID:
      w->Id = value;
      return previous;
    case GWL_USERDATA:
      w->UserData = value;
      return previous;
    case GWL_HWNDPARENT:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    default:
      break;
  }
  const int extra = w->Class ? w->Class->Record.cbWndExtra : 0;
  if (index >= 0 && index + 4 <= extra) {
    w->ExtraLongs[index] = value;
    return previous;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) { return GetWindowLongA(window, index); }
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) { return SetWindowLongA(window, index, value); }
