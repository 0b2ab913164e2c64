// The display as programs see it. A fullscreen device never changes the real display mode: its
// window covers a screen and shows the frame there between black bars. While such a window is
// up (not minimised), everything a program reads of that screen is in the mode's terms, as if
// the display had really switched: the mode's rectangle starts at the screen's top-left corner,
// and points on the screen are mapped through the letterbox of the window's frame.
#pragma once

#include <QPoint>
#include <QRect>

#include "platform/bridge/window_bridge.h"

class QScreen;

namespace qm::win32 {

struct Window;

// The fullscreen window emulating a mode on the screen (null: none; the real display holds).
Window* EmulatingWindowOn(const QScreen* screen);
// The window emulating a mode on the screen under this real point, if any.
Window* EmulatingWindowAt(const QPoint& realGlobal);
// Whether this window emulates a mode now.
bool EmulatesMode(const Window& window);
// The emulated display: the mode's size at the screen's top-left corner.
QRect ModeRect(const Window& window);
// A real point on the window's screen in the mode's coordinates (kept inside the mode), and a
// point of the mode back on the real screen.
QPoint RealToMode(const Window& window, const QPoint& realGlobal);
QPoint ModeToReal(const Window& window, const QPoint& modeGlobal);
// The screen the window covers (null when it covers none).
QScreen* CoveredScreen(const Window& window);

}  // namespace qm::win32
