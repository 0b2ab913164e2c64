// Out of memory and out of threads, everywhere a user can meet it: the demo's life (start-up,
// the first frames, F2 to the reference device, a resize, a font change, Esc) run once per
// large allocation and once per thread creation with exactly that one failing, and again under
// address-space limits. Each run is a child process, so that whatever the failure does to it, the
// test sees how it ended: never by a signal, always with exit code 0, and either still drawing at
// the end or closed through an error box; nothing it made is left alive. The table of runs is
// printed (what failed, in which step, and what the user saw).
#include <gtest/gtest.h>

#include <windows.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/d3d_res.h"
#include "platform/d3d8/test_seams.h"
#include "platform/win32/test_seams.h"
#include "tests/reliability/demo_lines.h"
#include "tests/reliability/leak_check.h"
#include "tests/reliability/user_responder.h"
#include "tests/support/fault_shim.h"
#include "tools/soak/headless_demo.h"

namespace {

using qm::soak::HeadlessDemo;

// Large: what a back buffer, a texture, an atlas canvas, a frame image or a thread's arena is
// made of, as opposed to the many small bookkeeping allocations that come and go.
constexpr size_t LargeBytes = 64 * 1024;
constexpr int SettlePasses = 1000;  // up to about two seconds for a drag to settle

// What one run did, written by the child on one line for the parent.
struct Outcome {
  std::string Step = "-";     // the step in which the fault was met ("-": never)
  std::string Boxes;          // the message boxes shown, in order
  bool Drawing = false;       // frames were still drawn at the end (before Esc)
  bool Closed = false;        // the demo closed itself (an exit box)
  std::string Device;         // the device it drew with last
  unsigned Lines = 0;         // the demo's lines in the last frame (demo_lines.h)
  unsigned LinesThen = 7;     // and in the frame after the step that met the fault
  std::string Problems;       // broken hook pairs, leaks: empty when all holds
  long Large = 0, Threads = 0;  // what the run counted (the unfaulted run sizes the sweep)
};

std::string Encode(const Outcome& o) {
  char counts[64];
  std::snprintf(counts, sizeof counts, "%ld\t%ld\t%u\t%u", o.Large, o.Threads, o.Lines, o.LinesThen);
  return o.Step + "\t" + (o.Boxes.empty() ? "-" : o.Boxes) + "\t" + (o.Drawing ? "1" : "0") + "\t" +
         (o.Closed ? "1" : "0") + "\t" + (o.Device.empty() ? "-" : o.Device) + "\t" +
         (o.Problems.empty() ? "-" : o.Problems) + "\t" + counts + "\n";
}

Outcome Decode(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    f.push_back(line.substr(start, tab - start));
  f.push_back(line.substr(start));
  Outcome o;
  if (f.size() < 10) {
    o.Problems = "no outcome reported";
    return o;
  }
  o.Step = f[0];
  o.Boxes = f[1] == "-" ? "" : f[1];
  o.Drawing = f[2] == "1";
  o.Closed = f[3] == "1";
  o.Device = f[4] == "-" ? "" : f[4];
  o.Problems = f[5] == "-" ? "" : f[5];
  o.Large = std::atol(f[6].c_str());
  o.Threads = std::atol(f[7].c_str());
  o.Lines = unsigned(std::atol(f[8].c_str()));
  o.LinesThen = unsigned(std::atol(f[9].c_str()));
  return o;
}

// Frames until count were drawn, or four times as many passes.
bool DrawFrames(HeadlessDemo& demo, int count) {
  int drawn = 0;
  for (int i = 0; i < count * 4 && drawn < count && !demo.QuitReceived(); ++i) drawn += demo.Frame() ? 1 : 0;
  return drawn == count;
}

void Key(HeadlessDemo& demo, UINT key) {
  qm::seams::InjectKeyDown(demo.Window(), key);
  qm::seams::InjectKeyUp(demo.Window(), key);
  demo.Pump();
}

void Resize(HeadlessDemo& demo) {
  HWND window = demo.Window();
  RECT outer = {};
  GetWindowRect(window, &outer);
  qm::seams::InjectResizeDragStart(window);
  qm::seams::InjectResizeDragTo(window, outer.right - outer.left + 40, outer.bottom - outer.top + 30);
  qm::seams::InjectResizeDragEnd(window);
  const int resets = demo.App()->Hooks.ReleaseReset;
  for (int i = 0; i < SettlePasses && !demo.QuitReceived() && demo.App()->Hooks.ReleaseReset == resets; ++i)
    demo.Settle(2);
  demo.Pump();
}

// A box as the table shows it: its icon and the first line of its text.
std::string DescribeBox(const qm::seams::ModalRecord& record) {
  const std::string icon = (record.Flags & 0xF0) == MB_ICONERROR ? "error" : "warning";
  return icon + " \"" + record.Text.substr(0, record.Text.find('\n')) + "\"";
}

bool FaultMet() { return qm::testing::FailedAllocationBytes() != 0 || qm::testing::ThreadCreationFailed(); }

// The demo's life in this process, with whatever fault is armed.
Outcome LiveTheDemo() {
  Outcome o;
  const qm::reliability::LiveCounts before = qm::reliability::LiveCounts::Now();
  qm::seams::ClearModalLog();
  qm::seams::SetSizeMoveSettleMilliseconds(1);
  qm::reliability::AnswerAsAUser();
  {
    HeadlessDemo demo;
    const auto step = [&](const char* name, const std::function<void()>& body) {
      if (demo.QuitReceived()) return;
      const bool metBefore = FaultMet();
      body();
      if (metBefore || !FaultMet()) return;
      o.Step = name;
      // What the user sees next: a frame after the step (the one fault has been met; nothing
      // else fails).
      if (!demo.QuitReceived() && demo.App() && IsWindow(demo.Window()) && DrawFrames(demo, 1)) {
        const qm::testing::FaultsPaused reading;
        o.LinesThen = qm::reliability::LinesDrawn(demo.Window());
      }
    };
    bool started = false;
    step("start-up", [&] { started = SUCCEEDED(demo.Start()); });
    if (started) {
      step("first frames", [&] { DrawFrames(demo, 3); });
      step("F2 to REF", [&] {
        Key(demo, VK_F2);
        DrawFrames(demo, 2);
      });
      step("resize", [&] {
        Resize(demo);
        DrawFrames(demo, 2);
      });
      step("font change", [&] {
        Key(demo, 'F');
        DrawFrames(demo, 2);
      });
      if (!demo.QuitReceived()) {
        o.Drawing = DrawFrames(demo, 2);
        o.Device = std::string(demo.App()->DeviceStatsText).substr(0, 3);
        const qm::testing::FaultsPaused reading;
        o.Lines = qm::reliability::LinesDrawn(demo.Window());
      }
      o.Closed = demo.QuitReceived();
      const std::string broken = qm::soak::CheckInvariants(*demo.App(), demo.Window());
      if (!broken.empty()) o.Problems += broken + "; ";
      if (!o.Closed) Key(demo, VK_ESCAPE);
      if (!demo.QuitReceived()) o.Problems += "Esc did not end the demo; ";
    } else {
      o.Closed = true;
      if (!demo.App()) o.Step += ", no application object";
    }
    demo.Close();
    if (demo.App() && demo.App()->Hooks.CreateDevice != demo.App()->Hooks.DestroyDevice)
      o.Problems += "device hooks unpaired; ";
    demo.Destroy();
  }
  qm::testing::DisarmFaults();
  o.Large = qm::testing::LargeAllocationsCounted();
  o.Threads = qm::testing::ThreadCreationsCounted();
  qm::seams::ClearModalResponder();
  for (const qm::seams::ModalRecord& record : qm::seams::ModalLog())
    if (record.Kind == qm::seams::ModalKind::MessageBox) o.Boxes += (o.Boxes.empty() ? "" : ", ") + DescribeBox(record);
  const qm::reliability::LiveCounts after = qm::reliability::LiveCounts::Now();
  if (!(after == before)) o.Problems += "left alive: " + after.Describe() + "; ";
  return o;
}

struct ChildResult {
  bool Signalled = false;
  int Signal = 0;
  int ExitCode = -1;
  Outcome Run;
};

// Runs body in a child process; its outcome comes back through a pipe, its end through waitpid.
ChildResult InChild(const std::function<Outcome()>& body) {
  int fds[2];
  ChildResult result;
  if (pipe(fds) != 0) {
    result.Run.Problems = "no pipe";
    return result;
  }
  std::fflush(nullptr);  // the child must not write what the parent has buffered
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Never back into the test framework: an exception that escaped the program ends the child
    // as it would end the program.
    std::string line;
    try {
      line = Encode(body());
    } catch (...) {
      _exit(3);
    }
    ssize_t written = write(fds[1], line.data(), line.size());
    (void)written;
    close(fds[1]);
    _exit(0);  // the program's exit code after every orderly end
  }
  close(fds[1]);
  std::string line;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) line.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.Signalled = WIFSIGNALED(status);
  result.Signal = result.Signalled ? WTERMSIG(status) : 0;
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  result.Run = Decode(line);
  return result;
}

