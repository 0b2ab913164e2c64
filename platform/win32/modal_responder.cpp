// The modal responder seam and the record of every modal phase.
#include <cstdio>

#include "internal/modal.h"

namespace qm::win32 {

namespace {

// Holds an empty responder until SetModalResponder installs one, and again after
// ClearModalResponder.
qm::seams::ModalResponder& responder() {
  static auto* r = new qm::seams::ModalResponder;
  return *r;
}

std::vector<qm::seams::ModalRecord>& log() {
  static auto* l = new std::vector<qm::seams::ModalRecord>;
  return *l;
}

const char* KindName(qm::seams::ModalKind kind) {
  switch (kind) {
    case qm::seams::ModalKind::MessageBox: return "message box";
    case qm::seams::ModalKind::Dialog: return "dialog";
    case qm::seams::ModalKind::FontDialog: return "font dialog";
    case qm::seams::ModalKind::PopupMenu: return "pop-up menu";
  }
  return "modal";
}

}  // namespace

const qm::seams::ModalResponder& Responder() { return responder(); }

// The returned index lets the caller fill in the answer once the phase has ended. Phases nested
// inside it append behind it, so the index still fits.
size_t RecordModal(const qm::seams::ModalRecord& record) {
  log().push_back(record);
  return log().size() - 1;
}

void SetModalAnswer(size_t index, INT_PTR answer) {
  // ClearModalLog may have emptied the log while a phase was running; an index past the end is
  // then ignored.
  if (index < log().size()) log()[index].Answer = answer;
}

void ReportUnanswered(const qm::seams::ModalRecord& record, const char* answer) {
  std::fprintf(stderr, "[%s, no one to answer] %s\n", KindName(record.Kind), record.Caption.c_str());
  if (!record.Text.empty()) std::fprintf(stderr, "%s\n", record.Text.c_str());
  // An empty item stands for a separator and is printed as dashes.
  for (const auto& item : record.Items) std::fprintf(stderr, "  %s\n", item.empty() ? "----" : item.c_str());
  std::fprintf(stderr, "[answered: %s]\n", answer);
  std::fflush(stderr);
}

}  // namespace qm::win32

namespace qm::seams {

void SetModalResponder(ModalResponder r) { qm::win32::responder() = std::move(r); }
void ClearModalResponder() { qm::win32::responder() = ModalResponder{}; }
// Returns a copy, so the caller's list does not change when further phases are recorded.
std::vector<ModalRecord> ModalLog() { return qm::win32::log(); }
void ClearModalLog() { qm::win32::log().clear(); }

}  // namespace qm::seams
