// Default processing: what a window does with a message its procedure passes on. Closing destroys,
// the close box and Alt+F4 are SC_CLOSE, Alt alone or Alt+letter open the menu bar (SC_KEYMENU),
// a right-button release or the menu key asks for the context menu, painting validates.
#include <QWidget>
#include <cstring>

#include "internal/menu_bar.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

void SendContextMenuFromKeyboard(HWND window) {
  // Win32 says (-1, -1) here; the point under the cursor (or the client area's corner) is what
  // a program that opens its menu at the given point can use.
  POINT p{0, 0};
  RECT client{};
  GetCursorPos(&p);
  POINT local = p;
  ScreenToClient(window, &local);
  GetClientRect(window, &client);
  if (local.x < 0 || local.y < 0 || local.x >= client.right || local.y >= client.bottom) {
    p = POINT{0, 0};
    ClientToScreen(window, &p);
  }
  SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)));
}

LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace

}  // namespace qm::win32

using namespace qm::win32;

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindowRecord(window);
  if (!w) return 0;
  const bool topLevel = w->Kind != WindowKind::Control;
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      ValidateRect(window, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_NCACTIVATE:
      return TRUE;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->Text = text ? std::string(text, strnlen(text, 32767)) : std::string();
      if (topLevel && w->Widget) w->Widget->setWindowTitle(QString::fromLatin1(w->Text.c_str()));
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyText(w->Text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->Text.size());
    case WM_SETCURSOR:
      if (!topLevel && w->Parent && SendMessageA(w->Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(w->Class ? w->Class->Record.hCursor : nullptr);
        return TRUE;
      }
      return FALSE;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &p);
      SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                   MAKELPARAM(static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (!topLevel && w->Parent) return SendMessageA(w->Parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      return 0;
    case WM_KEYUP:
      if (wParam == VK_APPS) SendContextMenuFromKeyboard(window);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) return 0;
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)) && topLevel) {
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
      }
      if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
        SendContextMenuFromKeyboard(window);
        return 0;
      }
      return 0;
    case WM_SYSKEYUP:
      // Alt pressed and released with no other key between (an accelerator's key included).
      if ((wParam == VK_MENU && TakeAltTappedAlone()) || (wParam == VK_F10 && !(GetKeyState(VK_SHIFT) & 0x8000))) {
        SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
      }
      if (wParam == VK_APPS) SendContextMenuFromKeyboard(window);
      return 0;
    case WM_SYSCHAR:
      if (wParam > ' ' && wParam < 0x7F) SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(window, WM_CLOSE, 0, 0);
          return 0;
        case SC_KEYMENU:
          if (topLevel) EnterMenuMode(*w, static_cast<int>(lParam));
          return 0;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(window, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    default:
      return 0;
  }
}
