// Input injection, presented frames and counts for tests. Injected events enter where the window
// system's own do (the window's widgets), so translation and default processing run for real.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>

#include "internal/qt_app.h"
#include "internal/widgets.h"
#include "internal/window_system.h"
#include "test_seams.h"

namespace qm::seams {

using namespace qm::win32;

namespace {

Qt::KeyboardModifiers QtModifiers(unsigned m) {
  Qt::KeyboardModifiers q;
  if (m & ModShift) q |= Qt::ShiftModifier;
  if (m & ModControl) q |= Qt::ControlModifier;
  if (m & ModAlt) q |= Qt::AltModifier;
  if (m & ModKeypad) q |= Qt::KeypadModifier;
  return q;
}

// Letters and digits have the same codes on both sides and pass through. Function keys run in
// sequence, so VK_F5 becomes Key_F1 + 4. Keypad digits become ordinary digits, and ModKeypad is
// what tells them apart. An unlisted key gives 0.
int QtKeyOf(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SPACE: return Qt::Key_Space;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_CAPITAL: return Qt::Key_CapsLock;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_APPS: return Qt::Key_Menu;
    case VK_PAUSE: return Qt::Key_Pause;
    case VK_OEM_MINUS: return Qt::Key_Minus;
    case VK_OEM_PLUS: return Qt::Key_Equal;
    case VK_OEM_COMMA: return Qt::Key_Comma;
    case VK_OEM_PERIOD: return Qt::Key_Period;
    default: return 0;
  }
}

// The text a US keyboard types for the key, as Qt would report it.
std::string TextOf(int vk, unsigned m) {
  // Control with a letter types the control code, so Ctrl+C gives 3. With Control held, other keys
  // carry no text.
  if (m & ModControl) {
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 1));
    return {};
  }
  const bool shift = m & ModShift;
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(shift ? vk : vk + 32));
  if (vk >= '0' && vk <= '9') return std::string(1, shift ? ")!@#$%^&*("[vk - '0'] : static_cast<char>(vk));
  switch (vk) {
    case VK_SPACE: return " ";
    case VK_RETURN: return "\r";
    case VK_ESCAPE: return "\x1b";
    case VK_TAB: return "\t";
    case VK_BACK: return "\b";
    default: return {};
  }
}

// Where a window's keys go: its client area, or the focused control of a dialog.
QWidget* KeyTarget(HWND window) {
  // Looked up anew for each injected key, so keys follow a focus change made by the key before.
  // Null means there is nothing to send to, and the injectors then do nothing.
  Window* w = FindWindowRecord(window);
  if (!w) return nullptr;
  if (w->Client) return w->Client;
  if (w->Kind == WindowKind::Dialog && w->Widget) {
    QWidget* focus = w->Widget->focusWidget();
    return focus ? focus : w->Widget.data();
  }
  return w->Widget;
}

QWidget* MouseTarget(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w) return nullptr;
  return w->Client ? static_cast<QWidget*>(w->Client.data()) : w->Widget.data();
}

// Buttons pressed by InjectMouseButton and not yet released, shared by all windows. A test that
// leaves a button down passes it on to later injected mouse events.
Qt::MouseButtons heldButtons;

Qt::MouseButton ButtonOf(int button) {
  switch (button) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::RightButton;
    case 3: return Qt::MiddleButton;
    default: return Qt::NoButton;
  }
}

// Zeroes the window's time mark before a change is injected. The injectors use ordinary widget
// calls, so without this a recent mark could make the change count as the program's own.
void AsUserChange(Window& w) { w.ProgramChangeUntilMs = 0; }

}  // namespace

// The other key injectors end up here. The text is given separately from the key, so a test can
// pair a key with the text of another keyboard layout.
void InjectQtKey(HWND window, int qtKey, unsigned modifiers, bool press, bool autoRepeat, const std::string& text) {
  QWidget* target = KeyTarget(window);
  if (!target) return;
  // The window system reports the modifiers in effect before the key, and Qt flips a modifier
  // key's own bit to give the state after it (what the caller means).
  Qt::KeyboardModifiers before = QtModifiers(modifiers);
  // Pressing Shift is passed with ModShift, and the flip removes it, as Shift was not yet down.
  // Releasing it is passed without ModShift, and the flip adds it.
  if (qtKey == Qt::Key_Shift) before ^= Qt::ShiftModifier;
  if (qtKey == Qt::Key_Control) before ^= Qt::ControlModifier;
  if (qtKey == Qt::Key_Alt) before ^= Qt::AltModifier;
  if (qtKey == Qt::Key_Meta) before ^= Qt::MetaModifier;
  // Latin-1 makes one character of each byte, control codes included. The text ends at its first
  // zero byte.
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, before, QString::fromLatin1(text.c_str()),
                  autoRepeat);
  // sendEvent runs the widget's handler before it returns, so what the handler queued is there
  // when the injector ends.
  QCoreApplication::sendEvent(target, &event);
}

void InjectKeyDown(HWND window, int virtualKey, unsigned modifiers, bool autoRepeat) {
  InjectQtKey(window, QtKeyOf(virtualKey), modifiers, true, autoRepeat, TextOf(virtualKey, modifiers));
}

void InjectKeyUp(HWND window, int virtualKey, unsigned modifiers) {
  InjectQtKey(window, QtKeyOf(virtualKey), modifiers, false, false, TextOf(virtualKey, modifiers));
}

