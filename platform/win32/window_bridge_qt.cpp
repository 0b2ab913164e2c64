// The window system's side of the Direct3D bridge: the screens in Qt's order, frames shown in a
// window's client area, a window covering a screen for fullscreen use (also where the window
// manager ignores fullscreen requests, or there is none: the geometry is set to the screen's as
// well) and its placement given back, and pacing to a screen's refresh.
#include <QApplication>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "internal/display_mode.h"
#include "internal/qt_app.h"
#include "internal/widgets.h"
#include "internal/window_system.h"
#include "platform/bridge/window_bridge.h"

namespace qm::win32 {

namespace {

constexpr int kMaxFrameSide = 16384;

QScreen* ScreenAt(int index) {
  const auto screens = QGuiApplication::screens();
  if (index < 0 || index >= screens.size()) return nullptr;
  return screens[index];
}

void CopyText(char* out, size_t size, const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const size_t n = std::min(static_cast<size_t>(bytes.size()), size - 1);
  std::memcpy(out, bytes.constData(), n);
  out[n] = 0;
}

// Manufacturer, model and connector, as far as the screen tells them; where that leaves two
// screens alike (virtual servers name every output the same), their number, size and place too.
QString ScreenDescription(int index) {
  const auto screens = QGuiApplication::screens();
  auto named = [](const QScreen* screen) {
    QStringList parts;
    if (!screen->manufacturer().isEmpty()) parts << screen->manufacturer();
    if (!screen->model().isEmpty()) parts << screen->model();
    if (!screen->name().isEmpty()) parts << (parts.isEmpty() ? screen->name() : QStringLiteral("(%1)").arg(screen->name()));
    return parts.join(QLatin1Char(' '));
  };
  const QScreen* screen = screens[index];
  const QString name = named(screen);
  bool alike = name.isEmpty();
  for (int i = 0; i < screens.size() && !alike; ++i) alike = i != index && named(screens[i]) == name;
  if (!alike) return name;
  const QRect g = screen->geometry();
  const QString where = QStringLiteral("Screen %1, %2 x %3 at %4, %5").arg(index + 1).arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y());
  return name.isEmpty() ? where : QStringLiteral("%1 (%2)").arg(name, where);
}

Window* TopLevel(HWND window) {
  Window* w = FindWindowRecord(window);
  return w && w->Kind == WindowKind::TopLevel && w->Widget ? w : nullptr;
}

class QtWindowBridge final : public qm::bridge::WindowBridge {
 public:
  int ScreenCount() override { return static_cast<int>(QGuiApplication::screens().size()); }

  bool GetScreen(int index, qm::bridge::ScreenInfo* info) override {
    QScreen* screen = ScreenAt(index);
    if (!screen || !info) return false;
    *info = qm::bridge::ScreenInfo{};
    CopyText(info->Description, sizeof(info->Description), ScreenDescription(index));
    CopyText(info->DeviceName, sizeof(info->DeviceName), screen->name().isEmpty() ? QStringLiteral("DISPLAY%1").arg(index + 1) : screen->name());
    const QRect g = screen->geometry();
    info->X = g.x();
    info->Y = g.y();
    info->Width = g.width();
    info->Height = g.height();
    info->Depth = screen->depth();
    info->RefreshRate = static_cast<int>(std::lround(screen->refreshRate()));
    info->LogicalDpiY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    info->Current = qm::bridge::DisplayMode{g.width(), g.height(), info->Depth};
    if (const Window* w = EmulatingWindowOn(screen)) info->Current = w->FullscreenMode;
    return true;
  }

  bool PresentFrame(HWND window, const qm::bridge::FrameView& frame) override {
    Window* w = TopLevel(window);
    if (!w || w->Destroying || !frame.Pixels || frame.Width <= 0 || frame.Height <= 0 || frame.Width > kMaxFrameSide ||
        frame.Height > kMaxFrameSide || frame.Pitch < frame.Width * 4)
      return false;
    if (w->Frame.width() != frame.Width || w->Frame.height() != frame.Height) {
      // An image the memory cannot hold drops this frame (the client shows black meanwhile); the
      // next Present tries again.
      w->Frame = QImage(frame.Width, frame.Height, QImage::Format_RGB32);
      if (w->Frame.isNull()) {
        if (w->Client) w->Client->update();
        return false;
      }
    }
    const auto* source = reinterpret_cast<const uchar*>(frame.Pixels);
    for (int y = 0; y < frame.Height; ++y)
      std::memcpy(w->Frame.scanLine(y), source + static_cast<size_t>(y) * frame.Pitch, static_cast<size_t>(frame.Width) * 4);
    if (w->Client) w->Client->update();
    return true;
  }

