#include "internal/qt_app.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>

namespace qm::win32 {

namespace {

// Qt aborts the process when its platform plugin cannot connect; look before we leap.
bool DisplayReachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0))
    return true;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

}  // namespace

bool EnsureApplication() {
  if (QCoreApplication::instance()) return true;
  if (!DisplayReachable()) return false;
  static int argc = 1;
  static char name[] = "quillmark";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole process
  return true;
}

}  // namespace qm::win32
