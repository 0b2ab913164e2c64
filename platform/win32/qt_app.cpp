// The one Qt application object. Qt aborts the process when its platform plugin cannot connect to
// a display, so before constructing it we make sure one answers: an X server is asked for a real
// connection (through the X client library if it can be loaded, else its socket), which also
// catches a DISPLAY that is set but unreachable.
#include "internal/qt_app.h"

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "internal/window_system.h"

namespace qm::win32 {

namespace {

bool StartsWith(const char* s, const char* prefix) { return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Asks the X client library for a connection; -1 when the library is not there.
int XConnectionWorks(const char* display) {
  void* lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return -1;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(lib, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(lib, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(lib, "xcb_disconnect"));
  if (!connect || !hasError || !disconnect) {
    dlclose(lib);
    return -1;
  }
  int screen = 0;
  void* connection = connect(display, &screen);
  const bool ok = connection && hasError(connection) == 0;
  if (connection) disconnect(connection);
  dlclose(lib);
  return ok ? 1 : 0;
}

// The socket of a local display ":N" or a TCP display "host:N".
bool XSocketAnswers(const std::string& display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const int number = std::atoi(display.c_str() + colon + 1);
  if (host.empty() || host == "unix") {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "/tmp/.X11-unix/X%d", number);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (fd < 0) continue;
    ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

bool DisplayReachable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (StartsWith(platform, "offscreen") || StartsWith(platform, "minimal")) return true;
  if (platform && *platform && !StartsWith(platform, "xcb")) return true;  // another plugin; it knows its own needs
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const int answer = XConnectionWorks(display);
  if (answer >= 0) return answer == 1;
  return XSocketAnswers(display);
}

bool headless = false;
QtMessageHandler previousHandler = nullptr;

// Qt's remarks about what a headless platform cannot do (raise a window, pass size hints to a
// window manager it does not have) say nothing about the program; everything else passes on.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg &&
      (message.startsWith(QLatin1String("This plugin does not support")) ||
       message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
    return;
  if (previousHandler) previousHandler(type, context, message);
  else if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

bool EnsureApplication() {
  if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  static bool refused = false;
  if (refused) return false;
  if (!DisplayReachable()) {
    refused = true;
    // Once, before whatever the program reports of it: which display was not there.
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
      std::fprintf(stderr, "Could not open the display \"%s\" (DISPLAY).\n", display);
    else
      std::fprintf(stderr, "Could not open a display: DISPLAY is not set.\n");
    return false;
  }
  previousHandler = qInstallMessageHandler(FilterQtMessages);
  static int argc = 1;
  static char name[] = "quillmark";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);  // lives for the whole process
  app->setQuitOnLastWindowClosed(false);
  const QString platformName = QGuiApplication::platformName();
  headless = platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
  // Qt draws widgets on true-colour displays only: on a palette display (8 bits) a message box
  // would stay blank, so modal phases report on standard error there as they do headless.
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < 15) headless = true;
  QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
    SetApplicationActive(state == Qt::ApplicationActive);
  });
  return true;
}

bool Headless() { return headless || !QCoreApplication::instance(); }

}  // namespace qm::win32
