// Window geometry: the outer rectangle is the window-system frame around the top-level widget, and
// the widget holds the menu bar above the client area. AdjustWindowRect, CreateWindowExA,
// GetWindowRect and SetWindowPos all count the same frame and menu bar, so a window made from an
// adjusted rectangle has exactly the asked client size and setting the rectangle just read
// changes nothing.
//
// Qt tells us nothing about interactive sizing, so WM_ENTERSIZEMOVE begins at the first geometry
// change the program did not ask for, and WM_EXITSIZEMOVE follows once the geometry has been
// still, with no mouse button held, for a short while.
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "internal/display_mode.h"
#include "internal/qt_app.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// The frame the window system put around the last captioned window we saw mapped. Before any has
// been mapped there is nothing to go by, and no frame is counted; the window is then made with
// exactly the asked client size all the same, since creation subtracts what adjustment added.
QMargins learnedCaptionFrame;

// A program's own geometry change may come back from the window system a little later.
constexpr int kProgramChangeGraceMs = 400;

bool HasFrame(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION || !(style & WS_POPUP); }

QWidget* TopWidget(const Window& w) { return w.Widget.data(); }

// The widest and tallest client area a window may take: the largest back buffer the device
// presents. A window held to it keeps drawing on any desktop, however many screens make it up,
// where a larger one could not be drawn at all.
constexpr int kMaxClientSide = 8192;

// Extreme arguments saturate instead of overflowing: sums in 64 bits, then clamped to an int, or
// for what is handed to Qt to the range its geometry works in.
int Saturated(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
int QtCoordinate(int64_t v) { return int(std::clamp<int64_t>(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)); }
int QtExtent(int64_t v) { return int(std::clamp<int64_t>(v, 0, QWIDGETSIZE_MAX)); }

}  // namespace

int& SizeMoveSettleMs() {
  static int ms = 250;
  return ms;
}

int MenuBarHeight() {
  static int height = -1;
  if (height >= 0) return height;
  if (!EnsureApplication()) return 0;
  QMenuBar probe;
  probe.addMenu(QStringLiteral("&File"));
  height = probe.sizeHint().height();
  return height;
}

QMargins NominalFrameMargins(DWORD style) {
  if (style & WS_CHILD) return {};
  return HasFrame(style) ? learnedCaptionFrame : QMargins();
}

QMargins FrameMarginsFor(const Window& w) {
  QWidget* top = TopWidget(w);
  if (w.Kind == WindowKind::Control || w.Fullscreen || !HasFrame(w.Style)) return {};
  if (!top || !top->isVisible()) return NominalFrameMargins(w.Style);
  const QRect frame = top->frameGeometry();
  const QRect inner = top->geometry();
  QMargins m(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
             frame.bottom() - inner.bottom());
  // Right after a frame change the window system may not have told us the new frame yet.
  if (m.isNull() || m.left() < 0 || m.top() < 0) return NominalFrameMargins(w.Style);
  learnedCaptionFrame = m;
  return m;
}

bool MenuBarShown(const Window& w) { return w.MenuBar && !w.MenuBar->isHidden(); }

void LayoutTopLevel(Window& w) {
  QWidget* top = TopWidget(w);
  if (!top || !w.Client) return;
  const int bar = MenuBarShown(w) ? MenuBarHeight() : 0;
  if (w.MenuBar) w.MenuBar->setGeometry(0, 0, top->width(), bar);
  w.Client->setGeometry(0, bar, top->width(), std::max(0, top->height() - bar));
}

void NoteProgramGeometryChange(Window& w) { w.ProgramChangeUntilMs = NowMs() + kProgramChangeGraceMs; }

void RequestGeometry(Window& w, const QRect& geometry) {
  QWidget* top = TopWidget(w);
  if (!top) return;
  NoteProgramGeometryChange(w);
  w.RequestedGeometry = geometry;
  w.RequestRetries = 3;
  if (top->geometry() != geometry) top->setGeometry(geometry);
}

