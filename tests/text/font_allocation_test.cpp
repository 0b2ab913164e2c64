// DrawText runs every frame: it must not allocate. Every operator new of the process is counted
// while the demo's lines are drawn on a warmed-up device.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/allocation_count.h"
#include "tests/text/font_device.h"
#include "text/d3d_font.h"
#include "text/d3d_font_dot3.h"

namespace {

class FontAllocationTest : public FontDeviceTest {};

TEST_F(FontAllocationTest, DrawTextDoesNotAllocate) {
  CD3DFont large("Arial", 48, 0);
  TD3DFontDot3 dot3("Arial", 48, 0);
  ASSERT_EQ(large.CreateDeviceResources(Real), S_OK);
  ASSERT_EQ(dot3.CreateDeviceResources(Real), S_OK);
  ASSERT_EQ(large.CreateResetResources(), S_OK);
  ASSERT_EQ(dot3.CreateResetResources(), S_OK);
  dot3.ShowNormalMap = true;
  const std::string longLine(120, 'x');  // more than two batches
  auto frame = [&] {
    Real->BeginScene();
    large.DrawText(20, 75, 0xFFFF0000, "CD3DFont.DrawText", DrawFlagFiltered);
    dot3.SetLightDirection(D3DXVECTOR3(0, 0, 1));
    dot3.DrawText(20, 135, 0xFF0000FF, "TD3DFontDot3.DrawText\nline two", 0);
    large.DrawText(0, 200, 0xFFFFFFFF, longLine.c_str(), 0);
    Real->EndScene();
  };
  frame();  // the device may size its own caches on first use
  const long before = qm::testing::AllocationCount();
  frame();
  EXPECT_EQ(qm::testing::AllocationCount() - before, 0);
}

}  // namespace