void InjectMouseMove(HWND window, int x, int y, unsigned modifiers) {
  QWidget* target = MouseTarget(window);
  if (!target) return;
  const QPointF local(x, y);
  const QPointF global = target->mapToGlobal(local);
  // Moves the real cursor as well, so code that asks for its position while handling the event
  // sees the injected place and not the old one.
  QCursor::setPos(global.toPoint());
  // A move has no button of its own, but it carries the held ones, which makes it a drag between a
  // press and a release.
  QMouseEvent event(QEvent::MouseMove, local, global, Qt::NoButton, heldButtons, QtModifiers(modifiers));
  QCoreApplication::sendEvent(target, &event);
}

void InjectMouseButton(HWND window, int button, bool press, int x, int y, unsigned modifiers) {
  QWidget* target = MouseTarget(window);
  const Qt::MouseButton b = ButtonOf(button);
  if (!target || b == Qt::NoButton) return;
  const QPointF local(x, y);
  const QPointF global = target->mapToGlobal(local);
  QCursor::setPos(global.toPoint());
  // Updated before the event is built, because Qt reports the state after the change: a left press
  // lists the left button as held, its release does not.
  if (press) heldButtons |= b; else heldButtons &= ~b;
  QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, global, b, heldButtons,
                    QtModifiers(modifiers));
  QCoreApplication::sendEvent(target, &event);
}

// Changes no geometry; the drag's steps come from InjectResizeDragTo.
void InjectResizeDragStart(HWND window) {
  if (Window* w = FindWindowRecord(window)) AsUserChange(*w);
}

void InjectResizeDragTo(HWND window, int outerWidth, int outerHeight) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Widget) return;
  AsUserChange(*w);
  const QMargins m = FrameMarginsFor(*w);
  // Takes outer sizes, while the widget's size excludes the frame. With side margins of 4 and 4,
  // an outer width of 800 resizes the widget to 792. Sizes smaller than the frame become 0.
  w->Widget->resize(std::max(0, outerWidth - m.left() - m.right()), std::max(0, outerHeight - m.top() - m.bottom()));
  // Lets pending resize events reach the widgets before the test goes on.
  ProcessWindowSystemEvents();
}

void InjectMoveDragTo(HWND window, int outerX, int outerY) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Widget) return;
  AsUserChange(*w);
  w->Widget->move(outerX, outerY);
  ProcessWindowSystemEvents();
}

void InjectResizeDragEnd(HWND window) {
  // Runs before the end of the drag, so the events of its last step still count as part of it.
  ProcessWindowSystemEvents();
  EndSizeMoveNow(window);
}

void InjectMinimize(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Widget) return;
  AsUserChange(*w);
  w->Widget->showMinimized();
  ProcessWindowSystemEvents();
  // Reported by hand after the events have run, so the result does not depend on a window manager
  // announcing the change. InjectRestore does the reverse.
  NoteActivation(window, false);
}

void InjectRestore(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Widget) return;
  AsUserChange(*w);
  w->Widget->showNormal();
  ProcessWindowSystemEvents();
  NoteActivation(window, true);
}

void InjectCloseBox(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Widget) return;
  // Sends what a click on the frame's close button would cause. The widget's handler decides what
  // follows; nothing is destroyed here.
  QCloseEvent event;
  QCoreApplication::sendEvent(w->Widget, &event);
}

void InjectApplicationActive(bool active) {
  // On the way out the windows lose activation before the application does. On the way in no
  // window is activated here; only the application state is passed on.
  if (!active)
    for (HWND h : AllWindows()) NoteActivation(h, false);
  SetApplicationActive(active);
}

void SetSizeMoveSettleMilliseconds(int milliseconds) { SizeMoveSettleMs() = std::max(0, milliseconds); }

void ProcessWindowSystemEvents(int milliseconds) {
  if (!QCoreApplication::instance()) return;
  QElapsedTimer timer;
  timer.start();
  // Runs at least once, so 0 milliseconds still means one full pass. The 5 bounds the time a pass
  // spends on events, so the elapsed time is checked again soon even under a steady stream.
  do {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (timer.elapsed() < milliseconds);
}

bool LastPresentedFrame(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
  Window* w = FindWindowRecord(window);
  if (!w || w->Frame.isNull() || !pixels) return false;
  const QImage& f = w->Frame;
  // The output is packed without row padding: a frame of 3 x 2 gives 6 pixels, and row 1 starts at
  // index 3. The image's rows may be padded, so they are copied one at a time, at 4 bytes a pixel.
  pixels->resize(static_cast<size_t>(f.width()) * f.height());
  for (int y = 0; y < f.height(); ++y)
    std::memcpy(pixels->data() + static_cast<size_t>(y) * f.width(), f.constScanLine(y), static_cast<size_t>(f.width()) * 4);
  if (width) *width = f.width();
  if (height) *height = f.height();
  return true;
}

bool GrabClientArea(HWND window, std::vector<uint32_t>* pixels, int* width, int* height) {
  Window* w = FindWindowRecord(window);
  if (!w || !w->Client || !pixels) return false;
  // Draws the client widget anew instead of reading the stored frame, so it shows what the widget
  // would paint now. The conversion ensures the 4 bytes a pixel that the copy below relies on.
  const QImage image = w->Client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return false;
  pixels->resize(static_cast<size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(pixels->data() + static_cast<size_t>(y) * image.width(), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
  if (width) *width = image.width();
  if (height) *height = image.height();
  return true;
}

size_t LiveWindowCount() { return AllWindows().size(); }
size_t LiveMenuCount() { return LiveMenuCountImpl(); }
size_t QueuedMessageCount() { return QueueLength(); }
// The application is created first because Headless also answers true while there is none. When no
// display can be reached, the result is therefore false, and WindowSystemAvailable tells the two
// cases apart.
bool WindowSystemHeadless() { return EnsureApplication() && Headless(); }
bool WindowSystemAvailable() { return EnsureApplication(); }

}  // namespace qm::seams
