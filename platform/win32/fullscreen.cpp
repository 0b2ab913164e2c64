// A window covering a screen for a fullscreen device, and how it behaves on the desktop: it gets
// out of the way (minimised) when another program takes the activation, and covers its screen
// again when the user brings it back.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "internal/display_mode.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

void PutOnScreen(QWidget& top, QScreen* screen) {
  // A screen of the same desktop is reached by geometry alone; another X screen needs the
  // native window made there (X cannot move a window between screens). Hidden first: the widget
  // would take the window made anew for one already shown.
  if (!screen || top.screen() == screen || top.screen()->virtualSiblings().contains(screen)) return;
  const bool shown = top.isVisible();
  top.hide();
  top.setScreen(screen);
  if (shown) top.show();
}

void CoverScreen(Window& w) {
  QWidget* top = w.Widget;
  QScreen* screen = CoveredScreen(w);
  if (!top || !screen || !w.Fullscreen) return;
  NoteProgramGeometryChange(w);
  ApplyTopLevelStyle(w);
  top->setMinimumSize(0, 0);
  top->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  PutOnScreen(*top, screen);
  const QRect g = screen->geometry();
  top->setGeometry(g);
  top->showFullScreen();
  RequestGeometry(w, g);  // also where the window manager ignores the request, or there is none
  top->raise();
  top->activateWindow();
  if (w.Client) w.Client->setFocus(Qt::ActiveWindowFocusReason);
  LayoutTopLevel(w);
  ReportGeometry(w, false);
}

void MinimiseCoveringWindows() {
  for (HWND h : AllWindows()) {
    Window* w = FindWindowRecord(h);
    if (!w || !w->Fullscreen || w->Destroying || !w->Widget || !w->Widget->isVisible() || w->Widget->isMinimized())
      continue;
    // Later, once Qt has finished the deactivation, and only if the program is still inactive:
    // activation moving between its own windows leaves it inactive for a moment only.
    const HWND handle = h;
    QTimer::singleShot(0, w->Widget, [handle] {
      Window* again = FindWindowRecord(handle);
      if (!again || !again->Fullscreen || ApplicationActive() || !again->Widget || again->Widget->isMinimized()) return;
      NoteProgramGeometryChange(*again);
      again->Widget->showMinimized();
    });
  }
}

void RecoverScreenAfterRestore(Window& w) {
  if (!w.Fullscreen || !w.Widget) return;
  // Only for the user bringing the window back: the window system may report the window restored
  // for a moment right after it was asked to minimise it, and covering the screen then would take
  // the activation back from the program that has it.
  w.CoverWhenActive = true;
  if (ApplicationActive()) CoverScreensOfActiveProgram();
}

void CoverScreensOfActiveProgram() {
  for (HWND h : AllWindows()) {
    Window* w = FindWindowRecord(h);
    if (!w || !w->CoverWhenActive) continue;
    const HWND handle = h;
    QTimer::singleShot(0, w->Widget, [handle] {
      Window* again = FindWindowRecord(handle);
      if (!again || !again->CoverWhenActive || !ApplicationActive()) return;
      if (!again->Fullscreen || !again->Widget || again->Widget->isMinimized()) return;
      again->CoverWhenActive = false;
      CoverScreen(*again);
    });
  }
}

}  // namespace qm::win32
