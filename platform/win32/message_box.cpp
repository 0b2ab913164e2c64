// MessageBoxA: a real message box with the caption, the text and its line breaks, the icon of the
// type and its buttons, run in a modal loop of its own that keeps dispatching our queue. Without a
// window system, or headless with no responder, the text goes to standard error and the box is
// answered as the user's Esc (or OK, for a box that has only OK) would answer it.
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstring>

#include "internal/modal.h"
#include "internal/qt_app.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

constexpr size_t kMaxText = 65535;

struct ButtonSet {
  int ids[3];
  int count;
  int escape;  // the answer to Esc and the close box; 0 when the box has no such answer
};

ButtonSet ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL, 0}, 2, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 3, 0};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, 3, IDCANCEL};
    case MB_YESNO: return {{IDYES, IDNO, 0}, 2, 0};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL, 0}, 2, IDCANCEL};
    default: return {{IDOK, 0, 0}, 1, IDOK};
  }
}

int DefaultButtonOf(UINT type, const ButtonSet& set) {
  const int index = static_cast<int>((type & MB_DEFMASK) >> 8);
  return set.ids[index < set.count ? index : 0];
}

QMessageBox::StandardButton QtButtonOf(int id) {
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

const char* AnswerName(int id) {
  static const char* names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  return id >= 1 && id <= 7 ? names[id] : "?";
}

}  // namespace

}  // namespace qm::win32

using namespace qm::win32;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  qm::seams::ModalRecord record;
  record.Kind = qm::seams::ModalKind::MessageBox;
  record.Text = text ? std::string(text, strnlen(text, kMaxText)) : std::string();
  record.Caption = caption ? std::string(caption, strnlen(caption, kMaxText)) : std::string("Error");
  record.Flags = type;
  const ButtonSet buttons = ButtonsOf(type);
  const int unattended = buttons.escape ? buttons.escape : DefaultButtonOf(type, buttons);

  const size_t logIndex = RecordModal(record);
  int answer = 0;
  DispatchPendingMessages();
  const auto& responder = Responder();
  if (responder.MessageBox) {
    answer = responder.MessageBox(record);
  } else if (!EnsureApplication() || Headless()) {
    ReportUnanswered(record, AnswerName(unattended));
    answer = unattended;
  } else {
    Window* ownerWindow = FindWindowRecord(TopLevelOf(owner));
    QMessageBox box(IconOf(type), QString::fromLatin1(record.Caption.c_str()), QString::fromLatin1(record.Text.c_str()),
                    QMessageBox::NoButton, ownerWindow ? ownerWindow->Widget.data() : nullptr);
    box.setTextFormat(Qt::PlainText);
    // Wide enough for the caption, which the window manager would otherwise cut short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      const int captionWidth = QFontMetrics(box.font()).horizontalAdvance(QString::fromLatin1(record.Caption.c_str())) + 120;
      grid->addItem(new QSpacerItem(std::min(captionWidth, 800), 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
    for (int i = 0; i < buttons.count; ++i) {
      QPushButton* b = box.addButton(QtButtonOf(buttons.ids[i]));
      if (buttons.ids[i] == DefaultButtonOf(type, buttons)) box.setDefaultButton(b);
      if (buttons.ids[i] == buttons.escape) box.setEscapeButton(b);
    }
    // A box without an owner leaves the program's windows usable, as on Win32.
    box.setWindowModality(ownerWindow ? Qt::WindowModal : Qt::NonModal);
    ShowUntilFinished(box);
    answer = unattended;
    if (QAbstractButton* clicked = box.clickedButton()) {
      for (int i = 0; i < buttons.count; ++i)
        if (box.button(QtButtonOf(buttons.ids[i])) == clicked) answer = buttons.ids[i];
    }
  }
  SetModalAnswer(logIndex, answer);
  return answer;
}
