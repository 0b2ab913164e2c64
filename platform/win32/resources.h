// The program's resources as C++ data: menus, accelerator tables, dialog templates and icons.
// A resource script fills these plain records (statically, as aggregates) and registers them
// under a module and a numeric id before the window system looks them up; LoadMenuA,
// LoadAcceleratorsA, DialogBoxParamA and LoadIconA then find them by MAKEINTRESOURCE(id).
//
// Registration copies everything it is given (texts included), so the records may live anywhere.
// A null module means the program's own, GetModuleHandleA(nullptr). Registering an id again
// replaces the earlier resource of that kind. Each call answers false for bad input (null
// pointers with a non-zero count, a pop-up without items, nesting deeper than 8, texts longer than
// 255 characters, a dialog control of an unknown class) and registers nothing then.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windef.h"
#include "winuser.h"

namespace qm::res {

// ---- Menus -----------------------------------------------------------------------------------
// One entry of a menu bar or pop-up. Flags are the MF_* values: MF_POPUP (Items / ItemCount hold
// its entries), MF_SEPARATOR (no text, no id), MF_GRAYED, MF_CHECKED, or 0 for a plain item.
// Texts keep "&" before the mnemonic letter and "\t" before the shortcut column:
//   { 0, 40006, "E&xit\tESC" },  { MF_SEPARATOR },  { MF_POPUP, 0, "&File", fileItems, 8 }
struct MenuItem {
  UINT Flags;
  WORD Id;
  const char* Text;
  const MenuItem* Items;
  size_t ItemCount;
};

// ---- Dialogs ---------------------------------------------------------------------------------
// One control, in the order of a resource script's CONTROL statement. ClassName is "BUTTON",
// "STATIC" or "COMBOBOX"; Style holds WS_* and the class's BS_* / SS_* / CBS_* bits (WS_CHILD and
// WS_VISIBLE are implied); Id is IDC_STATIC (-1) for controls the program never addresses.
// Position and size are dialog units. Template order is the tab order.
struct DialogControl {
  const char* Text;
  int Id;
  const char* ClassName;
  DWORD Style;
  short X, Y, Width, Height;
  DWORD ExStyle;
};

// A dialog: style (WS_*, DS_*), position and size in dialog units, caption, the font (DS_SETFONT;
// "MS Shell Dlg" is the system's dialog font) and its controls.
struct DialogTemplate {
  DWORD Style;
  DWORD ExStyle;
  short X, Y, Width, Height;
  const char* Caption;
  const char* FontName;
  WORD FontPointSize;
  const DialogControl* Controls;
  size_t ControlCount;
};

// ---- Icons -----------------------------------------------------------------------------------
// One image of an icon group, rows top-down. Either Argb (Width * Height 32-bit 0xAARRGGBB
// pixels; alpha 0 is transparent) or Palette + Indices (PaletteSize 0xAARRGGBB entries and one
// index byte per pixel). An icon group holds the sizes of one icon (for instance 32 x 32 and
// 16 x 16). LoadIconA makes the handle from the largest image through the GDI side
// (internal/gdi_icons.h, CreateIconFromArgb); the window's icon carries every size.
struct IconImage {
  int Width;
  int Height;
  const uint32_t* Argb;
  const uint32_t* Palette;
  int PaletteSize;
  const uint8_t* Indices;
};

// ---- Registration ----------------------------------------------------------------------------
bool RegisterResourceMenu(HINSTANCE module, WORD id, const MenuItem* items, size_t count);
bool RegisterResourceAccelerators(HINSTANCE module, WORD id, const ACCEL* entries, size_t count);
bool RegisterResourceDialog(HINSTANCE module, WORD id, const DialogTemplate& dialog);
bool RegisterResourceIcon(HINSTANCE module, WORD id, const IconImage* images, size_t count);

template <size_t N>
bool RegisterResourceMenu(HINSTANCE module, WORD id, const MenuItem (&items)[N]) {
  return RegisterResourceMenu(module, id, items, N);
}
template <size_t N>
bool RegisterResourceAccelerators(HINSTANCE module, WORD id, const ACCEL (&entries)[N]) {
  return RegisterResourceAccelerators(module, id, entries, N);
}
template <size_t N>
bool RegisterResourceIcon(HINSTANCE module, WORD id, const IconImage (&images)[N]) {
  return RegisterResourceIcon(module, id, images, N);
}

// Removes every resource of the module (tests start from a clean registry with it).
void UnregisterModuleResources(HINSTANCE module);

}  // namespace qm::res
