// Frame stepping on the settable clock: scene time on and off, single steps, the frame-rate text
// with its suffixes, and nested pauses.
#include <string>
#include <vector>

#include "framework/d3d_res.h"
#include "tests/framework/framework_fixture.h"
#include "tests/support/locale_environment.h"

namespace {

using Frames = qm::testing::FrameworkTest;
using qm::testing::LocaleEnvironment;

TEST_F(Frames, RunningTimeAdvancesTheSceneEveryFrame) {
  ASSERT_EQ(Start(), S_OK);
  for (int i = 0; i < 3; ++i) {
    Advance(0.25);
    ASSERT_EQ(app->StepFrame(), S_OK);
  }
  ASSERT_EQ(app->AdvancedElapsed.size(), 3u);
  for (float elapsed : app->AdvancedElapsed) EXPECT_NEAR(elapsed, 0.25, 1e-5);
  EXPECT_NEAR(app->AdvancedAppTime[2] - app->AdvancedAppTime[0], 0.5, 1e-5);
  EXPECT_EQ(app->Count("DrawScene"), 3);

  // Each frame was presented into the window: the test application's clear colour.
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(app->MainWindow, &pixels, &width, &height));
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 300);
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels[pixels.size() / 2] & 0xFFFFFFu, app->ClearColor & 0xFFFFFFu);
}

TEST_F(Frames, NoTimePassedMeansNoFrame) {
  ASSERT_EQ(Start(), S_OK);
  Advance(0.1);
  ASSERT_EQ(app->StepFrame(), S_OK);
  ASSERT_EQ(app->StepFrame(), S_OK);  // same instant: nothing drawn, presented or counted
  EXPECT_EQ(app->Count("DrawScene"), 1);
  EXPECT_EQ(app->Count("AdvanceScene"), 1);
}

TEST_F(Frames, GoStopHaltsSceneTimeWithoutAJump) {
  ASSERT_EQ(Start(), S_OK);
  Advance(0.5);
  ASSERT_EQ(app->StepFrame(), S_OK);
  const float before = app->AppTime;

  Command(CommandGoStop);
  EXPECT_FALSE(app->IsFrameMoving);
  for (int i = 0; i < 3; ++i) {
    Advance(1.0);
    ASSERT_EQ(app->StepFrame(), S_OK);
  }
  EXPECT_EQ(app->Count("AdvanceScene"), 1);  // stopped: no advance...
  EXPECT_EQ(app->Count("DrawScene"), 4);     // ...but every pass draws

  Command(CommandGoStop);
  EXPECT_TRUE(app->IsFrameMoving);
  Advance(0.125);
  ASSERT_EQ(app->StepFrame(), S_OK);
  EXPECT_NEAR(app->AppTime - before, 0.125, 1e-5);
  EXPECT_NEAR(app->ElapsedTime, 0.125, 1e-5);
}

TEST_F(Frames, SingleStepAdvancesOnceByZeroThenByATenth) {
  ASSERT_EQ(Start(), S_OK);
  Advance(0.5);
  ASSERT_EQ(app->StepFrame(), S_OK);
  app->AdvancedElapsed.clear();

  // While running, the command stops time where it is: the next frame advances by zero.
  Command(CommandSingleStep);
  EXPECT_FALSE(app->IsFrameMoving);
  EXPECT_TRUE(app->SingleStepPending);
  Advance(0.3);
  ASSERT_EQ(app->StepFrame(), S_OK);
  Advance(0.3);
  ASSERT_EQ(app->StepFrame(), S_OK);
  ASSERT_EQ(app->AdvancedElapsed.size(), 1u);
  EXPECT_FLOAT_EQ(app->AdvancedElapsed[0], 0.0f);
  EXPECT_FALSE(app->SingleStepPending);

  // Stopped already: one tenth of a second, once.
  const float stoppedAt = app->AppTime;
  Command(CommandSingleStep);
  Advance(0.3);
  ASSERT_EQ(app->StepFrame(), S_OK);
  Advance(0.3);
  ASSERT_EQ(app->StepFrame(), S_OK);
  ASSERT_EQ(app->AdvancedElapsed.size(), 2u);
  EXPECT_NEAR(app->AdvancedElapsed[1], 0.1, 1e-5);
  EXPECT_NEAR(app->AppTime - stoppedAt, 0.1, 1e-5);
}