std::string MissingLines(unsigned lines) {
  std::string missing;
  if (!(lines & qm::reliability::SmallLines)) missing += " small";
  if (!(lines & qm::reliability::LargeLine)) missing += " large";
  if (!(lines & qm::reliability::Dot3Lines)) missing += " Dot3";
  return missing.empty() ? "" : ", missing:" + missing;
}

// The checks every run must pass, and its line of the table.
void ExpectSound(const std::string& label, const ChildResult& r) {
  const Outcome& o = r.Run;
  std::string seen = MissingLines(o.LinesThen);
  if (!seen.empty()) seen = seen.substr(2) + " after it; ";
  if (o.Drawing) seen += "still drawing on " + o.Device + MissingLines(o.Lines) + " at the end";
  std::printf("%-24s | %-36s | %s; %s%s\n", label.c_str(), o.Step.c_str(),
              o.Boxes.empty() ? "no box" : o.Boxes.c_str(), seen.c_str(), o.Closed ? "closed, exit code 0" : "");
  EXPECT_FALSE(r.Signalled) << label << ": signal " << r.Signal;
  EXPECT_EQ(r.ExitCode, 0) << label;
  EXPECT_EQ(o.Problems, "") << label;
  EXPECT_TRUE(o.Drawing || o.Closed) << label << ": neither drawing nor closed";
  // Closing after a fault goes through an exit box, unless not even the application object (and
  // so no title and no window) could be made.
  if (o.Closed && o.Step != "-" && o.Step.find("no application object") == std::string::npos) {
    EXPECT_NE(o.Boxes.find("error"), std::string::npos) << label << ": closed without a box";
  }
}

