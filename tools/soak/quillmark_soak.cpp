// quillmark-soak [frames] [--without-resets] [--without-losses] [--without-font-changes]:
// runs the demo headless for a number of frames (a million by default) with a device reset every
// thousand frames, a lost fullscreen device every five thousand and a font change every twenty
// thousand, and prints frames per second, resident memory and the heap in use after the first
// thousand frames, every hundred thousand, and at the end. Exit code 1 when the demo stopped
// early or a hook pair or run-state flag went wrong; 0 otherwise.
#include <windows.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/d3d_res.h"
#include "platform/d3d8/test_seams.h"
#include "platform/win32/gdi_seams.h"
#include "platform/win32/test_seams.h"
#include "tools/soak/headless_demo.h"

namespace {

constexpr long DefaultFrames = 1'000'000;
constexpr long ResetEvery = 1'000;
constexpr long LossEvery = 5'000;
constexpr long FontChangeEvery = 20'000;
constexpr long BaselineAfter = 1'000;  // the start figures: once the first resources have settled
// Within those first thousand frames every kind of event happens once (a lost device, and a font
// change there and back), so that the start figure holds what their first use allocates for
// good (the window system's fullscreen state, the font caches) and the end figure shows growth.
constexpr long WarmUpLossAt = 250;
constexpr long WarmUpFontChangesAt[] = {500, 750};
constexpr long ProgressEvery = 100'000;

using Clock = std::chrono::steady_clock;

struct Sample {
  long Frame = 0;
  double Seconds = 0.0;
  uint64_t Resident = 0;
  uint64_t HeapInUse = 0;  // bytes the allocator has handed out and not had back
};

uint64_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Schedule {
  bool Resets = true, Losses = true, FontChanges = true;
};

// The two faces the font changes alternate between, at the demo's own size.
constexpr const char* FontFaces[] = {"Liberation Serif", "Arial"};

class Soak {
 public:
  explicit Soak(Schedule schedule) : schedule(schedule) {}
  bool Run(long total);

 private:
  bool Check(const char* after);
  // A device reset through the framework's own resize path: the back buffer alternates between
  // two heights, so every reset is a real one.
  bool ResetDevice();
  // Alt+Enter into fullscreen, the window loses the device and gets it back, Alt+Enter out.
  bool LoseDevice();
  // F with the font dialog answered.
  bool ChangeFont();
  void Print(const char* label, const Sample& sample, const Sample& since);

  Schedule schedule;
  qm::soak::HeadlessDemo demo;
  long resets = 0, losses = 0, fontChanges = 0;
  bool tall = false;
};

bool Soak::Check(const char* after) {
  const std::string problem = qm::soak::CheckInvariants(*demo.App(), demo.Window());
  if (problem.empty() && !demo.QuitReceived()) return true;
  std::fprintf(stderr, "quillmark-soak: after %s: %s\n", after,
               problem.empty() ? "the demo closed" : problem.c_str());
  return false;
}

bool Soak::ResetDevice() {
  HWND window = demo.Window();
  RECT bounds = {};
  GetWindowRect(window, &bounds);
  tall = !tall;
  const int height = bounds.bottom - bounds.top + (tall ? 8 : -8);
  SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
  SetWindowPos(window, nullptr, 0, 0, bounds.right - bounds.left, height, SWP_NOMOVE | SWP_NOZORDER);
  SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
  demo.Pump();
  ++resets;
  return Check("a device reset");
}

bool Soak::LoseDevice() {
  HWND window = demo.Window();
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(CommandToggleFullscreen, 1), 0);
  if (!Check("going fullscreen")) return false;
  demo.Frame();
  qm::seams::SetFullscreenDevicesLost(true);
  demo.Frame();  // lost: skipped
  qm::seams::SetFullscreenDevicesLost(false);
  demo.Frame();  // needs a reset: reset
  demo.Frame();  // drawn again
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(CommandToggleFullscreen, 1), 0);
  ++losses;
  return Check("a lost device");
}

bool Soak::ChangeFont() {
  const char* face = FontFaces[fontChanges % 2];
  qm::seams::ModalResponder responder;
  responder.FontDialog = [face](const qm::seams::ModalRecord&, qm::seams::FontChoice* choice) {
    choice->Face = face;
    choice->PointSizeTenths = 480;
    return true;
  };
  qm::seams::SetModalResponder(responder);
  PostMessageA(demo.Window(), WM_KEYDOWN, 'F', 0);
  demo.Pump();
  qm::seams::ClearModalResponder();
  qm::seams::ClearModalLog();  // the log would grow with every change
  ++fontChanges;
  return Check("a font change");
}