TEST_F(Frames, FrameRateTextAboutOnceASecond) {
  const LocaleEnvironment locale("C", nullptr, nullptr);
  app->InitialClientWidth = 760;
  app->InitialClientHeight = 265;
  ASSERT_EQ(Start(), S_OK);
  ASSERT_EQ(app->CurrentAdapterRecord().DesktopMode.Format, D3DFMT_X8R8G8B8);

  // The first counted frame publishes at once (the statistics start at 0).
  Advance(0.01);
  ASSERT_EQ(app->StepFrame(), S_OK);
  EXPECT_NE(std::string(app->FrameStatsText), "");

  // 60 frames at 59.94 Hz end just past one second: 60 / 1.001 s.
  const double period = 1.0 / 59.94;
  for (int i = 0; i < 59; ++i) {
    Advance(period);
    ASSERT_EQ(app->StepFrame(), S_OK);
  }
  const std::string beforeUpdate = app->FrameStatsText;
  Advance(period);
  ASSERT_EQ(app->StepFrame(), S_OK);
  EXPECT_STREQ(app->FrameStatsText, "59.94 fps (760x265x32)");
  EXPECT_NE(beforeUpdate, app->FrameStatsText);
  EXPECT_NEAR(app->FramesPerSecond, 59.94, 0.005);
}

TEST_F(Frames, FrameRateTextUsesTheRegionalDecimalSeparator) {
  app->InitialClientWidth = 760;
  app->InitialClientHeight = 265;
  ASSERT_EQ(Start(), S_OK);
  struct Case {
    const char *All, *Numeric, *Lang;
    const char* Text;
  };
  // Names of locales a machine may well not have generated: the answer must not depend on it.
  const Case cases[] = {
      {"de_DE.UTF-8", nullptr, nullptr, "59,94 fps (760x265x32)"},
      {nullptr, nullptr, "de_AT@euro", "59,94 fps (760x265x32)"},
      {nullptr, "fr_FR.ISO-8859-1", "en_US.UTF-8", "59,94 fps (760x265x32)"},
      {"C", "de_DE.UTF-8", "de_DE.UTF-8", "59.94 fps (760x265x32)"},
      {"en_US.UTF-8", nullptr, nullptr, "59.94 fps (760x265x32)"},
      {nullptr, nullptr, "POSIX", "59.94 fps (760x265x32)"},
      {"de_CH.UTF-8", nullptr, nullptr, "59.94 fps (760x265x32)"},
      {"", "", "", "59.94 fps (760x265x32)"},
      {nullptr, nullptr, nullptr, "59.94 fps (760x265x32)"},
  };
  const double period = 1.0 / 59.94;
  Advance(0.01);
  ASSERT_EQ(app->StepFrame(), S_OK);  // the first counted frame publishes at once
  for (const Case& c : cases) {
    const LocaleEnvironment locale(c.All, c.Numeric, c.Lang);
    for (int i = 0; i < 60; ++i) {
      Advance(period);
      ASSERT_EQ(app->StepFrame(), S_OK);
    }
    EXPECT_STREQ(app->FrameStatsText, c.Text) << (c.All ? c.All : "-") << " / " << (c.Numeric ? c.Numeric : "-")
                                              << " / " << (c.Lang ? c.Lang : "-");
  }
}

struct SuffixCase {
  const char* Name;
  BOOL UseDepth;
  D3DFORMAT Depth;
  D3DMULTISAMPLE_TYPE Samples;
  const char* Suffix;
};

