// Keys: Qt key events become WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is
// held, with the virtual-key code in wParam and Win32's lParam bits: repeat count (0-15), scan
// code (16-23), extended key (24), context, Alt held (29), previous state (30), transition (31).
// Letters keep their code whatever Shift or Caps Lock do; shifted digits and punctuation map back
// to their key (US layout), since Qt names them by the symbol they type.
#include <QGuiApplication>
#include <QKeyEvent>
#include <array>

#include "internal/menu_bar.h"
#include "internal/qt_app.h"
#include "internal/widgets.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

struct KeyEntry {
  int qtKey;
  int virtualKey;
};

constexpr KeyEntry kNamedKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Home, VK_HOME},         {Qt::Key_End, VK_END},
    {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},             {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},       {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Shift, VK_SHIFT},     {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},      {Qt::Key_Meta, VK_LWIN},         {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},    {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Menu, VK_APPS},       {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Clear, VK_CLEAR},     {Qt::Key_Help, VK_HELP},
    // Shifted digits and punctuation, US layout.
    {Qt::Key_Exclam, '1'},         {Qt::Key_At, '2'},               {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},         {Qt::Key_Percent, '5'},          {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},      {Qt::Key_Asterisk, '8'},         {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},     {Qt::Key_Semicolon, VK_OEM_1},   {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},  {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},  {Qt::Key_Minus, VK_OEM_MINUS},   {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},  {Qt::Key_QuoteLeft, VK_OEM_3},   {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},       {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
};

constexpr KeyEntry kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Slash, VK_DIVIDE}, {Qt::Key_Comma, VK_SEPARATOR},
};

struct ScanEntry {
  int virtualKey;
  int scan;
  bool extended;
};

// Set-1 scan codes of the keys that are not letters or digits.
constexpr ScanEntry kScanCodes[] = {
    {VK_ESCAPE, 0x01, false},  {VK_OEM_MINUS, 0x0C, false}, {VK_OEM_PLUS, 0x0D, false},
    {VK_BACK, 0x0E, false},    {VK_TAB, 0x0F, false},       {VK_OEM_4, 0x1A, false},
    {VK_OEM_6, 0x1B, false},   {VK_RETURN, 0x1C, false},    {VK_CONTROL, 0x1D, false},
    {VK_OEM_1, 0x27, false},   {VK_OEM_7, 0x28, false},     {VK_OEM_3, 0x29, false},
    {VK_SHIFT, 0x2A, false},   {VK_OEM_5, 0x2B, false},     {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false},  {VK_MULTIPLY, 0x37, false},
    {VK_MENU, 0x38, false},    {VK_SPACE, 0x39, false},     {VK_CAPITAL, 0x3A, false},
    {VK_NUMLOCK, 0x45, false}, {VK_SCROLL, 0x46, false},    {VK_NUMPAD7, 0x47, false},
    {VK_NUMPAD8, 0x48, false}, {VK_NUMPAD9, 0x49, false},   {VK_SUBTRACT, 0x4A, false},
    {VK_NUMPAD4, 0x4B, false}, {VK_NUMPAD5, 0x4C, false},   {VK_NUMPAD6, 0x4D, false},
    {VK_ADD, 0x4E, false},     {VK_NUMPAD1, 0x4F, false},   {VK_NUMPAD2, 0x50, false},
    {VK_NUMPAD3, 0x51, false}, {VK_NUMPAD0, 0x52, false},   {VK_DECIMAL, 0x53, false},
    {VK_F11, 0x57, false},     {VK_F12, 0x58, false},       {VK_PAUSE, 0x45, false},
    {VK_INSERT, 0x52, true},   {VK_DELETE, 0x53, true},     {VK_HOME, 0x47, true},
    {VK_END, 0x4F, true},      {VK_PRIOR, 0x49, true},      {VK_NEXT, 0x51, true},
    {VK_LEFT, 0x4B, true},     {VK_UP, 0x48, true},         {VK_RIGHT, 0x4D, true},
    {VK_DOWN, 0x50, true},     {VK_DIVIDE, 0x35, true},     {VK_SNAPSHOT, 0x37, true},
    {VK_LWIN, 0x5B, true},     {VK_RWIN, 0x5C, true},       {VK_APPS, 0x5D, true},
};

constexpr const char* kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr int kLetterRowStart[] = {0x10, 0x1E, 0x2C};

std::array<bool, 256> keyDown{};
// Alt went down and no other key since: its release is the keyboard's way to the menu bar.
bool altAloneSoFar = false;
bool altTappedAlone = false;

}  // namespace

bool TakeAltTappedAlone() {
  const bool tapped = altTappedAlone;
  altTappedAlone = false;
  return tapped;
}

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    for (const auto& e : kKeypadKeys)
      if (e.qtKey == qtKey) return e.virtualKey;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  // Latin-1 letters Qt reports in lower case on some layouts.
  if (qtKey >= 'a' && qtKey <= 'z') return qtKey - 32;
  for (const auto& e : kNamedKeys)
    if (e.qtKey == qtKey) return e.virtualKey;
  return 0;
}

