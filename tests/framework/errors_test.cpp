// Every error text and severity through the modal responder: the box's text, caption and icon,
// the code handed back, and WM_CLOSE after a fatal report only when a window exists.
#include <string>

#include "tests/framework/framework_fixture.h"

namespace {

using qm::testing::ExpectedErrorText;
using Errors = qm::testing::FrameworkTest;

// Calls ReportError directly, or through a failing start-up step, and compares the box it raised
// with texts kept apart from the framework's own table. Before Start() there is no window, so even
// a fatal report does no more than show its box. After Start() a fatal report also closes the
// window and runs the clean-up hooks. The hook log tells the two apart, so tests that start the
// application clear it before reporting.
struct ReportCase {
  HRESULT Code;
  int Severity;
  UINT Icon;
};

TEST_F(Errors, EveryTextAndSeverity) {
  const HRESULT codes[] = {AppErrDirect3DInit,
                           AppErrNoUsableDevice,
                           AppErrDesktopModeUnusable,
                           AppErrNoAcceleratedDevice,
                           AppErrAcceleratorLacksFeatures,
                           AppErrAcceleratorNoWindow,
                           AppErrAcceleratorNoDesktopMode,
                           AppErrAcceleratorLacksFeaturesInMode,
                           AppErrObjectsLeaked,
                           AppErrMediaMissing,
                           AppErrResetFailed,
                           AppErrReducedReferenceDevice,
                           E_OUTOFMEMORY,
                           D3DERR_OUTOFVIDEOMEMORY,
                           E_FAIL,
                           static_cast<HRESULT>(0x82000002u),  // a gap in the framework's codes
                           D3DERR_INVALIDCALL};
  const ReportCase severities[] = {
      {0, SeverityContinue, MB_ICONWARNING},
      {0, SeverityExit, MB_ICONERROR},
      {0, SeveritySwitchedToReference, MB_ICONWARNING},
      {0, 3, MB_ICONWARNING},   // unknown severities behave like SeverityContinue
      {0, -1, MB_ICONWARNING},
  };
  app->WindowTitle = "Quillmark test caption";
  for (HRESULT code : codes) {
    for (const ReportCase& severity : severities) {
      SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(code) << " severity "
                                      << severity.Severity);
      // Each pass must find exactly one box, so those of earlier passes are dropped first.
      boxes.Clear();
      EXPECT_EQ(app->ReportError(code, severity.Severity), code);
      const auto shown = boxes.Shown();
      ASSERT_EQ(shown.size(), 1u);
      // Folds 3 and -1 into SeverityContinue, for which the expected text has no closing sentence.
      const int kind = severity.Severity == SeverityExit || severity.Severity == SeveritySwitchedToReference
                           ? severity.Severity
                           : SeverityContinue;
      EXPECT_EQ(shown[0].Text, ExpectedErrorText(code, kind));
      EXPECT_EQ(shown[0].Caption, "Quillmark test caption");
      EXPECT_EQ(shown[0].Icon, severity.Icon);
      EXPECT_EQ(shown[0].Buttons, static_cast<UINT>(MB_OK));
    }
  }
  // No window existed: nothing was closed.
  EXPECT_TRUE(app->Log.empty());
}

TEST_F(Errors, TheLongestTextFitsWhole) {
  // Ties the number to the expected text first and to the box afterwards, so a text cut short on
  // its way to the box would fail.
  EXPECT_EQ(ExpectedErrorText(AppErrDirect3DInit, SeveritySwitchedToReference).size(), 359u);
  app->ReportError(AppErrDirect3DInit, SeveritySwitchedToReference);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text.size(), 359u);
}

TEST_F(Errors, AFatalReportClosesAnExistingWindow) {
  ASSERT_EQ(Start(), S_OK);
  // Kept so that the same handle can be tested after the report has closed the window.
  HWND window = app->MainWindow;
  app->Log.clear();
  EXPECT_EQ(app->ReportError(E_FAIL, SeverityExit), E_FAIL);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text,
            "Generic application error. Enable\ndebug output for detailed information.\n\nThis sample will now exit.");
  EXPECT_EQ(boxes.Shown()[0].Caption, "D3D8 Application");
  EXPECT_FALSE(IsWindow(window));
  // The hooks run from the most short-lived resources to the scene: those tied to a reset, those
  // tied to the device, then the scene itself.
  EXPECT_EQ(app->Log, (std::vector<std::string>{"ReleaseResetResources", "DestroyDeviceResources", "TeardownScene"}));
  EXPECT_TRUE(DrainMessages());
}

TEST_F(Errors, AWarningLeavesTheApplicationRunning) {
  ASSERT_EQ(Start(), S_OK);
  app->Log.clear();
  // This severity changes only the text and icon; the window stays and no hook runs.
  EXPECT_EQ(app->ReportError(D3DERR_OUTOFVIDEOMEMORY, SeveritySwitchedToReference), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_TRUE(IsWindow(app->MainWindow));
  EXPECT_TRUE(app->Log.empty());
  EXPECT_TRUE(app->IsActive);
}

TEST_F(Errors, FailedStartupStepsAreReportedWithTheExitSentence) {
  // The named hook fails with this code. Start() must both return it and show it as a fatal error,
  // without the test calling ReportError.
  app->FailOnce["SetupScene"] = AppErrMediaMissing;
  EXPECT_EQ(Start(), AppErrMediaMissing);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, ExpectedErrorText(AppErrMediaMissing, SeverityExit));
  EXPECT_EQ(app->D3DObject, nullptr);
  EXPECT_FALSE(IsWindow(app->MainWindow));
  // The report closed the window, so the scene was torn down without a device.
  EXPECT_EQ(app->Log, (std::vector<std::string>{"SetupScene failed", "TeardownScene"}));
}

}  // namespace
