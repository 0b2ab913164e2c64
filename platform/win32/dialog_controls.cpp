// The dialog controls: buttons (push, default push, auto radio, check box, group box), static
// texts and combo boxes, on Qt widgets. Their window procedure answers the control messages
// (BM_*, CB_*, WM_SETTEXT ...), and user actions reach the dialog procedure as WM_COMMAND
// notifications (BN_CLICKED; CBN_SELCHANGE then CBN_SELENDOK).
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <cstring>

#include "internal/dialog_widgets.h"
#include "internal/window_system.h"
#include "test_seams.h"

namespace qm::win32 {

namespace {

// Caps how far a caller's string is read, both for combo items and for WM_SETTEXT on a control;
// longer text is cut at 1024 bytes.
constexpr size_t kMaxItemText = 1024;

// One dialog unit is a quarter of the base width across and an eighth of the base height down.
// With base units (6, 13), a 50 by 14 unit button becomes MulDiv(50, 6, 4) = 75 by MulDiv(14, 13,
// 8) = 23 pixels, since MulDiv rounds 22.75 to the nearest.
int DialogX(int units, QPoint base) { return MulDiv(units, base.x(), 4); }
int DialogY(int units, QPoint base) { return MulDiv(units, base.y(), 8); }

QString Latin1(const std::string& s) { return QString::fromLatin1(s.c_str()); }

// Both records are looked up on every call, because an earlier notification may have destroyed the
// control or its dialog. The id travels in the low word of wParam and the code in the high word.
void Notify(HWND control, WORD code) {
  Window* c = FindWindowRecord(control);
  if (!c || !FindWindowRecord(c->Parent)) return;
  SendMessageA(c->Parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c->Id), code), reinterpret_cast<LPARAM>(control));
}

// A user's click on an auto radio button unchecks the others of its group.
void CheckRadioInGroup(HWND control) {
  Window* c = FindWindowRecord(control);
  if (!c) return;
  for (HWND sibling : ChildWindows(c->Parent)) {
    Window* s = FindWindowRecord(sibling);
    // RadioGroup was fixed at creation from the template's WS_GROUP marks, so buttons of another
    // group in the same dialog keep their state.
    if (!s || sibling == control || s->Control != ControlKind::RadioButton || s->RadioGroup != c->RadioGroup) continue;
    if ((s->Style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(s->Widget.data())) b->setChecked(false);
  }
  // A click on a checked button toggles it off when auto-exclusion is disabled, so the clicked
  // button is set again here. setChecked does not emit clicked, so this cannot start another round
  // of notifications.
  if (auto* b = qobject_cast<QAbstractButton*>(c->Widget.data())) b->setChecked(true);
}

// A size of 0 means the message carries no buffer length: the whole text is copied and the buffer
// must have room for it plus the terminator. With size 4, "Hello" is cut to "Hel" and 3 is
// returned.
LRESULT CopyOut(const std::string& text, LPARAM buffer, size_t size) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out) return CB_ERR;
  const size_t n = std::min(text.size(), size ? size - 1 : text.size());
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

// The pointer must not be null; the combo cases test lParam before they call this.
std::string ItemText(LPARAM text) {
  const char* s = reinterpret_cast<const char*>(text);
  return std::string(s, strnlen(s, kMaxItemText));
}