// QM_SWEEP_ONLY=k runs only the k-th fault of a sweep (with QM_FAULT_TRACE=1 to see where it is).
bool Swept(long k) {
  const char* only = std::getenv("QM_SWEEP_ONLY");
  return !only || std::atol(only) == k;
}

Outcome CountingRun() {
  qm::testing::ArmAllocationFailure(LargeBytes, 0);
  qm::testing::ArmThreadFailure(0);
  return LiveTheDemo();
}

TEST(OutOfMemory, EveryLargeAllocationMayFail) {
  const ChildResult counted = InChild(CountingRun);
  ExpectSound("nothing fails", counted);
  ASSERT_GT(counted.Run.Large, 0);
  std::printf("%ld allocations of %zu bytes or more, %ld thread creations\n", counted.Run.Large, LargeBytes,
              counted.Run.Threads);
  for (long k = 1; k <= counted.Run.Large; ++k) {
    if (!Swept(k)) continue;
    const ChildResult r = InChild([k] {
      qm::testing::ArmAllocationFailure(LargeBytes, k);
      Outcome o = LiveTheDemo();
      char size[64];
      std::snprintf(size, sizeof size, " (%zu bytes)", qm::testing::FailedAllocationBytes());
      if (o.Step != "-") o.Step += size;
      return o;
    });
    ExpectSound("allocation " + std::to_string(k), r);
  }
}

TEST(OutOfThreads, EveryThreadCreationMayFail) {
  const ChildResult counted = InChild(CountingRun);
  ExpectSound("nothing fails", counted);
  // Each run fails one creation; the runs after it count again from the start.
  for (long k = 1; k <= counted.Run.Threads; ++k) {
    if (!Swept(k)) continue;
    const ChildResult r = InChild([k] {
      qm::testing::ArmThreadFailure(k);
      return LiveTheDemo();
    });
    ExpectSound("thread " + std::to_string(k), r);
  }
}

// The address space a process may have, from 128 MiB up to where the demo runs normally: every
// band ends in a box and exit code 0 or in a normal run, never in a signal.
TEST(AddressSpaceLimit, EveryBandEndsInABoxOrANormalRun) {
  constexpr long Step = 32;
  int normalRuns = 0;
  for (long mib = 128; mib <= 2048 && normalRuns < 2; mib += Step) {
    const ChildResult r = InChild([mib] {
      const rlim_t bytes = rlim_t(mib) << 20;
      const rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_AS, &limit);
      return LiveTheDemo();
    });
    ExpectSound("ulimit -v " + std::to_string(mib * 1024), r);
    normalRuns += r.Run.Drawing && r.Run.Boxes.empty() && r.Run.Device == "REF" ? 1 : 0;
  }
  EXPECT_EQ(normalRuns, 2) << "the demo never ran normally up to 2 GiB";
}

}  // namespace
