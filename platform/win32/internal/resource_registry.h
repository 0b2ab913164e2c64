// The registered resources, as the window system looks them up (copies of what the program's
// resource script registered through resources.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace qm::win32 {

struct MenuNode {
  UINT Flags = 0;
  WORD Id = 0;
  std::string Text;
  std::vector<MenuNode> Items;
};

struct DialogControlData {
  std::string Text;
  int Id = -1;
  std::string ClassName;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
};

struct DialogData {
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  std::string Caption;
  std::string FontName;
  int FontPointSize = 8;
  std::vector<DialogControlData> Controls;
};

struct IconImageData {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Argb;  // rows top-down
};

// name is MAKEINTRESOURCE(id) or "#id"; a null module is the program's own.
const std::vector<MenuNode>* FindMenuResource(HINSTANCE module, LPCSTR name);
const std::vector<ACCEL>* FindAcceleratorResource(HINSTANCE module, LPCSTR name);
const DialogData* FindDialogResource(HINSTANCE module, LPCSTR name);
const std::vector<IconImageData>* FindIconResource(HINSTANCE module, LPCSTR name);

}  // namespace qm::win32
