// The message loop and the window messages on the real window system: frames while active and
// ready, a minimized window that stops the loop, the ways to close, the accelerators, the menus
// and the context menu, and the small message rules.
#include <string>
#include <vector>

#include "framework/d3d_res.h"
#include "tests/framework/framework_fixture.h"

namespace {

using qm::testing::CheckBalancedPairs;
using Messages = qm::testing::FrameworkTest;

// For the tests that call Run(). Under the fixture's manual clock no time would pass between
// frames unless a test advanced it, and inside Run() the test has no turn to do so.
class Loop : public qm::testing::FrameworkTest {
 protected:
  void SetUp() override {
    // The base must go first: it switches the manual clock on, and in the other order it would
    // undo the line below.
    FrameworkTest::SetUp();
    qm::seams::UseManualClock(false);  // the loop needs time to pass on its own
  }
};

TEST_F(Loop, StepsFramesWhileActiveAndReadyAndReturnsZero) {
  ASSERT_EQ(Start(), S_OK);
  // The way out of Run(): the application closes itself at frame 5. Without a close or a quit
  // message the loop would not return.
  app->CloseAtFrame = 5;
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(app->Frames, 5);
  EXPECT_FALSE(IsWindow(app->MainWindow));
  EXPECT_EQ(CheckBalancedPairs(app->Log), "");
  EXPECT_EQ(app->Log.back(), "TeardownScene");
}

TEST_F(Loop, AQuitAlreadyWaitingEndsTheLoopAtOnce) {
  ASSERT_EQ(Start(), S_OK);
  PostQuitMessage(7);
  // Run returns the code given to PostQuitMessage. With zero frames counted below, this shows that
  // the queue is looked at before a frame is stepped.
  EXPECT_EQ(app->Run(), 7);
  EXPECT_EQ(app->Frames, 0);
  // A bare quit message ends the loop but leaves window and device alive, so the test closes them
  // itself and then takes the WM_QUIT this posts off the queue.
  SendMessageA(app->MainWindow, WM_CLOSE, 0, 0);
  DrainMessages();
}

TEST_F(Loop, AMinimizedWindowDrawsNothingUntilRestored) {
  ASSERT_EQ(Start(), S_OK);
  HWND window = app->MainWindow;
  qm::seams::InjectMinimize(window);
  // Minimizing goes through the window system and is not finished when the injecting call returns.
  // Its events are processed and dispatched before the state is checked.
  qm::seams::ProcessWindowSystemEvents(50);
  DrainMessages();
  ASSERT_FALSE(app->IsActive);

  // The loop waits for messages; the restore comes with one of them, the frames after it.
  int framesBeforeRestore = -1;
  // Runs inside Run() for the messages that arrive. The WM_APP posted below wakes the waiting
  // loop; the frame count is noted before the restore is injected, so it covers just the minimized
  // time.
  app->OnMessage = [&](HWND, UINT message, WPARAM, LPARAM) {
    if (message != WM_APP) return;
    framesBeforeRestore = app->Frames;
    qm::seams::InjectRestore(window);
  };
  app->CloseAtFrame = 3;
  PostMessageA(window, WM_APP, 0, 0);
  EXPECT_EQ(app->Run(), 0);
  // Zero proves two things: the message arrived, since otherwise the value would still be -1, and
  // no frame ran before the restore.
  EXPECT_EQ(framesBeforeRestore, 0);
  EXPECT_EQ(app->Frames, 3);
}

struct CloseCase {
  const char* Name;
  // Takes the window as an argument because each round of the test creates a new one.
  std::function<void(HWND)> Close;
};

TEST_F(Loop, EscAltXTheCloseBoxAndTheExitItemCloseInOrder) {
  const CloseCase cases[] = {
      {"Esc", [](HWND w) { qm::seams::InjectKeyDown(w, VK_ESCAPE); }},
      {"Alt+X", [](HWND w) { qm::seams::InjectKeyDown(w, 'X', qm::seams::ModAlt); }},
      {"close box", [](HWND w) { qm::seams::InjectCloseBox(w); }},
      {"Exit in the context menu", [](HWND w) {
         // A press and a release of the button bring up the context menu. The pop-up answer
         // installed through Respond then picks CommandExit, as if the user had clicked the item.
         qm::seams::InjectMouseButton(w, 2, true, 20, 20);
         qm::seams::InjectMouseButton(w, 2, false, 20, 20);
       }},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    // This is Loop's SetUp, so the manual clock is switched off again for each round.
    SetUp();
    Respond(nullptr, [](const qm::seams::ModalRecord&) { return static_cast<UINT>(CommandExit); });
    ASSERT_EQ(Start(), S_OK);
    HWND window = app->MainWindow;
    bool sent = false;
    // A safety net: if the input does not close the window, the run still ends at frame 1000, and
    // the check on Frames below tells the two endings apart.
    app->CloseAtFrame = 1000;
    // The input goes in once the loop runs.
    app->OnMessage = [&](HWND, UINT message, WPARAM, LPARAM) {
      // The flag limits the input to one injection for each round, however many WM_APP messages
      // come.
      if (message == WM_APP && !sent) {
        sent = true;
        c.Close(window);
      }
    };
    PostMessageA(window, WM_APP, 0, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_LT(app->Frames, 1000) << "closed by the guard, not by the input";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app->Log.back(), "TeardownScene");
    EXPECT_EQ(CheckBalancedPairs(app->Log), "");
    EXPECT_EQ(app->Device, nullptr);
  }
}

// ---- Menus and accelerators ---------------------------------------------------------------

std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[128] = {};
    // Read by position, because separators share the id 0 and could not be told apart by command.
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    // A separator has no text and the id 0, so it shows up as "=0". An item that opens a submenu
    // would give "=-1", which the cast to int keeps readable.
    texts.push_back(std::string(text) + "=" + std::to_string(static_cast<int>(GetMenuItemID(menu, i))));
  }
  return texts;
}

