// Whether a mouse button is held anywhere on the screen. Qt only knows about presses inside the
// program's windows, but a sizing drag on the window manager's frame happens outside them; on X
// the server is asked directly (the query the X protocol defines for the pointer).
#include <dlfcn.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdint>
#include <cstdlib>

#include "internal/window_system.h"

namespace qm::win32 {

namespace {

struct QueryPointerCookie {
  unsigned int sequence;
};

// The reply's layout as the X protocol defines it.
struct QueryPointerReply {
  uint8_t responseType;
  uint8_t sameScreen;
  uint16_t sequence;
  uint32_t length;
  uint32_t root;
  uint32_t child;
  int16_t rootX, rootY, windowX, windowY;
  uint16_t mask;
  uint8_t pad[2];
};

using QueryPointer = QueryPointerCookie (*)(xcb_connection_t*, uint32_t);
using QueryPointerReplyFn = QueryPointerReply* (*)(xcb_connection_t*, QueryPointerCookie, void**);

struct XcbPointer {
  QueryPointer query = nullptr;
  QueryPointerReplyFn reply = nullptr;
  XcbPointer() {
    void* lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;
    query = reinterpret_cast<QueryPointer>(dlsym(lib, "xcb_query_pointer"));
    reply = reinterpret_cast<QueryPointerReplyFn>(dlsym(lib, "xcb_query_pointer_reply"));
  }
};

// Button1Mask .. Button5Mask of the pointer's state.
constexpr uint16_t kButtonMasks = 0x1F00;

}  // namespace

// Where the server can be asked, its answer is the truth: Qt's own state misses releases it was
// never shown, such as that of the click outside the program that closed a pop-up menu, and
// would then keep a sizing loop open for ever. Elsewhere Qt's state is all there is.
bool PointerButtonHeld(WId window) {
  const bool qtHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection() || !window) return qtHeld;
  static XcbPointer xcb;
  if (!xcb.query || !xcb.reply) return qtHeld;
  QueryPointerReply* answer = xcb.reply(x11->connection(), xcb.query(x11->connection(), static_cast<uint32_t>(window)), nullptr);
  if (!answer) return qtHeld;
  const bool held = (answer->mask & kButtonMasks) != 0;
  std::free(answer);
  return held;
}

}  // namespace qm::win32