TEST_F(Frames, DepthAndMultisampleSuffixes) {
  const SuffixCase cases[] = {
      {"no depth buffer", FALSE, D3DFMT_D16, D3DMULTISAMPLE_NONE, ""},
      {"D16", TRUE, D3DFMT_D16, D3DMULTISAMPLE_NONE, " (D16)"},
      {"D15S1", TRUE, D3DFMT_D15S1, D3DMULTISAMPLE_NONE, " (D15S1)"},
      {"D24X8", TRUE, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, " (D24X8)"},
      {"D24S8", TRUE, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, " (D24S8)"},
      {"D24X4S4", TRUE, D3DFMT_D24X4S4, D3DMULTISAMPLE_NONE, " (D24X4S4)"},
      {"D32", TRUE, D3DFMT_D32, D3DMULTISAMPLE_NONE, " (D32)"},
      {"D16 lockable", TRUE, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, ""},
      {"type 1", FALSE, D3DFMT_UNKNOWN, static_cast<D3DMULTISAMPLE_TYPE>(1), ""},
      {"2 samples", FALSE, D3DFMT_UNKNOWN, static_cast<D3DMULTISAMPLE_TYPE>(2), " (2x Multisample)"},
      {"16 samples with D32", TRUE, D3DFMT_D32, static_cast<D3DMULTISAMPLE_TYPE>(16),
       " (D32) (16x Multisample)"},
      {"type 17", FALSE, D3DFMT_UNKNOWN, static_cast<D3DMULTISAMPLE_TYPE>(17), ""},
  };
  ASSERT_EQ(Start(), S_OK);
  const std::string size = " (" + std::to_string(app->BackBufferDesc.Width) + "x" +
                           std::to_string(app->BackBufferDesc.Height) + "x32)";
  for (const SuffixCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The text reads the tables and the setting as they stand at the update.
    app->UseDepthBuffer = c.UseDepth;
    app->CurrentModeRecord().DepthStencilFormat = c.Depth;
    app->CurrentDeviceRecord().WindowedMultiSample = c.Samples;
    Advance(2.0);
    ASSERT_EQ(app->StepFrame(), S_OK);
    const std::string text = app->FrameStatsText;
    const size_t fps = text.find(" fps");
    ASSERT_NE(fps, std::string::npos) << text;
    EXPECT_EQ(text.substr(fps + 4), size + c.Suffix);
  }
}

TEST_F(Frames, NestedPausesFreezeOnceAndResumeAtZero) {
  ASSERT_EQ(Start(), S_OK);
  const float start = FrameTimer(TimerReadRunTime);
  app->SetPaused(TRUE);
  app->SetPaused(TRUE);
  Advance(1.0);
  app->SetPaused(FALSE);
  EXPECT_FALSE(app->IsReady);
  Advance(1.0);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), start);
  app->SetPaused(FALSE);
  EXPECT_TRUE(app->IsReady);
  Advance(0.5);
  EXPECT_NEAR(FrameTimer(TimerReadRunTime) - start, 0.5, 1e-5);

  // An unmatched resume drives the count below zero: not ready until it is balanced again.
  app->SetPaused(FALSE);
  EXPECT_EQ(CD3DApplication::PauseCount, -1);
  EXPECT_FALSE(app->IsReady);
  app->SetPaused(TRUE);
  EXPECT_TRUE(app->IsReady);
}

// A modal phase that ends after the window closed from inside it (the device is gone by then)
// must not leave the application ready: the loop would step a frame without a device.
TEST_F(Frames, APauseEndingAfterShutdownLeavesTheApplicationNotReady) {
  ASSERT_EQ(Start(), S_OK);
  app->SetPaused(TRUE);
  app->ShutdownEnvironment();
  ASSERT_EQ(app->Device, nullptr);
  app->SetPaused(FALSE);
  EXPECT_EQ(CD3DApplication::PauseCount, 0);
  EXPECT_FALSE(app->IsReady);
}

TEST_F(Frames, PausingWhileStoppedLeavesTheClockAlone) {
  ASSERT_EQ(Start(), S_OK);
  Command(CommandGoStop);
  const float frozen = FrameTimer(TimerReadRunTime);
  app->SetPaused(TRUE);
  Advance(1.0);
  app->SetPaused(FALSE);
  Advance(1.0);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), frozen);  // still stopped after the pause
}

TEST_F(Frames, AFailingHookEndsTheFrameWithItsCode) {
  ASSERT_EQ(Start(), S_OK);
  app->FailOnce["AdvanceScene"] = E_OUTOFMEMORY;
  Command(CommandSingleStep);  // stopped with a step pending
  Advance(0.1);
  EXPECT_EQ(app->StepFrame(), E_OUTOFMEMORY);
  EXPECT_TRUE(app->SingleStepPending);  // kept for the next try
  app->FailOnce["DrawScene"] = E_FAIL;
  Advance(0.1);
  EXPECT_EQ(app->StepFrame(), E_FAIL);
}

}  // namespace
