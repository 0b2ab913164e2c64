// The message boxes a test saw, answered through the platform's modal responder, and the texts
// the framework's error boxes must carry, written out here on their own so that a change to the
// framework's table shows up as a failing test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/d3d_app.h"

namespace qm::testing {

struct ShownBox {
  std::string Text;
  std::string Caption;
  UINT Icon;  // MB_ICONMASK bits of the box's type
  UINT Buttons;  // MB_TYPEMASK bits
};

// While started, every message box is answered with OK at once; Shown() lists the boxes since the
// start or the last Clear(), from the platform's record of modal phases.
class ErrorBoxes {
 public:
  void Start();
  void Stop();
  void Clear();
  std::vector<ShownBox> Shown() const;
};

inline std::string ExpectedCodeText(HRESULT code) {
  switch (static_cast<unsigned>(code)) {
    case 0x82000001u:
      return "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
             "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
             "was compiled with header files that match\nthe installed DirectX DLLs.";
    case 0x82000003u: return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004u:
      return "This sample cannot run in a desktop\nwindow with the current display settings.\n"
             "Please change your desktop settings to a\n16- or 32-bit display mode and re-run this\n"
             "sample.";
    case 0x82000005u: return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006u:
      return "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
             "accelerator.";
    case 0x82000007u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window.\n"
             "Press F2 while the app is running to see a\nlist of available devices and modes.";
    case 0x82000008u:
      return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
             "desktop display settings.\n"
             "Press F2 while the app is running to see a\nlist of available devices and modes.";
    case 0x82000009u:
      return "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
             "accelerator with the current desktop display\nsettings.\n"
             "Press F2 while the app is running to see a\nlist of available devices and modes.";
    case 0x8200000Au:
      return "A D3D object has a non-zero reference\ncount (meaning things were not properly\n"
             "cleaned up).";
    case 0x8200000Bu: return "Could not load required media.";
    case 0x8200000Cu: return "Could not reset the Direct3D device.";
    case 0x8200000Du:
      return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but "
             "your\ncomputer only has a reduced-functionality reference device\ninstalled.  Install "
             "the DirectX SDK to get the full\nreference device.\n";
    case 0x8007000Eu: return "Not enough memory.";
    case 0x8876017Cu: return "Not enough video memory.";
    default:
      return "Generic application error. Enable\ndebug output for detailed information.";
  }
}

inline std::string ExpectedErrorText(HRESULT code, int severity) {
  std::string text = ExpectedCodeText(code);
  if (severity == 1) text += "\n\nThis sample will now exit.";
  if (severity == 2) {
    text += "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
            "Direct3D feature set, but runs very slowly.";
  }
  return text;
}

}  // namespace qm::testing
