// The window system's own records behind the Win32 handles: window classes, windows (top-level
// windows, dialogs and dialog controls) and the one message queue of the GUI thread. Handles are
// serial numbers, never pointers, so a stale or made-up handle is simply not found.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bridge/window_bridge.h"
#include "windows.h"

class QMenuBar;
class QScreen;
class QTimer;

namespace qm::win32 {

class TopLevelWidget;
class ClientWidget;

struct WindowClass {
  std::string Name;
  WNDCLASSA Record{};  // lpszClassName / lpszMenuName point into the strings below
  std::string MenuName;
  bool MenuIsId = false;
};

enum class WindowKind { TopLevel, Dialog, Control };
enum class ControlKind { None, PushButton, RadioButton, CheckBox, GroupBox, Static, ComboBox };

struct Window {
  HWND Handle = nullptr;
  WindowKind Kind = WindowKind::TopLevel;
  std::shared_ptr<WindowClass> Class;
  WNDPROC Procedure = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  HWND Parent = nullptr;
  HMENU Menu = nullptr;
  HINSTANCE Instance = nullptr;
  LONG_PTR Id = 0;
  LONG_PTR UserData = 0;
  std::map<int, LONG_PTR> ExtraLongs;
  std::string Text;
  bool Destroying = false;
  bool Created = false;  // WM_CREATE has been answered: size and move reports may begin
  bool NeedsPaint = false;
  bool Activated = false;  // the last WM_ACTIVATE said active
  bool Focused = false;    // the last focus message was WM_SETFOCUS

  // Qt side. A top-level window (and a dialog) is a TopLevelWidget / QDialog; a control is its widget.
  QPointer<QWidget> Widget;
  QPointer<ClientWidget> Client;  // top-level windows: the client area
  QPointer<QMenuBar> MenuBar;

  // Sizing: what the program last asked for and what it was last told (WM_SIZE / WM_MOVE).
  QSize MinTrackSize;  // outer size, from WM_GETMINMAXINFO
  QSize MaxTrackSize;  // outer size, from WM_GETMINMAXINFO (within kMaxClientSide); empty: none asked yet
  QMargins MinSizeMargins;  // the frame the widget's minimum size was last worked out with
  int LastSizeType = -1;
  QSize LastClientSize{-1, -1};
  QPoint LastClientOrigin{INT32_MIN, INT32_MIN};
  int64_t ProgramChangeUntilMs = 0;  // geometry changes before this instant are the program's
  QRect RequestedGeometry;           // the widget geometry the program last asked for
  int RequestRetries = 0;            // how often it is asked again if the window manager overrides it
  bool InSizeMove = false;
  bool AskingLimits = false;  // WM_GETMINMAXINFO and its minimum being applied: size reports wait
  int64_t LastUserChangeMs = 0;
  QPointer<QTimer> SettleTimer;

  // Fullscreen placement kept by the Direct3D bridge, and the mode it emulates.
  bool Fullscreen = false;
  QRect SavedGeometry;
  bool SavedMaximized = false;
  QPointer<QScreen> SavedScreen;
  int FullscreenScreen = -1;
  qm::bridge::DisplayMode FullscreenMode;
  bool CoverWhenActive = false;  // restored from minimised: covers its screen with the activation

  // The last frame presented into the client area.
  QImage Frame;

  // Dialogs.
  DLGPROC DialogProcedure = nullptr;
  bool DialogEnded = false;
  INT_PTR DialogResult = 0;
  LONG_PTR DialogMessageResult = 0;
  LONG_PTR DialogUser = 0;
  QPoint DialogBaseUnits;  // average character width, height of the dialog font

