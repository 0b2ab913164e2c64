// The menu bar of a top-level window and the menu mode as Win32 users know it: Alt alone (or F10)
// highlights the bar, which then holds the keyboard (Left and Right move the highlight, Enter or
// Down opens the pop-up, a letter opens the pop-up it names, Esc or Alt leaves); Alt+letter opens
// that pop-up at once; Esc in a pop-up closes the menu and gives the keys back to the program.
// WM_ENTERMENULOOP and WM_EXITMENULOOP enclose the whole time the menu holds the keyboard, and the
// program's own loop waits meanwhile (the menu's loop keeps its windows painted).
#pragma once

#include <QMenuBar>

#include "windows.h"

class QKeyEvent;
class QStyleOptionMenuItem;

namespace qm::win32 {

struct Window;

class MenuBarWidget : public QMenuBar {
 public:
  MenuBarWidget(HWND window, QWidget* parent);
  // The item shown highlighted in menu mode with no pop-up open (null: none).
  void SetHighlight(QAction* action);
  QAction* Highlight() const { return highlight_; }

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  HWND window_;
  QAction* highlight_ = nullptr;
};

// Connects a pop-up of the bar to the menu loop of its window.
void TrackBarPopup(HWND window, QMenu* popup);
// SC_KEYMENU: letter 0 highlights the bar, a letter opens the pop-up with that mnemonic.
void EnterMenuMode(Window& window, int letter);
// A key for the window while its bar is highlighted: handled there (true) or the program's.
bool MenuModeKey(HWND window, QKeyEvent* event, bool press);
// Leaves the highlighted bar (a click elsewhere, the activation gone).
void LeaveMenuMode();
// While a menu holds the keyboard, the program's loop waits here, with its windows' messages
// dispatched as in any modal phase. Returns at once when no menu is open or nobody could end it.
void WaitOutMenuLoop();

}  // namespace qm::win32
