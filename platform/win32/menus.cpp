// Menus: HMENU records built from the registered templates, the menu bar inside a top-level window
// (a QMenuBar above the client area, with WM_ENTERMENULOOP / WM_EXITMENULOOP around its pop-ups
// and the chosen item posted as WM_COMMAND), and TrackPopupMenuEx, synchronous, in a loop of its
// own that keeps dispatching our queue.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <cstring>
#include <map>

#include "internal/menu_bar.h"
#include "internal/modal.h"
#include "internal/resource_registry.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// Keeps each menu as a record in one table, keyed by the numeric value of its handle. An item
// refers to its pop-up by handle, so a menu is a tree of separate records. Templates enter through
// Build; AttachMenuBar and TrackPopupMenuEx turn the records into Qt menus with Fill, and the
// chosen id comes back through the callback handed to Fill. The Qt side is a snapshot that does
// not follow later changes to a record. A window and its bar's menu refer to each other through
// Menu and Owner, so both ends must change together.
struct MenuItemRecord {
  UINT Flags = 0;
  UINT Id = 0;
  std::string Text;
  HMENU Sub = nullptr;
};

struct MenuRecord {
  bool Popup = false;
  std::vector<MenuItemRecord> Items;
  // Set by AttachMenuBar on the bar's top menu, not on its sub-menus; DestroyMenu follows it back
  // to the window.
  HWND Owner = nullptr;
};

struct MenuTable {
  // Map nodes do not move, so a MenuRecord pointer survives the adding of other menus and dies
  // only with its own entry.
  std::map<uintptr_t, MenuRecord> menus;
  // Not wound back when a menu is freed, so a stale handle does not come to mean a newer menu.
  uintptr_t next = 1;
};

// Allocated on first use and never deleted, so it still exists while static objects are destroyed
// at exit.
MenuTable& table() {
  static auto* t = new MenuTable;
  return *t;
}

// Menu handles live in their own range, so a window handle is never mistaken for one.
constexpr uintptr_t kMenuHandleBase = uintptr_t(0x4D000000);

MenuRecord* Find(HMENU menu) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(menu);
  if (v < kMenuHandleBase) return nullptr;
  auto it = table().menus.find(v);
  return it == table().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup) {
  auto& t = table();
  // The first menu gets 0x4D000000 + (1 << 4) = 0x4D000010, the next 0x4D000020.
  const uintptr_t v = kMenuHandleBase + (t.next++ << 4);
  t.menus[v].Popup = popup;
  return reinterpret_cast<HMENU>(v);
}

// Recursive: each MF_POPUP node becomes a menu of its own, even when it has no children. The items
// gather in a local vector and move into the record once complete.
HMENU Build(const std::vector<MenuNode>& nodes, bool popup) {
  HMENU menu = NewMenu(popup);
  std::vector<MenuItemRecord> items;
  for (const auto& node : nodes) {
    MenuItemRecord item;
    item.Flags = node.Flags;
    item.Id = node.Id;
    item.Text = node.Text;
    if (node.Flags & MF_POPUP) item.Sub = Build(node.Items, true);
    items.push_back(std::move(item));
  }
  Find(menu)->Items = std::move(items);
  return menu;
}

// Frees the whole tree, so handles obtained from GetSubMenu die with the parent. An unknown handle
// is ignored.
void Free(HMENU menu) {
  MenuRecord* r = Find(menu);
  if (!r) return;
  // Erasing the record destroys its items, so the sub-menu handles are copied out first.
  std::vector<HMENU> subs;
  for (auto& item : r->Items)
    if (item.Sub) subs.push_back(item.Sub);
  table().menus.erase(reinterpret_cast<uintptr_t>(menu));
  for (HMENU sub : subs) Free(sub);
}

QString TextOf(const MenuItemRecord& item) { return QString::fromLatin1(item.Text.c_str()); }

