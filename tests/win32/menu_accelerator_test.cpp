// Menus from registered templates, pop-up menus through the responder, and accelerator tables.
#include "win32_fixture.h"

namespace qm::test {
namespace {

// Separators take up positions like any other item, so this menu counts 8 entries and Exit sits at
// position 7. The tests rely on both numbers.
const qm::res::MenuItem kFile[] = {
    {0, 40011, "&Open file...\tCtrl+O"}, {MF_SEPARATOR}, {0, 40004, "&Go/stop\tEnter"},
    {0, 40005, "&Single step\tSpace"},   {MF_SEPARATOR}, {0, 40002, "&Change device...\tF2"},
    {MF_SEPARATOR},                      {0, 40006, "E&xit\tESC"},
};
// The submenu is a plain pointer that carries no length, so the item count goes along with it.
const qm::res::MenuItem kMainMenu[] = {{MF_POPUP, 0, "&File", kFile, std::size(kFile)}};
const qm::res::MenuItem kPopup[] = {
    {0, 40004, "&Go/stop"}, {0, 40005, "&Single step"}, {MF_SEPARATOR}, {0, 40002, "&Change device..."},
    {MF_SEPARATOR},         {0, 40006, "E&xit"},
};
// A pop-up is loaded as the only submenu of an outer menu; callers take it with GetSubMenu(menu,
// 0) and track that, not the outer handle.
const qm::res::MenuItem kContextMenu[] = {{MF_POPUP, 0, "Popup", kPopup, std::size(kPopup)}};

// Enter appears twice, plain for 40004 and with FALT for 40003, so a lookup has to compare
// modifiers as well as the key. Exit is reachable by two entries, Esc and Alt+X.
const ACCEL kAccelerators[] = {
    {FVIRTKEY | FNOINVERT | FCONTROL, 'O', 40011}, {FVIRTKEY | FNOINVERT, VK_ESCAPE, 40006},
    {FVIRTKEY | FNOINVERT, VK_F2, 40002},          {FVIRTKEY | FNOINVERT, VK_RETURN, 40004},
    {FVIRTKEY | FNOINVERT | FALT, VK_RETURN, 40003}, {FVIRTKEY | FNOINVERT, VK_SPACE, 40005},
    {FVIRTKEY | FNOINVERT | FALT, 'X', 40006},
};

class MenuTest : public WindowTest {
 protected:
  // The base class is set up first; the templates must be registered before a test can load them
  // by number.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(qm::res::RegisterResourceMenu(nullptr, 141, kMainMenu));
    ASSERT_TRUE(qm::res::RegisterResourceMenu(nullptr, 142, kContextMenu));
    ASSERT_TRUE(qm::res::RegisterResourceAccelerators(nullptr, 113, kAccelerators));
  }
};

// Reads by position, since separators and submenus have no useful command id. The zeroed buffer
// makes an item without text, or a failed read, come back as an empty string.
std::string ItemText(HMENU menu, int position) {
  char buffer[128] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), buffer, sizeof(buffer), MF_BYPOSITION);
  return buffer;
}

TEST_F(MenuTest, LoadedMenuKeepsMnemonicsAndTheShortcutColumn) {
  // Taken before loading, so that the final comparison shows both the bar and its submenu were
  // released.
  const size_t before = qm::seams::LiveMenuCount();
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(141));
  ASSERT_TRUE(menu);
  EXPECT_EQ(GetMenuItemCount(menu), 1);
  EXPECT_EQ(ItemText(menu, 0), "&File");
  HMENU file = GetSubMenu(menu, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetMenuItemCount(file), 8);
  EXPECT_EQ(ItemText(file, 0), "&Open file...\tCtrl+O");
  EXPECT_EQ(ItemText(file, 7), "E&xit\tESC");
  EXPECT_EQ(GetMenuItemID(file, 0), 40011u);
  EXPECT_EQ(GetMenuItemID(file, 7), 40006u);
  EXPECT_EQ(GetSubMenu(menu, 1), nullptr);
  // A window shows it; destroying menu and window leaves nothing behind.
  HWND w = MakeWindow(760, 265, kSizableStyle, menu);
  EXPECT_EQ(GetMenu(w), menu);
  // The menu is destroyed while the window still has it, and DestroyWindow must cope with that.
  // Afterwards the old handle is refused, so a second DestroyMenu returns false.
  EXPECT_TRUE(DestroyMenu(GetMenu(w)));
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(qm::seams::LiveMenuCount(), before);
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(MenuTest, PopupChoiceArrivesAsCommandInsideTheMenuLoop) {
  HWND w = MakeWindow();
  Pump();
  qm::seams::ModalResponder responder;
  // Stands in for the user: the returned id is the item chosen, here "&Single step". The six items
  // it is shown include the two separators.
  responder.PopupMenu = [](const qm::seams::ModalRecord& r) -> UINT {
    EXPECT_EQ(r.Items.size(), 6u);
    return 40005;
  };
  qm::seams::SetModalResponder(responder);
  HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCE(142));
  HMENU popup = GetSubMenu(menu, 0);
  SeenMessages().clear();
  // Returns once the responder has answered. TPM_RETURNCMD is not given, so the result only
  // reports success and the choice arrives as WM_COMMAND.
  EXPECT_TRUE(TrackPopupMenuEx(popup, TPM_VERTICAL, 100, 120, w, nullptr));
  const int enter = IndexOfSeen(WM_ENTERMENULOOP);
  const int exit = IndexOfSeen(WM_EXITMENULOOP);
  ASSERT_GE(enter, 0);
  ASSERT_GT(exit, enter);
  EXPECT_EQ(CountSeen(WM_COMMAND), 0u) << "the choice is posted, not sent";
  Pump();
  const int command = IndexOfSeen(WM_COMMAND);
  // Because the command is posted, the procedure sees it only after the menu loop has been left.
  ASSERT_GT(command, exit);
  EXPECT_EQ(LOWORD(SeenMessages()[static_cast<size_t>(command)].wParam), 40005);
  const auto log = qm::seams::ModalLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, qm::seams::ModalKind::PopupMenu);
  EXPECT_EQ(log[0].Items[0], "&Go/stop");
  // Position 2 is a separator, which is logged as an entry with empty text so that the positions
  // still match the template.
  EXPECT_EQ(log[0].Items[2], "");
  EXPECT_EQ(log[0].X, 100);
  EXPECT_EQ(log[0].Y, 120);
  DestroyMenu(menu);
}