TEST_F(Messages, TheWindowMenuAndTheContextMenuHoldTheirItems) {
  // No window is started here. The menus come straight from the resources linked into the test
  // program, so texts and ids are checked apart from their handling.
  HMENU main = LoadMenuA(nullptr, MAKEINTRESOURCEA(ResourceMainMenu));
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(GetMenuItemCount(main), 1);
  char title[32] = {};
  GetMenuStringA(main, 0, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "&File");
  EXPECT_EQ(MenuTexts(GetSubMenu(main, 0)),
            (std::vector<std::string>{"&Open file...\tCtrl+O=40011", "=0", "&Go/stop\tEnter=40004",
                                      "&Single step\tSpace=40005", "=0", "&Change device...\tF2=40002", "=0",
                                      "E&xit\tESC=40006"}));
  // A menu that is not attached to a window is not freed with one, so it has to be destroyed here.
  // Its submenu goes with it.
  DestroyMenu(main);

  HMENU popup = LoadMenuA(nullptr, MAKEINTRESOURCEA(ResourcePopupMenu));
  ASSERT_NE(popup, nullptr);
  GetMenuStringA(popup, 0, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "Popup");
  // The loaded resource is a bar with one entry; the items of the context menu are in the submenu
  // below it.
  EXPECT_EQ(MenuTexts(GetSubMenu(popup, 0)),
            (std::vector<std::string>{"&Go/stop=40004", "&Single step=40005", "=0", "&Change device...=40002",
                                      "=0", "E&xit=40006"}));
  DestroyMenu(popup);
}

struct AcceleratorCase {
  const char* Name;
  int Key;
  unsigned Modifiers;
  int Command;
};

