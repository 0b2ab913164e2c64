// Mouse: Qt mouse events become WM_SETCURSOR (sent, as the system asks for the cursor shape
// first) followed by the posted mouse message, with the key state in wParam and the client
// coordinates in lParam.
#include <QMouseEvent>
#include <QWheelEvent>

#include "internal/display_mode.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

WPARAM KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM state = 0;
  if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
  if (buttons & Qt::RightButton) state |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
  return state;
}

LPARAM PackPoint(const QPoint& p) { return MAKELPARAM(static_cast<SHORT>(p.x()), static_cast<SHORT>(p.y())); }

// Client coordinates as the program sees them: the mode's while its window emulates one.
LPARAM ClientPoint(HWND window, const QPointF& local, const QPointF& global) {
  if (const Window* w = FindWindowRecord(window); w && EmulatesMode(*w))
    return PackPoint(RealToMode(*w, global.toPoint()) - ModeRect(*w).topLeft());
  return PackPoint(QPoint(static_cast<int>(std::floor(local.x())), static_cast<int>(std::floor(local.y()))));
}

// Screen coordinates as the program sees them.
QPoint ScreenPoint(const QPointF& global) {
  const QPoint real = global.toPoint();
  if (const Window* w = EmulatingWindowAt(real)) return RealToMode(*w, real);
  return real;
}

}  // namespace

void KeepCursorInsideClip(const QPoint& global);

void TranslateMouseEvent(HWND window, QMouseEvent* event, UINT message) {
  if (message == WM_MOUSEMOVE) KeepCursorInsideClip(event->globalPosition().toPoint());
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, message));
  if (!FindWindowRecord(window)) return;  // the cursor query may have closed it
  const WPARAM state = KeyStateOf(event->buttons(), event->modifiers());
  const LPARAM point = ClientPoint(window, event->position(), event->globalPosition());
  if (message == WM_MOUSEMOVE) {
    PostMouseMove(window, state, point);
  } else {
    PostToQueue(window, message, state, point);
  }
}

void TranslateWheelEvent(HWND window, QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  const WPARAM state = KeyStateOf(event->buttons(), event->modifiers());
  // The wheel message carries screen coordinates.
  PostToQueue(window, WM_MOUSEWHEEL, (state & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16),
              PackPoint(ScreenPoint(event->globalPosition())));
}

}  // namespace qm::win32
