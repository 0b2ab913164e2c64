// The one Qt application object of the process, created on first use by any window-system call.
#pragma once

namespace qm::win32 {

// Creates the application object if none exists yet. False when the window system cannot be
// reached (no display to connect to); the caller then fails cleanly instead of aborting.
bool EnsureApplication();

}  // namespace qm::win32
