// Surface memory: ordinary allocations below 2 MiB, 2 MiB-aligned ones with the huge-page advice
// above.
#include "platform/d3d8/surface_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace qm::d3d8 {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}  // namespace

void* AllocateSurfaceMemory(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* p = nullptr;
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    p = std::aligned_alloc(kHugePage, rounded);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
  } else {
    p = std::malloc(bytes);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void FreeSurfaceMemory(void* p, size_t) { std::free(p); }

}  // namespace qm::d3d8