int ScanCodeOf(int virtualKey, bool* extended) {
  *extended = false;
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    for (int row = 0; row < 3; ++row)
      for (int i = 0; kLetterRows[row][i]; ++i)
        if (kLetterRows[row][i] == virtualKey) return kLetterRowStart[row] + i;
  }
  if (virtualKey >= '1' && virtualKey <= '9') return 0x02 + (virtualKey - '1');
  if (virtualKey == '0') return 0x0B;
  if (virtualKey >= VK_F1 && virtualKey <= VK_F10) return 0x3B + (virtualKey - VK_F1);
  for (const auto& e : kScanCodes)
    if (e.virtualKey == virtualKey) {
      *extended = e.extended;
      return e.scan;
    }
  return 0;
}

void ReleaseAllKeys() {
  keyDown.fill(false);
  altAloneSoFar = false;
}

void TranslateKeyEvent(HWND window, QKeyEvent* event, bool press) {
  const int vk = VirtualKeyOf(event->key(), event->modifiers());
  if (vk == 0 || vk > 255) return;
  if (MenuModeKey(window, event, press)) {
    // The menu took it: for the program, nothing was typed (and Alt was not tapped alone).
    if (press) altAloneSoFar = false;
    return;
  }
  const bool autoRepeat = event->isAutoRepeat();
  // Qt repeats a held key as release + press pairs; Win32 only repeats the press.
  if (!press && autoRepeat) return;
  const bool wasDown = keyDown[vk];
  if (press && vk == VK_MENU && !wasDown) altAloneSoFar = true;
  else if (press && vk != VK_MENU) altAloneSoFar = false;
  if (!press && vk == VK_MENU) {
    altTappedAlone = altAloneSoFar;
    altAloneSoFar = false;
  }
  // The modifiers come with the event from the window system, which knows them even when a
  // modifier's release went to another window (a native window being replaced by a style switch,
  // another application): a table of our own would keep such a modifier held for good. The table
  // follows the event; only the modifier key being pressed or released speaks for itself.
  const Qt::KeyboardModifiers m = event->modifiers();
  bool shift = (m & Qt::ShiftModifier) != 0;
  bool ctrl = (m & Qt::ControlModifier) != 0;
  bool alt = (m & Qt::AltModifier) != 0;
  if (vk == VK_SHIFT) shift = press;
  if (vk == VK_CONTROL) ctrl = press;
  if (vk == VK_MENU) alt = press || wasDown || alt;
  if (vk != VK_SHIFT) keyDown[VK_SHIFT] = shift;
  if (vk != VK_CONTROL) keyDown[VK_CONTROL] = ctrl;
  if (vk != VK_MENU) keyDown[VK_MENU] = alt;
  keyDown[vk] = press;

  bool extended = false;
  const int scan = ScanCodeOf(vk, &extended);
  const bool keypadEnter = event->key() == Qt::Key_Enter;
  LPARAM lParam = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  if (extended || keypadEnter) lParam |= LPARAM(1) << 24;
  if (alt) lParam |= LPARAM(1) << 29;
  if (!press || wasDown || autoRepeat) lParam |= LPARAM(1) << 30;
  if (!press) lParam |= LPARAM(1) << 31;
  lParam &= 0xFFFFFFFF;

  // Alt makes a system key unless Ctrl is held with it (Ctrl+Alt types characters); F10 alone
  // is the menu key.
  const bool system = (alt && !ctrl) || (vk == VK_F10 && !ctrl);
  UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  MSG posted = PostToQueue(window, message, static_cast<WPARAM>(vk), lParam);
  unsigned held = 0;
  if (shift) held |= 1;
  if (ctrl) held |= 2;
  if (alt) held |= 4;
  RememberKey(posted, press ? event->text().toLatin1().toStdString() : std::string(), held);
}

}  // namespace qm::win32

SHORT GetKeyState(int virtualKey) {
  using namespace qm::win32;
  if (virtualKey < 0 || virtualKey > 255) return 0;
  bool down = keyDown[static_cast<size_t>(virtualKey)];
  if (QGuiApplication::instance()) {
    // A window system with a keyboard is asked for the modifiers; a headless one has none, and
    // its idea of them is only what the last event said, so there the table is the truth.
    const auto m = Headless() ? Qt::KeyboardModifiers() : QGuiApplication::queryKeyboardModifiers();
    if (virtualKey == VK_SHIFT || virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT) down = down || (m & Qt::ShiftModifier);
    if (virtualKey == VK_CONTROL || virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL)
      down = down || (m & Qt::ControlModifier);
    if (virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU) down = down || (m & Qt::AltModifier);
    if (virtualKey == VK_LBUTTON) down = QGuiApplication::mouseButtons() & Qt::LeftButton;
    if (virtualKey == VK_RBUTTON) down = QGuiApplication::mouseButtons() & Qt::RightButton;
    if (virtualKey == VK_MBUTTON) down = QGuiApplication::mouseButtons() & Qt::MiddleButton;
  }
  return down ? static_cast<SHORT>(0x8000u) : 0;
}
