// Running a Qt dialog as one of the window system's modal phases.
#include <QDialog>

#include "internal/modal.h"
#include "internal/window_system.h"

namespace qm::win32 {

void ShowUntilFinished(QDialog& dialog) {
  bool finished = false;
  // The wake-up lets a loop that waits for messages see that the dialog has finished.
  QObject::connect(&dialog, &QDialog::finished, [&finished] {
    finished = true;
    WakeQueue();
  });
  dialog.show();
  RunModalLoop([&finished] { return finished; });
}

}  // namespace qm::win32
