// Icons and cursors as images: CreateIconIndirect, GetIconInfo, DestroyIcon / DestroyCursor, and
// the internal calls that make icons from image data and read their pixels back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "gdi_seams.h"
#include "internal/gdi_handles.h"
#include "internal/gdi_icon_store.h"
#include "internal/gdi_icons.h"
#include "internal/gdi_objects.h"

using namespace qm::win32::gdi;

namespace {

// Keeps icons and cursors in one table keyed by handle value, with pixels and masks unpacked to
// one element per pixel. CreateIconFromArgb and CreateIconIndirect build an IconData from image
// data or bitmaps and store it through AddIcon; the other calls look it up through FindIcon and
// fail on a handle the table does not hold. GetIconInfo goes the other way and packs the data into
// new bitmaps. Entries marked shared outlive DestroyIcon and are left out of the live count.
constexpr int kMaxIconSide = 256;

// The map is never freed, so code running during static destruction can still look up handles.
std::unordered_map<uintptr_t, std::unique_ptr<IconData>>& Icons() {
  static auto* icons = new std::unordered_map<uintptr_t, std::unique_ptr<IconData>>();  // lives to exit
  return *icons;
}

// Packs one bit per pixel, most significant first, into WORD-aligned rows.
std::vector<uint8_t> PackRows(const std::vector<uint8_t>& bits, int width, int height, int stride) {
  // Starting from zero means only set bits are written and the padding at the end of a row stays
  // 0. Pixel x = 10 lands in byte 1 as 0x80 >> 2 = 0x20.
  std::vector<uint8_t> packed(size_t(stride) * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bits[size_t(y) * size_t(width) + size_t(x)]) packed[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
  return packed;
}

// Rounds up to whole 16-bit words: width 16 gives 2 bytes, width 17 gives 4.
int MonoStride(int width) { return ((width + 15) / 16) * 2; }

// The pixels of a bitmap as top-down 32-bit values (monochrome: 0x00000000 / 0x00FFFFFF).
std::vector<uint32_t> ReadBitmap(const BitmapData& b) {
  std::vector<uint32_t> out(size_t(b.width) * size_t(b.height));
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* row = b.Row(y);
    uint32_t* dst = out.data() + size_t(y) * size_t(b.width);
    // The top byte is copied too, so alpha in a colour bitmap survives into the icon. Any depth
    // other than 32 is read as one bit per pixel.
    if (b.bitsPixel == 32) std::memcpy(dst, row, size_t(b.width) * 4);
    else
      for (int x = 0; x < b.width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0x00FFFFFFu : 0u;
  }
  return out;
}

}  // namespace

namespace qm::win32::gdi {

// Takes the icon over and returns its key as the handle. The key must be unused: emplace keeps an
// existing entry and would drop the new icon.
HICON AddIcon(IconData icon) {
  const uintptr_t key = NewHandleValue();
  Icons().emplace(key, std::make_unique<IconData>(std::move(icon)));
  return reinterpret_cast<HICON>(key);
}

// The pointer stays good while other icons are added, since each IconData has its own allocation,
// but ends when DestroyIcon erases the entry.
IconData* FindIcon(HICON handle) {
  auto it = Icons().find(reinterpret_cast<uintptr_t>(handle));
  return it == Icons().end() ? nullptr : it->second.get();
}

}  // namespace qm::win32::gdi

namespace qm::win32 {

HICON CreateIconFromArgb(int width, int height, const uint32_t* argb, bool isIcon, int hotspotX, int hotspotY,
                         bool shared) {
  // The lower limit of 1 also keeps the clamp ranges below valid, as 0 to width - 1 must not be
  // empty.
  if (!argb || width < 1 || height < 1 || width > kMaxIconSide || height > kMaxIconSide) return nullptr;
  IconData icon;
  icon.isIcon = isIcon;
  icon.shared = shared;
  icon.width = width;
  icon.height = height;
  // Icons are held by their centre; a cursor's hot spot stays inside its image.
  icon.hotspotX = isIcon ? width / 2 : std::clamp(hotspotX, 0, width - 1);
  icon.hotspotY = isIcon ? height / 2 : std::clamp(hotspotY, 0, height - 1);
  icon.colour = true;
  icon.pixels.assign(argb, argb + size_t(width) * size_t(height));
  icon.andMask.resize(icon.pixels.size());
  // Only alpha 0 masks a pixel out; alpha 1 already counts as part of the image.
  for (size_t i = 0; i < icon.pixels.size(); ++i) icon.andMask[i] = (icon.pixels[i] >> 24) == 0 ? 1 : 0;
  return gdi::AddIcon(std::move(icon));
}

bool IconImageArgb(HICON handle, int* width, int* height, std::vector<uint32_t>* argb) {
  const IconData* icon = FindIcon(handle);
  if (!icon || !width || !height || !argb) return false;
  *width = icon->width;
  *height = icon->height;
  argb->assign(size_t(icon->width) * size_t(icon->height), 0);
  // One pixel with alpha makes the whole image count as having an alpha channel. Without any, an
  // unmasked 0x00102030 is returned as 0xFF102030.
  bool anyAlpha = false;
  for (uint32_t p : icon->pixels) anyAlpha |= (p >> 24) != 0;
  for (size_t i = 0; i < argb->size(); ++i) {
    uint32_t& out = (*argb)[i];
    if (icon->colour) {
      // Images without an alpha channel are opaque wherever the mask lets them through.
      if (!icon->andMask[i]) out = anyAlpha ? icon->pixels[i] : (icon->pixels[i] | 0xFF000000u);
    } else if (!icon->andMask[i]) {
      out = icon->xorMask[i] ? 0xFFFFFFFFu : 0xFF000000u;
    } else {
      out = icon->xorMask[i] ? 0xFF000000u : 0u;  // inverted pixels: an image cannot invert, show black
    }
  }
  return true;
}

bool IconHotspot(HICON handle, int* x, int* y) {
  const IconData* icon = FindIcon(handle);
  if (!icon || !x || !y) return false;
  *x = icon->hotspotX;
  *y = icon->hotspotY;
  return true;
}

int SystemCursorId(HCURSOR cursor) {
  const IconData* icon = FindIcon(cursor);
  return icon ? icon->systemId : 0;
}

bool IsIconHandle(HICON icon) { return FindIcon(icon) != nullptr; }

}  // namespace qm::win32

// Fills a local structure and copies it out last, so a failed call leaves the caller's structure
// as it was.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  const IconData* icon = FindIcon(hIcon);
  if (!icon || !piconinfo) return FALSE;
  ICONINFO info = {};
  info.fIcon = icon->isIcon ? TRUE : FALSE;
  info.xHotspot = DWORD(icon->hotspotX);
  info.yHotspot = DWORD(icon->hotspotY);
  const int stride = MonoStride(icon->width);
  // The caller owns the bitmaps it is given and deletes them with DeleteObject.
  if (icon->colour) {
    const auto mask = PackRows(icon->andMask, icon->width, icon->height, stride);
    info.hbmMask = NewBitmap(icon->width, icon->height, 1, mask.data(), stride);
    info.hbmColor = NewBitmap(icon->width, icon->height, 32, reinterpret_cast<const uint8_t*>(icon->pixels.data()),
                              icon->width * 4);
  } else {
    // A 32 x 32 monochrome icon therefore yields a 32 x 64 mask whose XOR half starts at row 32,
    // the layout CreateIconIndirect takes apart again.
    std::vector<uint8_t> both(icon->andMask);  // AND mask above the XOR mask
    both.insert(both.end(), icon->xorMask.begin(), icon->xorMask.end());
    const auto mask = PackRows(both, icon->width, icon->height * 2, stride);
    info.hbmMask = NewBitmap(icon->width, icon->height * 2, 1, mask.data(), stride);
  }
  // All or nothing: if one bitmap could not be made, the other is deleted here because the caller
  // will never see it.
  if (!info.hbmMask || (icon->colour && !info.hbmColor)) {
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return FALSE;
  }
  *piconinfo = info;
  return TRUE;
}

