// quillmark-capture: runs a program of the framework headless (Qt's offscreen platform) for a
// number of frames on a simulated 60 Hz clock and writes the last frame presented to its window as
// a PNG, or writes the program's icon. The same application class as the program; only the loop is
// driven from here, one frame per clock step, so a run always gives the same picture.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/d3d_app.h"
#include "framework/d3d_res.h"
#include "platform/win32/test_seams.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_programs.h"
#include "tools/capture/png_writer.h"
#include "tools/capture/program_icon.h"

namespace {

using qm::capture::CaptureOptions;

// The clock starts just above zero: the first frame-rate update then comes one second into the
// run and shows the simulated refresh rate rather than the time since some arbitrary origin.
constexpr int64_t ClockStartNanoseconds = 1000;
constexpr int64_t NanosecondsPerSecond = 1000000000;
constexpr int MaximumShutdownPasses = 1000;

void Fail(const std::string& text) { std::fprintf(stderr, "quillmark-capture: %s\n", text.c_str()); }

unsigned SeamModifiers(unsigned modifiers) {
  unsigned seam = 0;
  if (modifiers & qm::capture::KeyShift) seam |= qm::seams::ModShift;
  if (modifiers & qm::capture::KeyControl) seam |= qm::seams::ModControl;
  if (modifiers & qm::capture::KeyAlt) seam |= qm::seams::ModAlt;
  return seam;
}

// The message half of the program's loop: everything queued is translated and dispatched. False
// once WM_QUIT has been retrieved (the window closed).
bool PumpMessages(HWND window, HACCEL accelerators) {
  MSG msg = {};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    if (!TranslateAcceleratorA(window, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return true;
}

void SetFrameClock(int frame) {
  // Whole nanoseconds from the start (rounded), so one second's frames are exactly one second.
  constexpr int64_t Rate = qm::capture::FramesPerSecond;
  qm::seams::SetClockNanoseconds(ClockStartNanoseconds + (int64_t{frame} * NanosecondsPerSecond + Rate / 2) / Rate);
}

}  // namespace

int main(int argc, char** argv) {
  // Headless whatever the caller's environment says, before anything touches the window system.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype", 0);

  CaptureOptions options;
  std::string error;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  switch (qm::capture::ParseCaptureOptions(arguments, &options, &error)) {
    case qm::capture::ParseResult::Help:
      std::fputs(qm::capture::CaptureUsage().c_str(), stdout);
      return 0;
    case qm::capture::ParseResult::Error:
      Fail(error);
      std::fputs(qm::capture::CaptureUsage().c_str(), stderr);
      return 2;
    case qm::capture::ParseResult::Run:
      break;
  }

  const qm::capture::CaptureProgram* program = qm::capture::FindCaptureProgram(options.Program);
  if (!program) {
    Fail("unknown program \"" + options.Program + "\" (the programs are " + qm::capture::CaptureProgramNames() + ")");
    return 2;
  }

  qm::seams::UseManualClock(true);
  SetFrameClock(0);

  CD3DApplication* application = program->Create();
  if (!options.Icon.empty()) {
    // The constructor has registered the program's resources; the icon needs nothing more.
    std::vector<uint32_t> icon;
    int width = 0, height = 0;
    const bool written = qm::capture::ReadProgramIcon(&width, &height, &icon, &error) &&
                         qm::capture::WritePngWithAlpha(options.Icon, icon.data(), width, height, &error);
    delete application;
    if (!written) {
      Fail(error);
      return 1;
    }
    std::printf("quillmark-capture: wrote %s (%dx%d icon of %s)\n", options.Icon.c_str(), width, height, program->Name);
    return 0;
  }
  if (FAILED(application->Startup(GetModuleHandleA(nullptr)))) {
    // The failure's message box has gone to standard error already.
    delete application;
    Fail("the " + options.Program + " program did not start");
    return 1;
  }
  HWND window = application->MainWindow;
  HACCEL accelerators = LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(ResourceAccelerators));

  // The user is looking at the program: it has the activation and the cursor rests over it.
  qm::seams::InjectApplicationActive(true);
  const int cursorX = options.HasCursor ? options.CursorX : application->InitialClientWidth / 2;
  const int cursorY = options.HasCursor ? options.CursorY : application->InitialClientHeight / 2;
  qm::seams::InjectMouseMove(window, cursorX, cursorY);
  bool running = PumpMessages(window, accelerators);

  for (const qm::capture::KeyStroke& key : options.Keys) {
    if (!running) break;
    qm::seams::InjectKeyDown(window, key.VirtualKey, SeamModifiers(key.Modifiers));
    running = PumpMessages(window, accelerators);
    if (!running) break;
    qm::seams::InjectKeyUp(window, key.VirtualKey, SeamModifiers(key.Modifiers));
    running = PumpMessages(window, accelerators);
  }

  // The loop of the program, one frame per step of the clock.
  int framesRun = 0;
  for (int frame = 1; running && frame <= options.Frames; ++frame) {
    SetFrameClock(frame);
    running = PumpMessages(window, accelerators);
    if (!running) break;
    if (application->IsActive && application->IsReady) {
      if (FAILED(application->StepFrame())) {
        SendMessageA(window, WM_CLOSE, 0, 0);
        running = false;
        break;
      }
      ++framesRun;
    }
  }

  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  const bool haveFrame = running && qm::seams::LastPresentedFrame(window, &pixels, &width, &height);

  // Close the window the way the program does, and let the shutdown run to its WM_QUIT (which
  // comes once the queue is empty; the bound only guards against a close that never posts it).
  if (running) {
    SendMessageA(window, WM_CLOSE, 0, 0);
    for (int pass = 0; pass < MaximumShutdownPasses && PumpMessages(window, accelerators); ++pass) {
    }
  }
  delete application;

  if (!haveFrame) {
    Fail(running ? "the program presented no frame" : "the program closed its window before the last frame");
    return 1;
  }
  if (!qm::capture::WritePng(options.Output, pixels.data(), width, height, &error)) {
    Fail(error);
    return 1;
  }
  std::printf("quillmark-capture: wrote %s (%dx%d, frame %d)\n", options.Output.c_str(), width, height, framesRun);
  return 0;
}
