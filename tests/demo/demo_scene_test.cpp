// The demo's construction, its reset-time device states, the frame it draws, and the balance of
// what it creates and releases.
#include <cmath>
#include <cstring>

#include "platform/d3d8/test_seams.h"
#include "tests/demo/demo_fixture.h"
#include "util/d3d_util.h"

namespace {

// No fixture is used, so no window or device exists here, and each value checked has to come from
// the constructor alone. The fonts exist as objects at this point, but their Device is still null.
TEST(DemoConstruction, SettingsAndFontsBeforeAnyDevice) {
  CMyD3DApplication app;
  EXPECT_STREQ(app.WindowTitle, "Quillmark: Dot3 bumpmapped text (visit www.quillmark.example)");
  EXPECT_EQ(app.InitialClientWidth, 760);
  EXPECT_EQ(app.InitialClientHeight, 265);
  EXPECT_FALSE(app.UseDepthBuffer);
  EXPECT_STREQ(app.FontFaceName, "Arial");
  EXPECT_EQ(app.FontPointSize, 48);
  EXPECT_EQ(app.Hue, 50);
  EXPECT_EQ(app.MouseLight.x, 0.0f);
  EXPECT_EQ(app.OrbitLight.z, 0.0f);

  struct FontCase {
    const char* Name;
    const CD3DFont* Font;
    DWORD PointSize;
    DWORD Flags;
  };
  const FontCase fonts[] = {
      {"LargeFont", app.LargeFont, 48, 0},
      {"Dot3Font", app.Dot3Font, 48, 0},
      {"SmallFont", app.SmallFont, 12, FontFlagBold},
  };
  // The null check is an ASSERT because the lines after it read through the pointer. The others
  // are EXPECTs, so one wrong field does not hide the rest, and the name tells which font failed.
  for (const FontCase& f : fonts) {
    ASSERT_NE(f.Font, nullptr) << f.Name;
    EXPECT_STREQ(f.Font->FaceName, "Arial") << f.Name;
    EXPECT_EQ(f.Font->PointSize, f.PointSize) << f.Name;
    EXPECT_EQ(f.Font->CreationFlags, f.Flags) << f.Name;
    EXPECT_EQ(f.Font->Device, nullptr) << f.Name;
  }
}

// The cases fit a hue circle of 240 steps, 40 to each sixth, with 213 as the strongest channel.
// Hue 50 lies 10 steps past yellow, so red has lost a quarter of 213 and stands at 160. Hue 235 is
// 5 steps short of the wrap back to red, which leaves about an eighth of 213, 26, in blue.
TEST(DemoConstruction, LowestLineColourFromTheHue) {
  struct Case {
    uint8_t Hue;
    D3DCOLOR Color;
  };
  const Case cases[] = {
      {50, PackArgb(255, 160, 213, 0)},  // the start value
      {0, PackArgb(255, 213, 0, 0)},
      {120, PackArgb(255, 0, 213, 213)},
      {235, PackArgb(255, 213, 0, 26)},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::demo::LowestLineColor(c.Hue), c.Color) << "hue " << int{c.Hue};
}

// ---- Reset-time device states ------------------------------------------------------------------

void ExpectMatrix(const D3DMATRIX& actual, const D3DMATRIX& expected, const char* what) {
  // Reads the matrix as sixteen floats in a row starting at _11, so a failure at element 5 means
  // _22. The tolerance allows for rounding in the matrix calculations.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR((&actual._11)[i], (&expected._11)[i], 1e-6f) << what << " element " << i;
}

// Reads the states back through the device's getters and compares them with values built here. The
// size matters only for the aspect ratio of the projection, 760 / 265 or about 2.87. A failed
// ASSERT leaves this helper but not the test that called it.
void ExpectSceneStates(IDirect3DDevice8* device, UINT width, UINT height) {
  struct RenderCase {
    D3DRENDERSTATETYPE State;
    DWORD Value;
  };
  const RenderCase renderStates[] = {
      {D3DRS_DITHERENABLE, TRUE}, {D3DRS_SPECULARENABLE, TRUE}, {D3DRS_LIGHTING, TRUE}, {D3DRS_AMBIENT, 0x80808080},
  };
  for (const RenderCase& c : renderStates) {
    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(c.State, &value), D3D_OK);
    EXPECT_EQ(value, c.Value) << "render state " << c.State;
  }
  struct StageCase {
    D3DTEXTURESTAGESTATETYPE State;
    DWORD Value;
  };
  const StageCase stageStates[] = {
      {D3DTSS_COLORARG1, D3DTA_TEXTURE}, {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_COLOROP, D3DTOP_MODULATE},
      {D3DTSS_MINFILTER, D3DTEXF_LINEAR}, {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
  };
  for (const StageCase& c : stageStates) {
    DWORD value = 0;
    ASSERT_EQ(device->GetTextureStageState(0, c.State, &value), D3D_OK);
    EXPECT_EQ(value, c.Value) << "stage 0 state " << c.State;
  }

  D3DLIGHT8 light;
  ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  // The direction is (1, -1, 1) scaled to unit length, so each component has the size 1 / sqrt(3),
  // about 0.577.
  const float third = 1.0f / std::sqrt(3.0f);
  EXPECT_NEAR(light.Direction.x, third, 1e-6f);
  EXPECT_NEAR(light.Direction.y, -third, 1e-6f);
  EXPECT_NEAR(light.Direction.z, third, 1e-6f);
  BOOL enabled = FALSE;
  ASSERT_EQ(device->GetLightEnable(0, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);

  D3DMATRIX world, view, projection;
  ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
  ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &view), D3D_OK);
  ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  D3DXMATRIX identity, lookAt, perspective;
  MatrixIdentity(identity);
  // The eye sits 5 below and 10 in front of the origin and looks at it, so the view is tilted
  // slightly upwards.
  const D3DXVECTOR3 eye(0.0f, -5.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMatrixLookAtLH(&lookAt, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&perspective, D3DX_PI / 4.0f, static_cast<float>(width) / static_cast<float>(height), 1.0f, 100.0f);
  ExpectMatrix(world, identity, "world");
  ExpectMatrix(view, lookAt, "view");
  ExpectMatrix(projection, perspective, "projection");
}

TEST_F(DemoTest, ResetTimeStatesLightAndMatrices) {
  ASSERT_EQ(app->BackBufferDesc.Width, 760u);
  ASSERT_EQ(app->BackBufferDesc.Height, 265u);
  ExpectSceneStates(app->Device, 760, 265);
  // A frame leaves them as they were: the fonts put back what they change.
  ASSERT_TRUE(Frame(0.1));
  ExpectSceneStates(app->Device, 760, 265);
  // A reset returns the device to its defaults; the hooks set the scene's again.
  ASSERT_EQ(app->ResetEnvironment(), S_OK);
  ExpectSceneStates(app->Device, 760, 265);
}

// ---- The frame ---------------------------------------------------------------------------------

constexpr uint32_t Green = 0x008800;

// Pixels are 0x00RRGGBB, and >> binds tighter than &, so each term isolates one channel. The
// limits are loose enough to accept shades near the pure colour. Yellow and white cannot both
// match, since blue must be at most 80 for one and at least 200 for the other.
bool IsRed(uint32_t p) { return (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) <= 60 && (p & 0xFF) <= 60; }
bool IsYellow(uint32_t p) { return (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) >= 200 && (p & 0xFF) <= 80; }
bool IsWhite(uint32_t p) { return (p >> 16 & 0xFF) >= 200 && (p >> 8 & 0xFF) >= 200 && (p & 0xFF) >= 200; }
bool IsNotGreen(uint32_t p) { return p != Green; }

TEST_F(DemoTest, FrameLayout) {
  MoveCursor(380, 132);
  // 1.2 s: the frame-rate line has had its first update.
  for (double t = 0.1; t < 1.25; t += 0.1) ASSERT_TRUE(Frame(t));
  // The rate itself varies from run to run, so only the fixed text after it is looked for: the
  // unit and the back buffer size.
  EXPECT_NE(std::strstr(app->FrameStatsText, "fps (760x265x"), nullptr) << app->FrameStatsText;

  int width = 0, height = 0;
  const std::vector<uint32_t> frame = LastFrame(&width, &height);
  ASSERT_EQ(width, 760);
  ASSERT_EQ(height, 265);

  // AtLeast is a floor and not an exact count, so small differences in glyph shapes do not fail
  // the test.
  struct Region {
    const char* What;
    int X0, Y0, X1, Y1;
    bool (*Test)(uint32_t);
    int AtLeast;
  };
  const Region regions[] = {
      {"statistics, yellow", 2, 0, 300, 18, IsYellow, 100},
      {"legend keys F X A/Z, white", 5, 20, 44, 70, IsWhite, 60},
      {"legend texts, yellow", 45, 20, 300, 70, IsYellow, 300},
      {"legend keys D C, white", 305, 20, 319, 55, IsWhite, 20},
      {"legend texts D C, yellow", 320, 20, 740, 55, IsYellow, 300},
      {"CD3DFont.DrawText, red", 20, 75, 740, 135, IsRed, 2000},
      {"TD3DFontDot3.DrawText, lit", 20, 135, 740, 190, IsNotGreen, 2000},
      {"the web address, lit", 20, 190, 740, 265, IsNotGreen, 2000},
  };
  for (const Region& r : regions) {
    EXPECT_GE(CountPixels(frame, width, r.X0, r.Y0, r.X1, r.Y1, r.Test), r.AtLeast) << r.What;
  }
  // Background where nothing is written.
  for (const auto& [x, y] : {std::pair{750, 5}, {750, 130}, {750, 260}, {3, 262}, {700, 70}})
    EXPECT_EQ(PixelAt(frame, width, x, y), Green) << x << ", " << y;
}

TEST_F(DemoTest, LowestLineTakesTheHueColourWhereLitHeadOn) {
  // One frame runs before time is stopped, so the scene has been drawn once in its normal running
  // state.
  ASSERT_TRUE(Frame(0.1));
  Key(VK_RETURN);  // stop time, so the light set here stays
  struct Case {
    uint8_t Hue;
    uint32_t Rgb;
  };
  // These are the colours of the hue table above without their alpha: 0xA0D500 is 160, 213, 0 and
  // 0x00D5D5 is 0, 213, 213.
  for (const Case& c : {Case{50, 0xA0D500}, Case{120, 0x00D5D5}}) {
    app->Hue = c.Hue;
    // A light straight at the viewer leaves the flat inside of each glyph at full brightness,
    // so the pixel is exactly the colour the line was drawn with.
    app->OrbitLight = MakeVector3(0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(Frame(0.2));
    int width = 0, height = 0;
    const std::vector<uint32_t> frame = LastFrame(&width, &height);
    // The row ranges below are fixed numbers that fit only a frame of this height.
    ASSERT_EQ(height, 265);
    EXPECT_GE(CountPixels(frame, width, 20, 190, 740, 265, [&](uint32_t p) { return p == c.Rgb; }), 300)
        << "hue " << int{c.Hue};
    // The line above keeps its own blue.
    EXPECT_EQ(CountPixels(frame, width, 20, 135, 740, 190, [&](uint32_t p) { return p == c.Rgb; }), 0);
  }
}

TEST_F(DemoTest, AFailedBeginSceneDrawsNothingAndReportsNothing) {
  ASSERT_EQ(app->Device->BeginScene(), D3D_OK);
  // The device is inside a scene already, so the demo's BeginScene fails.
  EXPECT_EQ(app->DrawScene(), S_OK);
  // The demo did not end the scene that it did not begin.
  EXPECT_EQ(app->Device->EndScene(), D3D_OK);
  // A whole frame succeeds afterwards, so the refused one left no scene open and the device is
  // still usable.
  EXPECT_TRUE(Frame(0.1));
}

TEST_F(DemoTest, ClosingReleasesEveryDeviceObjectAndTheFonts) {
  // A font choice on the way replaces two fonts; their objects must go as well.
  qm::seams::ModalResponder responder;
  // Stands in for the user: it picks a face and 20 points, given as 200 tenths, and returns true
  // to accept the choice.
  responder.FontDialog = [](const qm::seams::ModalRecord&, qm::seams::FontChoice* choice) {
    choice->Face = "Liberation Serif";
    choice->PointSizeTenths = 200;
    return true;
  };
  qm::seams::SetModalResponder(responder);
  // Frames are drawn both before and after the font choice, so the final count covers objects made
  // for the old fonts and for the new ones.
  ASSERT_TRUE(Frame(0.1));
  Key('F');
  ASSERT_TRUE(Frame(0.2));

  // SendMessage returns only after the window has handled the close, so the checks can follow at
  // once.
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(app->LargeFont, nullptr);
  EXPECT_EQ(app->Dot3Font, nullptr);
  EXPECT_EQ(app->SmallFont, nullptr);
  EXPECT_EQ(app->Device, nullptr);
  // Null pointers alone would not show a missed Release; the count of live objects does.
  EXPECT_EQ(qm::seams::LiveObjectCount(), 0);
}

}  // namespace
