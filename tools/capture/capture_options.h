// The capture tool's command line: which program, how long to run, where the cursor rests, which
// keys to press and where the picture goes (or, instead of a frame, the program's icon).
#pragma once

#include <string>
#include <vector>

namespace qm::capture {

// The simulated display refresh: the clock moves by exactly one sixtieth of a second per frame.
inline constexpr int FramesPerSecond = 60;
// Ten minutes of simulated time; longer runs are almost certainly a typing mistake.
inline constexpr int MaximumFrames = 10 * 60 * FramesPerSecond;

enum KeyModifier : unsigned { KeyShift = 1, KeyControl = 2, KeyAlt = 4 };

struct KeyStroke {
  std::string Name;  // as written on the command line
  int VirtualKey = 0;
  unsigned Modifiers = 0;
};

// The program captured when none is named.
inline constexpr const char* DefaultProgram = "demo";

struct CaptureOptions {
  std::string Program = DefaultProgram;  // a name of the tool's program table
  int Frames = FramesPerSecond;  // one second unless told otherwise
  bool HasCursor = false;        // without --cursor the cursor rests at the client area's centre
  int CursorX = 0, CursorY = 0;  // client coordinates
  std::vector<KeyStroke> Keys;   // pressed and released in order before the first frame
  std::string Output;            // the last frame goes here
  std::string Icon;              // or, instead of running, the program's icon goes here
};

enum class ParseResult { Run, Help, Error };

// Reads the arguments after the program name. Error leaves the reason in error.
ParseResult ParseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions* options, std::string* error);

// One key name: a letter or digit, a named key (Enter, Space, Esc, Tab, F1 to F12, Left, Right,
// Up, Down), optionally after "Alt+", "Ctrl+" or "Shift+". Case does not matter.
bool ParseKeyStroke(const std::string& text, KeyStroke* key);

// The help text: usage line and options.
std::string CaptureUsage();

}  // namespace qm::capture