  bool EnterFullscreen(HWND window, int screenIndex, const qm::bridge::DisplayMode& mode) override {
    Window* w = TopLevel(window);
    QScreen* screen = ScreenAt(screenIndex);
    if (!w || !screen || mode.Width <= 0 || mode.Height <= 0) return false;
    QWidget* top = w->Widget;
    if (!w->Fullscreen) {
      w->SavedGeometry = top->geometry();
      w->SavedMaximized = top->isMaximized();
      w->SavedScreen = top->screen();
    }
    w->Fullscreen = true;
    w->FullscreenScreen = screenIndex;
    w->FullscreenMode = mode;
    CoverScreen(*w);
    if (w->Client) NoteFocus(window, true);
    return true;
  }

  void LeaveFullscreen(HWND window) override {
    Window* w = TopLevel(window);
    if (!w || !w->Fullscreen) return;
    QWidget* top = w->Widget;
    w->Fullscreen = false;
    // The last fullscreen frame does not belong in the window: it stays black until the first
    // windowed frame arrives.
    w->Frame = QImage();
    NoteProgramGeometryChange(*w);
    PutOnScreen(*top, w->SavedScreen);
    top->showNormal();
    ApplyTopLevelStyle(*w);
    RequestGeometry(*w, w->SavedGeometry);
    if (w->SavedMaximized) top->showMaximized();
    LayoutTopLevel(*w);
    ReportGeometry(*w, false);
    if (w->Client) w->Client->update();
  }

  bool IsWindowActive(HWND window) override {
    Window* w = TopLevel(window);
    return w && w->Widget->isVisible() && !w->Widget->isMinimized() && ApplicationActive();
  }

  bool IsWindowMinimized(HWND window) override {
    Window* w = TopLevel(window);
    return w && w->Widget->isMinimized();
  }

  bool IsWindow(HWND window) override { return TopLevel(window) != nullptr; }

  bool GetClientOrigin(HWND window, int* x, int* y) override {
    POINT p{0, 0};
    if (!TopLevel(window) || !ClientToScreen(window, &p)) return false;
    if (x) *x = p.x;
    if (y) *y = p.y;
    return true;
  }

  bool GetClientSize(HWND window, int* width, int* height) override {
    RECT r{};
    if (!TopLevel(window) || !GetClientRect(window, &r)) return false;
    if (width) *width = r.right;
    if (height) *height = r.bottom;
    return true;
  }

  void WaitForVerticalBlank(int screenIndex) override {
    QScreen* screen = ScreenAt(screenIndex);
    double rate = screen ? screen->refreshRate() : 60.0;
    if (!(rate >= 1.0 && rate <= 1000.0)) rate = 60.0;
    // Refreshes fall on a fixed grid of the monotonic clock: wait for the next line of it.
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(static_cast<int64_t>(1e9 / rate));
    const auto now = Clock::now().time_since_epoch();
    const auto next = (now / period + 1) * period;
    std::this_thread::sleep_for(next - now);
  }
};

}  // namespace

}  // namespace qm::win32

namespace {

// With no display to connect to there are no screens, so Direct3D finds no adapter and the
// program ends through its own error path rather than drawing for nobody.
class NoDisplayBridge final : public qm::bridge::WindowBridge {
 public:
  int ScreenCount() override { return 0; }
  bool GetScreen(int, qm::bridge::ScreenInfo*) override { return false; }
  bool PresentFrame(HWND, const qm::bridge::FrameView&) override { return false; }
  bool EnterFullscreen(HWND, int, const qm::bridge::DisplayMode&) override { return false; }
  void LeaveFullscreen(HWND) override {}
  bool IsWindowActive(HWND) override { return false; }
  bool IsWindowMinimized(HWND) override { return false; }
  bool IsWindow(HWND) override { return false; }
  bool GetClientSize(HWND, int*, int*) override { return false; }
  void WaitForVerticalBlank(int) override {}
};

}  // namespace

qm::bridge::WindowBridge* QmSystemWindowBridge() {
  if (!qm::win32::EnsureApplication()) {
    static NoDisplayBridge none;
    return &none;
  }
  static qm::win32::QtWindowBridge bridge;
  return &bridge;
}
