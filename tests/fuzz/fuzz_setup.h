// What every fuzz target shares: the headless window system, and a finding that stops the run
// with the reason (libFuzzer keeps the input that caused it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm::fuzz {

// Before the first Qt or Direct3D call: the offscreen window system with the system's fonts.
inline void UseHeadlessWindowSystem() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype", 0);
}

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void Require(bool holds, const std::string& what) {
  if (!holds) Finding(what);
}

}  // namespace qm::fuzz
