// The programs the capture tool can run: one row each, a name for --program and the one call that
// constructs the program's application object (its constructor registers its resources, as the
// program's own entry does).
#pragma once

#include <string>

#include "framework/d3d_app.h"

namespace qm::capture {

struct CaptureProgram {
  const char* Name;
  CD3DApplication* (*Create)();
};

// The row of that name, or null.
const CaptureProgram* FindCaptureProgram(const std::string& name);

// The names of every row, separated by ", " (for the refusal of an unknown name).
std::string CaptureProgramNames();

}  // namespace qm::capture