// ItemData runs parallel to the combo's rows, so a case that adds or removes a row must change
// both at the same index, or later item data answers for the wrong row.
LRESULT ComboProcedure(Window& c, QComboBox* combo, UINT message, WPARAM wParam, LPARAM lParam) {
  const int count = combo->count();
  const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  // The sign is tested on the full-width value, so the customary -1 is invalid rather than a large
  // index.
  const bool valid = static_cast<INT_PTR>(wParam) >= 0 && index < count;
  QSignalBlocker quiet(combo);  // the program's own changes notify nobody
  switch (message) {
    case CB_ADDSTRING:
      if (!lParam) return CB_ERR;
      combo->addItem(Latin1(ItemText(lParam)));
      c.ItemData.push_back(0);
      // The new row's index, from a fresh count because the one above was taken before the row was
      // added.
      return combo->count() - 1;
    case CB_INSERTSTRING: {
      if (!lParam) return CB_ERR;
      // A negative index appends, and so does an index equal to the count. With 3 rows, -1 and 3
      // both insert at 3, while 4 is refused.
      const int at = static_cast<INT_PTR>(wParam) < 0 ? count : index;
      if (at > count) return CB_ERR;
      combo->insertItem(at, Latin1(ItemText(lParam)));
      c.ItemData.insert(c.ItemData.begin() + at, 0);
      return at;
    }
    case CB_DELETESTRING:
      if (!valid) return CB_ERR;
      combo->removeItem(index);
      c.ItemData.erase(c.ItemData.begin() + index);
      return combo->count();
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_SETCURSEL:
      // An index out of range, -1 included, clears the selection and still answers CB_ERR.
      combo->setCurrentIndex(valid ? index : -1);
      return valid ? index : CB_ERR;
    case CB_RESETCONTENT:
      combo->clear();
      c.ItemData.clear();
      return CB_OKAY;
    case CB_GETITEMDATA:
      return valid ? c.ItemData[static_cast<size_t>(index)] : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid) return CB_ERR;
      c.ItemData[static_cast<size_t>(index)] = lParam;
      return CB_OKAY;
    case CB_GETLBTEXTLEN:
      return valid ? combo->itemText(index).size() : CB_ERR;
    case CB_GETLBTEXT:
      if (!valid) return CB_ERR;
      return CopyOut(combo->itemText(index).toLatin1().toStdString(), lParam, 0);
    case CB_FINDSTRINGEXACT: {
      if (!lParam) return CB_ERR;
      const QString wanted = Latin1(ItemText(lParam));
      // The search starts after the given row and wraps round, so that row is tried last. With 4
      // rows and wParam 2 the order is 3, 0, 1, 2; a negative wParam starts at row 0.
      const int start = static_cast<INT_PTR>(wParam) < 0 ? 0 : index + 1;
      for (int i = 0; i < count; ++i) {
        const int at = (start + i) % std::max(1, count);
        if (combo->itemText(at).compare(wanted, Qt::CaseInsensitive) == 0) return at;
      }
      return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) combo->showPopup(); else combo->hidePopup();
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return combo->view() && combo->view()->isVisible();
    default:
      return DefWindowProcA(c.Handle, message, wParam, lParam);
  }
}

}  // namespace

// WM_SETTEXT is handled first for all kinds of control; after that a combo box has its own
// procedure, and whatever neither answers goes to DefWindowProcA.
LRESULT ControlProcedure(Window& c, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* widget = c.Widget;
  if (!widget) return 0;
  if (message == WM_SETTEXT) {
    const char* text = reinterpret_cast<const char*>(lParam);
    // DefWindowProcA answers WM_GETTEXT and WM_GETTEXTLENGTH from this field, so it is set along
    // with the widget. A null pointer means empty text.
    c.Text = text ? std::string(text, strnlen(text, kMaxItemText)) : std::string();
    const QString t = Latin1(c.Text);
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(widget)) g->setTitle(t);
    else if (auto* l = qobject_cast<QLabel*>(widget)) l->setText(t);
    else if (auto* cb = qobject_cast<QComboBox*>(widget); cb && cb->isEditable()) cb->setEditText(t);
    return TRUE;
  }
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return ComboProcedure(c, combo, message, wParam, lParam);
  auto* button = qobject_cast<QAbstractButton*>(widget);
  switch (message) {
    case BM_GETCHECK:
      return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      if (button && button->isCheckable()) {
        QSignalBlocker quiet(button);
        // Only this button changes: setting a radio button from the program does not clear the
        // rest of its group, which happens in CheckRadioInGroup on a click.
        button->setChecked(wParam == BST_CHECKED);
      }
      return 0;
    case BM_GETSTATE:
      if (!button) return 0;
      return (button->isCheckable() && button->isChecked() ? BST_CHECKED : 0) | (button->isDown() ? BST_PUSHED : 0) |
             (button->hasFocus() ? BST_FOCUS : 0);
    case BM_CLICK:
      // click() emits the same signal as a user's click, so the group update and BN_CLICKED follow
      // from the handlers connected in CreateDialogControl.
      if (button && button->isEnabled()) button->click();
      return 0;
    default:
      return DefWindowProcA(c.Handle, message, wParam, lParam);
  }
}

