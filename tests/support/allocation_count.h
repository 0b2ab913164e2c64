// Counting every allocation of a test executable: linking allocation_count.cpp replaces the
// global operator new, so that a test can show a per-frame path allocates nothing. It cannot run
// under the sanitizers, whose allocator it would replace (label such tests no-sanitizer).
#pragma once

namespace qm::testing {

// operator new calls since the process started.
long AllocationCount();

}  // namespace qm::testing
