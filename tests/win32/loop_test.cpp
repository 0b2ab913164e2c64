// The message loop's rules: posted messages in order, WM_QUIT and WM_PAINT only once nothing else
// waits, PM_NOREMOVE leaving the message in place, GetMessageA waiting without spinning, sent
// messages reaching the procedure directly, and the creation and close sequences.
#include <ctime>

#include "win32_fixture.h"

namespace qm::test {
namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class LoopTest : public WindowTest {};

TEST_F(LoopTest, WaitingQuitIsSeenWithoutRemovingIt) {
  // The exit code travels in wParam, so 7 has to come back both from the peek and from the
  // removing call.
  PostQuitMessage(7);
  MSG msg{};
  msg.message = WM_NULL;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  // Still there: GetMessageA takes it and answers 0.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  // One removal uses the quit up; a second one must not appear.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The invalidation and the quit are requested before the two posts, so an order that merely
// followed the requests would fail. Expected is WM_USER + 1, WM_USER + 2, WM_QUIT, WM_PAINT.
TEST_F(LoopTest, PostedMessagesComeInOrderAndBeforeQuitAndPaint) {
  HWND w = MakeWindow();
  ASSERT_TRUE(w);
  Pump();
  InvalidateRect(w, nullptr, FALSE);
  PostQuitMessage(0);
  PostMessageA(w, WM_USER + 1, 1, 0);
  PostMessageA(w, WM_USER + 2, 2, 0);
  std::vector<UINT> order;
  MSG msg;
  // Bounded at four, the number of messages expected, so the loop ends even if a paint keeps
  // coming back.
  for (int i = 0; i < 4 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    order.push_back(msg.message);
    // WM_QUIT belongs to no window, so there is no procedure to dispatch it to.
    if (msg.message != WM_QUIT) DispatchMessageA(&msg);
  }
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(order[1], static_cast<UINT>(WM_USER + 2));
  EXPECT_EQ(order[2], static_cast<UINT>(WM_QUIT));
  // The paint comes once the queue is otherwise empty.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[3], static_cast<UINT>(WM_PAINT));
}

TEST_F(LoopTest, PaintRepeatsUntilValidated) {
  HWND w = MakeWindow();
  Pump();
  // Returning true from the hook keeps the message from default processing, so the update region
  // stays invalid and each peek has to produce WM_PAINT again.
  MessageHook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    *r = 0;  // handled without validating
    return true;
  };
  InvalidateRect(w, nullptr, FALSE);
  MSG msg;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    DispatchMessageA(&msg);
  }
  // With the hook gone, the next paint reaches default processing, which ends the repetition.
  MessageHook() = nullptr;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);  // default processing validates
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(LoopTest, NoRemoveLeavesTheMessage) {
  HWND w = MakeWindow();
  Pump();
  PostMessageA(w, WM_USER, 5, 6);
  MSG msg;
  // The peek that leaves the message and the one that removes it must see the same single post;
  // the last peek then finds nothing.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(msg.lParam, 6);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(LoopTest, GetMessageWaitsWithoutSpinning) {
  HWND w = MakeWindow();
  Pump();
  // The end of an interactive resize arrives from a timer of the window system; the procedure
  // answers it with a posted message, which is what GetMessageA waits for.
  qm::seams::SetSizeMoveSettleMilliseconds(300);
  // Returns false even for WM_EXITSIZEMOVE, so the hook only adds the post and normal handling
  // goes on.
  MessageHook() = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_EXITSIZEMOVE) PostMessageA(h, WM_USER + 9, 0, 0);
    return false;
  };
  RECT r;
  GetWindowRect(w, &r);
  qm::seams::InjectResizeDragStart(w);
  // Grows the window by 40 by 20 pixels, so the drag really changes the size.
  qm::seams::InjectResizeDragTo(w, r.right - r.left + 40, r.bottom - r.top + 20);
  // Delivers what the drag has already queued, so that the measurement below covers mostly
  // waiting.
  Pump();
  // Processor time and wall time are taken side by side: a blocking wait uses wall time but hardly
  // any processor time, while a polling loop uses both.
  const std::clock_t cpuStart = std::clock();
  const DWORD wallStart = timeGetTime();
  MSG msg;
  // Other messages may arrive first, so each one is dispatched until the posted one turns up.
  do {
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    DispatchMessageA(&msg);
  } while (msg.message != WM_USER + 9);
  const double wallMs = timeGetTime() - wallStart;
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // Half of the 300 ms settle time, which leaves room for the part that passed before the clocks
  // were started. The processor limit is relative: a wait of 280 ms may use less than 140 ms.
  EXPECT_GE(wallMs, 150.0);
  EXPECT_LT(cpuMs, wallMs * 0.5) << "GetMessageA spun while waiting";
  qm::seams::SetSizeMoveSettleMilliseconds(250);
}

