// Template dialogs: DialogBoxParamA builds the dialog from its registered template (controls at
// their dialog-unit positions, measured with the dialog font), runs WM_INITDIALOG through the
// dialog procedure and then a modal loop of its own that keeps dispatching our queue to every
// window, until EndDialog. Enter is IDOK (or the focused / default push button), Esc and the
// close box IDCANCEL.
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "internal/dialog_widgets.h"
#include "internal/face_table.h"
#include "internal/modal.h"
#include "internal/qt_app.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

QFont DialogFont(const DialogData& data) {
  // "MS Shell Dlg" and the other dialog faces come from the face table, so a dialog has the same
  // base units, and so the same layout, on every machine.
  QFont font(FamilyForFace(QString::fromLatin1(data.FontName.c_str())));
  // Qt rejects point sizes of zero or less, so a template without a usable size gets 1.
  font.setPointSize(std::max(1, data.FontPointSize));
  return font;
}

// Dialog base units: the font's average character width (Win32's rounding) and its height.
QPoint BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int alphabet = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Rounds half the width of two letters: an alphabet 312 pixels wide gives 312 / 26 = 12, then
  // (12 + 1) / 2 = 6. Both units are at least 1, so a dialog never collapses to nothing.
  return QPoint(std::max(1, (alphabet / 26 + 1) / 2), std::max(1, metrics.height()));
}

// An ampersand is dropped and the character after it kept as it is: "&Name" gives "Name", "A && B"
// gives "A & B", and a lone one at the end stays.
std::string WithoutMnemonics(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}


// Looks to the dialog procedure like a click on the button with this id. It is sent even when the
// dialog has no such control, in which case lParam is null.
void SendCommand(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Messages whose answer is the dialog procedure's own result, not DWL_MSGRESULT.
bool ReturnsProcedureResult(UINT message) {
  return message == WM_INITDIALOG || message == WM_CTLCOLORDLG || (message >= 0x0132 && message <= 0x0138) ||
         message == WM_GETDLGCODE;
}

}  // namespace

DialogWidget::DialogWidget(HWND dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
  // Closing must not delete the widget; DialogBoxParamA reads the result first and then calls
  // DestroyWindow itself.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// QDialog::reject is not called, so Esc does not hide the dialog by itself: the dialog procedure
// decides by calling EndDialog.
void DialogWidget::reject() {
  if (FindWindowRecord(dialog_)) SendCommand(dialog_, IDCANCEL);
}

// Enter goes to the focused push button first, then to the default one, and only then becomes a
// plain IDOK. Focus on a radio button or combo box does not count, since only a QPushButton is
// looked for. Each click returns at once because its handler may have ended the dialog.
void DialogWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled()) {
      focused->click();
      return;
    }
    for (auto* button : findChildren<QPushButton*>())
      if (button->isDefault() && button->isEnabled()) {
        button->click();
        return;
      }
    SendCommand(dialog_, IDOK);
    return;
  }
  QDialog::keyPressEvent(event);
}