// Fills a Qt menu from a menu record; chosen(id) runs when an item is triggered.
template <typename Chosen>
void Fill(QMenu* qmenu, HMENU menu, const Chosen& chosen) {
  MenuRecord* r = Find(menu);
  if (!r) return;
  for (const auto& item : r->Items) {
    if (item.Flags & MF_SEPARATOR) {
      qmenu->addSeparator();
      continue;
    }
    if (item.Sub) {
      QMenu* sub = qmenu->addMenu(TextOf(item));
      sub->setEnabled(!(item.Flags & (MF_GRAYED | MF_DISABLED)));
      // The same callback goes down the tree, so an item at any depth reports its id in the same
      // way.
      Fill(sub, item.Sub, chosen);
      continue;
    }
    QAction* action = qmenu->addAction(TextOf(item));
    action->setEnabled(!(item.Flags & (MF_GRAYED | MF_DISABLED)));
    if (item.Flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    const UINT id = item.Id;
    // Both are captured by value, because the connection outlives this call and may outlive the
    // record.
    QObject::connect(action, &QAction::triggered, [chosen, id] { chosen(id); });
  }
}

// Items and ItemIds stay parallel, with one entry for each item of this level. A separator gives
// an empty text and id 0, a pop-up its text and id 0.
void Describe(HMENU menu, qm::seams::ModalRecord* record) {
  MenuRecord* r = Find(menu);
  if (!r) return;
  for (const auto& item : r->Items) {
    record->Items.push_back((item.Flags & MF_SEPARATOR) ? std::string() : item.Text);
    record->ItemIds.push_back((item.Flags & (MF_SEPARATOR | MF_POPUP)) ? 0 : item.Id);
  }
}

bool HasItem(HMENU menu, UINT id) {
  MenuRecord* r = Find(menu);
  if (!r) return false;
  for (const auto& item : r->Items) {
    if (item.Sub && HasItem(item.Sub, id)) return true;
    if (!(item.Flags & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED)) && item.Id == id) return true;
  }
  return false;
}

}  // namespace

bool IsMenuHandle(HMENU menu) { return Find(menu) != nullptr; }

void NoteMenuOwner(HMENU menu, HWND window) {
  if (MenuRecord* r = Find(menu)) r->Owner = window;
}

// Sub-menus count too: a bar with three plain pop-ups makes four.
size_t LiveMenuCountImpl() { return table().menus.size(); }

void AttachMenuBar(Window& w, HMENU menu) {
  QWidget* top = w.Widget;
  if (!top) return;
  if (w.MenuBar) {
    w.MenuBar->hide();
    // The bar may be further up the call stack, as when its pop-up sends WM_ENTERMENULOOP and the
    // program answers with SetMenu. Deletion therefore waits for the event loop, and hiding takes
    // it off the screen now.
    w.MenuBar->deleteLater();
    w.MenuBar = nullptr;
  }
  // The replaced menu is only disowned, not freed; its handle stays valid.
  if (w.Menu && w.Menu != menu) NoteMenuOwner(w.Menu, nullptr);
  w.Menu = menu;
  if (menu && Find(menu)) {
    NoteMenuOwner(menu, w.Handle);
    auto* bar = new MenuBarWidget(w.Handle, top);
    const HWND handle = w.Handle;
    // Captures the handle rather than the Window, which may be gone when an item is chosen.
    auto post = [handle](UINT id) { PostToQueue(handle, WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    for (const auto& item : Find(menu)->Items) {
      if (item.Sub) {
        QMenu* popup = bar->addMenu(TextOf(item));
        Fill(popup, item.Sub, post);
        // The menu loop: the program pauses while the menu holds the keyboard.
        TrackBarPopup(handle, popup);
      } else if (!(item.Flags & MF_SEPARATOR)) {
        QAction* action = bar->addAction(TextOf(item));
        const UINT id = item.Id;
        QObject::connect(action, &QAction::triggered, [post, id] { post(id); });
      }
    }
    w.MenuBar = bar;
    bar->show();
  }
  // Also reached with a null menu, since taking a bar away changes the layout as well.
  LayoutTopLevel(w);
  ReportGeometry(w, false);
}

}  // namespace qm::win32

using namespace qm::win32;

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  const auto* nodes = FindMenuResource(instance, name);
  if (!nodes) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Each call builds a new tree, so loading one name twice gives two independent menus.
  return Build(*nodes, false);
}

HMENU GetMenu(HWND window) {
  Window* w = FindWindowRecord(window);
  return w && w->Kind == WindowKind::TopLevel ? w->Menu : nullptr;
}

