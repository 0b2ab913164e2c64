// The Qt widgets of template dialogs and their controls.
#pragma once

#include <QDialog>
#include <QRadioButton>

#include "internal/resource_registry.h"
#include "windows.h"

namespace qm::win32 {

struct Window;

// The dialog frame: Enter, Esc and the close box become the commands a Win32 dialog sends.
class DialogWidget : public QDialog {
 public:
  DialogWidget(HWND dialog, QWidget* owner);
  HWND Handle() const { return dialog_; }
  void reject() override;
  void accept() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  HWND dialog_;
};

// A radio button that a click only ever checks (Win32's auto radio buttons), the group handled by us.
class DialogRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override { setChecked(true); }
};

// Makes the control's widget and record, as a child of the dialog; null for a bad control.
HWND CreateDialogControl(Window& dialog, const DialogControlData& control, int radioGroup, QPoint baseUnits);

}  // namespace qm::win32
