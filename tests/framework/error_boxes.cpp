// The error boxes through the platform's modal responder.
#include "tests/framework/error_boxes.h"

#include "platform/win32/test_seams.h"

namespace qm::testing {

// Installs a responder that answers each message box with OK, and reads the boxes back from the
// platform's modal log, which Start, Stop and Clear all empty.
void ErrorBoxes::Start() {
  qm::seams::ModalResponder responder;
  responder.MessageBox = [](const qm::seams::ModalRecord&) { return IDOK; };
  qm::seams::SetModalResponder(responder);
  qm::seams::ClearModalLog();
}

void ErrorBoxes::Stop() {
  qm::seams::ClearModalResponder();
  qm::seams::ClearModalLog();
}

void ErrorBoxes::Clear() { qm::seams::ClearModalLog(); }

std::vector<ShownBox> ErrorBoxes::Shown() const {
  std::vector<ShownBox> boxes;
  for (const qm::seams::ModalRecord& record : qm::seams::ModalLog()) {
    // The log can hold other kinds of modal phase, which are not boxes.
    if (record.Kind != qm::seams::ModalKind::MessageBox) continue;
    boxes.push_back({record.Text, record.Caption, record.Flags & MB_ICONMASK, record.Flags & MB_TYPEMASK});
  }
  return boxes;
}

}  // namespace qm::testing
