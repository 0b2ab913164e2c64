// The application object's storage: zero-filled before the constructors run, so that every field
// starts at zero, the derived class's own included (the base constructor cannot reach those). The
// operators live out of line: inlined into the constructor's caller, a store the constructor
// then overwrites could be dropped as dead, and with it the zeros of the fields it leaves alone.
#include "framework/d3d_app.h"

#include <cstring>

void* CD3DApplication::operator new(size_t size) { return std::memset(::operator new(size), 0, size); }

void* CD3DApplication::operator new(size_t size, std::align_val_t alignment) {
  return std::memset(::operator new(size, alignment), 0, size);
}

void* CD3DApplication::operator new[](size_t size) { return std::memset(::operator new[](size), 0, size); }

void* CD3DApplication::operator new[](size_t size, std::align_val_t alignment) {
  return std::memset(::operator new[](size, alignment), 0, size);
}

void* CD3DApplication::operator new(size_t size, void* storage) noexcept {
  return storage ? std::memset(storage, 0, size) : nullptr;
}

void* CD3DApplication::operator new(size_t size, const std::nothrow_t& tag) noexcept {
  void* storage = ::operator new(size, tag);
  return storage ? std::memset(storage, 0, size) : nullptr;
}

void* CD3DApplication::operator new(size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  void* storage = ::operator new(size, alignment, tag);
  return storage ? std::memset(storage, 0, size) : nullptr;
}

void CD3DApplication::operator delete(void* object) noexcept { ::operator delete(object); }

void CD3DApplication::operator delete(void* object, std::align_val_t alignment) noexcept {
  ::operator delete(object, alignment);
}

void CD3DApplication::operator delete[](void* objects) noexcept { ::operator delete[](objects); }

void CD3DApplication::operator delete[](void* objects, std::align_val_t alignment) noexcept {
  ::operator delete[](objects, alignment);
}

void CD3DApplication::operator delete(void* object, const std::nothrow_t& tag) noexcept {
  ::operator delete(object, tag);
}

void CD3DApplication::operator delete(void* object, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  ::operator delete(object, alignment, tag);
}

// Placement: the storage is the caller's; nothing to free if a constructor throws.
void CD3DApplication::operator delete(void*, void*) noexcept {}