void DialogWidget::closeEvent(QCloseEvent* event) {
  // The event is refused so that Qt leaves the window open. SC_CLOSE becomes WM_CLOSE in
  // DefWindowProcA, and DefaultDialogProcedure turns that into IDCANCEL, unless the dialog
  // procedure handles one of them first.
  event->ignore();
  if (Window* w = FindWindowRecord(dialog_); w && !w->Destroying && !w->DialogEnded)
    SendMessageA(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The dialog procedure sees the message first, and the defaults below run only when it returns 0.
LRESULT DefaultDialogProcedure(Window& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND handle = dialog.Handle;
  if (dialog.DialogProcedure) {
    // Cleared for each message, so a handled message that sets no result answers 0 and not the
    // result of an earlier one.
    dialog.DialogMessageResult = 0;
    const INT_PTR handled = dialog.DialogProcedure(handle, message, wParam, lParam);
    // The procedure may have destroyed the dialog, so the record is looked up again and the dialog
    // reference is not used past this point.
    Window* d = FindWindowRecord(handle);
    if (handled) return ReturnsProcedureResult(message) || !d ? handled : d->DialogMessageResult;
    if (!d) return 0;
  }
  switch (message) {
    case WM_CLOSE:
      SendCommand(handle, IDCANCEL);
      return 0;
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
    case WM_GETMINMAXINFO:
      return 0;
    default:
      return DefWindowProcA(handle, message, wParam, lParam);
  }
}

}  // namespace qm::win32

using namespace qm::win32;

// Returns only when the dialog is over, with the value given to EndDialog, or -1 if it could not
// be built.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC procedure, LPARAM initParam) {
  const DialogData* data = FindDialogResource(instance, templateName);
  if (!data) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  if (parent && !FindWindowRecord(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  qm::seams::ModalRecord record;
  record.Kind = qm::seams::ModalKind::Dialog;
  record.Caption = data->Caption;
  // A template named by number keeps that number in the pointer value itself; a template named by
  // string is logged with 0.
  record.ResourceId = IS_INTRESOURCE(templateName) ? static_cast<int>(reinterpret_cast<uintptr_t>(templateName)) : 0;
  for (const auto& c : data->Controls) record.Items.push_back(c.Text);
  if (!EnsureApplication()) {
    ReportUnanswered(record, "failed: no window system");
    return -1;
  }
  // The entry is made before the dialog runs and its answer filled in at the end through this
  // index.
  const size_t logIndex = RecordModal(record);

  Window* w = NewWindowRecord(WindowKind::Dialog);
  const HWND handle = w->Handle;
  // Visibility is held back while the dialog is built; show() comes after the controls are in
  // place and WM_INITDIALOG has run.
  w->Style = data->Style & ~static_cast<DWORD>(WS_VISIBLE);
  w->ExStyle = data->ExStyle;
  w->Parent = parent;
  w->Instance = instance;
  w->Text = data->Caption;
  w->DialogProcedure = procedure;
  Window* owner = FindWindowRecord(TopLevelOf(parent));
  auto* widget = new DialogWidget(handle, owner ? owner->Widget.data() : nullptr);
  w->Widget = widget;
  widget->setWindowTitle(QString::fromLatin1(data->Caption.c_str()));
  widget->setWindowModality(Qt::ApplicationModal);
  const QFont font = DialogFont(*data);
  widget->setFont(font);
  w->DialogBaseUnits = BaseUnitsOf(font);
  const QPoint base = w->DialogBaseUnits;
  // With base units (6, 13), a template of 200 by 100 units becomes 300 by 163 pixels.
  widget->setFixedSize(MulDiv(data->Width, base.x(), 4), MulDiv(data->Height, base.y(), 8));
  ApplyTopLevelStyle(*w);
  // The record is fetched again after the style is applied, and building stops if it no longer
  // exists.
  if (!(w = FindWindowRecord(handle))) return -1;

  // Controls in template order, which is also the tab order; WS_GROUP starts a radio group.
  std::vector<HWND> controls;
  int group = 0;
  for (const auto& c : data->Controls) {
    // Counted before the control is created, so the WS_GROUP control is the first of its own
    // group: marked, unmarked, marked gives groups 1, 1, 2. Controls ahead of the first mark are
    // in group 0.
    if (c.Style & WS_GROUP) ++group;
    if (HWND control = CreateDialogControl(*w, c, group, base)) controls.push_back(control);
  }
  QWidget* previous = nullptr;
  HWND firstTabStop = nullptr;
  for (size_t i = 0; i < controls.size(); ++i) {
    Window* c = FindWindowRecord(controls[i]);
    if (!c || !c->Widget) continue;
    // Controls without WS_TABSTOP are linked into the order too, but their click-only focus policy
    // makes Tab pass over them.
    if (c->Widget->focusPolicy() != Qt::NoFocus) {
      if (previous) QWidget::setTabOrder(previous, c->Widget);
      previous = c->Widget;
      if (!firstTabStop && (c->Style & WS_TABSTOP)) firstTabStop = controls[i];
    }
    // A static text's mnemonic moves the focus to the next control that takes it.
    if (auto* label = qobject_cast<QLabel*>(c->Widget.data())) {
      QWidget* buddy = nullptr;
      // Other static texts and group boxes take no focus, so the search passes over them to the
      // next control that does.
      for (size_t j = i + 1; j < controls.size() && !buddy; ++j) {
        Window* next = FindWindowRecord(controls[j]);
        if (next && next->Widget && next->Widget->focusPolicy() != Qt::NoFocus) buddy = next->Widget;
      }
      if (buddy && !(c->Style & SS_NOPREFIX)) {
        label->setTextFormat(Qt::AutoText);
        label->setBuddy(buddy);
      } else if (!(c->Style & SS_NOPREFIX)) {
        // With no control to move to, the label stays plain text and would show the ampersands, so
        // they are removed here. SS_NOPREFIX texts keep theirs as written.
        label->setText(QString::fromLatin1(WithoutMnemonics(c->Text).c_str()));
      }
    }
  }

  // Placement: centred over the owner (or the screen), else at the template position.
  QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // A hidden or minimized owner gives no useful position, so the screen's area stays in use.
  if (owner && owner->Widget && owner->Widget->isVisible() && !owner->Widget->isMinimized()) area = owner->Widget->geometry();
  if (data->Style & DS_CENTER) {
    widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
  } else {
    widget->move(area.topLeft() + QPoint(MulDiv(data->X, base.x(), 4), MulDiv(data->Y, base.y(), 8)));
  }

  // The procedure can fill the controls here before anything is shown. It may also call EndDialog
  // already, in which case the block below is skipped and the dialog never appears.
  if (SendMessageA(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam) && firstTabStop) {
    if (Window* f = FindWindowRecord(firstTabStop); f && f->Widget) f->Widget->setFocus();
  }

  auto ended = [handle] {
    Window* d = FindWindowRecord(handle);
    return !d || d->DialogEnded;
  };
  auto cancelIfOpen = [handle, &ended] {
    if (!ended()) SendCommand(handle, IDCANCEL);
    if (!ended()) EndDialog(handle, IDCANCEL);  // a procedure that ignores Esc is still answered
  };
  if (!ended()) {
    // Messages posted during WM_INITDIALOG are handled before a responder or the user gets to the
    // dialog.
    DispatchPendingMessages();
    const auto& responder = Responder();
    // A registered responder acts in place of the user. Without one, a headless run cancels at
    // once because nobody could answer, and otherwise the modal loop waits for the user.
    if (responder.Dialog) {
      widget->show();
      responder.Dialog(handle, record);
      cancelIfOpen();
    } else if (Headless()) {
      ReportUnanswered(record, "Esc (IDCANCEL)");
      cancelIfOpen();
    } else {
      widget->show();
      widget->raise();
      widget->activateWindow();
      RunModalLoop(ended);
    }
  }
  // Stands when the dialog was destroyed while it ran and left no record to read a result from.
  INT_PTR result = IDCANCEL;
  if (Window* d = FindWindowRecord(handle)) {
    result = d->DialogResult;
    DestroyWindow(handle);
  }
  SetModalAnswer(logIndex, result);
  if (owner && owner->Widget && FindWindowRecord(owner->Handle)) owner->Widget->activateWindow();
  return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* d = FindWindowRecord(dialog);
  if (!d || d->Kind != WindowKind::Dialog) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only the first call sets the result. The dialog is just marked and hidden, so a procedure can
  // still use its handle and controls after this call; DialogBoxParamA destroys it later. Waking
  // the queue lets a waiting modal loop test its end condition again.
  if (!d->DialogEnded) {
    d->DialogEnded = true;
    d->DialogResult = result;
    if (d->Widget) d->Widget->hide();
    WakeQueue();
  }
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  if (!FindWindowRecord(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // When several controls share an id, the first in the order of ChildWindows is returned.
  for (HWND child : ChildWindows(dialog))
    if (Window* c = FindWindowRecord(child); c && static_cast<int>(c->Id) == id) return child;
  SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  Window* c = FindWindowRecord(control);
  return c && (c->Style & WS_CHILD) ? static_cast<int>(c->Id) : 0;
}

// A missing control gives 0, the same as a message answered with 0; GetDlgItem's last error tells
// them apart.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : 0;
}
