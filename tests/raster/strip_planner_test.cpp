// The fast back end's strip planner: whatever the work, its strips cover the target exactly once,
// columns cut on whole groups; the cut follows the estimated work; and the weights it learns from
// the strips' times move work away from a slow worker, within bounds, and only on evidence.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/raster/hal/hal_strip_planner.h"

namespace {

using qm::raster::Rect;
using qm::raster::hal::kStripAlign;
using qm::raster::hal::StripAxis;
using qm::raster::hal::StripPlanner;

// Every pixel of the target lies in exactly one strip.
void ExpectCoversOnce(const std::vector<Rect>& strips, int width, int height) {
  std::vector<int> hits(size_t(width) * size_t(height), 0);
  for (const Rect& s : strips) {
    ASSERT_TRUE(s.X1 >= 0 && s.Y1 >= 0 && s.X2 <= width && s.Y2 <= height && s.X1 < s.X2 && s.Y1 < s.Y2);
    for (int y = s.Y1; y < s.Y2; ++y) {
      for (int x = s.X1; x < s.X2; ++x) ++hits[size_t(y) * size_t(width) + size_t(x)];
    }
  }
  for (int h : hits) ASSERT_EQ(h, 1);
}

TEST(StripPlanner, StripsCoverTheTargetOnceWhateverTheWork) {
  struct Case {
    const char* Name;
    int Participants, Width, Height;
    StripAxis Axis;
  };
  const Case cases[] = {
      {"one participant", 1, 760, 265, StripAxis::Either},
      {"four, either axis", 4, 760, 265, StripAxis::Either},
      {"five, rows only", 5, 97, 61, StripAxis::Rows},
      {"three, columns only", 3, 203, 50, StripAxis::Columns},
      {"more participants than rows", 8, 64, 3, StripAxis::Either},
      {"narrower than one group per participant", 6, 20, 40, StripAxis::Columns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StripPlanner planner(c.Participants, c.Axis);
    uint32_t seed = 7;
    auto next = [&](int n) { return int((seed = seed * 1664525u + 1013904223u) >> 8) % n; };
    for (int pass = 0; pass < 4; ++pass) {
      planner.Reset(c.Width, c.Height);
      for (int k = 0; k < 40 * pass; ++k) {
        const int x0 = next(c.Width), y0 = next(c.Height);
        planner.AddTriangles(x0, y0, x0 + next(c.Width - x0), y0 + next(c.Height - y0), 1 + next(3));
      }
      if (pass == 3) planner.AddClear({0, 0, c.Width, c.Height});
      const std::vector<Rect> strips = planner.Plan();
      EXPECT_LE(int(strips.size()), c.Participants);
      ExpectCoversOnce(strips, c.Width, c.Height);
      for (const Rect& s : strips) {
        if (s.Y1 == 0 && s.Y2 == c.Height && s.X1 != 0) {
          EXPECT_EQ(s.X1 % kStripAlign, 0);
        }
        if (c.Axis == StripAxis::Columns) {
          EXPECT_TRUE(s.Y1 == 0 && s.Y2 == c.Height);
        }
        if (c.Axis == StripAxis::Rows) {
          EXPECT_TRUE(s.X1 == 0 && s.X2 == c.Width);
        }
      }
    }
  }
}

// All the work in the top quarter: strips of rows, thin where the work is.
TEST(StripPlanner, TheCutFollowsTheWork) {
  StripPlanner planner(4, StripAxis::Rows);
  planner.Reset(400, 400);
  for (int y = 0; y < 100; y += 4) planner.AddTriangles(0, y, 399, y + 3, 2);
  const std::vector<Rect> strips = planner.Plan();
  ASSERT_EQ(strips.size(), 4u);
  EXPECT_LE(strips[2].Y2, 100);  // three of the four strips share the busy quarter
  EXPECT_EQ(strips[3].Y2, 400);

  // With no work at all, equal strips.
  planner.Reset(400, 400);
  const std::vector<Rect> even = planner.Plan();
  ASSERT_EQ(even.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(even[k].Y2 - even[k].Y1, 100);
}

TEST(StripPlanner, WeightsMoveWorkAwayFromASlowWorkerOnlyOnEvidence) {
  auto pass = [](StripPlanner& planner) {
    planner.Reset(256, 256);
    planner.AddClear({0, 0, 256, 256});
    return planner.Plan().size();
  };
  const std::vector<int> own = {0, 1, 2, 3};

  struct Case {
    const char* Name;
    std::vector<int> Runner;
    std::vector<double> Micros;
    bool Learns;
  };
  const Case cases[] = {
      {"worker 0 twice as slow", own, {400, 200, 200, 200}, true},
      {"too short to tell", own, {20, 10, 10, 10}, false},
      {"a strip taken over by another worker", {1, 1, 2, 3}, {400, 200, 200, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    StripPlanner planner(4, StripAxis::Rows);
    ASSERT_EQ(pass(planner), 4u);
    planner.Learn(c.Runner, c.Micros);
    const std::vector<double>& w = planner.Weights();
    if (c.Learns) {
      EXPECT_LT(w[0], 1.0);
      EXPECT_GT(w[1], 1.0);
    } else {
      for (double x : w) EXPECT_EQ(x, 1.0);
    }
  }

  // However long the imbalance lasts, no weight leaves a factor of two of the mean.
  StripPlanner planner(4, StripAxis::Rows);
  for (int k = 0; k < 50; ++k) {
    ASSERT_EQ(pass(planner), 4u);
    planner.Learn(own, {1000, 100, 100, 100});
  }
  for (double x : planner.Weights()) {
    EXPECT_GE(x, 0.5);
    EXPECT_LE(x, 2.0);
  }
  // The slow worker's strip is now the smallest.
  planner.Reset(256, 256);
  planner.AddClear({0, 0, 256, 256});
  const std::vector<Rect> strips = planner.Plan();
  ASSERT_EQ(strips.size(), 4u);
  for (size_t k = 1; k < 4; ++k) EXPECT_LT(strips[0].Y2 - strips[0].Y1, strips[k].Y2 - strips[k].Y1);
}

}  // namespace
