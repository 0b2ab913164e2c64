// The menu bar's menu mode: the highlight drawn on the bar, the keys it takes, and the one menu
// loop (WM_ENTERMENULOOP ... WM_EXITMENULOOP) around the highlight and the pop-ups.
#include "internal/menu_bar.h"

#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// One GUI thread: at most one menu loop at a time.
struct MenuLoop {
  HWND Window = nullptr;    // whose menu holds the keyboard (null: none)
  bool Highlighted = false;  // the bar is highlighted with no pop-up open
  int SwallowRelease = 0;   // the release of the key that ended the highlight is not the program's
} loop;

MenuBarWidget* BarOf(HWND window) {
  Window* w = FindWindowRecord(window);
  return w ? dynamic_cast<MenuBarWidget*>(w->MenuBar.data()) : nullptr;
}

bool AnyPopupOpen(const QMenuBar* bar) {
  for (QAction* action : bar->actions())
    if (action->menu() && action->menu()->isVisible()) return true;
  return false;
}

void Begin(HWND window) {
  if (loop.Window == window) return;
  if (loop.Window) return;  // another window's menu: it ends first
  loop.Window = window;
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  if (FindWindowRecord(window)) SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(window)), 0);
}

void End() {
  const HWND window = loop.Window;
  if (!window) return;
  loop.Window = nullptr;
  loop.Highlighted = false;
  if (MenuBarWidget* bar = BarOf(window)) bar->SetHighlight(nullptr);
  // The keyboard goes back to the client area (Qt's own menu bar would keep it).
  if (Window* w = FindWindowRecord(window); w && w->Client && w->Widget && w->Widget->isActiveWindow())
    w->Client->setFocus(Qt::OtherFocusReason);
  if (FindWindowRecord(window)) SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  WakeQueue();
}

// After a pop-up closed: the loop ends unless another pop-up of the bar opened meanwhile (moving
// along the bar hides one and shows the next).
void EndSoonUnlessOpen(HWND window) {
  QTimer::singleShot(0, [window] {
    if (loop.Window != window || loop.Highlighted) return;
    MenuBarWidget* bar = BarOf(window);
    if (bar && AnyPopupOpen(bar)) return;
    End();
  });
}

QChar MnemonicOf(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return QChar();
}

QAction* ActionWithMnemonic(QMenuBar* bar, QChar letter) {
  for (QAction* action : bar->actions())
    if (action->isVisible() && !action->isSeparator() && MnemonicOf(action->text()) == letter.toUpper()) return action;
  return nullptr;
}

QList<QAction*> Items(QMenuBar* bar) {
  QList<QAction*> items;
  for (QAction* action : bar->actions())
    if (action->isVisible() && !action->isSeparator()) items << action;
  return items;
}

void OpenPopup(MenuBarWidget* bar, QAction* action) {
  loop.Highlighted = false;
  bar->SetHighlight(nullptr);
  bar->setActiveAction(action);
}

}  // namespace

MenuBarWidget::MenuBarWidget(HWND window, QWidget* parent) : QMenuBar(parent), window_(window) {
  setNativeMenuBar(false);
  setFocusPolicy(Qt::NoFocus);
}

void MenuBarWidget::SetHighlight(QAction* action) {
  if (highlight_ == action) return;
  highlight_ = action;
  update();
}

// Styles draw a bar item as highlighted when it is selected and pressed, as an open one is.
void MenuBarWidget::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenuBar::initStyleOption(option, action);
  if (action && action == highlight_) option->state |= QStyle::State_Selected | QStyle::State_Sunken | QStyle::State_HasFocus;
}

void TrackBarPopup(HWND window, QMenu* popup) {
  QObject::connect(popup, &QMenu::aboutToShow, [window] {
    if (MenuBarWidget* bar = BarOf(window)) bar->SetHighlight(nullptr);
    loop.Highlighted = false;
    Begin(window);
  });
  QObject::connect(popup, &QMenu::aboutToHide, [window] { EndSoonUnlessOpen(window); });
}

void EnterMenuMode(Window& w, int letter) {
  MenuBarWidget* bar = BarOf(w.Handle);
  if (!bar || bar->isHidden()) return;
  const QList<QAction*> items = Items(bar);
  if (items.isEmpty()) return;
  if (letter) {
    if (QAction* action = ActionWithMnemonic(bar, QChar(letter))) OpenPopup(bar, action);
    return;  // no such menu: nothing opens
  }
  const HWND handle = w.Handle;
  Begin(handle);
  if (loop.Window != handle) return;
  loop.Highlighted = true;
  bar->SetHighlight(items.first());
}

bool MenuModeKey(HWND window, QKeyEvent* event, bool press) {
  if (!press && loop.SwallowRelease && VirtualKeyOf(event->key(), event->modifiers()) == loop.SwallowRelease) {
    loop.SwallowRelease = 0;
    return true;
  }
  if (!loop.Highlighted || loop.Window != window) return false;
  if (!press) return true;  // the menu has the keyboard: no key reaches the program
  MenuBarWidget* bar = BarOf(window);
  const QList<QAction*> items = bar ? Items(bar) : QList<QAction*>();
  if (!bar || items.isEmpty()) {
    End();
    return true;
  }
  const int at = std::max<int>(0, static_cast<int>(items.indexOf(bar->Highlight())));
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Alt:
    case Qt::Key_F10:
      loop.SwallowRelease = VirtualKeyOf(event->key(), event->modifiers());
      End();
      return true;
    case Qt::Key_Left:
      bar->SetHighlight(items[(at + items.size() - 1) % items.size()]);
      return true;
    case Qt::Key_Right:
      bar->SetHighlight(items[(at + 1) % items.size()]);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
      OpenPopup(bar, items[at]);
      return true;
    default:
      break;
  }
  const QString text = event->text();
  if (!text.isEmpty() && text[0].isLetterOrNumber())
    if (QAction* action = ActionWithMnemonic(bar, text[0])) OpenPopup(bar, action);
  return true;  // a key the menu does not know stays with the menu
}

void LeaveMenuMode() {
  if (loop.Highlighted) End();
}

void WaitOutMenuLoop() {
  if (!loop.Window || Headless()) return;
  RunModalLoop([] { return loop.Window == nullptr || !FindWindowRecord(loop.Window); });
  if (loop.Window && !FindWindowRecord(loop.Window)) loop = MenuLoop{};
}

}  // namespace qm::win32
