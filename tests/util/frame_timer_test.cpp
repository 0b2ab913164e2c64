// The frame timer on the settable clock: no test sleeps.
#include <gtest/gtest.h>

#include "platform/win32/clock_seams.h"
#include "util/dx_util.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// Each TEST_P below runs twice: GetParam() decides whether the performance counter is reported as
// available, so both time sources must give the same answers.
class FrameTimerTest : public ::testing::TestWithParam<bool> {
 protected:
  // The timer state is reset last, after the clock and its source are in place, so a test's first
  // FrameTimer call starts from 100 s on the chosen source.
  void SetUp() override {
    qm::seams::UseManualClock(true);
    qm::seams::SetClockNanoseconds(100 * kSecond);  // the clock never reads 0 on a live machine
    qm::seams::SetPerformanceCounterAvailable(GetParam());
    qm::testing::ResetFrameTimerState();
  }
  // Puts back the process-wide seams and drops the timer state, so no reading of the manual clock
  // carries over into a later test.
  void TearDown() override {
    qm::seams::SetPerformanceCounterAvailable(true);
    qm::seams::UseManualClock(false);
    qm::testing::ResetFrameTimerState();
  }
  // Converts to whole nanoseconds, dropping any fraction: 0.25 becomes 250,000,000.
  static void Advance(double seconds) {
    qm::seams::AdvanceClockNanoseconds(static_cast<int64_t>(seconds * kSecond));
  }
};

// With no frozen time to subtract, run time and absolute time both read 100 + 0.25 s. The clock
// moves only through Advance, so the two reads in one expectation see the same instant.
TEST_P(FrameTimerTest, FirstResumeKeepsRunTimeEqualToAbsoluteTime) {
  EXPECT_EQ(FrameTimer(TimerResume), 0.0f);
  Advance(0.25);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadDelta), 0.25f);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), FrameTimer(TimerReadAbsolute));
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadAbsolute), 100.25f);
}

TEST_P(FrameTimerTest, FreezeStopsRunTimeButNotAbsoluteTime) {
  FrameTimer(TimerReset);
  Advance(1.0);
  FrameTimer(TimerFreeze);
  const float atFreeze = FrameTimer(TimerReadRunTime);
  EXPECT_FLOAT_EQ(atFreeze, 1.0f);
  Advance(2.0);
  // Two more seconds have passed, yet run time stays at 1.0 and the delta is 0, while absolute
  // time goes on to 100 + 1 + 2 = 103.
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), atFreeze);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadDelta), 0.0f);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadAbsolute), 103.0f);
}

TEST_P(FrameTimerTest, ResumeContinuesWithoutJumpAndMeasuresDeltaFromResume) {
  FrameTimer(TimerReset);
  Advance(1.0);
  FrameTimer(TimerFreeze);
  Advance(5.0);
  FrameTimer(TimerResume);
  // The 5 s spent frozen are left out: run time goes on from 1.0 and reaches 1.5 after the next
  // half second. The delta is 0.5, not 5.5, because it counts from the resume.
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), 1.0f);
  Advance(0.5);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadDelta), 0.5f);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), 1.5f);
}

TEST_P(FrameTimerTest, StepForwardAdvancesTenthOfASecondEachTime) {
  FrameTimer(TimerReset);
  Advance(2.0);
  FrameTimer(TimerFreeze);
  const float start = FrameTimer(TimerReadRunTime);
  for (int i = 0; i < 3; ++i) {
    FrameTimer(TimerStepForward);
    // Reading the delta also starts the next interval, so every step shows 0.1 s and not a growing
    // sum. The manual clock stands still here; only the step moves time.
    EXPECT_NEAR(FrameTimer(TimerReadDelta), 0.1f, 1e-6f) << "step " << i;
  }
  EXPECT_NEAR(FrameTimer(TimerReadRunTime) - start, 0.3f, 1e-5f);
}

