// Memory for surfaces' pixels. Large surfaces (textures of a few megabytes, back buffers) are
// read a row at a time, each row a pitch apart: with ordinary pages every row of a small
// rectangle drawn from a large texture is a page of its own and the rasterizers wait on address
// translation. Blocks of 2 MiB and more are
// therefore aligned to 2 MiB and offered to the kernel for huge pages (where it has them on
// request; elsewhere this changes nothing but the alignment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::d3d8 {

void* AllocateSurfaceMemory(size_t bytes);
void FreeSurfaceMemory(void* p, size_t bytes);

template <typename T>
struct SurfaceAllocator {
  using value_type = T;
  SurfaceAllocator() = default;
  template <typename U>
  SurfaceAllocator(const SurfaceAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateSurfaceMemory(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeSurfaceMemory(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const SurfaceAllocator<U>&) const { return true; }
};

using SurfaceBytes = std::vector<uint8_t, SurfaceAllocator<uint8_t>>;

}  // namespace qm::d3d8
