// quillmark-startup [--program NAME] [--runs N]: measures a program's start-up (the demo unless
// NAME names another of the capture tool's programs) as a user sees it, from the exec of the
// program to its first frame handed to the window, N times (default 10), and prints each run and
// the median. Each run is a fresh process (this program again, in its child role), so the
// figure includes loading the libraries, connecting to the display, enumerating the devices,
// creating the window, building the three fonts and drawing the first frame.
// It uses the display it is given (DISPLAY) or, without one, Qt's offscreen platform.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "framework/d3d_app.h"
#include "tools/capture/capture_programs.h"

namespace {

constexpr const char* kChildRole = "--child";

int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void PumpMessages() {
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// The child: the program's own start-up, then frames until the first one is presented; the
// instant of that Present goes to the parent through the pipe. Exit code 0 on success.
int RunChild(int reportFd, const qm::capture::CaptureProgram& program) {
  CD3DApplication* application = program.Create();
  if (FAILED(application->Startup(GetModuleHandleA(nullptr)))) return 1;
  // Run's loop, until the first frame is drawn and presented.
  bool presented = false;
  for (int pass = 0; pass < 1000 && !presented; ++pass) {
    PumpMessages();
    if (application->IsActive && application->IsReady) {
      if (FAILED(application->StepFrame())) return 1;
      presented = true;
    }
  }
  if (!presented) return 1;
  PumpMessages();  // lets the window system paint the frame it was handed
  const int64_t now = MonotonicNanoseconds();
  if (write(reportFd, &now, sizeof(now)) != static_cast<ssize_t>(sizeof(now))) return 1;
  SendMessageA(application->MainWindow, WM_CLOSE, 0, 0);
  PumpMessages();
  delete application;
  return 0;
}

// One run: exec this program as the child and return the milliseconds to its first frame, or a
// negative value when it failed.
double MeasureOnce(const char* self, const char* program) {
  int fds[2];
  if (pipe(fds) != 0) return -1.0;
  const int64_t start = MonotonicNanoseconds();
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execl(self, self, kChildRole, fd.c_str(), program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  int64_t firstFrame = 0;
  const bool got = pid > 0 && read(fds[0], &firstFrame, sizeof(firstFrame)) == static_cast<ssize_t>(sizeof(firstFrame));
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return static_cast<double>(firstFrame - start) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kChildRole) == 0) {
    const qm::capture::CaptureProgram* program = qm::capture::FindCaptureProgram(argv[3]);
    return program ? RunChild(std::atoi(argv[2]), *program) : 1;
  }

  int runs = 10;
  std::string name = "demo";
  bool valid = true;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) valid = false;
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--program") == 0) name = argv[i + 1];
    else valid = false;
  }
  if (!valid || runs < 1 || runs > 1000 || !qm::capture::FindCaptureProgram(name)) {
    std::fprintf(stderr, "usage: quillmark-startup [--program NAME] [--runs N]   (NAME one of %s; N from 1 to 1000, default 10)\n",
                 qm::capture::CaptureProgramNames().c_str());
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::printf("start-up of %s to the first frame, %s:\n", name.c_str(),
              platform && *platform ? platform : (std::string("display ") + display).c_str());

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double ms = MeasureOnce("/proc/self/exe", name.c_str());
    if (ms < 0) {
      std::fprintf(stderr, "quillmark-startup: run %d failed\n", i + 1);
      return 1;
    }
    std::printf("  run %2d: %7.1f ms\n", i + 1, ms);
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("median: %.1f ms over %zu runs\n", median, n);
  return 0;
}
