// Device contexts: the screen's and a window's (GetDC), memory ones (CreateCompatibleDC), object
// selection, the mapping mode and the device capabilities.
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "internal/gdi_objects.h"
#include "internal/qt_app.h"

using namespace qm::win32::gdi;

namespace {

HDC NewDc(bool memory, HWND window) {
  auto object = std::make_unique<Object>();
  object->kind = Kind::Dc;
  object->dc = std::make_unique<DcData>();
  DcData& dc = *object->dc;
  dc.memory = memory;
  dc.window = window;
  // What every new device context starts with.
  dc.bitmap = memory ? DefaultBitmap() : nullptr;
  dc.font = GetStockObject(SYSTEM_FONT);
  dc.brush = GetStockObject(WHITE_BRUSH);
  dc.pen = GetStockObject(BLACK_PEN);
  HDC handle = static_cast<HDC>(Add(std::move(object)));
  for (HGDIOBJ selected : {dc.bitmap, dc.font, dc.brush, dc.pen}) Retain(selected);
  return handle;
}

void FreeDc(HDC handle, DcData& dc) {
  if (Object* bitmap = FindSelected(dc.bitmap)) {
    if (!bitmap->stock) bitmap->bitmap->selectedInto = nullptr;
  }
  // Copies first: releasing may destroy objects waiting for deletion, never the DC itself.
  const HGDIOBJ selected[] = {dc.bitmap, dc.font, dc.brush, dc.pen};
  for (HGDIOBJ object : selected) Release(object);
  Remove(handle);
}

DcData* FindDc(HDC hdc) {
  Object* object = Find(hdc, Kind::Dc);
  return object ? object->dc.get() : nullptr;
}

QScreen* PrimaryScreen() {
  if (!qm::win32::EnsureApplication()) return nullptr;
  return QGuiApplication::primaryScreen();
}

}  // namespace

HDC GetDC(HWND hWnd) {
  if (!qm::win32::EnsureApplication()) return nullptr;
  if (hWnd && !IsWindow(hWnd)) return nullptr;  // the window table belongs to the window code
  return NewDc(false, hWnd);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
  DcData* dc = FindDc(hDC);
  if (!dc || dc->memory || dc->window != hWnd) return 0;
  FreeDc(hDC, *dc);
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !FindDc(hdc)) return nullptr;
  return NewDc(true, nullptr);
}

BOOL DeleteDC(HDC hdc) {
  DcData* dc = FindDc(hdc);
  if (!dc || !dc->memory) return FALSE;  // a DC from GetDC goes back through ReleaseDC
  FreeDc(hdc, *dc);
  return TRUE;
}

int SetMapMode(HDC hdc, int iMode) {
  DcData* dc = FindDc(hdc);
  if (!dc || iMode < MM_TEXT || iMode > MM_ANISOTROPIC) return 0;
  const int previous = dc->mapMode;
  dc->mapMode = iMode;
  return previous;
}

int GetMapMode(HDC hdc) {
  DcData* dc = FindDc(hdc);
  return dc ? dc->mapMode : 0;
}

int GetDeviceCaps(HDC hdc, int index) {
  if (!FindDc(hdc)) return 0;
  // Every device context here is the screen's or compatible with it, so all answer for the
  // primary screen; without one, memory DCs keep the standard 96 pixels per logical inch.
  QScreen* screen = PrimaryScreen();
  const QSize size = screen ? screen->geometry().size() : QSize(0, 0);
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return screen ? int(std::lround(screen->physicalSize().width())) : 0;
    case VERTSIZE: return screen ? int(std::lround(screen->physicalSize().height())) : 0;
    case HORZRES:
    case DESKTOPHORZRES: return size.width();
    case VERTRES:
    case DESKTOPVERTRES: return size.height();
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return screen ? int(std::lround(screen->logicalDotsPerInchX())) : 96;
    case LOGPIXELSY: return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
    case SIZEPALETTE: return 0;
    case VREFRESH: return screen ? int(std::lround(screen->refreshRate())) : 0;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DcData* dc = FindDc(hdc);
  Object* object = Find(h);
  if (!dc || !object) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (object->kind) {
    case Kind::Bitmap: {
      // Bitmaps go only into memory DCs, and into one at a time.
      if (!dc->memory) return nullptr;
      if (h == dc->bitmap) return h;
      BitmapData& bitmap = *object->bitmap;
      if (!object->stock && bitmap.selectedInto) return nullptr;
      if (!object->stock) bitmap.selectedInto = hdc;
      if (Object* previous = FindSelected(dc->bitmap)) {
        if (!previous->stock) previous->bitmap->selectedInto = nullptr;
      }
      slot = &dc->bitmap;
      break;
    }
    case Kind::Font: slot = &dc->font; break;
    case Kind::Brush: slot = &dc->brush; break;
    case Kind::Pen: slot = &dc->pen; break;
    case Kind::Dc: return nullptr;
  }
  HGDIOBJ previous = *slot;
  if (previous == h) return h;
  Retain(h);
  *slot = h;
  Release(previous);
  return previous;
}
