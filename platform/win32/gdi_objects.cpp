// The GDI object table, stock objects, DeleteObject, GetObjectA and the leak count.
#include "internal/gdi_objects.h"

#include <new>
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gdi_seams.h"
#include "internal/gdi_handles.h"

namespace qm::win32::gdi {

namespace {

// Entries own their objects through unique_ptr, so an Object* taken from a lookup stays valid
// while other handles are added; only erasing its own entry ends it.
std::unordered_map<uintptr_t, std::unique_ptr<Object>>& Table() {
  static auto* table = new std::unordered_map<uintptr_t, std::unique_ptr<Object>>();  // lives to exit
  return *table;
}

uintptr_t Key(HGDIOBJ handle) { return reinterpret_cast<uintptr_t>(handle); }

// ---- Stock objects ----------------------------------------------------------------------------

struct StockFont {
  int index;
  // Same sign rule as lfHeight: 12 and 16 are cell heights that RealizeFont fits an em size to,
  // -11 is an em size of 11 pixels.
  LONG height;
  LONG weight;
  BYTE pitchAndFamily;
  const char* face;
};

// The faces of the system's own fonts; the face table gives each its installed family (the fixed
// ones the metric-compatible monospace face, the others the sans face).
constexpr StockFont kStockFonts[] = {
    {OEM_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"},
    {ANSI_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"},
    {ANSI_VAR_FONT, 12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"},
    {SYSTEM_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"},
    {DEVICE_DEFAULT_FONT, 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "System"},
    {SYSTEM_FIXED_FONT, 16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"},
    {DEFAULT_GUI_FONT, -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"},
};

struct StockBrush {
  int index;
  UINT style;
  COLORREF color;
};

constexpr StockBrush kStockBrushes[] = {
    {WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255)}, {LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192)},
    {GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128)},  {DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64)},
    {BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0)},       {NULL_BRUSH, BS_NULL, 0},
    {DC_BRUSH, BS_SOLID, RGB(255, 255, 255)},
};

constexpr int kPenNull = 5;  // PS_NULL
struct StockPen {
  int index;
  UINT style;
  COLORREF color;
};
constexpr StockPen kStockPens[] = {
    {WHITE_PEN, 0, RGB(255, 255, 255)},
    {BLACK_PEN, 0, RGB(0, 0, 0)},
    {NULL_PEN, kPenNull, 0},
    {DC_PEN, 0, RGB(0, 0, 0)},
};

// DC_PEN is the highest index in the three tables above, so one more slot covers them all; an
// index that no table names keeps its null handle.
constexpr int kStockCount = DC_PEN + 1;

struct StockSet {
  HGDIOBJ byIndex[kStockCount] = {};
  HGDIOBJ defaultBitmap = nullptr;
};

std::unique_ptr<Object> NewStock(Kind kind) {
  auto object = std::make_unique<Object>();
  object->kind = kind;
  object->stock = true;
  return object;
}

// Built once, on the first call, and kept for the whole run. The fonts get only their LOGFONTA
// here; RealizedFont resolves the face on first use, so asking for a stock object does not by
// itself start the Qt application.
const StockSet& Stock() {
  static const StockSet* set = [] {
    auto* s = new StockSet();
    for (const StockFont& f : kStockFonts) {
      auto object = NewStock(Kind::Font);
      object->font = std::make_unique<FontData>();
      LOGFONTA& lf = object->font->logFont;
      lf.lfHeight = f.height;
      lf.lfWeight = f.weight;
      lf.lfCharSet = DEFAULT_CHARSET;
      lf.lfQuality = DEFAULT_QUALITY;
      lf.lfPitchAndFamily = f.pitchAndFamily;
      std::strncpy(lf.lfFaceName, f.face, LF_FACESIZE - 1);
      s->byIndex[f.index] = Add(std::move(object));
    }
    for (const StockBrush& b : kStockBrushes) {
      auto object = NewStock(Kind::Brush);
      object->brush.lbStyle = b.style;
      object->brush.lbColor = b.color;
      s->byIndex[b.index] = Add(std::move(object));
    }
    for (const StockPen& p : kStockPens) {
      auto object = NewStock(Kind::Pen);
      object->penStyle = p.style;
      object->penColor = p.color;
      s->byIndex[p.index] = Add(std::move(object));
    }
    auto bitmap = NewStock(Kind::Bitmap);
    bitmap->bitmap = std::make_unique<BitmapData>();
    bitmap->bitmap->width = 1;
    bitmap->bitmap->height = 1;
    bitmap->bitmap->bitsPixel = 1;
    // Rows are padded to 16 bits, as DdbStride does: 1 pixel of 1 bit gives ((1 + 15) / 16) * 2 =
    // 2 bytes.
    bitmap->bitmap->stride = 2;
    bitmap->bitmap->storage.reset(new uint8_t[2]());
    s->defaultBitmap = Add(std::move(bitmap));
    return s;
  }();
  return *set;
}

}  // namespace

uintptr_t NewHandleValue() {
  // Far from small integers and never reused: a stale handle stays unknown forever.
  static uintptr_t serial = 0x100;
  // The first handle is 0x101 << 4 = 0x1010, the next 0x1020; the low four bits are zero in each.
  return (++serial) << 4;
}

HGDIOBJ Add(std::unique_ptr<Object> object) {
  uintptr_t key = NewHandleValue();
  try {
    Table().emplace(key, std::move(object));
  } catch (const std::bad_alloc&) {
    return nullptr;  // the object goes with its owner; the call answers a null handle
  }
  return reinterpret_cast<HGDIOBJ>(key);
}

// The lookup for handles passed in by the program: once DeleteObject has succeeded on a selected
// object, its handle is unknown here, although a device context still uses the object.
Object* Find(HGDIOBJ handle) {
  Object* object = FindSelected(handle);
  return object && !object->deletePending ? object : nullptr;
}

Object* Find(HGDIOBJ handle, Kind kind) {
  Object* object = Find(handle);
  return object && object->kind == kind ? object : nullptr;
}

// Does not test for a selection: it returns whatever the table holds, including objects waiting
// for deletion. Device contexts need that to measure with, unlink and release what they still have
// selected.
Object* FindSelected(HGDIOBJ handle) {
  if (!handle) return nullptr;
  auto it = Table().find(Key(handle));
  return it == Table().end() ? nullptr : it->second.get();
}

// One count for each device context slot that holds the handle. A null handle is ignored, which
// covers the bitmap slot of a window's device context.
void Retain(HGDIOBJ handle) {
  if (Object* object = FindSelected(handle)) ++object->selections;
}

// May destroy the object, so pointers to it must not be used afterwards. A font selected into two
// device contexts and then deleted has a count of 2: the first release leaves 1, the second
// reaches 0 and removes it. Stock objects are never marked pending, so they stay at 0.
void Release(HGDIOBJ handle) {
  Object* object = FindSelected(handle);
  if (!object) return;
  if (object->selections > 0) --object->selections;
  if (object->selections == 0 && object->deletePending) Remove(handle);
}

// Erasing the entry destroys the object and the data it owns, whatever its selection count;
// callers check the count first. For a device context, FreeDc must release the selected objects
// before this.
void Remove(HGDIOBJ handle) { Table().erase(Key(handle)); }

HGDIOBJ DefaultBitmap() { return Stock().defaultBitmap; }

}  // namespace qm::win32::gdi

using namespace qm::win32::gdi;

HGDIOBJ GetStockObject(int i) {
  // No palettes exist here, so DEFAULT_PALETTE (like any unused index) has no object.
  if (i < 0 || i >= kStockCount) return nullptr;
  return Stock().byIndex[i];
}

// Device contexts are turned away because erasing one here would skip FreeDc and leave the counts
// of its selected objects raised. A second delete of a pending object answers FALSE, since Find no
// longer sees it.
BOOL DeleteObject(HGDIOBJ ho) {
  Object* object = Find(ho);
  if (!object || object->kind == Kind::Dc) return FALSE;
  if (object->stock) return TRUE;  // stock objects outlive every request to delete them
  if (object->selections > 0) {
    // Still selected: the object goes when its device context lets it go, so that the usual
    // order "delete the bitmap, then the device context" frees both.
    object->deletePending = true;
    return TRUE;
  }
  Remove(ho);
  return TRUE;
}

// A null buffer asks for the size needed. Fonts and brushes are cut to the c bytes given, but a
// bitmap is answered with a whole structure or 0.
int GetObjectA(HANDLE h, int c, LPVOID pv) {
  Object* object = Find(h);
  if (!object || c < 0) return 0;
  switch (object->kind) {
    case Kind::Bitmap: {
      const BitmapData& b = *object->bitmap;
      const int full = b.dibSection ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
      if (!pv) return full;
      if (c < int(sizeof(BITMAP))) return 0;
      DIBSECTION ds = {};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = b.width;
      ds.dsBm.bmHeight = b.height;
      ds.dsBm.bmWidthBytes = b.stride;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = WORD(b.bitsPixel);
      // The same pointer CreateDIBSection hands out; it is good only until the bitmap is removed
      // from the table.
      ds.dsBm.bmBits = b.dibSection ? b.storage.get() : nullptr;
      if (b.dibSection && c >= int(sizeof(DIBSECTION))) {
        ds.dsBmih = b.header;
        // Computed here because the stored header is the creator's own, whose biSizeImage was not
        // checked: 100 x 50 pixels gives 400 * 50 = 20000.
        ds.dsBmih.biSizeImage = DWORD(size_t(b.stride) * size_t(b.height));
        std::memcpy(pv, &ds, sizeof(DIBSECTION));
        return int(sizeof(DIBSECTION));
      }
      // Also reached by a DIB section when the buffer holds a BITMAP but not a full DIBSECTION.
      std::memcpy(pv, &ds.dsBm, sizeof(BITMAP));
      return int(sizeof(BITMAP));
    }
    case Kind::Font: {
      if (!pv) return int(sizeof(LOGFONTA));
      const int n = std::min(c, int(sizeof(LOGFONTA)));
      std::memcpy(pv, &object->font->logFont, size_t(n));
      return n;
    }
    case Kind::Brush: {
      if (!pv) return int(sizeof(LOGBRUSH));
      const int n = std::min(c, int(sizeof(LOGBRUSH)));
      std::memcpy(pv, &object->brush, size_t(n));
      return n;
    }
    case Kind::Pen:
    case Kind::Dc:
      return 0;
  }
  return 0;
}

DWORD GetObjectType(HGDIOBJ h) {
  Object* object = Find(h);
  if (!object) return 0;
  switch (object->kind) {
    case Kind::Dc: return object->dc->memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Font: return OBJ_FONT;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
  }
  return 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto object = std::make_unique<Object>();
  object->kind = Kind::Brush;
  object->brush.lbStyle = BS_SOLID;
  // A COLORREF keeps its color in the low three bytes; the top byte is dropped, so 0x02FF8040 is
  // stored as 0x00FF8040.
  object->brush.lbColor = color & 0x00FFFFFF;
  return static_cast<HBRUSH>(Add(std::move(object)));
}

namespace qm::seams {

// Device contexts count too, as do deleted objects that one still holds: a bitmap deleted while
// selected leaves the count only when its device context lets it go.
size_t LiveGdiObjectCount() {
  Stock();  // the stock set is not the program's: make sure it is in the table before counting
  size_t count = 0;
  for (const auto& entry : Table())
    if (!entry.second->stock) ++count;
  return count;
}

}  // namespace qm::seams
