// The modal responder as the modal phases see it, and the log of what they showed.
#pragma once

#include "test_seams.h"

class QDialog;

namespace qm::win32 {

// Shows a Qt dialog (a message box, the font dialog) and runs the modal loop until the dialog
// finishes, so the program's windows keep being painted meanwhile.
void ShowUntilFinished(QDialog& dialog);

const qm::seams::ModalResponder& Responder();
// Appends to the log; returns the record's index so the answer can be filled in later.
size_t RecordModal(const qm::seams::ModalRecord& record);
void SetModalAnswer(size_t index, INT_PTR answer);
// Headless and unanswered: what the phase would have shown, on standard error.
void ReportUnanswered(const qm::seams::ModalRecord& record, const char* answer);

}  // namespace qm::win32
