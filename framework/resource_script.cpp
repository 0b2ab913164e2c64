// The framework's resource script as C++ data: icon group 101, the window menu 141, the
// context menu 142, accelerator table 113 and the device dialog 144, registered with the
// program's module before the window system looks them up.
#include "framework/d3d_app.h"

#include <cstdint>

#include "framework/d3d_res.h"
#include "platform/win32/resources.h"

// The extern declaration in d3d_res.h gives this constexpr array external linkage; without it the
// table would be private to this file. A ninth row fails to compile until FrameworkFileMenuCount
// is raised, while removing a row leaves a zeroed one at the end. The text after each tab is only
// displayed; the keys themselves work through Accelerators.
constexpr qm::res::MenuItem FrameworkFileMenu[FrameworkFileMenuCount] = {
    {0, CommandOpenFile, "&Open file...\tCtrl+O", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {0, CommandGoStop, "&Go/stop\tEnter", nullptr, 0},
    {0, CommandSingleStep, "&Single step\tSpace", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {0, CommandChangeDevice, "&Change device...\tF2", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {0, CommandExit, "E&xit\tESC", nullptr, 0},
};

namespace {

using qm::res::DialogControl;
using qm::res::DialogTemplate;
using qm::res::IconImage;
using qm::res::MenuItem;

// ---- Icon 101: a white quill with a gold nib on a dark green tile ----------------------------

// Sixteen colours; '.' is transparent, the hex digits index the rest.
constexpr uint32_t IconPalette[16] = {
    0xFF000000, 0xFF800000, 0xFF006000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFD040, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};
// Alpha 0, unlike palette entry 0, which is opaque black.
constexpr uint32_t Transparent = 0x00000000;

// Every row needs 32 characters: IconPixels reads that many from each string and checks no length.
constexpr const char* IconPicture32[32] = {
    "......00000000000000000000......",
    "...00000000000000000000000000...",
    "..0002222222222222222222222000..",
    ".002222222222222222222222222200.",
    ".002222222222222222222222222200.",
    ".022222222222222222222222222220.",
    "00222222222222222222222222222200",
    "00222222222222222222222FF2222200",
    "002222222222222222222FF7F2222200",
    "0022222222222222222FFF7FF2222200",
    "002222222222222222FFF7FFF2222200",
    "00222222222222222FFF7FFFF2222200",
    "0022222222222222FFF7FFFF22222200",
    "002222222222222FFF7FFFFF22222200",
    "00222222222222FFF7FFFFFF22222200",
    "0022222222222FFF7FFFFFF222222200",
    "0022222222222FF7FFFFFF2222222200",
    "002222222222FF7FFFFFFF2222222200",
    "002222222222F7FFFFFF222222222200",
    "00222222222F7FFFFFF2222222222200",
    "002222222227FFFF2222222222222200",
    "002222222BB222222222222222222200",
    "00222222B3B222222222222222222200",
    "002222223B2222222222222222222200",
    "00222223222222222222222222222200",
    "00222222022222222222222222222200",
    ".022222000222222222222222222220.",
    ".002222202222222222222222222200.",
    ".002222222222222222222222222200.",
    "..0002222222222222222222222000..",
    "...00000000000000000000000000...",
    "......00000000000000000000......",
};

// A separate picture, not a scaled copy of the large one, so a change to the icon has to be made
// in both.
constexpr const char* IconPicture16[16] = {
    "..000000000000..",
    ".02222222222220.",
    "0222222222222220",
    "022222222222F220",
    "0222222222F7F220",
    "022222222F7F2220",
    "02222222F7FF2220",
    "0222222F7FFF2220",
    "022222F7FFF22220",
    "0222227FFF222220",
    "022227F222222220",
    "0222322222222220",
    "0223222222222220",
    "0222022222222220",
    ".02222222222220.",
    "..000000000000..",
};

// One picture row of characters becomes ARGB pixels.
template <int Size>
struct IconPixels {
  uint32_t Argb[Size * Size];
  // The array reference carries the row count in its type, so a picture with more or fewer than
  // Size rows does not compile.
  explicit IconPixels(const char* const (&rows)[Size]) {
    for (int y = 0; y < Size; ++y) {
      for (int x = 0; x < Size; ++x) {
        const char c = rows[y][x];
        // Stays -1 for '.' and for anything else outside 0-9 and A-F, lower-case letters included,
        // which makes the pixel transparent.
        int index = -1;
        if (c >= '0' && c <= '9') index = c - '0';
        if (c >= 'A' && c <= 'F') index = c - 'A' + 10;
        // Rows are stored top first with no gap between them. In IconPicture16 the 'F' at x = 12,
        // y = 3 has index 15 and goes to element 3 * 16 + 12 = 60 as opaque white.
        Argb[y * Size + x] = index < 0 ? Transparent : IconPalette[index];
      }
    }
  }
};

// ---- Menus 141 and 142 -----------------------------------------------------------------------

constexpr MenuItem MainMenu[] = {
    {MF_POPUP, 0, "&File", FrameworkFileMenu, FrameworkFileMenuCount},
};

// Uses the same command ids as the File menu, so WM_COMMAND looks alike from either menu.
constexpr MenuItem PopupItems[] = {
    {0, CommandGoStop, "&Go/stop", nullptr, 0},
    {0, CommandSingleStep, "&Single step", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {0, CommandChangeDevice, "&Change device...", nullptr, 0},
    {MF_SEPARATOR, 0, nullptr, nullptr, 0},
    {0, CommandExit, "E&xit", nullptr, 0},
};
// Win32 loads a menu resource as a menu bar, and only a popup inside it can be shown as a context
// menu. Hence this outer level, whose title does not appear in the context menu.
constexpr MenuItem PopupMenu[] = {
    {MF_POPUP, 0, "Popup", PopupItems, sizeof PopupItems / sizeof PopupItems[0]},
};

// ---- Accelerator table 113 -------------------------------------------------------------------

// Virtual keys that do not flash the menu.
constexpr BYTE Plain = FVIRTKEY | FNOINVERT;
// With FVIRTKEY the letters are virtual-key codes, which equal the upper-case characters. Enter
// appears twice and FALT tells the two apart: alone it sends CommandGoStop, with Alt
// CommandToggleFullscreen, a command that neither menu offers.
constexpr ACCEL Accelerators[] = {
    {Plain | FCONTROL, 'O', CommandOpenFile},
    {Plain, VK_ESCAPE, CommandExit},
    {Plain, VK_F2, CommandChangeDevice},
    {Plain, VK_RETURN, CommandGoStop},
    {Plain | FALT, VK_RETURN, CommandToggleFullscreen},
    {Plain, VK_SPACE, CommandSingleStep},
    {Plain | FALT, 'X', CommandExit},
};

// ---- Dialog 144 ------------------------------------------------------------------------------

constexpr DWORD Label = SS_LEFT | SS_CENTERIMAGE | WS_GROUP;
constexpr DWORD DropDownList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The order matters: it sets the tab order, and a label's shortcut letter moves the focus to the
// control after it. WS_GROUP on the windowed button opens the radio group and WS_GROUP on the mode
// list ends it, so exactly the two radio buttons exclude each other. Positions and sizes are in
// dialog units. A combo box's height includes its dropped list, which is why the adapter list (15
// + 100) reaches past the device list at 30.
constexpr DialogControl DeviceDialogControls[] = {
    {"Rendering device", IDC_STATIC, "BUTTON", BS_GROUPBOX, 5, 5, 200, 45, 0},
    {"&Adapter:", IDC_STATIC, "STATIC", Label, 22, 17, 65, 10, 0},
    {"", ControlAdapterList, "COMBOBOX", DropDownList, 90, 15, 105, 100, 0},
    {"&Device:", IDC_STATIC, "STATIC", Label, 22, 32, 65, 10, 0},
    {"", ControlDeviceList, "COMBOBOX", DropDownList, 90, 30, 105, 100, 0},
    {"Rendering mode", IDC_STATIC, "BUTTON", BS_GROUPBOX, 5, 52, 200, 45, 0},
    {"Use desktop &window", ControlWindowedButton, "BUTTON", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
     10, 62, 85, 15, 0},
    {"&Fullscreen mode:", ControlFullscreenButton, "BUTTON", BS_AUTORADIOBUTTON, 10, 77, 75, 15, 0},
    {"", ControlModeList, "COMBOBOX", DropDownList | WS_GROUP, 90, 77, 105, 204, 0},
    {"Multisample", IDC_STATIC, "BUTTON", BS_GROUPBOX, 5, 101, 200, 28, 0},
    {"&Multisample Type:", IDC_STATIC, "STATIC", Label, 22, 113, 62, 10, 0},
    {"", ControlMultisampleList, "COMBOBOX", DropDownList, 90, 111, 105, 100, 0},
    {"OK", IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 210, 10, 50, 14, 0},
    {"Cancel", IDCANCEL, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 210, 30, 50, 14, 0},
};

// DS_CENTER places the dialog, so its position stays 0, 0. The 267 x 138 size is in dialog units
// and scales with the font named here, which DS_SETFONT puts into effect.
constexpr DialogTemplate DeviceDialog = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT,
    0,
    0, 0, 267, 138,
    "Select Device",
    "MS Shell Dlg",
    8,
    DeviceDialogControls,
    sizeof DeviceDialogControls / sizeof DeviceDialogControls[0],
};

}  // namespace

// The pixel arrays are static: they are converted on the first call and keep their addresses until
// the program ends, so later calls pass the same pointers.
void RegisterFrameworkResources() {
  // Registering again replaces the same tables, so every application object may call this.
  static const IconPixels<32> large(IconPicture32);
  static const IconPixels<16> small(IconPicture16);
  // The sizes given here must match the IconPixels template arguments, since the pixel pointers
  // carry no length.
  const IconImage icon[] = {
      {32, 32, large.Argb, nullptr, 0, nullptr},
      {16, 16, small.Argb, nullptr, 0, nullptr},
  };
  qm::res::RegisterResourceIcon(nullptr, ResourceMainIcon, icon);
  qm::res::RegisterResourceMenu(nullptr, ResourceMainMenu, MainMenu);
  qm::res::RegisterResourceMenu(nullptr, ResourcePopupMenu, PopupMenu);
  qm::res::RegisterResourceAccelerators(nullptr, ResourceAccelerators, Accelerators);
  qm::res::RegisterResourceDialog(nullptr, ResourceDeviceDialog, DeviceDialog);
}
