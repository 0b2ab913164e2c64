// The display as programs see it: the real screens, or the mode a fullscreen window emulates on
// its screen, and the system metrics that follow from it.
#include "internal/display_mode.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

// FullscreenScreen is an index into the current screen list, checked on each call because screens
// can be removed while the program runs.
QScreen* CoveredScreen(const Window& w) {
  const auto screens = QGuiApplication::screens();
  if (w.FullscreenScreen < 0 || w.FullscreenScreen >= screens.size()) return nullptr;
  return screens[w.FullscreenScreen];
}

// The mode counts only while the window is really on view, so hiding or minimizing it brings the
// real metrics back. The positive size also keeps the clamps in RealToMode and ModeToReal valid,
// since their upper bound is the size minus 1.
bool EmulatesMode(const Window& w) {
  return w.Kind == WindowKind::TopLevel && w.Fullscreen && !w.Destroying && w.Widget && w.Client &&
         w.Widget->isVisible() && !w.Widget->isMinimized() && w.FullscreenMode.Width > 0 &&
         w.FullscreenMode.Height > 0 && CoveredScreen(w);
}

Window* EmulatingWindowOn(const QScreen* screen) {
  if (!screen) return nullptr;
  for (HWND h : AllWindows())
    if (Window* w = FindWindowRecord(h); w && EmulatesMode(*w) && CoveredScreen(*w) == screen) return w;
  return nullptr;
}

Window* EmulatingWindowAt(const QPoint& realGlobal) {
  for (HWND h : AllWindows())
    if (Window* w = FindWindowRecord(h); w && EmulatesMode(*w) && CoveredScreen(*w)->geometry().contains(realGlobal))
      return w;
  return nullptr;
}

// The rectangle keeps the real screen's corner but has the mode's size: 800 by 600 on a screen at
// (1920, 0) covers x from 1920 to 2719.
QRect ModeRect(const Window& w) {
  const QScreen* screen = CoveredScreen(w);
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  return QRect(origin, QSize(w.FullscreenMode.Width, w.FullscreenMode.Height));
}

namespace {

// The frame's place in the client area, in real global pixels.
qm::bridge::Placement RealPlacement(const Window& w, QPoint* clientOrigin) {
  *clientOrigin = w.Client->mapToGlobal(QPoint(0, 0));
  return qm::bridge::FramePlacement(w.FullscreenMode.Width, w.FullscreenMode.Height, w.Client->width(),
                                    w.Client->height(), true);
}

}  // namespace

QPoint RealToMode(const Window& w, const QPoint& real) {
  QPoint client;
  const qm::bridge::Placement p = RealPlacement(w, &client);
  int x = real.x() - client.x(), y = real.y() - client.y();
  qm::bridge::AreaToFrame(p, w.FullscreenMode.Width, w.FullscreenMode.Height, &x, &y);
  // The black bars are not part of the display: a point over them is at the mode's edge.
  x = std::clamp(x, 0, w.FullscreenMode.Width - 1);
  y = std::clamp(y, 0, w.FullscreenMode.Height - 1);
  return ModeRect(w).topLeft() + QPoint(x, y);
}

// The inverse of RealToMode, so the steps run backwards: the point is clamped to the mode first
// and then scaled into the client area.
QPoint ModeToReal(const Window& w, const QPoint& mode) {
  QPoint client;
  const qm::bridge::Placement p = RealPlacement(w, &client);
  const QPoint local = mode - ModeRect(w).topLeft();
  int x = std::clamp(local.x(), 0, w.FullscreenMode.Width - 1);
  int y = std::clamp(local.y(), 0, w.FullscreenMode.Height - 1);
  qm::bridge::FrameToArea(p, w.FullscreenMode.Width, w.FullscreenMode.Height, &x, &y);
  return client + QPoint(x, y);
}

}  // namespace qm::win32

using namespace qm::win32;

int GetSystemMetrics(int index) {
  if (!QGuiApplication::instance()) return 0;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return 0;
  QSize size = primary->geometry().size();
  // A program that switched the primary screen to 800 by 600 is told that size, whatever the real
  // one is; a mode emulated on another screen changes nothing here.
  if (const Window* w = EmulatingWindowOn(primary)) size = ModeRect(*w).size();
  switch (index) {
    case SM_CXSCREEN: return size.width();
    case SM_CYSCREEN: return size.height();
    default: return 0;
  }
}
