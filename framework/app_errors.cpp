// Error reporting: the one place where the framework tells the user about a failure. A code
// becomes its text, the severity adds a closing sentence and the icon, and a fatal report closes
// the application window.
#include "framework/d3d_app.h"

#include <cstdio>

namespace {

// Turns a result code and a severity into one message box and, for the exit severity, asks the
// window to close. ReportError looks the code up in ErrorTexts and the severity in Severities,
// joins the two strings, and returns the code unchanged so that a caller can report and return in
// one statement. Both lookups have a fallback, so codes and severities the tables do not list
// still produce a message.
struct ErrorText {
  HRESULT Code;
  const char* Text;
};

// The two spaces after some full stops belong to the texts.
constexpr ErrorText ErrorTexts[] = {
    {AppErrDirect3DInit,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
     "DirectX is correctly installed on your\nsystem.  Also make sure that this program\n"
     "was compiled with header files that match\nthe installed DirectX DLLs."},
    {AppErrNoUsableDevice, "Could not find any compatible Direct3D\ndevices."},
    {AppErrDesktopModeUnusable,
     "This sample cannot run in a desktop\nwindow with the current display settings.\n"
     "Please change your desktop settings to a\n16- or 32-bit display mode and re-run this\n"
     "sample."},
    {AppErrNoAcceleratedDevice, "No hardware-accelerated Direct3D devices\nwere found."},
    {AppErrAcceleratorLacksFeatures,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
     "accelerator."},
    {AppErrAcceleratorNoWindow,
     "Your Direct3D hardware accelerator cannot\nrender into a window.\n"
     "Press F2 while the app is running to see a\nlist of available devices and modes."},
    {AppErrAcceleratorNoDesktopMode,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
     "desktop display settings.\n"
     "Press F2 while the app is running to see a\nlist of available devices and modes."},
    {AppErrAcceleratorLacksFeaturesInMode,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\n"
     "accelerator with the current desktop display\nsettings.\n"
     "Press F2 while the app is running to see a\nlist of available devices and modes."},
    {AppErrObjectsLeaked,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\n"
     "cleaned up)."},
    {AppErrMediaMissing, "Could not load required media."},
    {AppErrResetFailed, "Could not reset the Direct3D device."},
    {AppErrReducedReferenceDevice,
     "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\n"
     "computer only has a reduced-functionality reference device\ninstalled.  Install the "
     "DirectX SDK to get the full\nreference device.\n"},
    {E_OUTOFMEMORY, "Not enough memory."},
    {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
};

// Shown for codes without a row, such as the E_FAIL that InitializeEnvironment sets when creation
// yields no device.
constexpr const char* GenericErrorText =
    "Generic application error. Enable\ndebug output for detailed information.";

// Suffix follows the error text directly, so it carries its own leading line breaks and is empty
// when nothing is added.
struct SeverityEntry {
  int Severity;
  const char* Suffix;
  UINT Icon;
  bool ClosesWindow;
};

// Unknown severities behave like the first entry.
constexpr SeverityEntry Severities[] = {
    {SeverityContinue, "", MB_ICONWARNING, false},
    {SeverityExit, "\n\nThis sample will now exit.", MB_ICONERROR, true},
    {SeveritySwitchedToReference,
     "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
     "Direct3D feature set, but runs very slowly.",
     MB_ICONWARNING, false},
};

const char* TextOf(HRESULT code) {
  for (const ErrorText& entry : ErrorTexts) {
    if (entry.Code == code) return entry.Text;
  }
  return GenericErrorText;
}

// An unlisted severity gets the first row, so that row must stay the one that neither adds text
// nor closes the window.
const SeverityEntry& SeverityOf(int severity) {
  for (const SeverityEntry& entry : Severities) {
    if (entry.Severity == severity) return entry;
  }
  return Severities[0];
}

}  // namespace

HRESULT CD3DApplication::ReportError(HRESULT code, int severity) {
  const SeverityEntry& kind = SeverityOf(severity);

  // Holds text and suffix together: snprintf cuts anything past 511 characters and still ends the
  // string, so an overlong new text would lose its closing sentence first.
  char text[512];
  std::snprintf(text, sizeof text, "%s%s", TextOf(code), kind.Suffix);

  // No owner: the application window stays enabled and keeps painting meanwhile.
  MessageBoxA(nullptr, text, WindowTitle, kind.Icon | MB_OK);

  // Runs after the user has dismissed the box. SendMessage returns only once WM_CLOSE has been
  // handled, so the window may already be gone when the caller gets the code back.
  if (kind.ClosesWindow && MainWindow) SendMessageA(MainWindow, WM_CLOSE, 0, 0);
  return code;
}
