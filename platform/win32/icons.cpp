// LoadIconA: icon groups from the resource registry and the predefined IDI_* icons. The handle is
// made by the GDI side from the group's largest image (so that GetIconInfo has real bitmaps); the
// window's icon carries every size of the group.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <map>

#include "internal/gdi_icons.h"
#include "internal/qt_app.h"
#include "internal/resource_registry.h"
#include "internal/window_system.h"

namespace qm::win32 {

namespace {

// Turns icon names into handles and handles into QIcons. LoadIconA finds a resource group or draws
// a predefined icon, then passes the images to MakeHandle, which stores them under the handle and
// remembers the handle by its source. WindowIconOf reads those images back, or asks the icon table
// for the pixels of a handle made elsewhere. Neither map ever drops an entry, so loading the same
// source again gives the same handle.
struct LoadedIcon {
  std::vector<IconImageData> Images;
};

std::map<HICON, LoadedIcon>& loaded() {
  static auto* m = new std::map<HICON, LoadedIcon>;
  return *m;
}

// The key is an address alone, so a source must keep its address for its handle to be found again.
std::map<const void*, HICON>& bySource() {
  static auto* m = new std::map<const void*, HICON>;
  return *m;
}

QImage ImageOf(const IconImageData& data) {
  QImage image(data.Width, data.Height, QImage::Format_ARGB32);
  for (int y = 0; y < data.Height; ++y)
    std::memcpy(image.scanLine(y), data.Argb.data() + static_cast<size_t>(y) * data.Width, static_cast<size_t>(data.Width) * 4);
  return image;
}

// A new source needs at least one image, because front() is read unchecked. A known source returns
// early and its images are discarded.
HICON MakeHandle(const void* source, std::vector<IconImageData> images) {
  auto& known = bySource();
  if (auto it = known.find(source); it != known.end()) return it->second;
  const IconImageData* largest = &images.front();
  for (const auto& i : images)
    if (i.Width * i.Height > largest->Width * largest->Height) largest = &i;
  // Passed as shared, so DestroyIcon cannot invalidate the cached handle.
  HICON icon = CreateIconFromArgb(largest->Width, largest->Height, largest->Argb.data(), true, largest->Width / 2,
                                  largest->Height / 2, true);
  if (!icon) {
    // Without the GDI side's bitmaps the icon still shows on the window.
    static uintptr_t next = 1;
    // The first value made here is 0x49000010, the next 0x49000020.
    icon = reinterpret_cast<HICON>(uintptr_t(0x49000000) + (next++ << 4));
  }
  // The move comes last because largest points into images.
  loaded()[icon] = LoadedIcon{std::move(images)};
  known[source] = icon;
  return icon;
}

// The predefined icons, drawn by the style the dialogs use.
QStyle::StandardPixmap StandardIconOf(WORD id) {
  switch (id) {
    case 32513: return QStyle::SP_MessageBoxCritical;
    case 32514: return QStyle::SP_MessageBoxQuestion;
    case 32515: return QStyle::SP_MessageBoxWarning;
    case 32516: return QStyle::SP_MessageBoxInformation;
    // Of the ids LoadIconA lets through, 32512 and 32517 end up here.
    default: return QStyle::SP_DesktopIcon;
  }
}

}  // namespace

QIcon WindowIconOf(HICON icon) {
  if (!icon) return {};
  QIcon result;
  if (auto it = loaded().find(icon); it != loaded().end()) {
    for (const auto& image : it->second.Images) result.addPixmap(QPixmap::fromImage(ImageOf(image)));
    return result;
  }
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  if (IconImageArgb(icon, &width, &height, &argb) && width > 0 && height > 0) {
    IconImageData data{width, height, std::move(argb)};
    result.addPixmap(QPixmap::fromImage(ImageOf(data)));
  }
  return result;
}

}  // namespace qm::win32

using namespace qm::win32;

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  // Resources come first, so a program's own icon wins over a predefined one with the same id.
  if (const auto* group = FindIconResource(instance, name)) return MakeHandle(group, *group);
  // A string name becomes id 0, which the range test below rejects.
  const WORD id = IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<uintptr_t>(name)) : 0;
  if (instance || id < 32512 || id > 32517) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (!EnsureApplication()) return nullptr;
  const QImage image = QApplication::style()->standardIcon(StandardIconOf(id)).pixmap(32, 32).toImage().convertToFormat(
      QImage::Format_ARGB32);
  if (image.isNull()) return nullptr;
  IconImageData data;
  // Sizes are taken from the image, as the pixmap need not be exactly 32 x 32.
  data.Width = image.width();
  data.Height = image.height();
  data.Argb.resize(static_cast<size_t>(data.Width) * data.Height);
  for (int y = 0; y < data.Height; ++y)
    std::memcpy(data.Argb.data() + static_cast<size_t>(y) * data.Width, image.constScanLine(y), static_cast<size_t>(data.Width) * 4);
  // Only the addresses matter: each id from 32512 to 32517 gets its own byte as cache key, so
  // 32514 uses element 2.
  static const char predefinedKeys[6] = {};
  return MakeHandle(&predefinedKeys[id - 32512], {std::move(data)});
}