void Soak::Print(const char* label, const Sample& sample, const Sample& since) {
  const double seconds = sample.Seconds - since.Seconds;
  const double fps = seconds > 0.0 ? static_cast<double>(sample.Frame - since.Frame) / seconds : 0.0;
  std::printf("%-6s frame %9ld  %8.1f fps  resident %8.2f MiB (%llu bytes)  heap in use %8.2f MiB\n", label,
              sample.Frame, fps, static_cast<double>(sample.Resident) / (1024.0 * 1024.0),
              static_cast<unsigned long long>(sample.Resident),
              static_cast<double>(sample.HeapInUse) / (1024.0 * 1024.0));
  std::fflush(stdout);
}

bool Soak::Run(long total) {
  if (FAILED(demo.Start())) {
    std::fprintf(stderr, "quillmark-soak: the demo did not start\n");
    return false;
  }
  const Clock::time_point began = Clock::now();
  auto sample = [&](long frame) {
    return Sample{frame, std::chrono::duration<double>(Clock::now() - began).count(), qm::soak::ResidentBytes(),
                  HeapInUse()};
  };
  Sample start{}, baseline{};

  for (long frame = 1; frame <= total; ++frame) {
    if (!demo.Frame()) {
      std::fprintf(stderr, "quillmark-soak: frame %ld was not drawn\n", frame);
      if (!Check("a frame")) return false;
    }
    if (frame == WarmUpLossAt && schedule.Losses && !LoseDevice()) return false;
    for (long at : WarmUpFontChangesAt)
      if (frame == at && schedule.FontChanges && !ChangeFont()) return false;
    if (schedule.Resets && frame % ResetEvery == 0 && !ResetDevice()) return false;
    if (schedule.Losses && frame % LossEvery == 0 && !LoseDevice()) return false;
    if (schedule.FontChanges && frame % FontChangeEvery == 0 && !ChangeFont()) return false;
    if (frame == BaselineAfter || (total < BaselineAfter && frame == total)) {
      baseline = sample(frame);
      Print("start", baseline, start);
    }
    if (frame % ProgressEvery == 0 && frame != total) {
      const Sample now = sample(frame);
      Print("at", now, baseline);
    }
  }
  const Sample end = sample(total);
  Print("end", end, baseline);

  const long long growth = static_cast<long long>(end.Resident) - static_cast<long long>(baseline.Resident);
  const long long heapGrowth =
      static_cast<long long>(end.HeapInUse) - static_cast<long long>(baseline.HeapInUse);
  std::printf("resident growth %+lld bytes (%+.3f MiB), heap in use %+lld bytes, over %ld frames; %ld resets, "
              "%ld lost devices, %ld font changes\n",
              growth, static_cast<double>(growth) / (1024.0 * 1024.0), heapGrowth, total - baseline.Frame, resets,
              losses, fontChanges);

  demo.Close();
  demo.Destroy();
  std::printf("after exit: %d Direct3D objects, %zu GDI objects, %zu windows alive\n",
              qm::seams::LiveObjectCount(), qm::seams::LiveGdiObjectCount(), qm::seams::LiveWindowCount());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts, atlases and fullscreen back buffers are megabytes each and are freed again after a
  // font change or a return to the window. A fixed mapping threshold keeps such blocks in their
  // own mappings, returned to the system when freed, so that the resident figure measures what
  // is alive rather than the allocator's high-water mark (its default threshold rises after the
  // first large free and keeps later ones in the heap).
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // Headless unless the caller chose a window system.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype", 0);
  long total = DefaultFrames;
  Schedule schedule;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--without-resets") {
      schedule.Resets = false;
    } else if (arg == "--without-losses") {
      schedule.Losses = false;
    } else if (arg == "--without-font-changes") {
      schedule.FontChanges = false;
    } else {
      char* end = nullptr;
      total = std::strtol(argv[i], &end, 10);
      if (!end || *end != '\0' || total <= 0) {
        std::fprintf(stderr,
                     "usage: quillmark-soak [frames] [--without-resets] [--without-losses] [--without-font-changes]\n"
                     "  frames: a positive count, default %ld\n",
                     DefaultFrames);
        return 2;
      }
    }
  }
  Soak soak(schedule);
  return soak.Run(total) ? 0 : 1;
}
