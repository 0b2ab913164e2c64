// The system cursors of LoadCursorA: 32 x 32 monochrome images drawn here as data, each a real
// AND/XOR pair with its hot spot, shared for the whole run as on Win32.
#include <cstring>
#include <unordered_map>

#include "internal/gdi_icon_store.h"

#include <windows.h>

using namespace qm::win32::gdi;

namespace {

constexpr int kCursorSide = 32;

// One character per pixel: '#' black, 'o' white, '.' transparent, '~' inverted (AND 1, XOR 1).
// Rows missing at the bottom and columns missing at the right are transparent.
struct CursorArt {
  int id;
  int hotspotX;
  int hotspotY;
  const char* rows[kCursorSide];
};

// The classic arrow: black outline, white fill, the tip at the hot spot (0, 0).
constexpr CursorArt kArrow = {32512, 0, 0, {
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

constexpr CursorArt kIBeam = {32513, 4, 8, {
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

constexpr CursorArt kCross = {32515, 10, 10, {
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
    "#########.#########",
    "",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
    "          #",
}};

constexpr CursorArt kUpArrow = {32516, 5, 0, {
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

constexpr CursorArt kSizeWe = {32644, 11, 4, {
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

constexpr CursorArt kSizeNs = {32645, 4, 11, {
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

constexpr CursorArt kSizeAll = {32646, 10, 10, {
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

constexpr CursorArt kNo = {32648, 9, 9, {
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

// Cursors without art of their own show the arrow under their own number.
constexpr int kArrowShaped[] = {32514, 32640, 32641, 32642, 32643, 32649, 32650, 32651};

const CursorArt* const kArt[] = {&kArrow, &kIBeam, &kCross, &kUpArrow, &kSizeWe, &kSizeNs, &kSizeAll, &kNo};

IconData FromArt(const CursorArt& art, int id) {
  IconData icon;
  icon.shared = true;
  icon.systemId = id;
  icon.width = kCursorSide;
  icon.height = kCursorSide;
  icon.hotspotX = art.hotspotX;
  icon.hotspotY = art.hotspotY;
  icon.andMask.assign(kCursorSide * kCursorSide, 1);
  icon.xorMask.assign(kCursorSide * kCursorSide, 0);
  for (int y = 0; y < kCursorSide && art.rows[y]; ++y) {
    const size_t length = std::strlen(art.rows[y]);
    for (int x = 0; x < kCursorSide && size_t(x) < length; ++x) {
      const size_t i = size_t(y) * kCursorSide + size_t(x);
      switch (art.rows[y][x]) {
        case '#': icon.andMask[i] = 0; icon.xorMask[i] = 0; break;
        case 'o': icon.andMask[i] = 0; icon.xorMask[i] = 1; break;
        case '~': icon.andMask[i] = 1; icon.xorMask[i] = 1; break;
        default: break;
      }
    }
  }
  return icon;
}

const CursorArt* ArtFor(int id) {
  for (const CursorArt* art : kArt)
    if (art->id == id) return art;
  for (int arrowShaped : kArrowShaped)
    if (arrowShaped == id) return &kArrow;
  return nullptr;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  // The program carries no cursor resources of its own: only the system cursors exist.
  if (hInstance || !IS_INTRESOURCE(lpCursorName)) return nullptr;
  const int id = int(reinterpret_cast<uintptr_t>(lpCursorName));
  const CursorArt* art = ArtFor(id);
  if (!art) return nullptr;
  static std::unordered_map<int, HCURSOR> loaded;
  HCURSOR& cursor = loaded[id];
  if (!cursor) cursor = AddIcon(FromArt(*art, id));
  return cursor;
}
