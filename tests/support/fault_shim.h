// Failing the k-th large allocation or the k-th thread creation of a test executable: linking
// fault_shim.cpp puts malloc and its kin (and so operator new) and pthread_create in front of the
// C library's, counting the calls from the moment a test arms them and failing exactly the one
// asked for, as the system does when memory or threads run out (a null pointer and ENOMEM, or
// EAGAIN). It replaces the allocator the sanitizers bring: label such tests no-sanitizer.
#pragma once

#include <cstddef>

namespace qm::testing {

// From now on, count allocations of at least minBytes and fail the k-th of them (k >= 1; 0 fails
// none and only counts). Re-arming restarts the count.
void ArmAllocationFailure(size_t minBytes, long k);
// From now on, count thread creations and fail the k-th (0: none, only count).
void ArmThreadFailure(long k);
// Stops failing and counting.
void DisarmFaults();

// While one lives, nothing is counted or failed (for the test's own reading of results).
class FaultsPaused {
 public:
  FaultsPaused();
  ~FaultsPaused();
  FaultsPaused(const FaultsPaused&) = delete;
  FaultsPaused& operator=(const FaultsPaused&) = delete;
};

long LargeAllocationsCounted();
long ThreadCreationsCounted();
// The size of the allocation that was failed; 0 while none was.
size_t FailedAllocationBytes();
bool ThreadCreationFailed();

}  // namespace qm::testing
