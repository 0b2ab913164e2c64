// Bad input to the window calls: unknown handles, null pointers where Win32 tolerates them,
// oversized texts. Each is refused cleanly and changes nothing.
#include <cstring>
#include <string>

#include "win32_fixture.h"

namespace qm::test {
namespace {

class BadInputTest : public WindowTest {};

// A nonzero value that stands for a handle no window has, so the calls must look it up and fail,
// not just test for null.
HWND Bogus() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0xDEAD0)); }

TEST_F(BadInputTest, UnknownWindowHandles) {
  RECT r{1, 2, 3, 4};
  POINT p{5, 6};
  EXPECT_FALSE(IsWindow(Bogus()));
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_EQ(SendMessageA(Bogus(), WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(Bogus(), WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(Bogus()));
  EXPECT_FALSE(GetWindowRect(Bogus(), &r));
  EXPECT_FALSE(GetClientRect(Bogus(), &r));
  EXPECT_FALSE(SetWindowPos(Bogus(), nullptr, 0, 0, 10, 10, 0));
  EXPECT_FALSE(ScreenToClient(Bogus(), &p));
  // The failed conversion must leave the caller's point as it was.
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(GetWindowLongA(Bogus(), GWL_STYLE), 0);
  EXPECT_EQ(SetWindowLongA(Bogus(), GWL_STYLE, 0), 0);
  EXPECT_EQ(GetClassLongA(Bogus(), GCL_HCURSOR), 0u);
  EXPECT_FALSE(SetWindowTextA(Bogus(), "x"));
  EXPECT_EQ(GetMenu(Bogus()), nullptr);
  EXPECT_FALSE(ShowWindow(Bogus(), SW_SHOW));
  EXPECT_FALSE(EnableWindow(Bogus(), TRUE));
  EXPECT_EQ(GetDlgItem(Bogus(), 1), nullptr);
  EXPECT_EQ(DefWindowProcA(Bogus(), WM_CLOSE, 0, 0), 0);
  MSG msg{};
  msg.hwnd = Bogus();
  msg.message = WM_PAINT;
  EXPECT_EQ(DispatchMessageA(&msg), 0);
  // GetMessageA has three outcomes: 0 means WM_QUIT and -1 an error, so a loop that tests only for
  // nonzero would keep running on a bad handle.
  EXPECT_EQ(GetMessageA(&msg, Bogus(), 0, 0), -1);
}

TEST_F(BadInputTest, NullPointersWin32Tolerates) {
  EXPECT_FALSE(AdjustWindowRect(nullptr, kSizableStyle, TRUE));
  EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
  EXPECT_FALSE(TranslateMessage(nullptr));
  EXPECT_EQ(DispatchMessageA(nullptr), 0);
  EXPECT_EQ(CallWindowProcA(nullptr, nullptr, WM_NULL, 0, 0), 0);
  EXPECT_FALSE(GetCursorPos(nullptr));
  // The one null here that is a valid request: it lifts the confinement of the cursor.
  EXPECT_TRUE(ClipCursor(nullptr));
  EXPECT_EQ(RegisterClassA(nullptr), 0);
  EXPECT_EQ(CreateWindowExA(0, nullptr, "x", kSizableStyle, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowExA(0, "No Such Class", "x", kSizableStyle, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  HWND w = MakeWindow();
  ASSERT_TRUE(w);
  EXPECT_TRUE(SetWindowTextA(w, nullptr));
  // Filled with x beforehand, so the empty string below proves that the terminator was written.
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(GetWindowTextA(w, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(GetWindowTextA(w, nullptr, 10), 0);
  EXPECT_EQ(LoadIconA(nullptr, nullptr), nullptr);
  // SetWindowLongA returns the previous value, so 0 signals failure here; the next read confirms
  // that RecordingProc is still installed.
  EXPECT_TRUE(SetWindowLongA(w, GWL_WNDPROC, 0) == 0) << "a null procedure is refused";
  EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
}

TEST_F(BadInputTest, OversizedTextsAreClipped) {
  HWND w = MakeWindow();
  const std::string huge(200000, 'q');
  EXPECT_TRUE(SetWindowTextA(w, huge.c_str()));
  // Larger than the expected 32767 characters, so the limit seen is that of the text and not of
  // this buffer.
  std::string read(40000, '\0');
  const int n = GetWindowTextA(w, read.data(), static_cast<int>(read.size()));
  EXPECT_EQ(n, 32767);
  char small[5];
  // Five bytes hold four characters and the terminator; the return value leaves the terminator
  // out.
  EXPECT_EQ(GetWindowTextA(w, small, sizeof(small)), 4);
  EXPECT_STREQ(small, "qqqq");
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, huge.c_str(), MB_OK), IDOK);  // headless: reported, answered
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

// One structure is reused, and each attempt has a single reason to fail: a name already taken, no
// name, then a fresh name without a procedure.
TEST_F(BadInputTest, ClassRegistration) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = TestClassName();
  EXPECT_EQ(RegisterClassA(&wc), 0) << "already registered";
  wc.lpszClassName = nullptr;
  EXPECT_EQ(RegisterClassA(&wc), 0);
  wc.lpszClassName = "Class Without Procedure";
  wc.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassA(&wc), 0);
}

// Halves round away from zero: 5/2 gives 3 and -5/2 gives -3, while 7/3 gives 2 and 8/3 gives 3. A
// zero divisor or a result beyond 32 bits gives -1. The product itself may exceed 32 bits:
// 0x7FFFFFFF squared, divided by 0x7FFFFFFF, still comes out exactly.
TEST_F(BadInputTest, MulDivRoundsAsWin32) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {48, 96, 72, 64}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, 2, -3}, {7, 1, 3, 2}, {8, 1, 3, 3},
      {1, 1, 0, -1},    {0x7FFFFFFF, 2, 1, -1}, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
      {-7, 1, -2, 4},   {95, 96, 720, 13},
  };
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// A null name means the running program, whose handle must be the same on each call; the name of a
// module that is not loaded gives null.
TEST_F(BadInputTest, ModuleHandle) {
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

}  // namespace
}  // namespace qm::test