void KeepRequestedGeometry(Window& w) {
  QWidget* top = TopWidget(w);
  if (!top || w.RequestRetries <= 0 || w.RequestedGeometry.isNull() || top->isMinimized()) return;
  if (top->geometry() == w.RequestedGeometry) {
    w.RequestRetries = 0;
    return;
  }
  if (NowMs() >= w.ProgramChangeUntilMs) {
    w.RequestRetries = 0;
    return;
  }
  --w.RequestRetries;
  const HWND handle = w.Handle;
  QTimer::singleShot(50, top, [handle] {
    Window* again = FindWindowRecord(handle);
    if (!again || !again->Widget || again->Widget->geometry() == again->RequestedGeometry) return;
    NoteProgramGeometryChange(*again);
    again->Widget->setGeometry(again->RequestedGeometry);
  });
}

static void UpdateMinimumSize(Window& w) {
  QWidget* top = TopWidget(w);
  if (!top || w.Kind == WindowKind::Dialog) return;  // dialogs keep their template's size
  const QMargins m = FrameMarginsFor(w);
  w.MinSizeMargins = m;
  const int minW = std::max(0, w.MinTrackSize.width() - m.left() - m.right());
  const int minH = std::max(0, w.MinTrackSize.height() - m.top() - m.bottom());
  // The maximum counts the menu bar as part of the widget, not of the client area.
  const int bar = MenuBarShown(w) ? MenuBarHeight() : 0;
  int maxW = kMaxClientSide, maxH = kMaxClientSide + bar;
  if (!w.MaxTrackSize.isEmpty()) {
    maxW = std::clamp(w.MaxTrackSize.width() - m.left() - m.right(), minW, maxW);
    maxH = std::clamp(w.MaxTrackSize.height() - m.top() - m.bottom(), minH, maxH);
  }
  const bool sizable = (w.Style & WS_THICKFRAME) || !HasFrame(w.Style) || w.Kind == WindowKind::Dialog;
  if (sizable) {
    top->setMinimumSize(minW, minH);
    top->setMaximumSize(std::max(minW, maxW), std::max(minH, maxH));
  } else {
    top->setFixedSize(top->size());
  }
}

void RefreshMinimumSize(Window& w) {
  if (!w.Fullscreen && FrameMarginsFor(w) != w.MinSizeMargins) SendMinMaxInfo(w);
}

// WM_GETMINMAXINFO and the minimum it gives, without telling the window of a size it caused.
// False when the procedure destroyed the window meanwhile.
static bool AskLimits(Window& w) {
  const HWND handle = w.Handle;
  w.AskingLimits = true;
  MINMAXINFO info{};
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
  const QMargins m = NominalFrameMargins(w.Style);
  info.ptMaxSize = {screenSize.width() + m.left() + m.right(), screenSize.height() + m.top() + m.bottom()};
  info.ptMaxPosition = {-m.left(), -m.top()};
  info.ptMinTrackSize = {m.left() + m.right() + 1, m.top() + m.bottom() + 1 + (w.Menu ? MenuBarHeight() : 0)};
  // As large as the whole desktop with its frame, within what the device can draw.
  const QSize desktop = screen ? screen->virtualSize() : screenSize;
  const int bar = w.Menu ? MenuBarHeight() : 0;
  info.ptMaxTrackSize = {std::min(desktop.width(), kMaxClientSide) + m.left() + m.right(),
                         std::min(desktop.height(), kMaxClientSide) + m.top() + m.bottom() + bar};
  SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (!FindWindowRecord(handle)) return false;
  w.MinTrackSize = QSize(QtExtent(info.ptMinTrackSize.x), QtExtent(info.ptMinTrackSize.y));
  w.MaxTrackSize = QSize(std::max(1, QtExtent(info.ptMaxTrackSize.x)), std::max(1, QtExtent(info.ptMaxTrackSize.y)));
  UpdateMinimumSize(w);  // may resize the window at once
  w.AskingLimits = false;
  return FindWindowRecord(handle) != nullptr;
}