TEST_F(MenuTest, UnansweredPopupChoosesNothing) {
  HWND w = MakeWindow();
  Pump();
  HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCE(142));
  // No responder is set in this test. The pop-up must then describe itself on stderr and go on
  // without a choice instead of waiting for one.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(TrackPopupMenuEx(GetSubMenu(menu, 0), TPM_VERTICAL, 0, 0, w, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("E&xit"), std::string::npos);
  Pump();
  EXPECT_EQ(CountSeen(WM_COMMAND), 0u);
  DestroyMenu(menu);
}

TEST_F(MenuTest, AcceleratorTable) {
  HWND w = MakeWindow();
  Pump();
  HACCEL table = LoadAcceleratorsA(nullptr, MAKEINTRESOURCE(113));
  ASSERT_TRUE(table);
  // Modifiers have to match exactly: Shift+Esc does not trigger the plain Esc entry, and O without
  // Ctrl or X without Alt does nothing.
  struct Case {
    int key;
    unsigned modifiers;
    int command;  // 0: not an accelerator
  } cases[] = {
      {'O', qm::seams::ModControl, 40011}, {'O', 0, 0},
      {VK_ESCAPE, 0, 40006},               {VK_ESCAPE, qm::seams::ModShift, 0},
      {VK_F2, 0, 40002},                   {VK_RETURN, 0, 40004},
      {VK_RETURN, qm::seams::ModAlt, 40003}, {VK_SPACE, 0, 40005},
      {'X', qm::seams::ModAlt, 40006},     {'X', 0, 0},
      {'D', 0, 0},
  };
  for (const auto& c : cases) {
    SeenMessages().clear();
    qm::seams::InjectKeyDown(w, c.key, c.modifiers);
    qm::seams::InjectKeyUp(w, c.key, c.modifiers);
    // Turns the injected input into queued messages without dispatching them. Pump() would not do
    // here, since each message must be offered to the accelerator table first.
    qm::seams::ProcessWindowSystemEvents();
    int translated = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A translated message is finished. Passing it on to TranslateMessage and DispatchMessageA
      // would let the same key act a second time.
      if (TranslateAcceleratorA(w, table, &msg)) {
        ++translated;
        // Only presses may translate. The release goes through the same call, so a table that also
        // matched releases would make the count 2 instead of 1.
        EXPECT_TRUE(msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN);
        continue;
      }
      // Default processing must not act on these keys here (Esc, Alt+X are the test's).
      if (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP || msg.message == WM_SYSCHAR) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const int at = IndexOfSeen(WM_COMMAND);
    // For a row with command 0, both the translation count and the absence of WM_COMMAND are
    // checked.
    if (c.command) {
      EXPECT_EQ(translated, 1) << "key " << c.key;
      ASSERT_GE(at, 0) << "key " << c.key;
      EXPECT_EQ(LOWORD(SeenMessages()[static_cast<size_t>(at)].wParam), c.command);
      // The high word tells the sources apart: 1 for an accelerator, 0 for a menu choice.
      EXPECT_EQ(HIWORD(SeenMessages()[static_cast<size_t>(at)].wParam), 1) << "from an accelerator";
    } else {
      EXPECT_EQ(translated, 0) << "key " << c.key;
      EXPECT_LT(at, 0) << "key " << c.key;
    }
  }
}

