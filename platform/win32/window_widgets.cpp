// The Qt widgets of a top-level window. Their event handlers are where the window system's
// events enter: each one becomes the message Win32 would send or post.
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "internal/menu_bar.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

// ---- The top-level window ---------------------------------------------------------------------

TopLevelWidget::TopLevelWidget(HWND window) : QWidget(nullptr), window_(window) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_QuitOnClose, false);
}

bool TopLevelWidget::event(QEvent* event) {
  Window* w = FindWindowRecord(window_);
  if (w && !w->Destroying) {
    switch (event->type()) {
      case QEvent::WindowActivate:
        NoteActivation(window_, true);
        if (Window* again = FindWindowRecord(window_)) RefreshMinimumSize(*again);  // the frame is known by now
        break;
      case QEvent::WindowDeactivate:
        NoteActivation(window_, false);
        break;
      case QEvent::Show:
        w->NeedsPaint = true;
        break;
      case QEvent::ShortcutOverride:
        // Keys belong to the program, not to Qt's shortcuts (menu mnemonics included): Alt+letter
        // must reach it as WM_SYSKEYDOWN and go through its default processing.
        event->accept();
        return true;
      default:
        break;
    }
  }
  return QWidget::event(event);
}

void TopLevelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (Window* w = FindWindowRecord(window_); w && !w->Destroying) {
    LayoutTopLevel(*w);
    KeepRequestedGeometry(*w);
    ReportGeometry(*w, NowMs() >= w->ProgramChangeUntilMs);
  }
}

void TopLevelWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (Window* w = FindWindowRecord(window_); w && !w->Destroying) {
    KeepRequestedGeometry(*w);
    ReportGeometry(*w, NowMs() >= w->ProgramChangeUntilMs);
  }
}

void TopLevelWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  if (Window* w = FindWindowRecord(window_); w && !w->Destroying) {
    // Some window managers keep a maximize button whatever the window asks for; without
    // WS_MAXIMIZEBOX the window does not take that state.
    if (isMaximized() && !(w->Style & WS_MAXIMIZEBOX) && !w->Fullscreen && w->Kind == WindowKind::TopLevel &&
        !(w->Style & WS_MAXIMIZE)) {
      const HWND handle = window_;
      QTimer::singleShot(0, this, [this, handle] {
        if (FindWindowRecord(handle)) showNormal();
      });
      return;
    }
    if (isMinimized()) w->Style |= WS_MINIMIZE; else w->Style &= ~static_cast<DWORD>(WS_MINIMIZE);
    if (isMaximized()) w->Style |= WS_MAXIMIZE; else w->Style &= ~static_cast<DWORD>(WS_MAXIMIZE);
    if (!isMinimized()) w->NeedsPaint = true;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) RecoverScreenAfterRestore(*w);
    ReportGeometry(*w, false);
  }
}

void TopLevelWidget::closeEvent(QCloseEvent* event) {
  Window* w = FindWindowRecord(window_);
  if (!w || w->Destroying) {
    event->accept();
    return;
  }
  // The close box is a system command; the program decides whether the window goes.
  event->ignore();
  SendMessageA(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// ---- The client area --------------------------------------------------------------------------

ClientWidget::ClientWidget(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

bool ClientWidget::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      event->accept();
      return true;
    case QEvent::KeyPress: {
      // Tab and Backtab are keys of the program, not focus moves.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        keyPressEvent(key);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::event(event);
}

void ClientWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Window* w = FindWindowRecord(window_);
  if (!w || w->Frame.isNull()) {
    // Nothing presented (or a frame of another mode): the class's background, as an erase would.
    QColor background = Qt::black;
    LOGBRUSH brush{};
    if (w && w->Class && w->Class->Record.hbrBackground &&
        GetObjectA(w->Class->Record.hbrBackground, sizeof brush, &brush) == int(sizeof brush) && brush.lbStyle == BS_SOLID)
      background = QColor(GetRValue(brush.lbColor), GetGValue(brush.lbColor), GetBValue(brush.lbColor));
    painter.fillRect(rect(), background);
    return;
  }
  const QImage& frame = w->Frame;
  const qm::bridge::Placement p = qm::bridge::FramePlacement(frame.width(), frame.height(), width(), height(), w->Fullscreen);
  const QRect target(p.X, p.Y, p.Width, p.Height);
  if (target != rect()) painter.fillRect(rect(), Qt::black);
  painter.drawImage(target, frame);
}

void ClientWidget::keyPressEvent(QKeyEvent* event) { TranslateKeyEvent(window_, event, true); }
void ClientWidget::keyReleaseEvent(QKeyEvent* event) { TranslateKeyEvent(window_, event, false); }
void ClientWidget::mouseMoveEvent(QMouseEvent* event) { TranslateMouseEvent(window_, event, WM_MOUSEMOVE); }

static UINT ButtonMessage(Qt::MouseButton button, bool down) {
  switch (button) {
    case Qt::LeftButton: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
  }
}

void ClientWidget::mousePressEvent(QMouseEvent* event) {
  LeaveMenuMode();  // a click elsewhere ends the highlighted bar
  if (UINT m = ButtonMessage(event->button(), true)) TranslateMouseEvent(window_, event, m);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (UINT m = ButtonMessage(event->button(), false)) TranslateMouseEvent(window_, event, m);
}

void ClientWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  UINT m = ButtonMessage(event->button(), true);
  if (!m) return;
  // Without CS_DBLCLKS in its class a window sees a second click as a plain press.
  Window* w = FindWindowRecord(window_);
  if (w && w->Class && (w->Class->Record.style & 0x0008)) m += 2;
  TranslateMouseEvent(window_, event, m);
}

void ClientWidget::wheelEvent(QWheelEvent* event) { TranslateWheelEvent(window_, event); }

void ClientWidget::focusInEvent(QFocusEvent*) { NoteFocus(window_, true); }

void ClientWidget::focusOutEvent(QFocusEvent*) {
  ReleaseAllKeys();
  NoteFocus(window_, false);
}

// The context menu comes from the right-button release (default processing), not from Qt.
void ClientWidget::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace qm::win32
