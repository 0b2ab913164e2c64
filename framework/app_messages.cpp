// Window messages and commands: the run-state flags follow the window, modal phases pause the
// application, a finished resize resets the device, fullscreen behaves as a bare surface, the
// menu and accelerator commands act, and WM_CLOSE shuts everything down in order.
#include "framework/d3d_app.h"

#include "framework/d3d_res.h"
#include "util/dx_util.h"

namespace {

// System commands that make no sense while the window covers the screen.
constexpr WPARAM FullscreenBlockedSysCommands[] = {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU,
                                                   SC_MONITORPOWER};

bool IsBlockedInFullscreen(WPARAM command) {
  command &= 0xFFF0;  // the low four bits are the system's own
  for (WPARAM blocked : FullscreenBlockedSysCommands) {
    if (command == blocked) return true;
  }
  return false;
}

}  // namespace

LRESULT CD3DApplication::DefaultProcessing(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (SavedWindowProc) return CallWindowProcA(SavedWindowProc, window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// ---- The message table ----------------------------------------------------------------------

LRESULT CD3DApplication::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) {
        if (ClipCursorWhenFullscreen && !IsWindowed) ClipCursor(nullptr);
        IsActive = FALSE;
      } else {
        IsActive = StoredTrue;
      }
      break;

    case WM_PAINT:
      // While paused or changing in a window, the loop draws nothing: draw here instead.
      if (Device && !IsReady && IsWindowed) {
        DrawScene();
        Device->Present(nullptr, nullptr, nullptr, nullptr);
      }
      break;

    case WM_CLOSE:
      return CloseSequence(window);

    case WM_ACTIVATEAPP:
      AppHasFocus = static_cast<BOOL>(wParam);
      break;

    case WM_SETCURSOR:
      if (IsActive && IsReady && !IsWindowed) {
        SetCursor(nullptr);
        if (ShowCursorWhenFullscreen && Device) Device->ShowCursor(TRUE);
        return TRUE;
      }
      break;

    case WM_GETMINMAXINFO:
      if (lParam) {
        MINMAXINFO* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize.x = 100;
        limits->ptMinTrackSize.y = 100;
      }
      break;

    case WM_CONTEXTMENU:
      if (IsWindowed) ShowContextMenu(window, lParam);
      break;

    case WM_NCHITTEST:
      if (!IsWindowed) return HTCLIENT;
      break;

    case WM_COMMAND:
      return HandleCommand(window, message, wParam, lParam);

    case WM_SYSCOMMAND:
      if (!IsWindowed && IsBlockedInFullscreen(wParam)) return 1;
      break;

    case WM_MOUSEMOVE:
      if (IsActive && IsReady && Device) {
        POINT cursor = {};
        GetCursorPos(&cursor);
        if (!IsWindowed) ScreenToClient(MainWindow, &cursor);
        Device->SetCursorPosition(cursor.x, cursor.y, 0);
      }
      break;

    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
      SetPaused(TRUE);
      break;

    case WM_EXITMENULOOP:
      SetPaused(FALSE);
      break;

    case WM_POWERBROADCAST:
      // Suspension is granted; resuming needs nothing.
      if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return TRUE;
      break;

    case WM_EXITSIZEMOVE:
      return ResizeSequence(window, message, wParam, lParam);

    default:
      break;
  }
  return DefaultProcessing(window, message, wParam, lParam);
}

// ---- Resize ---------------------------------------------------------------------------------

LRESULT CD3DApplication::ResizeSequence(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  SetPaused(FALSE);
  if (IsActive && IsWindowed) {
    const RECT old = ClientBounds;
    GetWindowRect(MainWindow, &WindowBounds);
    GetClientRect(MainWindow, &ClientBounds);
    const LONG width = ClientBounds.right - ClientBounds.left;
    const LONG height = ClientBounds.bottom - ClientBounds.top;
    // A move without a size change only refreshes the window rectangle.
    if (width != old.right - old.left || height != old.bottom - old.top) {
      IsReady = FALSE;
      PresentParams.BackBufferWidth = static_cast<UINT>(width);
      PresentParams.BackBufferHeight = static_cast<UINT>(height);
      if (FAILED(ResetEnvironment())) {
        ReportError(AppErrResetFailed, SeverityExit);
        return 0;
      }
      IsReady = StoredTrue;
    }
  }
  return DefaultProcessing(window, message, wParam, lParam);
}

// ---- Context menu ---------------------------------------------------------------------------

void CD3DApplication::ShowContextMenu(HWND window, LPARAM lParam) {
  HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(ResourcePopupMenu));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  // Screen coordinates, signed: a second screen may lie left of or above the first.
  const int x = static_cast<SHORT>(LOWORD(lParam));
  const int y = static_cast<SHORT>(HIWORD(lParam));
  // The choice arrives later as an ordinary WM_COMMAND.
  TrackPopupMenuEx(popup, TPM_VERTICAL, x, y, window, nullptr);
  DestroyMenu(menu);
}

// ---- Commands -------------------------------------------------------------------------------

LRESULT CD3DApplication::HandleCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case CommandChangeDevice:
      if (IsActive && IsReady) {
        SetPaused(TRUE);
        // A failure was reported with SeverityExit: the window is closing, stay paused.
        if (FAILED(RunDeviceDialog())) return 0;
        SetPaused(FALSE);
      }
      return 0;

    case CommandToggleFullscreen:
      if (IsActive && IsReady) {
        SetPaused(TRUE);
        if (FAILED(ToggleWindowMode())) {
          ReportError(AppErrResetFailed, SeverityExit);
          return 0;
        }
        SetPaused(FALSE);
      }
      return 0;

    case CommandGoStop:
      IsFrameMoving = IsFrameMoving ? FALSE : StoredTrue;
      FrameTimer(IsFrameMoving ? TimerResume : TimerFreeze);
      break;

    case CommandSingleStep:
      // Stopped: move the frozen clock by 0.1 s. Running: stop it where it is.
      FrameTimer(IsFrameMoving ? TimerFreeze : TimerStepForward);
      IsFrameMoving = FALSE;
      SingleStepPending = StoredTrue;
      break;

    case CommandExit:
      SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;

    default:  // CommandOpenFile and the rest: nothing in the framework
      break;
  }
  return DefaultProcessing(window, message, wParam, lParam);
}

// ---- Close ----------------------------------------------------------------------------------

LRESULT CD3DApplication::CloseSequence(HWND window) {
  ShutdownEnvironment();
  DestroyMenu(GetMenu(window));
  DestroyWindow(window);
  PostQuitMessage(0);
  return 0;
}
