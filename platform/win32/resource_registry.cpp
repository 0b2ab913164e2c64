// The per-module resource registry: what the resource script registers, copied and checked once,
// so that every later lookup can trust it.
#include <cstdlib>
#include <cstring>
#include <map>

#include "internal/resource_registry.h"
#include "resources.h"

namespace qm::win32 {

namespace {

// Counted in bytes, without the terminating zero.
constexpr size_t kMaxText = 255;
constexpr int kMaxMenuDepth = 8;

// Sorts by module, then by id. Each kind of resource has its own map, so a menu and a dialog may
// share an id.
struct Key {
  uintptr_t module;
  WORD id;
  bool operator<(const Key& o) const { return module != o.module ? module < o.module : id < o.id; }
};

// The lookups hand out pointers into these maps. Adding other entries does not move a map's
// elements, but registering the same id again changes what such a pointer shows.
struct Registry {
  std::map<Key, std::vector<MenuNode>> menus;
  std::map<Key, std::vector<ACCEL>> accelerators;
  std::map<Key, DialogData> dialogs;
  std::map<Key, std::vector<IconImageData>> icons;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

// Turns null into the program's own handle. Registering, finding and removing all pass through
// here, so null and the explicit handle reach the same entries.
uintptr_t ModuleKey(HINSTANCE module) {
  return reinterpret_cast<uintptr_t>(module ? module : GetModuleHandleA(nullptr));
}

// Takes an id packed into the pointer or a string such as "#123". Other names fail, because
// resources are stored under numbers only.
bool IdOf(LPCSTR name, WORD* id) {
  if (!name) return false;
  if (IS_INTRESOURCE(name)) {
    *id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    return *id != 0;
  }
  if (name[0] != '#') return false;
  char* end = nullptr;
  const long value = std::strtol(name + 1, &end, 10);
  // "#40006" gives 40006. "#12a" fails on the character left over, "#" alone on the value 0, and
  // "#70000" because it does not fit a WORD.
  if (!end || *end || value <= 0 || value > 0xFFFF) return false;
  *id = static_cast<WORD>(value);
  return true;
}

// Null passes and means no text. strnlen reads at most 256 bytes, so an overlong or unterminated
// text is not followed further.
bool TextOk(const char* text) { return !text || strnlen(text, kMaxText + 1) <= kMaxText; }

// Copies a menu level by level, calling itself for each pop-up. On failure the output may be
// partly filled, so callers pass a list they can throw away.
bool CopyMenu(const qm::res::MenuItem* items, size_t count, int depth, std::vector<MenuNode>* out) {
  // The menu's top level is depth 0, so pop-ups may nest eight deep below it. The limit also ends
  // a menu that contains itself.
  if (depth > kMaxMenuDepth || (!items && count)) return false;
  for (size_t i = 0; i < count; ++i) {
    const auto& item = items[i];
    if (!TextOk(item.Text)) return false;
    MenuNode node;
    node.Flags = item.Flags;
    node.Id = item.Id;
    node.Text = item.Text ? item.Text : "";
    // A pop-up needs entries but may lack a text, a separator needs neither, and a plain item must
    // have a text.
    if (item.Flags & MF_POPUP) {
      if (!item.Items || item.ItemCount == 0) return false;
      if (!CopyMenu(item.Items, item.ItemCount, depth + 1, &node.Items)) return false;
    } else if (!(item.Flags & MF_SEPARATOR) && !item.Text) {
      return false;
    }
    out->push_back(std::move(node));
  }
  return true;
}

// Shared by the four lookups. Gives a pointer to the stored resource, owned by the registry, or
// null when the name is no valid id or nothing is registered under it.
template <typename Map>
auto Find(Map& map, HINSTANCE module, LPCSTR name) -> decltype(&map.begin()->second) {
  WORD id = 0;
  if (!IdOf(name, &id)) return nullptr;
  auto it = map.find(Key{ModuleKey(module), id});
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

const std::vector<MenuNode>* FindMenuResource(HINSTANCE module, LPCSTR name) { return Find(registry().menus, module, name); }
const std::vector<ACCEL>* FindAcceleratorResource(HINSTANCE module, LPCSTR name) {
  return Find(registry().accelerators, module, name);
}
const DialogData* FindDialogResource(HINSTANCE module, LPCSTR name) { return Find(registry().dialogs, module, name); }
const std::vector<IconImageData>* FindIconResource(HINSTANCE module, LPCSTR name) {
  return Find(registry().icons, module, name);
}

}  // namespace qm::win32

namespace qm::res {

using namespace qm::win32;

bool RegisterResourceMenu(HINSTANCE module, WORD id, const MenuItem* items, size_t count) {
  if (id == 0 || !items || count == 0) return false;
  // Built aside and moved in after the last check, so a refused menu leaves an earlier one with
  // the same id untouched.
  std::vector<MenuNode> nodes;
  if (!CopyMenu(items, count, 0, &nodes)) return false;
  registry().menus[Key{ModuleKey(module), id}] = std::move(nodes);
  return true;
}

bool RegisterResourceAccelerators(HINSTANCE module, WORD id, const ACCEL* entries, size_t count) {
  if (id == 0 || !entries || count == 0 || count > 4096) return false;
  registry().accelerators[Key{ModuleKey(module), id}] = std::vector<ACCEL>(entries, entries + count);
  return true;
}

bool RegisterResourceDialog(HINSTANCE module, WORD id, const DialogTemplate& dialog) {
  // A null Controls pointer is accepted for a dialog with no controls.
  if (id == 0 || (!dialog.Controls && dialog.ControlCount) || dialog.ControlCount > 255) return false;
  if (!TextOk(dialog.Caption) || !TextOk(dialog.FontName) || dialog.Width <= 0 || dialog.Height <= 0) return false;
  DialogData data;
  data.Style = dialog.Style;
  data.ExStyle = dialog.ExStyle;
  data.X = dialog.X;
  data.Y = dialog.Y;
  data.Width = dialog.Width;
  data.Height = dialog.Height;
  data.Caption = dialog.Caption ? dialog.Caption : "";
  data.FontName = dialog.FontName ? dialog.FontName : "MS Shell Dlg";
  data.FontPointSize = dialog.FontPointSize ? dialog.FontPointSize : 8;
  for (size_t i = 0; i < dialog.ControlCount; ++i) {
    const DialogControl& c = dialog.Controls[i];
    if (!c.ClassName || !TextOk(c.Text) || c.Width < 0 || c.Height < 0) return false;
    const std::string cls = c.ClassName;
    // strcasecmp gives 0 for a match, so the test holds only when none of the three classes fits.
    if (strcasecmp(cls.c_str(), "BUTTON") && strcasecmp(cls.c_str(), "STATIC") && strcasecmp(cls.c_str(), "COMBOBOX"))
      return false;
    DialogControlData d;
    d.Text = c.Text ? c.Text : "";
    d.Id = c.Id;
    d.ClassName = cls;
    // Stored in capitals, so later code can compare class names exactly. The cast matters because
    // toupper is undefined for negative char values.
    for (char& ch : d.ClassName) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    d.Style = c.Style;
    d.ExStyle = c.ExStyle;
    d.X = c.X;
    d.Y = c.Y;
    d.Width = c.Width;
    d.Height = c.Height;
    data.Controls.push_back(std::move(d));
  }
  registry().dialogs[Key{ModuleKey(module), id}] = std::move(data);
  return true;
}

bool RegisterResourceIcon(HINSTANCE module, WORD id, const IconImage* images, size_t count) {
  if (id == 0 || !images || count == 0 || count > 16) return false;
  std::vector<IconImageData> group;
  for (size_t i = 0; i < count; ++i) {
    const IconImage& image = images[i];
    // With both sides at most 256, the pixel count below stays within 65536.
    if (image.Width <= 0 || image.Height <= 0 || image.Width > 256 || image.Height > 256) return false;
    IconImageData data;
    data.Width = image.Width;
    data.Height = image.Height;
    const size_t pixels = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
    // Argb is used when both forms are given. Palette images are expanded to the same form, so
    // users of the registry handle one layout.
    if (image.Argb) {
      data.Argb.assign(image.Argb, image.Argb + pixels);
    } else {
      if (!image.Palette || !image.Indices || image.PaletteSize <= 0 || image.PaletteSize > 256) return false;
      data.Argb.resize(pixels);
      for (size_t p = 0; p < pixels; ++p) {
        const int index = image.Indices[p];
        // The index comes from an unsigned byte, so only the upper end needs a check: a palette of
        // 16 accepts 0 to 15.
        if (index >= image.PaletteSize) return false;
        data.Argb[p] = image.Palette[index];
      }
    }
    group.push_back(std::move(data));
  }
  registry().icons[Key{ModuleKey(module), id}] = std::move(group);
  return true;
}

// Pointers that the lookups returned for this module are invalid afterwards.
void UnregisterModuleResources(HINSTANCE module) {
  const uintptr_t key = ModuleKey(module);
  // Generic because the four maps have different value types. erase returns the next entry, so the
  // walk goes on past a removed one.
  auto drop = [key](auto& map) {
    for (auto it = map.begin(); it != map.end();) it = it->first.module == key ? map.erase(it) : std::next(it);
  };
  auto& r = registry();
  drop(r.menus);
  drop(r.accelerators);
  drop(r.dialogs);
  drop(r.icons);
}

}  // namespace qm::res