TEST_F(LoopTest, SendMessageCallsTheProcedureDirectly) {
  HWND w = MakeWindow();
  MessageHook() = [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
    if (m != WM_USER + 3) return false;
    *r = static_cast<LRESULT>(wp + static_cast<WPARAM>(lp));
    return true;
  };
  // The hook adds both parameters, 40 + 2, so the result proves that they arrived and that the
  // answer came back. The empty queue shows that nothing was posted on the way.
  EXPECT_EQ(SendMessageA(w, WM_USER + 3, 40, 2), 42);
  EXPECT_EQ(qm::seams::QueuedMessageCount(), 0u);
}

TEST_F(LoopTest, CreationMessagesArriveBeforeCreateReturns) {
  HWND w = MakeWindow();
  ASSERT_TRUE(w);
  // The indexes are read without a Pump() after MakeWindow, so these messages must already have
  // been delivered by then.
  const int minmax = IndexOfSeen(WM_GETMINMAXINFO);
  const int nccreate = IndexOfSeen(WM_NCCREATE);
  const int create = IndexOfSeen(WM_CREATE);
  const int size = IndexOfSeen(WM_SIZE);
  ASSERT_GE(minmax, 0);
  // Only the first index is checked against 0. The strictly rising chain then proves that the
  // later messages were seen too, since a missing one would have a negative index.
  EXPECT_LT(minmax, nccreate);
  EXPECT_LT(nccreate, create);
  EXPECT_LT(create, size);
  EXPECT_GE(IndexOfSeen(WM_ACTIVATEAPP), 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(size)].wParam, static_cast<WPARAM>(SIZE_RESTORED));
  // WM_SIZE packs the client width into the low word and the height into the high word.
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(size)].lParam, MAKELPARAM(760, 265));
}

TEST_F(LoopTest, NothingReachesTheProcedureBeforeItsCreation) {
  static const qm::res::MenuItem items[] = {{0, 40006, "E&xit\tESC"}};
  static const qm::res::MenuItem bar[] = {{MF_POPUP, 0, "&File", items, 1}};
  ASSERT_TRUE(qm::res::RegisterResourceMenu(nullptr, 7001, bar));
  HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCE(7001));
  // Created with a menu, since attaching one affects the window's layout and must not send the
  // procedure anything ahead of WM_GETMINMAXINFO.
  HWND w = MakeWindow(760, 265, kSizableStyle, menu);
  ASSERT_TRUE(w);
  ASSERT_FALSE(SeenMessages().empty());
  EXPECT_EQ(SeenMessages()[0].message, static_cast<UINT>(WM_GETMINMAXINFO));
  EXPECT_LT(IndexOfSeen(WM_NCCREATE), IndexOfSeen(WM_SIZE));
  DestroyWindow(w);
  DestroyMenu(menu);
}

TEST_F(LoopTest, CreateReturningMinusOneFailsTheCreation) {
  MessageHook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  // Compared with a count taken beforehand, so the test needs no assumption about other live
  // windows.
  const size_t before = qm::seams::LiveWindowCount();
  EXPECT_EQ(MakeWindow(), nullptr);
  EXPECT_EQ(qm::seams::LiveWindowCount(), before);
  // The refused window still gets its WM_DESTROY, so a procedure can release what it set up in
  // WM_CREATE.
  EXPECT_EQ(CountSeen(WM_DESTROY), 1u);
}

TEST_F(LoopTest, CloseDestroysThroughDefaultProcessing) {
  HWND w = MakeWindow();
  Pump();
  // Default processing answers WM_CLOSE by destroying the window, and a sent message returns only
  // after that, so the handle is already dead on the next line.
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(CountSeen(WM_DESTROY), 1u);
  EXPECT_EQ(CountSeen(WM_NCDESTROY), 1u);
  // Nothing of it is left in the queue.
  Pump();
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
}

TEST_F(LoopTest, CloseBoxGoesThroughScClose) {
  HWND w = MakeWindow();
  Pump();
  // The path is WM_SYSCOMMAND with SC_CLOSE, then WM_CLOSE, then destruction. A program that
  // intercepts SC_CLOSE depends on this order.
  qm::seams::InjectCloseBox(w);
  ASSERT_GE(IndexOfSeen(WM_SYSCOMMAND), 0);
  EXPECT_EQ(SeenMessages()[static_cast<size_t>(IndexOfSeen(WM_SYSCOMMAND))].wParam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_LT(IndexOfSeen(WM_SYSCOMMAND), IndexOfSeen(WM_CLOSE));
  EXPECT_FALSE(IsWindow(w));
}

LRESULT CALLBACK SubclassProc(HWND w, UINT m, WPARAM wp, LPARAM lp);
// Filled from the result of SetWindowLongA. SubclassProc forwards through it, so it has to be set
// before messages are sent to the subclassed window.
WNDPROC previousProc = nullptr;
int subclassCalls = 0;
// Answers WM_USER + 4 itself and forwards everything else. The distinct result 99 shows which
// procedure answered.
LRESULT CALLBACK SubclassProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  ++subclassCalls;
  if (m == WM_USER + 4) return 99;
  return CallWindowProcA(previousProc, w, m, wp, lp);
}