TEST_F(MenuTest, MenuBarItemsAndBadHandles) {
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCE(9999)), nullptr);
  EXPECT_EQ(LoadMenuA(nullptr, "no such menu"), nullptr);
  EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCE(9999)), nullptr);
  // A made-up value that was never handed out. The calls below have to recognise it as foreign and
  // report failure without using it as a pointer.
  HMENU bogus = reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x1234));
  EXPECT_FALSE(DestroyMenu(bogus));
  EXPECT_EQ(GetSubMenu(bogus, 0), nullptr);
  EXPECT_EQ(GetMenuItemCount(bogus), -1);
  HWND w = MakeWindow();
  EXPECT_FALSE(SetMenu(w, bogus));
  EXPECT_FALSE(TrackPopupMenuEx(bogus, 0, 0, 0, w, nullptr));
  MSG msg{};
  msg.hwnd = w;
  msg.message = WM_KEYDOWN;
  // Esc is in the registered table, so with a valid table this message would translate; the 0
  // below is due to the bad handle.
  msg.wParam = VK_ESCAPE;
  EXPECT_EQ(TranslateAcceleratorA(w, reinterpret_cast<HACCEL>(bogus), &msg), 0);
  EXPECT_EQ(TranslateAcceleratorA(w, LoadAcceleratorsA(nullptr, MAKEINTRESOURCE(113)), nullptr), 0);
  // Templates the registry refuses.
  const qm::res::MenuItem emptyPopup[] = {{MF_POPUP, 0, "&Empty", nullptr, 0}};
  // A pop-up entry without any items is refused when it is registered, not later when it is
  // loaded.
  EXPECT_FALSE(qm::res::RegisterResourceMenu(nullptr, 500, emptyPopup));
  const std::string longText(300, 'x');
  const qm::res::MenuItem tooLong[] = {{0, 1, longText.c_str()}};
  // The 300-character text goes over the registry's limit and is refused, not shortened.
  EXPECT_FALSE(qm::res::RegisterResourceMenu(nullptr, 501, tooLong));
  // A null table with a count of 3 must be refused before any entry is read.
  EXPECT_FALSE(qm::res::RegisterResourceAccelerators(nullptr, 502, nullptr, 3));
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// Keyboard menu mode: Alt alone highlights the bar, which holds the keyboard until Esc (or Alt)
// gives it back; WM_ENTERMENULOOP and WM_EXITMENULOOP enclose exactly that time.
TEST_F(MenuTest, AltAloneHoldsTheKeyboardUntilEsc) {
  HWND w = MakeWindow(760, 265, kSizableStyle, LoadMenuA(nullptr, MAKEINTRESOURCE(141)));
  Pump();
  struct Step {
    int Key;
    unsigned Modifiers;
    bool ReachesProgram;  // a WM_KEYDOWN or WM_SYSKEYDOWN of this key is seen
    bool MenuHeld;        // after the key: between WM_ENTERMENULOOP and WM_EXITMENULOOP
  };
  // The steps form one sequence, each starting in the state the previous one left, so they cannot
  // be reordered. F2 shows the effect: it is withheld while the bar is held and reaches the
  // program at the end.
  const Step steps[] = {
      {VK_MENU, qm::seams::ModAlt, true, true},  // the press is the program's; its release opens the menu mode
      {'D', 0, false, true},
      {VK_RIGHT, 0, false, true},
      {VK_F2, 0, false, true},
      {VK_ESCAPE, 0, false, false},
      {'D', 0, true, false},
      {VK_MENU, qm::seams::ModAlt, true, true},
      {VK_MENU, qm::seams::ModAlt, false, false},  // Alt again leaves, and its release opens nothing
      {VK_F2, 0, true, false},
  };
  // Carried across the steps, because the recorded messages are cleared for each one. The first
  // Alt brings it to 1, the keys after it leave it there, and Esc brings it back to 0.
  int held = 0;
  for (const Step& step : steps) {
    SeenMessages().clear();
    qm::seams::InjectKeyDown(w, step.Key, step.Modifiers);
    // Released without modifiers, since Alt no longer counts as held once its own release arrives.
    qm::seams::InjectKeyUp(w, step.Key, 0);
    Pump();
    bool reached = false;
    for (const Seen& s : SeenMessages())
      if ((s.message == WM_KEYDOWN || s.message == WM_SYSKEYDOWN) && s.wParam == WPARAM(step.Key)) reached = true;
    EXPECT_EQ(reached, step.ReachesProgram) << "key " << step.Key;
    held += int(CountSeen(WM_ENTERMENULOOP)) - int(CountSeen(WM_EXITMENULOOP));
    // Comparing with exactly 0 or 1 also catches a second enter or an exit without an enter, which
    // would give 2 or -1.
    EXPECT_EQ(held, step.MenuHeld ? 1 : 0) << "key " << step.Key;
  }
  DestroyWindow(w);
}

}  // namespace
}  // namespace qm::test
