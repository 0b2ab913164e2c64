// Placeholder definitions so that callers link while the GDI objects are being built; every call
// fails cleanly. Replaced file by file by the real implementation.
#include <windows.h>

#include "gdi_seams.h"
#include "internal/gdi_icons.h"

// Stands in for the GDI calls with one-line bodies that keep no state and touch no argument. Each
// returns the value its callers already read as failure or nothing there: a null handle, zero,
// FALSE, CLR_INVALID or GDI_ERROR. A function may be defined here or in its implementing file but
// not in both within one link, so a line goes when its real definition is linked in.
HDC GetDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 0; }
HDC CreateCompatibleDC(HDC) { return nullptr; }
BOOL DeleteDC(HDC) { return FALSE; }
int SetMapMode(HDC, int) { return 0; }
int GetMapMode(HDC) { return 0; }
int GetDeviceCaps(HDC, int) { return 0; }
HGDIOBJ GetStockObject(int) { return nullptr; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }
int GetObjectA(HANDLE, int, LPVOID) { return 0; }
DWORD GetObjectType(HGDIOBJ) { return 0; }
// The bits pointer is not written either, so a caller must test the handle before using it.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO*, UINT, VOID**, HANDLE, DWORD) { return nullptr; }
HBITMAP CreateBitmap(int, int, UINT, UINT, const VOID*) { return nullptr; }
int GetDIBits(HDC, HBITMAP, UINT, UINT, LPVOID, LPBITMAPINFO, UINT) { return 0; }
HBRUSH CreateSolidBrush(COLORREF) { return nullptr; }
HFONT CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, LPCSTR) {
  return nullptr;
}
HFONT CreateFontIndirectA(const LOGFONTA*) { return nullptr; }
// Zero would be a valid colour, black, so failure needs CLR_INVALID.
COLORREF SetTextColor(HDC, COLORREF) { return CLR_INVALID; }
COLORREF GetTextColor(HDC) { return CLR_INVALID; }
COLORREF SetBkColor(HDC, COLORREF) { return CLR_INVALID; }
COLORREF GetBkColor(HDC) { return CLR_INVALID; }
int SetBkMode(HDC, int) { return 0; }
// Zero is a valid alignment (left, top), hence GDI_ERROR.
UINT SetTextAlign(HDC, UINT) { return GDI_ERROR; }
UINT GetTextAlign(HDC) { return GDI_ERROR; }
BOOL GetTextExtentPoint32A(HDC, LPCSTR, int, LPSIZE) { return FALSE; }
BOOL GetTextMetricsA(HDC, LPTEXTMETRICA) { return FALSE; }
BOOL ExtTextOutA(HDC, int, int, UINT, const RECT*, LPCSTR, UINT, const INT*) { return FALSE; }
BOOL TextOutA(HDC, int, int, LPCSTR, int) { return FALSE; }

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) { return nullptr; }
BOOL GetIconInfo(HICON, PICONINFO) { return FALSE; }
HICON CreateIconIndirect(PICONINFO) { return nullptr; }
BOOL DestroyIcon(HICON) { return FALSE; }
BOOL DestroyCursor(HCURSOR) { return FALSE; }

namespace qm::seams {
size_t LiveGdiObjectCount() { return 0; }
}  // namespace qm::seams

namespace qm::win32 {
// With null from here, MakeHandle in icons.cpp makes up a handle value of its own, so LoadIconA
// can still succeed.
HICON CreateIconFromArgb(int, int, const uint32_t*, bool, int, int, bool) { return nullptr; }
bool IconImageArgb(HICON, int*, int*, std::vector<uint32_t>*) { return false; }
int SystemCursorId(HCURSOR) { return 0; }
bool IsIconHandle(HICON) { return false; }
}  // namespace qm::win32
