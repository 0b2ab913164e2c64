// A template dialog driven through its dialog procedure: the controls at their dialog-unit
// positions, WM_INITDIALOG, the control messages through SendMessageA, BN_CLICKED and
// CBN_SELENDOK from user actions, auto radio groups, Enter / Esc, and DialogBoxParamA's result.
#include "win32_fixture.h"

namespace qm::test {
namespace {

// The drop-down list style has no edit field, so a selection must be one of the added strings.
// WS_TABSTOP puts each combo box in the Tab order that TabFollowsTheTemplateOrder walks.
constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// The order of the entries is part of the test data: Tab moves in this order, and WS_GROUP cuts it
// into groups. The flag on 1016 opens the radio group and the one on 1003 ends it, so 1016 and
// 1018 exclude each other and nothing else.
const qm::res::DialogControl kControls[] = {
    {"Rendering device", IDC_STATIC, "BUTTON", BS_GROUPBOX, 5, 5, 200, 45},
    {"&Adapter:", IDC_STATIC, "STATIC", SS_LEFT | SS_CENTERIMAGE | WS_GROUP, 22, 17, 65, 10},
    {"", 1002, "COMBOBOX", kCombo, 90, 15, 105, 100},
    {"&Device:", IDC_STATIC, "STATIC", SS_LEFT | SS_CENTERIMAGE | WS_GROUP, 22, 32, 65, 10},
    {"", 1000, "COMBOBOX", kCombo, 90, 30, 105, 100},
    {"Rendering mode", IDC_STATIC, "BUTTON", BS_GROUPBOX, 5, 52, 200, 45},
    {"Use desktop &window", 1016, "BUTTON", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 62, 85, 15},
    {"&Fullscreen mode:", 1018, "BUTTON", BS_AUTORADIOBUTTON, 10, 77, 75, 15},
    {"", 1003, "COMBOBOX", kCombo | WS_GROUP, 90, 77, 105, 204},
    {"OK", IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 210, 10, 50, 14},
    {"Cancel", IDCANCEL, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 210, 30, 50, 14},
};
// The 267 x 138 size is in dialog units and describes the client area, not the outer frame.
// DS_SETFONT makes the named 8 point font the source of those units, so pixel sizes depend on the
// font found.
const qm::res::DialogTemplate kDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT, 0, 0, 0, 267, 138,
    "Select Device", "MS Shell Dlg", 8, kControls, std::size(kControls)};

// What the dialog procedure saw.
struct Observed {
  // Stays 0 until WM_INITDIALOG arrives; Run passes 0x5150 so that a lost parameter shows.
  LPARAM initParam = 0;
  // Kept in order of arrival and compared as a whole, so an extra or swapped notification fails
  // the test.
  std::vector<std::pair<int, int>> commands;  // (id, notification)
  // -1 means that no CBN_SELENDOK has come yet, since a real selection index starts at 0.
  int modeSelection = -1;
};
// Global because a dialog procedure is a plain function without a fixture pointer. SetUp resets it
// once per test, not per Run, so several dialogs in one test add to the same command list.
Observed observed;

// Returning TRUE marks a message as handled; FALSE leaves it to the dialog's default processing,
// which is how Enter, Esc and Tab work here without code of their own.
INT_PTR CALLBACK DeviceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND modes = GetDlgItem(dialog, 1003);
  switch (message) {
    case WM_INITDIALOG: {
      observed.initParam = lParam;
      SendMessageA(GetDlgItem(dialog, 1002), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Screen one"));
      SendMessageA(GetDlgItem(dialog, 1002), CB_SETCURSEL, 0, 0);
      SendMessageA(GetDlgItem(dialog, 1000), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("HAL"));
      SendMessageA(GetDlgItem(dialog, 1000), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("REF"));
      SendMessageA(GetDlgItem(dialog, 1000), CB_SETCURSEL, 1, 0);
      const char* modeTexts[] = {"640 x 480 x 16", "640 x 480 x 32", "800 x 600 x 32"};
      for (int i = 0; i < 3; ++i) {
        // The item data goes to the index CB_ADDSTRING returned, not to i, so it stays with its
        // text even if the list were sorted. Entry 1, "640 x 480 x 32", gets 100 + 1 = 101, which
        // ControlMessagesAnswerAsWin32Does reads back.
        const LRESULT at = SendMessageA(modes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(modeTexts[i]));
        SendMessageA(modes, CB_SETITEMDATA, static_cast<WPARAM>(at), 100 + i);
      }
      SendMessageA(modes, CB_SETCURSEL, 2, 0);
      // BM_SETCHECK changes one button and does not clear the rest of its group, unlike a user's
      // click, so both states are set.
      SendMessageA(GetDlgItem(dialog, 1016), BM_SETCHECK, BST_CHECKED, 0);
      SendMessageA(GetDlgItem(dialog, 1018), BM_SETCHECK, BST_UNCHECKED, 0);
      // Matches the checked 1016: the mode list is usable only while 1018 is checked. Being
      // disabled also takes it out of the Tab order.
      EnableWindow(modes, FALSE);
      // TRUE lets the dialog manager give the focus to the first tab stop, 1002, where the Tab
      // test starts.
      return TRUE;
    }
    case WM_COMMAND:
      // Logged before the handling below, so the command that ends the dialog is in the list too.
      observed.commands.push_back({LOWORD(wParam), HIWORD(wParam)});
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // The id given here becomes the return value of DialogBoxParamA, and so of Run.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      if (LOWORD(wParam) == 1003 && HIWORD(wParam) == CBN_SELENDOK)
        observed.modeSelection = static_cast<int>(SendMessageA(modes, CB_GETCURSEL, 0, 0));
      // An auto radio button has already switched when BN_CLICKED arrives, so reading 1018 is
      // enough for both ids: a click on 1018 finds it checked and enables the list, one on 1016
      // finds it unchecked and disables it.
      if (LOWORD(wParam) == 1018 || LOWORD(wParam) == 1016)
        EnableWindow(modes, SendMessageA(GetDlgItem(dialog, 1018), BM_GETCHECK, 0, 0) == BST_CHECKED);
      return TRUE;
    default:
      return FALSE;
  }
}

class DialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    observed = Observed{};
    ASSERT_TRUE(qm::res::RegisterResourceDialog(nullptr, 144, kDialog));
    owner_ = MakeWindow();
    Pump();
  }
  // DialogBoxParamA does not return until the dialog has ended, so drive runs from the responder
  // while it is open. A drive that ends nothing yields IDCANCEL. A failing ASSERT inside drive
  // leaves only drive, not the test.
  INT_PTR Run(std::function<void(HWND)> drive) {
    qm::seams::ModalResponder responder;
    responder.Dialog = [drive](HWND dialog, const qm::seams::ModalRecord&) { drive(dialog); };
    qm::seams::SetModalResponder(responder);
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(144), owner_, DeviceProc, 0x5150);
  }
  HWND owner_ = nullptr;
};

LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}

TEST_F(DialogTest, ControlsSitAtTheirDialogUnitPositions) {
  Run([](HWND dialog) {
    RECT ok{}, cancel{}, combo{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
    GetWindowRect(GetDlgItem(dialog, 1002), &combo);
    POINT client{0, 0};
    ClientToScreen(dialog, &client);
    // The OK button is 50 x 14 units at (210, 10); its width gives the horizontal base unit.
    const int width = ok.right - ok.left, height = ok.bottom - ok.top;
    ASSERT_GT(width, 0);
    // Pixels per dialog unit, measured instead of assumed: an OK button 100 pixels wide would give
    // 100 / 50 = 2.0, and its left edge would be expected at 210 * 2.0 = 420. The tolerances below
    // absorb rounding to whole pixels.
    const double unitX = width / 50.0, unitY = height / 14.0;
    EXPECT_NEAR(ok.left - client.x, 210 * unitX, 2.0);
    EXPECT_NEAR(ok.top - client.y, 10 * unitY, 2.0);
    EXPECT_NEAR(cancel.top - client.y, 30 * unitY, 2.0);
    EXPECT_NEAR(combo.left - client.x, 90 * unitX, 2.0);
    EXPECT_NEAR(combo.right - combo.left, 105 * unitX, 2.0);
    RECT dialogClient{};
    GetClientRect(dialog, &dialogClient);
    EXPECT_NEAR(dialogClient.right, 267 * unitX, 3.0);
    EXPECT_NEAR(dialogClient.bottom, 138 * unitY, 3.0);
    char caption[64] = {};
    GetWindowTextA(dialog, caption, sizeof(caption));
    EXPECT_STREQ(caption, "Select Device");
  });
}

// The steps build on each other: the counts and selection set by WM_INITDIALOG are read first,
// then the invalid selection clears the current one, and CB_RESETCONTENT comes last because it
// empties the list.
TEST_F(DialogTest, ControlMessagesAnswerAsWin32Does) {
  Run([](HWND dialog) {
    EXPECT_EQ(Send(dialog, 1003, CB_GETCOUNT), 3);
    EXPECT_EQ(Send(dialog, 1003, CB_GETCURSEL), 2);
    EXPECT_EQ(Send(dialog, 1003, CB_GETITEMDATA, 1), 101);
    // Index 7 lies past the three entries, so reading and writing its data both fail.
    EXPECT_EQ(Send(dialog, 1003, CB_GETITEMDATA, 7), CB_ERR);
    EXPECT_EQ(Send(dialog, 1003, CB_SETITEMDATA, 7, 1), CB_ERR);
    EXPECT_EQ(Send(dialog, 1003, CB_SETCURSEL, 9), CB_ERR);
    EXPECT_EQ(Send(dialog, 1003, CB_GETCURSEL), CB_ERR) << "an invalid selection clears it";
    EXPECT_EQ(Send(dialog, 1003, CB_ADDSTRING, 0, 0), CB_ERR);
    EXPECT_EQ(Send(dialog, 1000, CB_GETCURSEL), 1);
    EXPECT_EQ(Send(dialog, 1016, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(Send(dialog, 1018, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1003)));
    EXPECT_EQ(Send(dialog, 1003, CB_RESETCONTENT), CB_OKAY);
    EXPECT_EQ(Send(dialog, 1003, CB_GETCOUNT), 0);
    EXPECT_EQ(Send(dialog, 1003, CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
    EXPECT_TRUE(observed.commands.empty()) << "the program's own changes notify nobody";
  });
  EXPECT_EQ(observed.initParam, 0x5150);
}

TEST_F(DialogTest, UserActionsNotifyTheProcedure) {
  const INT_PTR result = Run([](HWND dialog) {
    // The fullscreen button: BN_CLICKED, the group's other button unchecks, the procedure enables the list.
    ASSERT_TRUE(qm::seams::ClickButton(GetDlgItem(dialog, 1018)));
    EXPECT_EQ(Send(dialog, 1018, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(Send(dialog, 1016, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1003)));
    ASSERT_TRUE(qm::seams::ChooseComboItem(GetDlgItem(dialog, 1003), 0));
    EXPECT_EQ(observed.modeSelection, 0);
    Send(dialog, IDOK, BM_CLICK);
  });
  EXPECT_EQ(result, IDOK);
  // The ids and codes in order: the selection change is reported before CBN_SELENDOK, and BM_CLICK
  // on OK counts as a real click.
  std::vector<std::pair<int, int>> expected = {
      {1018, BN_CLICKED}, {1003, CBN_SELCHANGE}, {1003, CBN_SELENDOK}, {IDOK, BN_CLICKED}};
  EXPECT_EQ(observed.commands, expected);
}

// Each Run opens a new dialog. Enter presses the default button, while Esc and the close box both
// arrive as IDCANCEL although neither clicks the Cancel button.
TEST_F(DialogTest, EnterIsOkAndEscIsCancel) {
  EXPECT_EQ(Run([](HWND dialog) { qm::seams::InjectKeyDown(dialog, VK_RETURN); }), IDOK);
  EXPECT_EQ(Run([](HWND dialog) { qm::seams::InjectKeyDown(dialog, VK_ESCAPE); }), IDCANCEL);
  EXPECT_EQ(Run([](HWND dialog) { qm::seams::InjectCloseBox(dialog); }), IDCANCEL);
  // A dialog the responder leaves open is cancelled as by Esc.
  EXPECT_EQ(Run([](HWND) {}), IDCANCEL);
  EXPECT_EQ(observed.commands.back().first, IDCANCEL);
}

TEST_F(DialogTest, TabFollowsTheTemplateOrder) {
  Run([](HWND dialog) {
    qm::seams::ProcessWindowSystemEvents();
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1002)) << "the first tab stop has the focus";
    // 1018 has no WS_TABSTOP and 1003 is disabled, so Tab goes from 1016 straight to OK; after
    // Cancel it wraps round to 1002.
    const int order[] = {1000, 1016, IDOK, IDCANCEL, 1002};
    for (int id : order) {
      qm::seams::InjectKeyDown(dialog, VK_TAB);
      qm::seams::ProcessWindowSystemEvents();
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, id)) << "next should be " << id;
    }
  });
}

TEST_F(DialogTest, ModalPhaseDispatchesTheOwnersMessages) {
  // Posted before the dialog opens, so only the modal loop can deliver it by the time drive counts
  // it.
  PostMessageA(owner_, WM_USER + 7, 0, 0);
  Run([](HWND) { EXPECT_EQ(CountSeen(WM_USER + 7), 1u); });
}

TEST_F(DialogTest, UnansweredDialogIsCancelledAndReported) {
  testing::internal::CaptureStderr();
  // Called directly instead of through Run, so this test installs no responder to answer the
  // dialog.
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCE(144), owner_, DeviceProc, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_NE(err.find("Select Device"), std::string::npos);
  const size_t windows = qm::seams::LiveWindowCount();
  EXPECT_EQ(windows, 1u) << "the dialog and its controls are gone";
}

TEST_F(DialogTest, BadTemplatesAndHandles) {
  // -1 stands for a dialog that could not be created, which no button id can be confused with.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(4321), owner_, DeviceProc, 0), -1);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(144), reinterpret_cast<HWND>(uintptr_t(0x7770)), DeviceProc, 0), -1);
  EXPECT_FALSE(EndDialog(owner_, IDOK)) << "not a dialog";
  EXPECT_FALSE(EndDialog(nullptr, IDOK));
  const qm::res::DialogControl unknownClass[] = {{"x", 1, "LISTBOX", 0, 0, 0, 10, 10}};
  const qm::res::DialogTemplate bad = {WS_POPUP, 0, 0, 0, 50, 50, "Bad", "MS Shell Dlg", 8, unknownClass, 1};
  EXPECT_FALSE(qm::res::RegisterResourceDialog(nullptr, 145, bad));
  const std::string longCaption(1000, 'c');
  // Differs from the accepted kDialog only in its caption, so the refusal must come from the 1000
  // characters. Caption is a bare pointer, so longCaption has to outlive this copy.
  qm::res::DialogTemplate tooLong = kDialog;
  tooLong.Caption = longCaption.c_str();
  EXPECT_FALSE(qm::res::RegisterResourceDialog(nullptr, 146, tooLong));
}

}  // namespace
}  // namespace qm::test
