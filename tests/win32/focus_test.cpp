// The keyboard focus follows the application's activation: while another application is active,
// no window of this thread has the focus, and it comes back to the same window afterwards.
#include "win32_fixture.h"

namespace qm::test {
namespace {

class FocusTest : public WindowTest {
 protected:
  void TearDown() override {
    qm::seams::InjectApplicationActive(true);
    WindowTest::TearDown();
  }
};

TEST_F(FocusTest, NoFocusWhileAnotherApplicationIsActive) {
  HWND w = MakeWindow();
  ASSERT_TRUE(w);
  Pump();
  ASSERT_EQ(GetFocus(), w);
  qm::seams::InjectApplicationActive(false);
  Pump();
  EXPECT_EQ(GetFocus(), nullptr);
  // Asked again later, still nobody: the answer does not depend on what else happened meanwhile.
  qm::seams::InjectMouseMove(w, 10, 10);
  Pump();
  EXPECT_EQ(GetFocus(), nullptr);
  qm::seams::InjectApplicationActive(true);
  Pump();
  EXPECT_EQ(GetFocus(), w);
}

}  // namespace
}  // namespace qm::test