TEST_F(Messages, AcceleratorsTurnKeysIntoCommands) {
  const AcceleratorCase cases[] = {
      {"Ctrl+O", 'O', qm::seams::ModControl, CommandOpenFile},
      {"Esc", VK_ESCAPE, 0, CommandExit},
      {"F2", VK_F2, 0, CommandChangeDevice},
      {"Enter", VK_RETURN, 0, CommandGoStop},
      {"Alt+Enter", VK_RETURN, qm::seams::ModAlt, CommandToggleFullscreen},
      {"Space", VK_SPACE, 0, CommandSingleStep},
      {"Alt+X", 'X', qm::seams::ModAlt, CommandExit},
  };
  ASSERT_EQ(Start(), S_OK);
  std::vector<int> commands;
  // Without this the commands would take effect: Esc would close the window in the second row, and
  // the remaining rows would have nothing to send keys to.
  app->ConsumeCommands = true;  // only the translation is under test here
  app->OnMessage = [&](HWND, UINT message, WPARAM wParam, LPARAM) {
    // The id is in the low word. For an accelerator the high word holds 1, so the whole wParam
    // would not match.
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
  };
  // Checked up front because DrainMessages loads the same table; with none, each row would fail
  // without saying why.
  ASSERT_NE(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(ResourceAccelerators)), nullptr);
  for (const AcceleratorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    commands.clear();
    qm::seams::InjectKeyDown(app->MainWindow, c.Key, c.Modifiers);
    qm::seams::InjectKeyUp(app->MainWindow, c.Key, c.Modifiers);
    DrainMessages();  // as the loop does: the accelerators first
    // The whole vector is compared, so a second command from the key's release or from a repeated
    // translation fails as well.
    EXPECT_EQ(commands, std::vector<int>{c.Command});
  }
}

TEST_F(Messages, TheContextMenuOpensAtTheCursorOnlyInAWindow) {
  ASSERT_EQ(Start(), S_OK);
  // The answer 0 stands for a menu dismissed without a choice, so no command follows.
  Respond(nullptr, [](const qm::seams::ModalRecord&) { return 0u; });
  qm::seams::ClearModalLog();
  POINT screen = {30, 40};
  // WM_CONTEXTMENU carries screen coordinates, so the client point (30, 40) is converted first and
  // must come out of the menu call unchanged.
  ClientToScreen(app->MainWindow, &screen);
  const size_t menus = qm::seams::LiveMenuCount();
  SendMessageA(app->MainWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(app->MainWindow),
               MAKELPARAM(screen.x, screen.y));
  std::vector<qm::seams::ModalRecord> log = qm::seams::ModalLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, qm::seams::ModalKind::PopupMenu);
  EXPECT_EQ(log[0].Items, (std::vector<std::string>{"&Go/stop", "&Single step", "", "&Change device...", "",
                                                    "E&xit"}));
  EXPECT_EQ(log[0].X, screen.x);
  EXPECT_EQ(log[0].Y, screen.y);
  EXPECT_EQ(log[0].Flags & TPM_VERTICAL, static_cast<UINT>(TPM_VERTICAL));
  EXPECT_EQ(CD3DApplication::PauseCount, 0);  // the menu loop paused and resumed
  EXPECT_EQ(qm::seams::LiveMenuCount(), menus);  // the loaded menu went back after tracking

  // Coordinates are signed: a screen left of or above the first one.
  qm::seams::ClearModalLog();
  // Packed into 16-bit halves, -20 becomes 65516 and -5 becomes 65531. The handler has to extend
  // the sign, or the menu would open far off to the right and below.
  SendMessageA(app->MainWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(app->MainWindow), MAKELPARAM(-20, -5));
  log = qm::seams::ModalLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].X, -20);
  EXPECT_EQ(log[0].Y, -5);

  ASSERT_EQ(Command(CommandToggleFullscreen), 0);
  qm::seams::ClearModalLog();
  SendMessageA(app->MainWindow, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(app->MainWindow), MAKELPARAM(5, 5));
  EXPECT_TRUE(qm::seams::ModalLog().empty());
}