TEST_F(LoopTest, WindowProcedureSubclassing) {
  HWND w = MakeWindow();
  previousProc = reinterpret_cast<WNDPROC>(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  EXPECT_EQ(previousProc, &RecordingProc);
  EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&SubclassProc));
  // Reset after the installation, so the count of 2 covers exactly the two sends below.
  subclassCalls = 0;
  SeenMessages().clear();
  EXPECT_EQ(SendMessageA(w, WM_USER + 4, 0, 0), 99);
  SendMessageA(w, WM_USER + 5, 0, 0);
  EXPECT_EQ(subclassCalls, 2);
  EXPECT_EQ(CountSeen(WM_USER + 5), 1u);  // passed on to the previous procedure
  EXPECT_EQ(CountSeen(WM_USER + 4), 0u);
  // Puts the recording procedure back, so that the window's remaining messages no longer pass
  // through SubclassProc.
  SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
  EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
}

TEST_F(LoopTest, ClassAndWindowLongs) {
  HWND w = MakeWindow();
  EXPECT_EQ(GetClassLongA(w, GCL_HCURSOR), 0u) << "the test class has no cursor";
  EXPECT_EQ(GetClassLongA(w, GCL_WNDPROC), reinterpret_cast<ULONG_PTR>(&RecordingProc));
  // SetWindowLongA returns the previous value, which is 0 for user data never set before.
  EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 0x1234), 0);
  EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 0x1234);
  EXPECT_EQ(GetWindowLongA(w, GWL_HINSTANCE), reinterpret_cast<LONG_PTR>(GetModuleHandleA(nullptr)));
  EXPECT_EQ(GetWindowLongA(w, 64), 0) << "no extra window bytes";
  EXPECT_EQ(GetClassLongA(w, 1234), 0u);
  // Visible and minimized are the window's state, not the caller's to set through the style.
  SetWindowLongA(w, GWL_STYLE, static_cast<LONG_PTR>(kSizableStyle & ~static_cast<DWORD>(WS_VISIBLE)));
  // The style written above lacks WS_VISIBLE, yet reading it back must still show the bit because
  // the window is on screen.
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(LoopTest, RestoringAMinimizedWindowPaintsIt) {
  HWND w = MakeWindow();
  Pump();
  qm::seams::InjectMinimize(w);
  Pump();
  // Drops everything up to the minimized state, so the single paint counted can only belong to the
  // restore.
  SeenMessages().clear();
  qm::seams::InjectRestore(w);
  Pump();
  EXPECT_EQ(CountSeen(WM_PAINT), 1u);
}

TEST_F(LoopTest, TranslateMessageMakesCharacters) {
  HWND w = MakeWindow();
  Pump();
  // Each row gives a key with its modifiers and the character message it must produce. Ctrl with a
  // letter gives the letter's place in the alphabet, so Ctrl+A is 1; Alt changes the message to
  // WM_SYSCHAR.
  struct Case {
    int key;
    unsigned modifiers;
    UINT charMessage;
    WPARAM character;
  } cases[] = {
      {'A', 0, WM_CHAR, 'a'},
      {'A', qm::seams::ModShift, WM_CHAR, 'A'},
      {'A', qm::seams::ModControl, WM_CHAR, 1},
      {'1', qm::seams::ModShift, WM_CHAR, '!'},
      {VK_RETURN, 0, WM_CHAR, '\r'},
      {'X', qm::seams::ModAlt, WM_SYSCHAR, 'x'},
  };
  for (const auto& c : cases) {
    SeenMessages().clear();
    qm::seams::InjectKeyDown(w, c.key, c.modifiers);
    qm::seams::InjectKeyUp(w, c.key, c.modifiers);
    // Installed before Pump() delivers the keys. Swallowing WM_SYSCHAR does not hide it from the
    // check, because the message is still recorded.
    MessageHook() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_SYSCHAR) return false;  // keep Alt+X away from the menu bar
      *r = 0;
      return true;
    };
    Pump();
    MessageHook() = nullptr;
    const int at = IndexOfSeen(c.charMessage);
    ASSERT_GE(at, 0) << "key " << c.key;
    EXPECT_EQ(SeenMessages()[static_cast<size_t>(at)].wParam, c.character) << "key " << c.key;
  }
}

}  // namespace
}  // namespace qm::test
