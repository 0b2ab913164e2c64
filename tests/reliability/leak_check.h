// Leak checks for any test that makes a device, a window or GDI objects: what the platform reports
// alive now, compared with what it reported before the test. Use one of:
//   - LeakCheckedTest as the fixture's base (checked in TearDown, after the derived TearDown);
//   - QM_CHECK_LEAKS_AFTER_EVERY_TEST() once in a test executable (a listener checks every test);
//   - ExpectNothingLeftSince(before) by hand, after everything the test made is released.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "platform/d3d8/test_seams.h"
#include "platform/win32/gdi_seams.h"
#include "platform/win32/test_seams.h"

namespace qm::reliability {

struct LiveCounts {
  int Direct3D = 0;    // Direct3D objects, devices, textures, surfaces, vertex buffers
  size_t Gdi = 0;      // device contexts, bitmaps, fonts, brushes (stock objects excluded)
  size_t Icons = 0;    // icons and cursors made by the program (system and resource ones excluded)
  size_t Windows = 0;
  size_t Menus = 0;

  static LiveCounts Now() {
    LiveCounts counts;
    counts.Direct3D = qm::seams::LiveObjectCount();
    counts.Gdi = qm::seams::LiveGdiObjectCount();
    counts.Icons = qm::seams::LiveIconCount();
    counts.Windows = qm::seams::LiveWindowCount();
    counts.Menus = qm::seams::LiveMenuCount();
    return counts;
  }

  bool operator==(const LiveCounts&) const = default;

  std::string Describe() const {
    std::ostringstream text;
    text << Direct3D << " Direct3D objects, " << Gdi << " GDI objects, " << Icons << " icons, " << Windows
         << " windows, " << Menus << " menus";
    return text.str();
  }
};

inline void ExpectNothingLeftSince(const LiveCounts& before) {
  const LiveCounts now = LiveCounts::Now();
  EXPECT_EQ(now, before) << "alive now: " << now.Describe() << "\nalive before: " << before.Describe();
}

class LeakCheckedTest : public ::testing::Test {
 protected:
  LeakCheckedTest() : before_(LiveCounts::Now()) {}
  // Runs after the derived fixture's TearDown has released what it made.
  ~LeakCheckedTest() override { ExpectNothingLeftSince(before_); }

 private:
  LiveCounts before_;
};

class LeakCheckListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { before_ = LiveCounts::Now(); }
  void OnTestEnd(const ::testing::TestInfo&) override { ExpectNothingLeftSince(before_); }

 private:
  LiveCounts before_;
};

// Appends the listener to the test program once; returns true so a static can call it.
inline bool InstallLeakCheckListener() {
  static const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeakCheckListener);
    return true;
  }();
  return installed;
}

}  // namespace qm::reliability

#define QM_CHECK_LEAKS_AFTER_EVERY_TEST() \
  [[maybe_unused]] static const bool qm_leak_check_installed = ::qm::reliability::InstallLeakCheckListener()
