// The cursor: its shape (SetCursor, shown over every client area; null hides it), its position,
// and ClipCursor. Qt cannot confine the pointer, so a clip is kept by putting the pointer back
// inside the rectangle whenever it leaves it, which works wherever the pointer can be warped.
#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <optional>

#include "internal/display_mode.h"
#include "internal/gdi_icons.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

HCURSOR current = nullptr;
bool currentApplied = false;
std::optional<QRect> clip;

QCursor QtCursorOf(HCURSOR cursor) {
  if (!cursor) return QCursor(Qt::BlankCursor);
  switch (SystemCursorId(cursor)) {
    case 32513: return QCursor(Qt::IBeamCursor);
    case 32514: return QCursor(Qt::WaitCursor);
    case 32515: return QCursor(Qt::CrossCursor);
    case 32516: return QCursor(Qt::UpArrowCursor);
    case 32642: return QCursor(Qt::SizeFDiagCursor);
    case 32643: return QCursor(Qt::SizeBDiagCursor);
    case 32644: return QCursor(Qt::SizeHorCursor);
    case 32645: return QCursor(Qt::SizeVerCursor);
    case 32646: return QCursor(Qt::SizeAllCursor);
    case 32648: return QCursor(Qt::ForbiddenCursor);
    case 32649: return QCursor(Qt::PointingHandCursor);
    case 32650: return QCursor(Qt::BusyCursor);
    case 32651: return QCursor(Qt::WhatsThisCursor);
    case 32512: return QCursor(Qt::ArrowCursor);
    default: break;
  }
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  if (IconImageArgb(cursor, &width, &height, &argb) && width > 0 && height > 0) {
    QImage image(reinterpret_cast<const uchar*>(argb.data()), width, height, QImage::Format_ARGB32);
    return QCursor(QPixmap::fromImage(image.copy()), 0, 0);
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace

// Called for every pointer movement the window system reports.
void KeepCursorInsideClip(const QPoint& global) {
  if (!clip || !QApplication::instance()) return;
  const QRect& r = *clip;
  const QPoint inside(std::clamp(global.x(), r.left(), r.right()), std::clamp(global.y(), r.top(), r.bottom()));
  if (inside != global) QCursor::setPos(inside);
}

}  // namespace qm::win32

using namespace qm::win32;

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = current;
  if (cursor == current && currentApplied) return previous;
  current = cursor;
  if (!QApplication::instance()) return previous;
  currentApplied = true;
  const QCursor shape = QtCursorOf(cursor);
  for (HWND h : AllWindows()) {
    Window* w = FindWindowRecord(h);
    if (w && w->Client) w->Client->setCursor(shape);
  }
  return previous;
}

BOOL ClipCursor(const RECT* rect) {
  if (!rect) {
    clip.reset();
    return TRUE;
  }
  if (rect->right <= rect->left || rect->bottom <= rect->top) {
    clip.reset();
    return TRUE;
  }
  QPoint first(rect->left, rect->top), last(rect->right - 1, rect->bottom - 1);
  // A clip given in an emulated mode's coordinates holds on the real screen behind it.
  if (QApplication::instance()) {
    for (HWND h : AllWindows()) {
      Window* w = FindWindowRecord(h);
      if (!w || !EmulatesMode(*w) || !ModeRect(*w).contains(first)) continue;
      first = ModeToReal(*w, first);
      last = ModeToReal(*w, last);
      break;
    }
  }
  clip = QRect(first, last);
  if (QApplication::instance()) KeepCursorInsideClip(QCursor::pos());
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  if (!QApplication::instance()) {
    *point = POINT{0, 0};
    return FALSE;
  }
  QPoint p = QCursor::pos();
  if (const Window* w = EmulatingWindowAt(p)) p = RealToMode(*w, p);
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (!QApplication::instance()) return FALSE;
  QPoint p(x, y);
  for (HWND h : AllWindows()) {
    const Window* w = FindWindowRecord(h);
    if (w && EmulatesMode(*w) && ModeRect(*w).contains(p)) {
      p = ModeToReal(*w, p);
      break;
    }
  }
  if (clip) p = QPoint(std::clamp(x, clip->left(), clip->right()), std::clamp(y, clip->top(), clip->bottom()));
  QCursor::setPos(p);
  return TRUE;
}