// Copies the pixels out of the given bitmaps, so the icon does not depend on them afterwards and
// they remain the caller's to delete.
HICON CreateIconIndirect(PICONINFO piconinfo) {
  if (!piconinfo) return nullptr;
  Object* maskObject = Find(piconinfo->hbmMask, Kind::Bitmap);
  if (!maskObject) return nullptr;
  const BitmapData& mask = *maskObject->bitmap;
  IconData icon;
  icon.isIcon = piconinfo->fIcon != FALSE;
  icon.width = mask.width;
  const std::vector<uint32_t> maskPixels = ReadBitmap(mask);
  if (piconinfo->hbmColor) {
    Object* colourObject = Find(piconinfo->hbmColor, Kind::Bitmap);
    if (!colourObject) return nullptr;
    const BitmapData& colour = *colourObject->bitmap;
    // Equal sizes let one index address the same pixel in both the colour and the mask arrays.
    if (colour.width != mask.width || colour.height != mask.height) return nullptr;
    icon.colour = true;
    icon.height = mask.height;
    icon.pixels = ReadBitmap(colour);
    icon.andMask.resize(icon.pixels.size());
    // The top byte is ignored, so a 32-bit mask pixel of 0xFF000000 still counts as black, that
    // is, 0.
    for (size_t i = 0; i < icon.andMask.size(); ++i) icon.andMask[i] = (maskPixels[i] & 0xFFFFFF) ? 1 : 0;
  } else {
    if (mask.height < 2 || mask.height % 2) return nullptr;  // AND and XOR halves of one height
    icon.height = mask.height / 2;
    // For a 32 x 64 mask, half is 1024, so the XOR value of pixel 0 is read from maskPixels[1024].
    const size_t half = size_t(icon.width) * size_t(icon.height);
    icon.andMask.resize(half);
    icon.xorMask.resize(half);
    for (size_t i = 0; i < half; ++i) {
      icon.andMask[i] = (maskPixels[i] & 0xFFFFFF) ? 1 : 0;
      icon.xorMask[i] = (maskPixels[half + i] & 0xFFFFFF) ? 1 : 0;
    }
  }
  // Tested after the halves are split, so a 256 x 512 monochrome mask still passes as a 256 x 256
  // icon.
  if (icon.width > kMaxIconSide || icon.height > kMaxIconSide) return nullptr;
  // A cursor 32 wide with hot spot 40 gets 31; a value too large for int turns negative and
  // becomes 0.
  icon.hotspotX = icon.isIcon ? icon.width / 2 : std::clamp(int(piconinfo->xHotspot), 0, icon.width - 1);
  icon.hotspotY = icon.isIcon ? icon.height / 2 : std::clamp(int(piconinfo->yHotspot), 0, icon.height - 1);
  return AddIcon(std::move(icon));
}

BOOL DestroyIcon(HICON hIcon) {
  const IconData* icon = FindIcon(hIcon);
  if (!icon) return FALSE;
  // A shared icon reports success but stays, which keeps the handles cached by MakeHandle in
  // icons.cpp usable after a program destroys one.
  if (!icon->shared) Icons().erase(reinterpret_cast<uintptr_t>(hIcon));
  return TRUE;
}

BOOL DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

namespace qm::seams {

size_t LiveIconCount() {
  size_t count = 0;
  for (const auto& entry : Icons())
    if (!entry.second->shared) ++count;
  return count;
}

}  // namespace qm::seams
