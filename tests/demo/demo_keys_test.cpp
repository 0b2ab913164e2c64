// The demo's keys through the real input path: the hue steps and their wrap-around, the three
// Dot3 switches, Alt+X, and the font dialog.
#include "tests/demo/demo_fixture.h"

namespace {

using qm::seams::FontChoice;
using qm::seams::ModalKind;
using qm::seams::ModalRecord;

struct HueCase {
  int Key;
  uint8_t From;
  uint8_t To;
};

TEST_F(DemoTest, HueKeysStepByFiveAndWrap) {
  const HueCase cases[] = {
      {'A', 50, 55}, {'A', 230, 235}, {'A', 235, 0}, {'A', 0, 5},
      {'Z', 50, 45}, {'Z', 10, 5},    {'Z', 5, 235}, {'Z', 0, 235},
  };
  for (const HueCase& c : cases) {
    app->Hue = c.From;
    Key(c.Key);
    EXPECT_EQ(app->Hue, c.To) << static_cast<char>(c.Key) << " from " << int{c.From};
  }
}

TEST_F(DemoTest, ThirtyEightPressesOfAFromTheStartReachZero) {
  ASSERT_EQ(app->Hue, 50);
  for (int press = 1; press <= 37; ++press) Key('A');
  EXPECT_EQ(app->Hue, 235);
  Key('A');
  EXPECT_EQ(app->Hue, 0);
}

struct SwitchCase {
  int Key;
  bool TD3DFontDot3::*Switch;
  const char* Name;
};

constexpr SwitchCase Switches[] = {
    {'D', &TD3DFontDot3::ShowNormalMap, "ShowNormalMap"},
    {'X', &TD3DFontDot3::Modulate2X, "Modulate2X"},
    {'C', &TD3DFontDot3::TextureAlphaOnly, "TextureAlphaOnly"},
};

TEST_F(DemoTest, LetterKeysFlipTheirSwitchAndNothingElse) {
  for (const SwitchCase& c : Switches) {
    Key(c.Key);
    for (const SwitchCase& other : Switches)
      EXPECT_EQ(app->Dot3Font->*other.Switch, &other == &c) << c.Name << " pressed, " << other.Name;
    Key(c.Key);
    EXPECT_FALSE(app->Dot3Font->*c.Switch) << c.Name << " pressed twice";
  }
  EXPECT_EQ(app->Hue, 50);
}

TEST_F(DemoTest, AutoRepeatFlipsAgainAndShiftMakesNoDifference) {
  for (const SwitchCase& c : Switches) {
    qm::seams::InjectKeyDown(window, c.Key);
    Pump();
    EXPECT_TRUE(app->Dot3Font->*c.Switch) << c.Name;
    qm::seams::InjectKeyDown(window, c.Key, 0, /*autoRepeat=*/true);
    Pump();
    EXPECT_FALSE(app->Dot3Font->*c.Switch) << c.Name << " after a repeat";
    qm::seams::InjectKeyUp(window, c.Key);
    Pump();
    Key(c.Key, qm::seams::ModShift);
    EXPECT_TRUE(app->Dot3Font->*c.Switch) << "Shift+" << c.Name;
    Key(c.Key, qm::seams::ModShift);
  }
}

TEST_F(DemoTest, AltXIsASystemKeyAndLeavesModulate2XAlone) {
  // Without the accelerator table (which would close the window) the key reaches the demo as
  // WM_SYSKEYDOWN; default processing then tries the menu bar, which the headless run cancels.
  qm::seams::InjectKeyDown(window, 'X', qm::seams::ModAlt);
  PumpWithoutAccelerators();
  qm::seams::InjectKeyUp(window, 'X', qm::seams::ModAlt);
  PumpWithoutAccelerators();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_FALSE(app->Dot3Font->Modulate2X);
}

// ---- Font choice -------------------------------------------------------------------------------

// Answers the font dialog and keeps what it showed.
struct FontDialogAnswer {
  bool Ok = false;
  FontChoice Choice;
  std::vector<ModalRecord> Shown;
};

void AnswerFontDialog(FontDialogAnswer* answer) {
  qm::seams::ModalResponder responder;
  responder.FontDialog = [answer](const ModalRecord& record, FontChoice* choice) {
    answer->Shown.push_back(record);
    if (answer->Ok) *choice = answer->Choice;
    return answer->Ok;
  };
  qm::seams::SetModalResponder(responder);
}

TEST_F(DemoTest, FontDialogOpensOnTheCurrentFaceAndSize) {
  FontDialogAnswer answer;
  AnswerFontDialog(&answer);
  Key('F');
  ASSERT_EQ(answer.Shown.size(), 1u);
  EXPECT_EQ(answer.Shown[0].Kind, ModalKind::FontDialog);
  EXPECT_EQ(answer.Shown[0].Text, "Arial");
  // The demo asks with a character height in pixels (-64 at 96 pixels per inch); the dialog
  // turns it back into points at the same resolution.
  HDC dc = GetDC(window);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  ReleaseDC(window, dc);
  EXPECT_EQ(answer.Shown[0].PointSizeTenths, 480);
}

TEST_F(DemoTest, FontDialogCancelChangesNothing) {
  Key('D');
  Key('C');
  app->Hue = 120;
  CD3DFont* large = app->LargeFont;
  TD3DFontDot3* dot3 = app->Dot3Font;

  FontDialogAnswer answer;  // Ok false: Cancel
  AnswerFontDialog(&answer);
  Key('F');
  ASSERT_EQ(answer.Shown.size(), 1u);

  EXPECT_EQ(app->LargeFont, large);
  EXPECT_EQ(app->Dot3Font, dot3);
  EXPECT_STREQ(app->FontFaceName, "Arial");
  EXPECT_EQ(app->FontPointSize, 48);
  EXPECT_TRUE(app->Dot3Font->ShowNormalMap);
  EXPECT_FALSE(app->Dot3Font->Modulate2X);
  EXPECT_TRUE(app->Dot3Font->TextureAlphaOnly);
  EXPECT_EQ(app->Hue, 120);
}

struct FontChoiceCase {
  const char* Face;
  int PointSizeTenths;
  int ExpectedPoints;
};

TEST_F(DemoTest, FontDialogOkRebuildsBothLargeFonts) {
  const FontChoiceCase cases[] = {
      {"Liberation Serif", 95, 9},  // tenths are cut, not rounded
      {"Liberation Mono", 120, 12},
      {"Arial", 480, 48},
  };
  CD3DFont* small = app->SmallFont;
  for (const FontChoiceCase& c : cases) {
    Key('D');
    Key('X');
    Key('C');
    app->Hue = 75;

    FontDialogAnswer answer;
    answer.Ok = true;
    answer.Choice.Face = c.Face;
    answer.Choice.PointSizeTenths = c.PointSizeTenths;
    AnswerFontDialog(&answer);
    Key('F');
    ASSERT_EQ(answer.Shown.size(), 1u) << c.Face;

    EXPECT_STREQ(app->FontFaceName, c.Face);
    EXPECT_EQ(app->FontPointSize, c.ExpectedPoints) << c.Face;
    ASSERT_NE(app->LargeFont, nullptr);
    ASSERT_NE(app->Dot3Font, nullptr);
    EXPECT_STREQ(app->LargeFont->FaceName, c.Face);
    EXPECT_EQ(app->LargeFont->PointSize, static_cast<DWORD>(c.ExpectedPoints));
    EXPECT_STREQ(app->Dot3Font->FaceName, c.Face);
    EXPECT_EQ(app->Dot3Font->PointSize, static_cast<DWORD>(c.ExpectedPoints));
    // Built for the device, so they draw at once; a new Dot3 font starts with its switches off.
    EXPECT_NE(app->LargeFont->Texture, nullptr);
    EXPECT_NE(app->Dot3Font->Texture, nullptr);
    EXPECT_NE(app->Dot3Font->VertexBuffer, nullptr);
    EXPECT_FALSE(app->Dot3Font->ShowNormalMap);
    EXPECT_FALSE(app->Dot3Font->Modulate2X);
    EXPECT_FALSE(app->Dot3Font->TextureAlphaOnly);
    EXPECT_EQ(app->Hue, 75);
    EXPECT_EQ(app->SmallFont, small);  // never replaced
    EXPECT_TRUE(Frame(0.1 + 0.1 * (&c - cases)));
  }
}

TEST_F(DemoTest, A200PointFontKeepsItsLineSpreadOut) {
  // Far more than its atlas holds at full resolution: the glyphs are rendered smaller and drawn
  // back at 200 points, so "CD3DFont.DrawText" runs from its start past the right edge.
  FontDialogAnswer answer;
  answer.Ok = true;
  answer.Choice.Face = "Arial";
  answer.Choice.PointSizeTenths = 2000;
  AnswerFontDialog(&answer);
  Key('F');
  ASSERT_EQ(app->FontPointSize, 200);
  EXPECT_LT(app->LargeFont->AtlasScale, 1.0f);
  ASSERT_TRUE(Frame(0.1));
  int width = 0, height = 0;
  const std::vector<uint32_t> frame = LastFrame(&width, &height);
  ASSERT_EQ(width, 760);
  ASSERT_EQ(height, 265);
  const auto isRed = [](uint32_t p) { return (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) <= 60 && (p & 0xFF) <= 60; };
  EXPECT_GE(CountPixels(frame, width, 20, 75, 200, 265, isRed), 2000) << "the line's first letters";
  EXPECT_GE(CountPixels(frame, width, 560, 75, 760, 265, isRed), 2000) << "the line runs on to the right edge";
}

}  // namespace
