// D3DRes: the identifiers the framework's resources share with its code: the icon, the two
// menus, the accelerator table, the device dialog and its controls, and the menu commands.
#pragma once

// ---- Resources -----------------------------------------------------------------------------

constexpr int ResourceMainIcon = 101;        // icon group: 32 x 32 and 16 x 16, 16 colours
constexpr int ResourceAccelerators = 113;    // accelerator table of the window
constexpr int ResourceMainMenu = 141;        // the window's menu bar
constexpr int ResourcePopupMenu = 142;       // the context menu
constexpr int ResourceDeviceDialog = 144;    // "Select Device"

// The framework's File menu, the one popup of its menu 141: a program with a menu bar of its own
// puts it first, so that the framework's commands and shortcuts stay where users find them.
namespace qm::res {
struct MenuItem;
}
inline constexpr unsigned FrameworkFileMenuCount = 8;
extern const qm::res::MenuItem FrameworkFileMenu[FrameworkFileMenuCount];

// ---- Commands (low word of WM_COMMAND's wParam) --------------------------------------------

constexpr int CommandChangeDevice = 40002;
constexpr int CommandToggleFullscreen = 40003;
constexpr int CommandGoStop = 40004;
constexpr int CommandSingleStep = 40005;
constexpr int CommandExit = 40006;
constexpr int CommandOpenFile = 40011;

// ---- Controls of the device dialog ---------------------------------------------------------

constexpr int ControlDeviceList = 1000;
constexpr int ControlAdapterList = 1002;
constexpr int ControlModeList = 1003;
constexpr int ControlMultisampleList = 1005;
constexpr int ControlWindowedButton = 1016;
constexpr int ControlFullscreenButton = 1018;