// Resume and freeze happen at the same clock instant, 4 s after the reset, so no run time is
// gained between them: it stays 1.0 even after another second.
TEST_P(FrameTimerTest, ResumeThenFreezeWhileFrozenMovesTheFrozenInstantOnly) {
  FrameTimer(TimerReset);
  Advance(1.0);
  FrameTimer(TimerFreeze);
  Advance(3.0);
  FrameTimer(TimerResume);
  FrameTimer(TimerFreeze);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), 1.0f);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadDelta), 0.0f);
  Advance(1.0);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), 1.0f);
}

TEST_P(FrameTimerTest, RepeatedFreezeKeepsTheFirstInstant) {
  FrameTimer(TimerReset);
  Advance(1.0);
  FrameTimer(TimerFreeze);
  Advance(1.0);
  FrameTimer(TimerFreeze);
  // Frozen at 1 s and again at 2 s. If the second freeze replaced the first instant, the run time
  // after resuming would be 2.0.
  FrameTimer(TimerResume);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadRunTime), 1.0f);
}

TEST_P(FrameTimerTest, UnknownCommandAnswersMinusOneAndChangesNothing) {
  FrameTimer(TimerReset);
  Advance(1.0);
  for (int command : {7, -1, 1000}) EXPECT_EQ(FrameTimer(command), -1.0f) << command;
  // A delta of the full second shows that the refused commands did not count as a reading;
  // otherwise it would be 0.
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadDelta), 1.0f);
}

TEST_P(FrameTimerTest, UnknownCommandAsFirstCallStillInitialises) {
  EXPECT_EQ(FrameTimer(42), -1.0f);
  EXPECT_FLOAT_EQ(FrameTimer(TimerReadAbsolute), 100.0f);
}

// The name generator gives the two runs readable suffixes in place of an index.
INSTANTIATE_TEST_SUITE_P(Clocks, FrameTimerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "PerformanceCounter" : "Milliseconds"; });

// A plain TEST without the fixture, because it holds for the millisecond source only; it therefore
// has to set and restore the seams itself.
TEST(FrameTimerMillisecondClock, HasMillisecondGranularity) {
  qm::seams::UseManualClock(true);
  qm::seams::SetClockNanoseconds(50 * kSecond);
  qm::seams::SetPerformanceCounterAvailable(false);
  qm::testing::ResetFrameTimerState();
  FrameTimer(TimerResume);
  qm::seams::AdvanceClockNanoseconds(400'000);  // 0.4 ms: below the clock's resolution
  EXPECT_EQ(FrameTimer(TimerReadDelta), 0.0f);
  // The steps add up: 0.4 + 0.7 = 1.1 ms, which reads as one whole millisecond. The earlier zero
  // reading did not lose the 0.4 ms.
  qm::seams::AdvanceClockNanoseconds(700'000);  // now 1.1 ms past the last reading
  EXPECT_NEAR(FrameTimer(TimerReadDelta), 0.001f, 1e-6f);
  qm::seams::SetPerformanceCounterAvailable(true);
  qm::seams::UseManualClock(false);
  qm::testing::ResetFrameTimerState();
}

TEST(FrameTimerPerformanceCounter, KeepsNanosecondsOverLongRuns) {
  qm::seams::UseManualClock(true);
  qm::seams::SetClockNanoseconds(30LL * 24 * 3600 * kSecond);  // a month of uptime
  qm::seams::SetPerformanceCounterAvailable(true);
  qm::testing::ResetFrameTimerState();
  FrameTimer(TimerResume);
  qm::seams::AdvanceClockNanoseconds(1'000);  // one microsecond
  // A month is 2,592,000 s, where neighbouring floats lie 0.25 s apart and would swallow a
  // microsecond. Doubles are about 5e-10 s apart there, within the tolerance of 1e-9.
  EXPECT_NEAR(FrameTimer(TimerReadDelta), 1e-6f, 1e-9f);
  qm::seams::UseManualClock(false);
  qm::testing::ResetFrameTimerState();
}

}  // namespace
