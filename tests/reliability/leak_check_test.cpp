// The leak check itself: a Direct3D object or a GDI object still alive at the end is reported,
// and nothing is reported once they are released.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d8.h>

#include "platform/bridge/window_bridge.h"
#include "tests/reliability/leak_check.h"

QM_CHECK_LEAKS_AFTER_EVERY_TEST();

namespace {

TEST(LeakCheck, ReportsADeviceStillAlive) {
  qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
  const qm::reliability::LiveCounts before = qm::reliability::LiveCounts::Now();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_NONFATAL_FAILURE(qm::reliability::ExpectNothingLeftSince(before), "1 Direct3D objects");
  d3d->Release();
  qm::reliability::ExpectNothingLeftSince(before);
  qm::bridge::OverrideWindowBridge(nullptr);
}

TEST(LeakCheck, ReportsAGdiObjectStillAlive) {
  const qm::reliability::LiveCounts before = qm::reliability::LiveCounts::Now();
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_NONFATAL_FAILURE(qm::reliability::ExpectNothingLeftSince(before), "1 GDI objects");
  DeleteDC(dc);
  qm::reliability::ExpectNothingLeftSince(before);
}

}  // namespace