HWND CreateDialogControl(Window& dialog, const DialogControlData& t, int radioGroup, QPoint base) {
  QWidget* parent = dialog.Widget;
  if (!parent) return nullptr;
  Window* c = NewWindowRecord(WindowKind::Control);
  // The signal handlers below capture the handle, not the record pointer, so a signal that arrives
  // after the record is gone finds nothing instead of a dangling pointer.
  const HWND handle = c->Handle;
  c->Parent = dialog.Handle;
  c->Style = t.Style | WS_CHILD | WS_VISIBLE;
  c->ExStyle = t.ExStyle;
  c->Id = t.Id;
  c->Text = t.Text;
  c->Instance = dialog.Instance;
  c->RadioGroup = radioGroup;
  const QString text = Latin1(t.Text);
  const QRect geometry(DialogX(t.X, base), DialogY(t.Y, base), DialogX(t.Width, base), DialogY(t.Height, base));
  QWidget* widget = nullptr;

  if (t.ClassName == "BUTTON") {
    const DWORD type = t.Style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) {
      c->Control = ControlKind::GroupBox;
      widget = new QGroupBox(text, parent);
    } else if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) {
      c->Control = ControlKind::RadioButton;
      auto* radio = new DialogRadioButton(text, parent);
      // Qt would otherwise make all radio buttons under one parent exclusive, ignoring the
      // template's groups; CheckRadioInGroup does this per RadioGroup instead.
      radio->setAutoExclusive(false);
      QObject::connect(radio, &QAbstractButton::clicked, [handle, type] {
        // The group is updated before the notification, so the dialog procedure already reads the
        // new state while it handles BN_CLICKED.
        if (type == BS_AUTORADIOBUTTON) CheckRadioInGroup(handle);
        Notify(handle, BN_CLICKED);
      });
      widget = radio;
    } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
      c->Control = ControlKind::CheckBox;
      auto* box = new QCheckBox(text, parent);
      QObject::connect(box, &QAbstractButton::clicked, [handle] { Notify(handle, BN_CLICKED); });
      widget = box;
    } else {
      c->Control = ControlKind::PushButton;
      auto* push = new QPushButton(text, parent);
      // Qt turns this on for buttons inside a QDialog and then lets the default follow the focus;
      // here the default stays with the BS_DEFPUSHBUTTON button.
      push->setAutoDefault(false);
      push->setDefault(type == BS_DEFPUSHBUTTON);
      QObject::connect(push, &QAbstractButton::clicked, [handle] { Notify(handle, BN_CLICKED); });
      widget = push;
    }
  } else if (t.ClassName == "STATIC") {
    c->Control = ControlKind::Static;
    auto* label = new QLabel(text, parent);
    Qt::Alignment align = Qt::AlignLeft;
    if ((t.Style & SS_TYPEMASK) == SS_CENTER) align = Qt::AlignHCenter;
    if ((t.Style & SS_TYPEMASK) == SS_RIGHT) align = Qt::AlignRight;
    align |= (t.Style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(align);
    label->setTextFormat(Qt::PlainText);
    // SS_LEFT, SS_CENTER and SS_RIGHT are the three lowest types and wrap; SS_LEFTNOWORDWRAP lies
    // above them and stays on one line.
    label->setWordWrap((t.Style & SS_TYPEMASK) <= SS_RIGHT);
    widget = label;
  } else if (t.ClassName == "COMBOBOX") {
    c->Control = ControlKind::ComboBox;
    auto* combo = new QComboBox(parent);
    combo->setEditable((t.Style & 0x3) == CBS_DROPDOWN || (t.Style & 0x3) == CBS_SIMPLE);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so CB_SETCURSEL sends no
    // notification.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), [handle](int) {
      Notify(handle, CBN_SELCHANGE);
      Notify(handle, CBN_SELENDOK);
    });
    widget = combo;
  } else {
    // The record was made before the class was checked, so it has to be dropped here; the caller
    // leaves a null control out of its list.
    ForgetWindowRecord(handle);
    return nullptr;
  }

  c->Widget = widget;
  if (c->Control == ControlKind::ComboBox) {
    // The template's height includes the dropped list; the box itself is one line high.
    auto* combo = static_cast<QComboBox*>(widget);
    const int lineHeight = combo->sizeHint().height();
    combo->setGeometry(geometry.x(), geometry.y(), geometry.width(), lineHeight);
    const int rowHeight = std::max(1, combo->fontMetrics().height() + 2);
    // With a template height of 100 pixels, a line of 22 and rows of 17, the list shows (100 - 22)
    // / 17 = 4 rows; it never goes below one.
    combo->setMaxVisibleItems(std::max(1, (geometry.height() - lineHeight) / rowHeight));
  } else {
    widget->setGeometry(geometry);
  }
  const bool tabStop = (t.Style & WS_TABSTOP) != 0;
  if (c->Control == ControlKind::Static || c->Control == ControlKind::GroupBox)
    widget->setFocusPolicy(Qt::NoFocus);
  else
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  widget->setEnabled(!(t.Style & WS_DISABLED));
  widget->show();
  return handle;
}

}  // namespace qm::win32

namespace qm::seams {

using namespace qm::win32;

// setCurrentIndex alone does not emit activated, so it is emitted by hand to send the same
// notifications as a user's choice, even when the index was already current.
bool ChooseComboItem(HWND control, int index) {
  Window* c = FindWindowRecord(control);
  auto* combo = c ? qobject_cast<QComboBox*>(c->Widget.data()) : nullptr;
  if (!combo || index < 0 || index >= combo->count() || !combo->isEnabled()) return false;
  combo->setCurrentIndex(index);
  emit combo->activated(index);
  return true;
}

bool ClickButton(HWND control) {
  Window* c = FindWindowRecord(control);
  auto* button = c ? qobject_cast<QAbstractButton*>(c->Widget.data()) : nullptr;
  if (!button || !button->isEnabled()) return false;
  // The handlers run inside this call and may end the dialog, so the button is not touched
  // afterwards.
  button->click();
  return true;
}

}  // namespace qm::seams
