// Test seams of the window system, compiled into every build and harmless when unused.
//
// - The modal responder answers message boxes, template dialogs, the font dialog and pop-up menus
//   in place of a user, and every modal phase is recorded (what it showed) whether answered or not.
//   Headless (Qt's offscreen platform), a modal phase that no responder answers never waits: it
//   writes what it would have shown to standard error and answers as a user pressing Esc (or OK
//   for a message box) would.
// - Input injection delivers Qt events where the window system's own events enter (the window's
//   widgets), so they take the real path: key and mouse translation, default processing, sizing.
// - The last frame presented into a window, as pixels.
// - Live counts of windows and menus, for leak checks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "clock_seams.h"
#include "windows.h"

namespace qm::seams {

// ---- Modal responder ---------------------------------------------------------------------------

enum class ModalKind { MessageBox, Dialog, FontDialog, PopupMenu };

// What a modal phase showed.
struct ModalRecord {
  ModalKind Kind = ModalKind::MessageBox;
  std::string Caption;             // message box / dialog caption
  std::string Text;                // message box text (line breaks kept); font dialog: initial face
  UINT Flags = 0;                  // MessageBoxA type (MB_ICON*, MB_OK ...); TrackPopupMenuEx flags
  int ResourceId = 0;              // dialog template id
  int PointSizeTenths = 0;         // font dialog: the initial size in tenths of a point
  std::vector<std::string> Items;  // pop-up menu: item texts ("" for separators), in order
  std::vector<UINT> ItemIds;       // pop-up menu: item ids (0 for separators and pop-ups)
  int X = 0, Y = 0;                // pop-up menu: the screen point it opened at
  INT_PTR Answer = 0;              // what the phase returned to the program
};

// The user's choice in the font dialog.
struct FontChoice {
  std::string Face;         // e.g. "Liberation Serif"
  int PointSizeTenths = 0;  // 95 for 9.5 points
  int Weight = 400;         // FW_NORMAL, FW_BOLD ...
  bool Italic = false;
};

struct ModalResponder {
  // Message boxes: the button id to answer (IDOK ...).
  std::function<int(const ModalRecord&)> MessageBox;
  // Template dialogs: called with the dialog window once WM_INITDIALOG has run and the dialog is
  // shown. It drives the real controls (SendMessageA with BM_CLICK, CB_SETCURSEL, ...; see
  // ChooseComboItem below) and may end the dialog through the controls or EndDialog. A dialog
  // still open when it returns is cancelled as by Esc.
  std::function<void(HWND dialog, const ModalRecord&)> Dialog;
  // The font dialog: true with the choice for OK, false for Cancel.
  std::function<bool(const ModalRecord&, FontChoice* choice)> FontDialog;
  // Pop-up menus: the id of the item to choose, 0 for none (Esc).
  std::function<UINT(const ModalRecord&)> PopupMenu;
};

// Replaces the responder; an empty member leaves that kind of phase to the default behaviour.
void SetModalResponder(ModalResponder responder);
void ClearModalResponder();
// Every modal phase since the last clear, in order.
std::vector<ModalRecord> ModalLog();
void ClearModalLog();

// Selects a combo box item as a user would (the selection changes, then the dialog procedure
// gets CBN_SELCHANGE and CBN_SELENDOK). False for an unknown control or index.
bool ChooseComboItem(HWND combo, int index);
// Clicks a button as a user would (BN_CLICKED; auto radio buttons check themselves first).
bool ClickButton(HWND button);

// ---- Input injection ---------------------------------------------------------------------------

// Qt modifier bits, so that tests need no Qt header.
enum Modifier : unsigned { ModShift = 1, ModControl = 2, ModAlt = 4, ModKeypad = 8 };

// A key press (autoRepeat: a repeat of a held key) or release. qtKey is a Qt::Key value; the
// helpers below take a virtual-key code and pick the Qt key for it.
void InjectQtKey(HWND window, int qtKey, unsigned modifiers, bool press, bool autoRepeat, const std::string& text);
void InjectKeyDown(HWND window, int virtualKey, unsigned modifiers = 0, bool autoRepeat = false);
void InjectKeyUp(HWND window, int virtualKey, unsigned modifiers = 0);
// Mouse in client coordinates; button is 1 left, 2 right, 3 middle.
void InjectMouseMove(HWND window, int x, int y, unsigned modifiers = 0);
void InjectMouseButton(HWND window, int button, bool press, int x, int y, unsigned modifiers = 0);
// An interactive resize as the window manager would do it: the window's outer size changes under
// the user's drag (each step is a change the program did not ask for), and the drag ends.
void InjectResizeDragStart(HWND window);
void InjectResizeDragTo(HWND window, int outerWidth, int outerHeight);
void InjectResizeDragEnd(HWND window);
// An interactive move by the title bar.
void InjectMoveDragTo(HWND window, int outerX, int outerY);
// The title bar's buttons, and focus going to another application or coming back.
void InjectMinimize(HWND window);
void InjectRestore(HWND window);
void InjectCloseBox(HWND window);
void InjectApplicationActive(bool active);
// How long the geometry must stay still before WM_EXITSIZEMOVE (default 250 ms).
void SetSizeMoveSettleMilliseconds(int milliseconds);

// Lets Qt deliver what is pending (posted events, timers due) without taking our messages.
void ProcessWindowSystemEvents(int milliseconds = 0);

// ---- Presented frames and counts -------------------------------------------------------------

// The last frame presented into the window: X8R8G8B8 pixels, rows top-down. False when none.
bool LastPresentedFrame(HWND window, std::vector<uint32_t>* pixels, int* width, int* height);
// What the client area shows right now, rendered by its widget (frame stretched or letterboxed).
bool GrabClientArea(HWND window, std::vector<uint32_t>* pixels, int* width, int* height);

size_t LiveWindowCount();
size_t LiveMenuCount();

// The queue's length, for tests of the loop rules.
size_t QueuedMessageCount();
// Whether the window system is headless (offscreen) or missing (no display).
bool WindowSystemHeadless();
bool WindowSystemAvailable();

}  // namespace qm::seams