TEST_F(Messages, SmallRules) {
  ASSERT_EQ(Start(), S_OK);
  HWND window = app->MainWindow;
  EXPECT_EQ(SendMessageA(window, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
  EXPECT_EQ(SendMessageA(window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 1);

  MINMAXINFO limits = {};
  SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The structure was zeroed before the call, so both limits must have been written while the
  // message was handled.
  EXPECT_EQ(limits.ptMinTrackSize.x, 100);
  EXPECT_EQ(limits.ptMinTrackSize.y, 100);

  SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(app->AppHasFocus, 1);
  SendMessageA(window, WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(app->AppHasFocus, 0);

  // Paused in a window, painting draws the scene directly; ready, the loop does it.
  app->Log.clear();
  app->SetPaused(TRUE);
  SendMessageA(window, WM_PAINT, 0, 0);
  // A paused application is not ready, so the loop draws nothing and WM_PAINT has to. After the
  // resume the count stays at 1, because painting leaves the scene to the loop again.
  EXPECT_EQ(app->Count("DrawScene"), 1);
  app->SetPaused(FALSE);
  SendMessageA(window, WM_PAINT, 0, 0);
  EXPECT_EQ(app->Count("DrawScene"), 1);

  // Open file: nothing happens.
  app->Log.clear();
  Command(CommandOpenFile);
  EXPECT_TRUE(app->Log.empty());
  EXPECT_TRUE(app->IsFrameMoving);

  // Minimize and restore by the title bar: inactive, then active; no reset.
  SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(app->IsActive);
  // The size passed along is the client size from start-up, 400 by 300. Nothing has changed, so
  // the log must stay empty and no reset may run.
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
  EXPECT_TRUE(app->IsActive);
  EXPECT_TRUE(app->Log.empty());
}

TEST_F(Messages, DeviceCommandsDoNothingWhileNotReady) {
  ASSERT_EQ(Start(), S_OK);
  app->Log.clear();
  // Pausing clears the ready state that both device commands depend on.
  app->SetPaused(TRUE);
  qm::seams::ClearModalLog();
  // The result is 0 here as it is after a successful switch, so the proof that nothing happened
  // lies in the state, the modal log and the hooks checked below.
  EXPECT_EQ(Command(CommandToggleFullscreen), 0);
  EXPECT_EQ(Command(CommandChangeDevice), 0);
  EXPECT_TRUE(app->IsWindowed);
  EXPECT_TRUE(qm::seams::ModalLog().empty());
  EXPECT_TRUE(app->Log.empty());
  // Just the test's own pause is counted: the refused commands neither added one nor took this one
  // away.
  EXPECT_EQ(CD3DApplication::PauseCount, 1);
  app->SetPaused(FALSE);
}

TEST_F(Messages, AnInteractiveResizeResetsOnceAtTheEnd) {
  ASSERT_EQ(Start(), S_OK);
  HWND window = app->MainWindow;
  RECT outer = {};
  GetWindowRect(window, &outer);
  app->Log.clear();
  qm::seams::SetSizeMoveSettleMilliseconds(10);
  qm::seams::InjectResizeDragStart(window);
  qm::seams::InjectResizeDragTo(window, outer.right - outer.left + 20, outer.bottom - outer.top + 10);
  // Both drag targets are measured from the starting size, not from each other. The end is
  // therefore 400 + 80 = 480 by 300 + 30 = 330, and the step at 420 by 310 must not cause a reset
  // of its own.
  qm::seams::InjectResizeDragTo(window, outer.right - outer.left + 80, outer.bottom - outer.top + 30);
  qm::seams::InjectResizeDragEnd(window);
  // The end of the drag arrives through the window system after some delay, so events are pumped
  // until the reset shows. The limit of 50 rounds turns a missing reset into a failed check
  // instead of a hang.
  for (int i = 0; i < 50 && app->Count("CreateResetResources") == 0; ++i) {
    qm::seams::ProcessWindowSystemEvents(20);
    DrainMessages();
  }
  EXPECT_EQ(app->DeviceHooks(), (std::vector<std::string>{"ReleaseResetResources", "CreateResetResources"}));
  EXPECT_EQ(app->PresentParams.BackBufferWidth, 480u);
  EXPECT_EQ(app->PresentParams.BackBufferHeight, 330u);
  EXPECT_TRUE(app->IsReady);
  EXPECT_EQ(CD3DApplication::PauseCount, 0);
}

}  // namespace