  // Controls.
  ControlKind Control = ControlKind::None;
  int RadioGroup = -1;
  std::vector<LONG_PTR> ItemData;  // combo boxes: one value per item
};

// ---- Handles -----------------------------------------------------------------------------------
Window* FindWindowRecord(HWND window);          // null for unknown or destroyed windows
Window* NewWindowRecord(WindowKind kind);        // allocates a record and its handle
// The handle becomes unknown at once; the record itself stays valid until no message is being
// handled any more (callers up the stack may still hold it).
void ForgetWindowRecord(HWND window);
void FreeForgottenRecords();                     // only when no message is being handled
int& SendDepth();                                // messages being handled right now
std::vector<HWND> AllWindows();                  // live windows, creation order
std::vector<HWND> ChildWindows(HWND parent);     // direct children, creation order
HWND TopLevelOf(HWND window);

// ---- Classes -----------------------------------------------------------------------------------
std::shared_ptr<WindowClass> FindWindowClass(const char* name);

// ---- Queue -------------------------------------------------------------------------------------
MSG PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a WM_MOUSEMOVE, replacing one still waiting for the same window (as the system coalesces them).
void PostMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
// Drops everything queued for a window that is being destroyed.
void DropQueuedFor(HWND window);
// Wakes a thread waiting in GetMessageA (after a modal phase ended, for instance).
void WakeQueue();
// Remembers what a key message came with: its text (for TranslateMessage) and the modifiers held
// (ModShift | ModControl | ModAlt of test_seams.h, for TranslateAcceleratorA).
void RememberKey(const MSG& keyMessage, const std::string& text, unsigned modifiers);
bool RecallKey(const MSG& keyMessage, std::string* text, unsigned* modifiers);
DWORD MessageTime();
size_t QueueLength();

// A modal phase's loop: dispatches our queue to every window (WM_PAINT included) until done()
// holds. A WM_QUIT met meanwhile ends the loop and is posted again for the outer loop.
template <typename Done>
void RunModalLoop(Done done);
void RunModalLoopImpl(bool (*done)(void*), void* context);
// Dispatches what is waiting in our queue now (a modal phase answered at once still lets the
// program's windows see their messages first).
void DispatchPendingMessages();
template <typename Done>
void RunModalLoop(Done done) {
  RunModalLoopImpl([](void* c) { return (*static_cast<Done*>(c))(); }, &done);
}

// ---- Geometry ----------------------------------------------------------------------------------
// The window-system frame (title bar and borders) around a top-level window's widget.
QMargins FrameMarginsFor(const Window& window);
QMargins NominalFrameMargins(DWORD style);
int MenuBarHeight();
// Applies the style's look to the Qt window: caption, sizing border, buttons, frameless popup.
void ApplyTopLevelStyle(Window& window);
// Marks the geometry changes of the next moments as the program's own (not a user drag).
void NoteProgramGeometryChange(Window& window);
// Gives the top-level widget the geometry the program asked for, and asks again a few times if
// the window manager answers with another one meanwhile (some restore their own idea of a
// placement late, after leaving fullscreen for instance).
void RequestGeometry(Window& window, const QRect& widgetGeometry);
void KeepRequestedGeometry(Window& window);
// Sends WM_SIZE / WM_MOVE when the client size, state or origin differ from what was last sent.
void ReportGeometry(Window& window, bool userChange);
// Lays the menu bar and the client area out inside the top-level widget.
void LayoutTopLevel(Window& window);
// Asks the procedure for its limits (WM_GETMINMAXINFO) and applies its minimum track size; a
// minimum that grew past the window's size makes it bigger, and a created window is told so.
void SendMinMaxInfo(Window& window);
// Works the minimum size out again, with the procedure's limits asked for anew, when the
// window-system frame turned out other than assumed.
void RefreshMinimumSize(Window& window);

// ---- Fullscreen (fullscreen.cpp) ------------------------------------------------------------
// Moves a top-level widget to a screen of another X screen (nothing to do on the same desktop).
void PutOnScreen(QWidget& top, QScreen* screen);
// Makes the window cover the screen it was given, in its emulated mode (frameless, geometry of
// the screen, on top while active).
void CoverScreen(Window& window);
// Another program took the activation: fullscreen windows get out of its way.
void MinimiseCoveringWindows();
// The user brought a minimised fullscreen window back: it covers its screen again, once the
// program has the activation.
void RecoverScreenAfterRestore(Window& window);
void CoverScreensOfActiveProgram();

// ---- Activation --------------------------------------------------------------------------------
void SetApplicationActive(bool active);
bool ApplicationActive();

// Tells the window it is active (WM_ACTIVATE) or has the focus (WM_SETFOCUS / WM_KILLFOCUS) when
// that changed since it was last told.
void NoteActivation(HWND window, bool active);
void NoteFocus(HWND window, bool focused);

// ---- Menus -------------------------------------------------------------------------------------
// Puts the menu's pop-ups into the window's menu bar (null removes it).
void AttachMenuBar(Window& window, HMENU menu);
bool IsMenuHandle(HMENU menu);
size_t LiveMenuCountImpl();
// Records which window shows the menu (null: none), so that DestroyMenu can take it off.
void NoteMenuOwner(HMENU menu, HWND window);

// ---- Icons -------------------------------------------------------------------------------------
// The Qt icon for a handle from LoadIconA or the GDI side (every size of a registered group).
QIcon WindowIconOf(HICON icon);

// ---- Controls and dialogs -----------------------------------------------------------------------
LRESULT ControlProcedure(Window& control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefaultDialogProcedure(Window& dialog, UINT message, WPARAM wParam, LPARAM lParam);

int& SizeMoveSettleMs();
// A mouse button held anywhere on the screen (the window manager's frame included, where the
// window system can tell).
bool PointerButtonHeld(WId window);
void EndSizeMoveNow(HWND window);

// ---- Time --------------------------------------------------------------------------------------
int64_t NowMs();

// Whether the window system is a headless one (Qt's offscreen or minimal platform, or a display
// Qt cannot draw widgets on): a modal phase that nobody answers must not wait there.
bool Headless();

}  // namespace qm::win32
