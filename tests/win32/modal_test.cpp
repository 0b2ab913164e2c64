// Message boxes and the font dialog through the modal responder, and what happens headless when
// no one answers.
#include <cstring>

#include "win32_fixture.h"

namespace qm::test {
namespace {

// Runs MessageBoxA and ChooseFontA with a scripted responder standing in for the user, then checks
// the answer, the modal log, the caller's font records and stderr. A test has to install its
// ModalResponder before the modal call, since the lambda runs inside that call. The WindowTest
// fixture clears responder and log before each test, so log indexes start at 0. Tests that leave
// the responder unset exercise the headless path, where the answer is fixed and the text goes to
// stderr.
class ModalTest : public WindowTest {};

TEST_F(ModalTest, MessageBoxShowsCaptionTextAndIcon) {
  qm::seams::ModalResponder responder;
  responder.MessageBox = [](const qm::seams::ModalRecord&) { return IDOK; };
  qm::seams::SetModalResponder(responder);
  const char* text = "Could not reset the Direct3D device.\n\nThis sample will now exit.";
  EXPECT_EQ(MessageBoxA(nullptr, text, "Quillmark", MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Careful", "Quillmark", MB_ICONWARNING | MB_OKCANCEL), IDOK);
  const auto log = qm::seams::ModalLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Kind, qm::seams::ModalKind::MessageBox);
  EXPECT_EQ(log[0].Caption, "Quillmark");
  EXPECT_EQ(log[0].Text, text);
  EXPECT_EQ(log[0].Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  // This box also passes MB_OKCANCEL, so its icon bits can be compared only after masking.
  EXPECT_EQ(log[1].Flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(log[1].Answer, IDOK);
}

TEST_F(ModalTest, UnansweredMessageBoxWritesItsTextAndAnswersAsEscOrOk) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "first line\nsecond line", "Caption", MB_ICONERROR), IDOK);
  // With a Cancel button the unanswered box gives IDCANCEL; the OK-only boxes around it give IDOK.
  EXPECT_EQ(MessageBoxA(nullptr, "question", "Caption", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("first line\nsecond line"), std::string::npos);
  EXPECT_NE(err.find("Caption"), std::string::npos);
}

TEST_F(ModalTest, ModalPhaseDispatchesWaitingMessages) {
  HWND w = MakeWindow();
  Pump();
  // Posted after Pump has drained the queue, and nothing pumps again before the box, so only
  // MessageBoxA itself can bring this message to the window procedure.
  PostMessageA(w, WM_USER + 11, 0, 0);
  qm::seams::ModalResponder responder;
  responder.MessageBox = [](const qm::seams::ModalRecord&) {
    // Runs while MessageBoxA is still on the stack: a count of 1 means the message was dispatched
    // before the responder was asked.
    EXPECT_EQ(CountSeen(WM_USER + 11), 1u);
    return IDOK;
  };
  qm::seams::SetModalResponder(responder);
  MessageBoxA(nullptr, "x", "y", MB_OK);
}

LOGFONTA ArialAt48Points() {
  LOGFONTA font{};
  font.lfHeight = -64;  // 48 points at 96 pixels per logical inch
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

// The record keeps a pointer to the caller's LOGFONTA, which must outlive it: the dialog opens on
// that font and writes an accepted choice back into it.
CHOOSEFONTA ChooseFor(LOGFONTA* font, HWND owner) {
  CHOOSEFONTA cf{};
  cf.lStructSize = 60;  // as a program written for 32-bit Windows fills it
  cf.hwndOwner = owner;
  cf.lpLogFont = font;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  return cf;
}

TEST_F(ModalTest, FontDialogOpensOnTheGivenFontAndAnswersTheChoice) {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  qm::seams::ModalResponder responder;
  responder.FontDialog = [](const qm::seams::ModalRecord& r, qm::seams::FontChoice* choice) {
    EXPECT_EQ(r.Text, "Arial");
    choice->Face = "Liberation Serif";
    choice->PointSizeTenths = 95;
    choice->Weight = FW_BOLD;
    choice->Italic = true;
    return true;
  };
  qm::seams::SetModalResponder(responder);
  LOGFONTA font = ArialAt48Points();
  CHOOSEFONTA cf = ChooseFor(&font, nullptr);
  ASSERT_TRUE(ChooseFontA(&cf));
  // 720 is 72 points per inch in tenths: 64 pixels at 96 dpi are 64 * 720 / 96 = 480 tenths.
  EXPECT_EQ(qm::seams::ModalLog().at(0).PointSizeTenths, dpi > 0 ? MulDiv(64, 720, dpi) : 480);
  EXPECT_STREQ(font.lfFaceName, "Liberation Serif");
  EXPECT_EQ(cf.iPointSize, 95);
  EXPECT_EQ(cf.iPointSize / 10, 9) << "a 9.5-point font is 9 whole points";
  // The way back rounds: 95 tenths at 96 dpi are 12.67 pixels, so MulDiv gives 13 and lfHeight is
  // -13.
  EXPECT_EQ(font.lfHeight, -MulDiv(95, dpi > 0 ? dpi : 96, 720));
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfItalic, 1);
}

TEST_F(ModalTest, FontDialogCancelChangesNothing) {
  qm::seams::ModalResponder responder;
  responder.FontDialog = [](const qm::seams::ModalRecord&, qm::seams::FontChoice*) { return false; };
  qm::seams::SetModalResponder(responder);
  LOGFONTA font = ArialAt48Points();
  CHOOSEFONTA cf = ChooseFor(&font, nullptr);
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_STREQ(font.lfFaceName, "Arial");
  EXPECT_EQ(font.lfHeight, -64);
  EXPECT_EQ(cf.iPointSize, 0);
  // Unanswered, headless: cancelled too, and said so.
  qm::seams::ClearModalResponder();
  testing::internal::CaptureStderr();
  // The same record serves again because the cancelled call left it unchanged, so stderr should
  // still name Arial.
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Arial"), std::string::npos);
}

TEST_F(ModalTest, FontDialogRefusesBadRecords) {
  LOGFONTA font = ArialAt48Points();
  CHOOSEFONTA cf = ChooseFor(&font, nullptr);
  EXPECT_FALSE(ChooseFontA(nullptr));
  cf.lStructSize = 12;
  EXPECT_FALSE(ChooseFontA(&cf));
  // A valid size again, so that the null font pointer is the only reason left to refuse.
  cf.lStructSize = sizeof(CHOOSEFONTA);
  cf.lpLogFont = nullptr;
  EXPECT_FALSE(ChooseFontA(&cf));
  // A face name without its terminating zero is read no further than the field.
  std::memset(font.lfFaceName, 'A', sizeof(font.lfFaceName));
  cf.lpLogFont = &font;
  qm::seams::ModalResponder responder;
  responder.FontDialog = [](const qm::seams::ModalRecord& r, qm::seams::FontChoice*) {
    EXPECT_EQ(r.Text.size(), static_cast<size_t>(LF_FACESIZE));
    return false;
  };
  qm::seams::SetModalResponder(responder);
  // FALSE is the responder's cancel here; the size and font pointer are valid again.
  EXPECT_FALSE(ChooseFontA(&cf));
}

}  // namespace
}  // namespace qm::test