void SendMinMaxInfo(Window& w) {
  QWidget* top = TopWidget(w);
  const QSize before = top ? top->size() : QSize();
  if (!AskLimits(w)) return;
  if (w.Created && TopWidget(w) && TopWidget(w)->size() != before) ReportGeometry(w, false);
}

void ApplyTopLevelStyle(Window& w) {
  QWidget* top = TopWidget(w);
  if (!top || w.Kind == WindowKind::Control) return;
  Qt::WindowFlags flags = w.Kind == WindowKind::Dialog ? Qt::Dialog : Qt::Window;
  if (w.Fullscreen || !HasFrame(w.Style)) {
    flags |= Qt::FramelessWindowHint;
  } else if ((w.Style & WS_CAPTION) == WS_CAPTION) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (w.Style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (w.Style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (w.Style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  }
  // Covering a screen needs no stacking hint of its own: the window manager keeps a fullscreen
  // window above the others while it is active, and it is minimised when it is not.
  if (w.ExStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  if (top->windowFlags() != flags) {
    NoteProgramGeometryChange(w);
    if (QWindow* native = top->windowHandle()) {
      // One native window for the whole run: the new flags are given to the window that exists
      // (Qt's own way would make a new one and lose what the window manager knew of the old).
      top->overrideWindowFlags(flags);
      native->setFlags(flags);
    } else {
      const QRect geometry = top->geometry();
      const bool placed = top->testAttribute(Qt::WA_Moved);
      top->setWindowFlags(flags);
      // A window not placed yet stays for the window manager to place (CW_USEDEFAULT).
      if (placed)
        top->setGeometry(geometry);
      else
        top->resize(geometry.size());
    }
  }
  // Another frame makes another minimum: a live window's procedure is asked again (creation asks
  // once the window is set up).
  if (w.Created && !w.Destroying) SendMinMaxInfo(w); else UpdateMinimumSize(w);
}

static void SettleCheck(HWND handle) {
  Window* w = FindWindowRecord(handle);
  if (!w || !w->InSizeMove) return;
  const bool still = NowMs() - w->LastUserChangeMs >= SizeMoveSettleMs();
  if (!still || PointerButtonHeld(w->Widget ? w->Widget->winId() : 0)) return;
  w->InSizeMove = false;
  if (w->SettleTimer) w->SettleTimer->stop();
  SendMessageA(handle, WM_EXITSIZEMOVE, 0, 0);
}

void EndSizeMoveNow(HWND handle) {
  Window* w = FindWindowRecord(handle);
  if (!w || !w->InSizeMove) return;
  w->LastUserChangeMs = NowMs() - SizeMoveSettleMs();
  SettleCheck(handle);
}

// False when the window went meanwhile.
static bool BeginSizeMove(Window& w) {
  const HWND handle = w.Handle;
  if (!w.InSizeMove) {
    // A sizing loop begins by asking for the limits, so an answer that changed holds for this drag.
    if (!AskLimits(w)) return false;
    w.InSizeMove = true;
    SendMessageA(handle, WM_ENTERSIZEMOVE, 0, 0);
    if (!FindWindowRecord(handle)) return false;
  }
  w.LastUserChangeMs = NowMs();
  if (!w.SettleTimer && w.Widget) {
    auto* timer = new QTimer(w.Widget);
    timer->setInterval(50);
    HWND handle = w.Handle;
    QObject::connect(timer, &QTimer::timeout, [handle] { SettleCheck(handle); });
    w.SettleTimer = timer;
  }
  if (w.SettleTimer && !w.SettleTimer->isActive()) w.SettleTimer->start();
  return true;
}

static QSize ReportedClientSize(HWND handle, int type) {
  if (type == SIZE_MINIMIZED) return QSize(0, 0);
  RECT client{};
  GetClientRect(handle, &client);
  return QSize(client.right, client.bottom);
}

void ReportGeometry(Window& w, bool userChange) {
  QWidget* top = TopWidget(w);
  // While the limits are being applied, the caller reports what they did once they are in place.
  if (!top || w.Destroying || w.Kind == WindowKind::Control || !w.Created || w.AskingLimits) return;
  HWND handle = w.Handle;
  int type = SIZE_RESTORED;
  if (top->isMinimized()) type = SIZE_MINIMIZED;
  else if (top->isMaximized()) type = SIZE_MAXIMIZED;
  QSize size = ReportedClientSize(handle, type);
  const bool dragging = userChange && type == SIZE_RESTORED && w.LastSizeType == SIZE_RESTORED;

  if (type != w.LastSizeType || size != w.LastClientSize) {
    if (dragging) {
      if (!BeginSizeMove(w)) return;
      size = ReportedClientSize(handle, type);  // the limits of the drag may have changed it
    }
    if (type != w.LastSizeType || size != w.LastClientSize) {
      w.LastSizeType = type;
      w.LastClientSize = size;
      if (type != SIZE_MINIMIZED) w.NeedsPaint = true;
      SendMessageA(handle, WM_SIZE, static_cast<WPARAM>(type), MAKELPARAM(size.width(), size.height()));
      if (!FindWindowRecord(handle)) return;
    }
  }
  if (type == SIZE_MINIMIZED) return;
  // The window manager's frame becomes known once the window is mapped; the minimum track size
  // counts it.
  RefreshMinimumSize(w);
  POINT origin{0, 0};
  ClientToScreen(handle, &origin);
  const QPoint o(origin.x, origin.y);
  if (o != w.LastClientOrigin) {
    const bool first = w.LastClientOrigin.x() == INT32_MIN;
    if (dragging && !first && !BeginSizeMove(w)) return;
    w.LastClientOrigin = o;
    SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(static_cast<SHORT>(o.x()), static_cast<SHORT>(o.y())));
    if (!FindWindowRecord(handle)) return;
  }
  if (w.InSizeMove && dragging) w.LastUserChangeMs = NowMs();
}

}  // namespace qm::win32

using namespace qm::win32;

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL hasMenu, DWORD) {
  if (!rect) return FALSE;
  const QMargins m = NominalFrameMargins(style);
  rect->left = Saturated(int64_t(rect->left) - m.left());
  rect->top = Saturated(int64_t(rect->top) - m.top() - (hasMenu && !(style & WS_CHILD) ? MenuBarHeight() : 0));
  rect->right = Saturated(int64_t(rect->right) + m.right());
  rect->bottom = Saturated(int64_t(rect->bottom) + m.bottom());
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL hasMenu) { return AdjustWindowRectEx(rect, style, hasMenu, 0); }

