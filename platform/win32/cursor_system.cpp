// The system cursors of LoadCursorA: 32 x 32 monochrome images drawn here as data, each a real
// AND/XOR pair with its hot spot, shared for the whole run as on Win32.
#include <cstring>
#include <unordered_map>

#include "internal/gdi_icon_store.h"

#include <windows.h>

using namespace qm::win32::gdi;

namespace {

constexpr int kCursorSide = 32;

// One character per pixel: '#' black, 'o' white, '.' or ' ' transparent, '~' inverted (AND 1,
// XOR 1). Rows missing at the bottom and columns missing at the right are transparent.
struct CursorArt {
  int hotspotX;
  int hotspotY;
  const char* rows[kCursorSide];
};

// The classic arrow: black outline, white fill, the tip at the hot spot (0, 0).
constexpr CursorArt kArrow = {0, 0, {
    "#",
    "##",
    "#o#",
    "#oo#",
    "#ooo#",
    "#oooo#",
    "#ooooo#",
    "#oooooo#",
    "#ooooooo#",
    "#oooooooo#",
    "#ooooooooo#",
    "#oooooo#####",
    "#ooo#oo#",
    "#oo# #oo#",
    "#o#  #oo#",
    "##    #oo#",
    "#     #oo#",
    "       #oo#",
    "       #oo#",
    "        ##",
}};

constexpr CursorArt kIBeam = {3, 8, {
    "###.###",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "...#...",
    "###.###",
}};

constexpr CursorArt kCross = {10, 10, {
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "",
    "#########...#########",
    "",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
}};

constexpr CursorArt kUpArrow = {5, 0, {
    "     #",
    "    #o#",
    "   #ooo#",
    "  #ooooo#",
    " #ooooooo#",
    "#####o#####",
    "    #o#",
    "    #o#",
    "    #o#",
    "    #o#",
    "    #o#",
    "    #o#",
    "    #o#",
    "    #o#",
    "    ###",
}};

constexpr CursorArt kSizeWe = {11, 4, {
    "    #             #",
    "   ##             ##",
    "  #o#             #o#",
    " #oo###############oo#",
    "#ooooooooooooooooooooo#",
    " #oo###############oo#",
    "  #o#             #o#",
    "   ##             ##",
    "    #             #",
}};

constexpr CursorArt kSizeNs = {4, 11, {
    "    #",
    "   #o#",
    "  #ooo#",
    " #ooooo#",
    "####o####",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "   #o#",
    "####o####",
    " #ooooo#",
    "  #ooo#",
    "   #o#",
    "    #",
}};

constexpr CursorArt kSizeAll = {10, 9, {
    "          #",
    "         #o#",
    "        #ooo#",
    "       #ooooo#",
    "      ####o####",
    "    #    #o#    #",
    "   ##    #o#    ##",
    "  #o#    #o#    #o#",
    " #oo######o######oo#",
    "#ooooooooooooooooooo#",
    " #oo######o######oo#",
    "  #o#    #o#    #o#",
    "   ##    #o#    ##",
    "    #    #o#    #",
    "      ####o####",
    "       #ooooo#",
    "        #ooo#",
    "         #o#",
    "          #",
}};

constexpr CursorArt kNo = {9, 9, {
    "      #######",
    "    ##ooooooo##",
    "   #oo#######oo#",
    "  #o##       ##o#",
    " #o#o#         #o#",
    " #o##o#        #o#",
    "#o#  #o#        #o#",
    "#o#   #o#       #o#",
    "#o#    #o#      #o#",
    "#o#     #o#     #o#",
    "#o#      #o#    #o#",
    "#o#       #o#   #o#",
    "#o#        #o#  #o#",
    " #o#        #o##o#",
    " #o#         #o#o#",
    "  #o##       ##o#",
    "   #oo#######oo#",
    "    ##ooooooo##",
    "      #######",
}};

// Diagonal double arrow, top-left to bottom-right; mirrored it is the other diagonal.
constexpr CursorArt kSizeNwse = {7, 7, {
    "#######",
    "#ooooo#",
    "#oooo#",
    "#ooo#",
    "#oo#o#",
    "#o# #o#",
    "##   #o#",
    "      #o#",
    "       #o#",
    "        #o#   ##",
    "         #o# #o#",
    "          #o#oo#",
    "           #ooo#",
    "          #oooo#",
    "         #ooooo#",
    "         #######",
}};

constexpr CursorArt kWait = {6, 8, {
    "#############",
    "#ooooooooooo#",
    "#############",
    " #ooooooooo#",
    " #ooooooooo#",
    "  #ooooooo#",
    "   #ooooo#",
    "    #ooo#",
    "     #o#",
    "     #o#",
    "    #ooo#",
    "   #ooooo#",
    "  #ooooooo#",
    " #ooooooooo#",
    " #ooooooooo#",
    "#############",
    "#ooooooooooo#",
    "#############",
}};

// Small marks drawn beside the arrow: the busy hourglass and the question mark.
constexpr CursorArt kHourglassMark = {0, 0, {
    "#######",
    "#ooooo#",
    " #ooo#",
    "  #o#",
    "  #o#",
    " #ooo#",
    "#ooooo#",
    "#######",
}};

constexpr CursorArt kQuestionMark = {0, 0, {
    " #####",
    "##   ##",
    "     ##",
    "    ##",
    "   ##",
    "   ##",
    "",
    "   ##",
    "   ##",
}};

// The pointing hand, held by the tip of its finger.
constexpr CursorArt kHand = {5, 0, {
    "     ##",
    "    #oo#",
    "    #oo#",
    "    #oo#",
    "    #oo#",
    "    #oo###",
    "    #oo#oo###",
    "    #oo#oo#oo##",
    " ## #oo#oo#oo#o#",
    "#oo##oo#oo#oo#o#",
    "#ooo#oooooooooo#",
    " #oo#oooooooooo#",
    "  #oooooooooooo#",
    "  #ooooooooooo#",
    "   #oooooooooo#",
    "   #ooooooooo#",
    "    #oooooooo#",
    "    #oooooooo#",
    "    ##########",
}};

constexpr CursorArt kIcon = {8, 8, {
    "################",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "#oooooooooooooo#",
    "################",
}};

// How each system cursor is drawn: its art, mirrored or not, with an optional mark beside it.
struct SystemCursor {
  int id;
  const CursorArt* art;
  bool mirrored;
  const CursorArt* mark;
  int markX;
  int markY;
};

constexpr SystemCursor kSystemCursors[] = {
    {32512, &kArrow, false, nullptr, 0, 0},           // IDC_ARROW
    {32513, &kIBeam, false, nullptr, 0, 0},           // IDC_IBEAM
    {32514, &kWait, false, nullptr, 0, 0},            // IDC_WAIT
    {32515, &kCross, false, nullptr, 0, 0},           // IDC_CROSS
    {32516, &kUpArrow, false, nullptr, 0, 0},         // IDC_UPARROW
    {32640, &kSizeAll, false, nullptr, 0, 0},         // IDC_SIZE, drawn as IDC_SIZEALL
    {32641, &kIcon, false, nullptr, 0, 0},            // IDC_ICON
    {32642, &kSizeNwse, false, nullptr, 0, 0},        // IDC_SIZENWSE
    {32643, &kSizeNwse, true, nullptr, 0, 0},         // IDC_SIZENESW
    {32644, &kSizeWe, false, nullptr, 0, 0},          // IDC_SIZEWE
    {32645, &kSizeNs, false, nullptr, 0, 0},          // IDC_SIZENS
    {32646, &kSizeAll, false, nullptr, 0, 0},         // IDC_SIZEALL
    {32648, &kNo, false, nullptr, 0, 0},              // IDC_NO
    {32649, &kHand, false, nullptr, 0, 0},            // IDC_HAND
    {32650, &kArrow, false, &kHourglassMark, 13, 12}, // IDC_APPSTARTING
    {32651, &kArrow, false, &kQuestionMark, 14, 0},   // IDC_HELP
};

constexpr int kArtWidth = 16;  // width the mirrored art is flipped within

// Writes art into the masks at an offset; blanks leave what is there.
void Paint(IconData& icon, const CursorArt& art, bool mirrored, int dx, int dy) {
  for (int y = 0; y < kCursorSide && art.rows[y]; ++y) {
    const int length = int(std::strlen(art.rows[y]));
    for (int column = 0; column < length; ++column) {
      const int x = (mirrored ? kArtWidth - 1 - column : column) + dx;
      const int row = y + dy;
      if (x < 0 || x >= kCursorSide || row >= kCursorSide) continue;
      const size_t i = size_t(row) * kCursorSide + size_t(x);
      switch (art.rows[y][column]) {
        case '#': icon.andMask[i] = 0; icon.xorMask[i] = 0; break;
        case 'o': icon.andMask[i] = 0; icon.xorMask[i] = 1; break;
        case '~': icon.andMask[i] = 1; icon.xorMask[i] = 1; break;
        default: break;
      }
    }
  }
}

IconData Draw(const SystemCursor& cursor) {
  IconData icon;
  icon.shared = true;
  icon.systemId = cursor.id;
  icon.width = kCursorSide;
  icon.height = kCursorSide;
  icon.hotspotX = cursor.mirrored ? kArtWidth - 1 - cursor.art->hotspotX : cursor.art->hotspotX;
  icon.hotspotY = cursor.art->hotspotY;
  icon.andMask.assign(kCursorSide * kCursorSide, 1);
  icon.xorMask.assign(kCursorSide * kCursorSide, 0);
  Paint(icon, *cursor.art, cursor.mirrored, 0, 0);
  if (cursor.mark) Paint(icon, *cursor.mark, false, cursor.markX, cursor.markY);
  return icon;
}

const SystemCursor* Find(int id) {
  for (const SystemCursor& cursor : kSystemCursors)
    if (cursor.id == id) return &cursor;
  return nullptr;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // The program carries no cursor resources of its own: only the system cursors exist.
  if (hInstance || !IS_INTRESOURCE(lpCursorName)) return nullptr;
  const int id = int(reinterpret_cast<uintptr_t>(lpCursorName));
  const SystemCursor* system = Find(id);
  if (!system) return nullptr;
  static std::unordered_map<int, HCURSOR> loaded;
  HCURSOR& cursor = loaded[id];
  if (!cursor) cursor = AddIcon(Draw(*system));
  return cursor;
}