BOOL SetMenu(HWND window, HMENU menu) {
  Window* w = FindWindowRecord(window);
  if (!w || w->Kind != WindowKind::TopLevel) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Null is accepted and removes the bar. Both checks come before any change, so a failed call
  // leaves the window as it was.
  if (menu && !Find(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  NoteProgramGeometryChange(*w);
  AttachMenuBar(*w, menu);
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  MenuRecord* r = Find(menu);
  if (!r) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // A menu destroyed while a window shows it leaves the window without one. As on Win32 the frame
  // is not recomputed for it: the client area keeps its size and place (no WM_SIZE, which would
  // make a closing application active again) until the window's frame next changes.
  if (Window* owner = FindWindowRecord(r->Owner); owner && owner->Menu == menu) {
    // Cleared before Free, or GetMenu would go on returning a dead handle.
    owner->Menu = nullptr;
    if (owner->MenuBar) {
      owner->MenuBar->hide();
      owner->MenuBar->deleteLater();
      owner->MenuBar = nullptr;
    }
  }
  Free(menu);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuRecord* r = Find(menu);
  if (!r || position < 0 || static_cast<size_t>(position) >= r->Items.size()) return nullptr;
  return r->Items[static_cast<size_t>(position)].Sub;
}

// An unknown menu gives -1, which keeps it apart from an empty one, 0.
int GetMenuItemCount(HMENU menu) {
  MenuRecord* r = Find(menu);
  return r ? static_cast<int>(r->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuRecord* r = Find(menu);
  if (!r || position < 0 || static_cast<size_t>(position) >= r->Items.size()) return static_cast<UINT>(-1);
  const auto& item = r->Items[static_cast<size_t>(position)];
  return item.Sub ? static_cast<UINT>(-1) : item.Id;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int bufferSize, UINT flags) {
  MenuRecord* r = Find(menu);
  if (!r) return 0;
  const MenuItemRecord* found = nullptr;
  if (flags & MF_BYPOSITION) {
    if (item < r->Items.size()) found = &r->Items[item];
  } else {
    // Pop-ups and separators are passed over by id and can be found only by position. If an id
    // repeats, the last match wins.
    for (const auto& i : r->Items)
      if (!i.Sub && !(i.Flags & MF_SEPARATOR) && i.Id == item) found = &i;
  }
  if (!found) return 0;
  if (!buffer || bufferSize <= 0) return static_cast<int>(found->Text.size());
  // One byte is kept for the terminator: "Options" into 5 bytes copies "Opti" and returns 4.
  const size_t n = std::min(found->Text.size(), static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, found->Text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND window, LPTPMPARAMS) {
  MenuRecord* r = Find(menu);
  Window* w = FindWindowRecord(window);
  if (!r || !w) {
    SetLastError(!r ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  qm::seams::ModalRecord record;
  record.Kind = qm::seams::ModalKind::PopupMenu;
  record.Flags = flags;
  record.X = x;
  record.Y = y;
  Describe(menu, &record);
  const size_t logIndex = RecordModal(record);

  SendMessageA(window, WM_ENTERMENULOOP, TRUE, 0);
  SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  UINT chosen = 0;
  DispatchPendingMessages();
  const auto& responder = Responder();
  if (responder.PopupMenu) {
    chosen = responder.PopupMenu(record);
    // An id the menu does not offer, or offers only grayed or disabled, counts as a dismissal.
    if (chosen && !HasItem(menu, chosen)) chosen = 0;
  } else if (Headless() || !QApplication::instance()) {
    ReportUnanswered(record, "none (Esc)");
  } else {
    QMenu popup;
    bool closed = false;
    // The reference holds because chosen is declared outside this block and outlives the pop-up.
    Fill(&popup, menu, [&chosen](UINT id) { chosen = id; });
    QObject::connect(&popup, &QMenu::aboutToHide, [&closed] {
      closed = true;
      WakeQueue();
    });
    QPoint at(x, y);
    // Measured after Fill, as the size depends on the items. With x 500 and a width of 120, right
    // alignment starts at 380 and centring at 440.
    const QSize size = popup.sizeHint();
    if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
    // Returns at once, so the loop below is what makes the call synchronous.
    popup.popup(at);
    RunModalLoop([&closed] { return closed; });
    // A triggered action reports after the menu has hidden.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  SetModalAnswer(logIndex, chosen);
  // Looked up again because a handler may have destroyed the window meanwhile; w must not be used
  // from here on.
  if (FindWindowRecord(window)) SendMessageA(window, WM_EXITMENULOOP, TRUE, 0);
  // The caller gets the id itself, 0 for no choice, and no WM_COMMAND is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && FindWindowRecord(window) && !(flags & TPM_NONOTIFY)) PostToQueue(window, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}
