// The Qt widgets behind a top-level window: the window itself (frame, menu bar, sizing, state,
// close box) and its client area (input, painting of the presented frame).
#pragma once

#include <QWidget>

#include "windows.h"

namespace qm::win32 {

struct Window;

class TopLevelWidget : public QWidget {
 public:
  explicit TopLevelWidget(HWND window);
  HWND Handle() const { return window_; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND window_;
};

class ClientWidget : public QWidget {
 public:
  explicit ClientWidget(HWND window, QWidget* parent);
  HWND Handle() const { return window_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  HWND window_;
};

// Input translation (input_keys.cpp, input_mouse.cpp): from Qt events to our messages.
void TranslateKeyEvent(HWND window, QKeyEvent* event, bool press);
void TranslateMouseEvent(HWND window, QMouseEvent* event, UINT message);
void TranslateWheelEvent(HWND window, QWheelEvent* event);
// The virtual-key code of a Qt key (0 when it has none).
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// The set-1 scan code and extended flag of a virtual key.
int ScanCodeOf(int virtualKey, bool* extended);
// Whether the last Alt release came with no other key pressed since the Alt press (read once).
bool TakeAltTappedAlone();
// Forgets held keys (focus loss).
void ReleaseAllKeys();

}  // namespace qm::win32