BOOL GetClientRect(HWND window, LPRECT rect) {
  Window* w = FindWindowRecord(window);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, 0, 0};
  if (!w->Widget) return TRUE;
  if (EmulatesMode(*w)) {
    // The window covers the emulated display.
    rect->right = w->FullscreenMode.Width;
    rect->bottom = w->FullscreenMode.Height;
  } else if (w->Kind == WindowKind::TopLevel) {
    const int bar = MenuBarShown(*w) ? MenuBarHeight() : 0;
    rect->right = w->Widget->width();
    rect->bottom = std::max(0, w->Widget->height() - bar);
  } else {
    rect->right = w->Widget->width();
    rect->bottom = w->Widget->height();
  }
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  Window* w = FindWindowRecord(window);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, 0, 0};
  QWidget* widget = w->Widget;
  if (!widget) return TRUE;
  if (w->Kind == WindowKind::Control) {
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
    return TRUE;
  }
  if (EmulatesMode(*w)) {
    const QRect mode = ModeRect(*w);
    *rect = RECT{mode.left(), mode.top(), mode.left() + mode.width(), mode.top() + mode.height()};
    return TRUE;
  }
  const QMargins m = FrameMarginsFor(*w);
  const QRect inner = widget->geometry();
  *rect = RECT{inner.left() - m.left(), inner.top() - m.top(), inner.left() + inner.width() + m.right(),
               inner.top() + inner.height() + m.bottom()};
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  Window* w = FindWindowRecord(window);
  if (!w || !point) return FALSE;
  QWidget* origin = w->Client ? static_cast<QWidget*>(w->Client.data()) : w->Widget.data();
  if (!origin) return FALSE;
  const QPoint p = EmulatesMode(*w) ? ModeRect(*w).topLeft() : origin->mapToGlobal(QPoint(0, 0));
  point->x = Saturated(int64_t(point->x) + p.x());
  point->y = Saturated(int64_t(point->y) + p.y());
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  POINT origin{0, 0};
  if (!point || !ClientToScreen(window, &origin)) return FALSE;
  point->x = Saturated(int64_t(point->x) - origin.x);
  point->y = Saturated(int64_t(point->y) - origin.y);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Window* w = FindWindowRecord(window);
  if (!w || w->Destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  QWidget* widget = w->Widget;
  if (!widget) return FALSE;
  if (w->Kind == WindowKind::Control) {
    if (!(flags & SWP_NOSIZE)) widget->resize(QtExtent(width), QtExtent(height));
    if (!(flags & SWP_NOMOVE)) widget->move(QtCoordinate(x), QtCoordinate(y));
    if (flags & SWP_SHOWWINDOW) widget->show();
    if (flags & SWP_HIDEWINDOW) widget->hide();
    return TRUE;
  }
  NoteProgramGeometryChange(*w);
  bool restyle = (flags & SWP_FRAMECHANGED) != 0;
  if (!(flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_TOPMOST && !(w->ExStyle & WS_EX_TOPMOST)) {
      w->ExStyle |= WS_EX_TOPMOST;
      restyle = true;
    } else if (insertAfter == HWND_NOTOPMOST && (w->ExStyle & WS_EX_TOPMOST)) {
      w->ExStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
      restyle = true;
    } else if (insertAfter == HWND_TOP) {
      widget->raise();
    }
  }
  if (restyle) ApplyTopLevelStyle(*w);
  if (flags & SWP_HIDEWINDOW) {
    ShowWindow(window, SW_HIDE);
    return TRUE;
  }
  // Qt's idea of the frame may lag behind a style change, so the widget's own (client)
  // geometry is set, with the frame we count placed around it.
  const QMargins m = FrameMarginsFor(*w);
  QRect target = widget->geometry();
  if (!(flags & SWP_NOSIZE)) {
    QSize inner(QtExtent(int64_t(width) - m.left() - m.right()), QtExtent(int64_t(height) - m.top() - m.bottom()));
    // Held to the track sizes, as the window system would hold a drag, and in every state
    // (fullscreen too) to what the device can draw.
    const int bar = MenuBarShown(*w) ? MenuBarHeight() : 0;
    inner = inner.boundedTo(QSize(kMaxClientSide, kMaxClientSide + bar));
    if (!(w->Style & WS_THICKFRAME) && HasFrame(w->Style) && w->Kind == WindowKind::TopLevel) {
      widget->setFixedSize(inner);
    } else {
      inner = inner.boundedTo(widget->maximumSize()).expandedTo(widget->minimumSize());
    }
    target.setSize(inner);
  }
  if (!(flags & SWP_NOMOVE)) target.moveTopLeft(QPoint(QtCoordinate(int64_t(x) + m.left()), QtCoordinate(int64_t(y) + m.top())));
  if (flags & SWP_NOMOVE) {
    if (target.size() != widget->size()) widget->resize(target.size());
  } else {
    RequestGeometry(*w, target);
  }
  LayoutTopLevel(*w);
  if ((flags & SWP_SHOWWINDOW) && !widget->isVisible()) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (Window* again = FindWindowRecord(window)) ReportGeometry(*again, false);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL IsIconic(HWND window) {
  Window* w = FindWindowRecord(window);
  return w && w->Widget && w->Widget->isMinimized();
}

BOOL IsZoomed(HWND window) {
  Window* w = FindWindowRecord(window);
  return w && w->Widget && w->Widget->isMaximized();
}

BOOL IsWindowVisible(HWND window) {
  Window* w = FindWindowRecord(window);
  return w && w->Widget && w->Widget->isVisible();
}
