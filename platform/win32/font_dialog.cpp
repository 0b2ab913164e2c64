// ChooseFontA: Qt's font dialog, opened on the LOGFONTA it is given and answering face, height
// (negative: character height in pixels at the screen's logical DPI), weight, italic and the size
// in tenths of a point. It runs in a modal loop of its own that keeps dispatching our queue.
#include <QApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QScreen>
#include <cmath>
#include <cstring>

#include "internal/face_table.h"
#include "internal/modal.h"
#include "internal/qt_app.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

DWORD lastError = 0;

// The 32-bit layout's size, which callers written for Win32 put in lStructSize.
constexpr DWORD kWin32StructSize = 60;

int LogicalDpi() {
  if (!QApplication::instance() || !QGuiApplication::primaryScreen()) return 96;
  return std::max(1, static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY())));
}

std::string FaceOf(const LOGFONTA& font) { return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)); }

void WriteChoice(CHOOSEFONTA* cf, const qm::seams::FontChoice& choice, int dpi) {
  LOGFONTA& font = *cf->lpLogFont;
  std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
  std::strncpy(font.lfFaceName, choice.Face.c_str(), LF_FACESIZE - 1);
  const int tenths = std::clamp(choice.PointSizeTenths, 1, 100000);
  font.lfHeight = -MulDiv(tenths, dpi, 720);
  font.lfWidth = 0;
  font.lfWeight = std::clamp(choice.Weight, 0, 1000);
  font.lfItalic = choice.Italic ? 1 : 0;
  cf->iPointSize = tenths;
  WORD type = SCREEN_FONTTYPE;
  type |= choice.Weight >= 600 ? BOLD_FONTTYPE : REGULAR_FONTTYPE;
  if (choice.Italic) type |= ITALIC_FONTTYPE;
  cf->nFontType = type;
}

}  // namespace

}  // namespace qm::win32

using namespace qm::win32;

DWORD CommDlgExtendedError() { return lastError; }

BOOL ChooseFontA(LPCHOOSEFONTA cf) {
  lastError = 0;
  if (!cf) return FALSE;
  if (cf->lStructSize != kWin32StructSize && cf->lStructSize != sizeof(CHOOSEFONTA)) {
    lastError = 0x0001;  // CDERR_STRUCTSIZE
    return FALSE;
  }
  if (!cf->lpLogFont) {
    lastError = 0x0002;  // CDERR_INITIALIZATION
    return FALSE;
  }
  const bool haveWindowSystem = EnsureApplication();
  const int dpi = LogicalDpi();
  qm::seams::FontChoice initial;
  initial.Face = "Arial";
  initial.PointSizeTenths = 100;
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
    const LOGFONTA& font = *cf->lpLogFont;
    if (!FaceOf(font).empty()) initial.Face = FaceOf(font);
    const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    if (height > 0) initial.PointSizeTenths = MulDiv(height, 720, dpi);
    initial.Weight = font.lfWeight ? static_cast<int>(font.lfWeight) : 400;
    initial.Italic = font.lfItalic != 0;
  }
  qm::seams::ModalRecord record;
  record.Kind = qm::seams::ModalKind::FontDialog;
  record.Caption = "Font";
  record.Text = initial.Face;
  record.PointSizeTenths = initial.PointSizeTenths;
  record.Flags = cf->Flags;
  const size_t logIndex = RecordModal(record);

  qm::seams::FontChoice choice = initial;
  bool chosen = false;
  DispatchPendingMessages();
  const auto& responder = Responder();
  if (responder.FontDialog) {
    chosen = responder.FontDialog(record, &choice) && !choice.Face.empty();
  } else if (!haveWindowSystem || Headless()) {
    ReportUnanswered(record, "Cancel");
  } else {
    // A face of the face table ("Arial") opens on the family that text is drawn with; any other
    // face the system knows only as an alias opens on the font it resolves to.
    QFont start(FamilyForFace(QString::fromLatin1(initial.Face.c_str())));
    if (!QFontDatabase::families().contains(start.family(), Qt::CaseInsensitive)) start.setFamily(QFontInfo(start).family());
    start.setPointSizeF(initial.PointSizeTenths / 10.0);
    start.setWeight(static_cast<QFont::Weight>(std::clamp(initial.Weight, 1, 1000)));
    start.setItalic(initial.Italic);
    Window* owner = FindWindowRecord(TopLevelOf(cf->hwndOwner));
    QFontDialog dialog(start, owner ? owner->Widget.data() : nullptr);
    dialog.setWindowModality(Qt::ApplicationModal);
    ShowUntilFinished(dialog);
    if (dialog.result() == QDialog::Accepted) {
      const QFont font = dialog.selectedFont();
      choice.Face = font.family().toLatin1().toStdString();
      double points = font.pointSizeF();
      if (points <= 0 && font.pixelSize() > 0) points = font.pixelSize() * 72.0 / dpi;
      choice.PointSizeTenths = static_cast<int>(std::lround(points * 10.0));
      choice.Weight = static_cast<int>(font.weight());
      choice.Italic = font.italic();
      chosen = !choice.Face.empty();
    }
  }
  if (chosen) WriteChoice(cf, choice, dpi);
  SetModalAnswer(logIndex, chosen ? TRUE : FALSE);
  return chosen ? TRUE : FALSE;
}
