// The modal responder a user would be in the demo's life: OK to every box, the reference device
// in the device dialog, a serif face at 36 points in the font dialog.
#pragma once

#include <windows.h>

#include <string>

#include "framework/d3d_res.h"
#include "platform/win32/test_seams.h"

namespace qm::reliability {

inline void AnswerAsAUser() {
  qm::seams::ModalResponder responder;
  responder.MessageBox = [](const qm::seams::ModalRecord&) { return IDOK; };
  responder.Dialog = [](HWND dialog, const qm::seams::ModalRecord& record) {
    if (record.ResourceId != ResourceDeviceDialog) return;
    HWND devices = GetDlgItem(dialog, ControlDeviceList);
    const LRESULT count = SendMessageA(devices, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char name[64] = {};
      SendMessageA(devices, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
      if (std::string(name) == "REF") qm::seams::ChooseComboItem(devices, static_cast<int>(i));
    }
    qm::seams::ClickButton(GetDlgItem(dialog, IDOK));
  };
  responder.FontDialog = [](const qm::seams::ModalRecord&, qm::seams::FontChoice* choice) {
    choice->Face = "Liberation Serif";
    choice->PointSizeTenths = 360;
    return true;
  };
  qm::seams::SetModalResponder(responder);
}

}  // namespace qm::reliability
