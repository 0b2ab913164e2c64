// Every application object starts zero-filled: the fields a derived application appends, which
// neither constructor sets, read zero however the object was made with new.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "framework/d3d_app.h"

// This program's heap hands out storage full of a pattern (fresh pages of a large block would
// otherwise be zero anyway), so an object that is not cleared shows it.
constexpr int kPattern = 0xA5;

void* PatternedBlock(size_t size, size_t alignment) {
  const size_t rounded = (std::max<size_t>(size, 1) + alignment - 1) / alignment * alignment;
  void* block = alignment <= alignof(std::max_align_t) ? std::malloc(rounded) : std::aligned_alloc(alignment, rounded);
  if (!block) throw std::bad_alloc();
  return std::memset(block, kPattern, rounded);
}

void* operator new(size_t size) { return PatternedBlock(size, alignof(std::max_align_t)); }
void* operator new[](size_t size) { return PatternedBlock(size, alignof(std::max_align_t)); }
void* operator new(size_t size, std::align_val_t a) { return PatternedBlock(size, static_cast<size_t>(a)); }
void* operator new[](size_t size, std::align_val_t a) { return PatternedBlock(size, static_cast<size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// A derived application with fields of its own and no initialisers for them.
class BareApp : public CD3DApplication {
 public:
  BareApp() {}  // sets nothing of its own on purpose
  int Counter;
  float Weights[16];
  char Name[100];
  void* Pointer;
  BOOL Flags[8];
};

// An over-aligned one goes through the aligned forms of new.
class alignas(64) AlignedApp : public CD3DApplication {
 public:
  AlignedApp() {}
  double Values[8];
  uint64_t Stamp;
};

template <typename App>
bool OwnFieldsAreZero(const App& app) {
  const auto* begin = reinterpret_cast<const unsigned char*>(&app) + sizeof(CD3DApplication);
  const auto* end = reinterpret_cast<const unsigned char*>(&app) + sizeof(App);
  for (const unsigned char* p = begin; p < end; ++p)
    if (*p != 0) return false;
  return true;
}

TEST(ZeroFill, APlainNewStartsZeroFilled) {
  // The heap's pattern really reaches what new gives.
  std::unique_ptr<char[]> probe(new char[64]);
  EXPECT_EQ(static_cast<unsigned char>(probe[63]), kPattern);
  auto app = std::make_unique<BareApp>();
  EXPECT_TRUE(OwnFieldsAreZero(*app));
  EXPECT_EQ(app->Counter, 0);
  EXPECT_EQ(app->Pointer, nullptr);
  // The base class's defaults are still set over the zeros.
  EXPECT_EQ(app->InitialClientWidth, 400);
  EXPECT_STREQ(app->WindowTitle, "D3D8 Application");
}

TEST(ZeroFill, PlacementIntoDirtyStorageStartsZeroFilled) {
  // The caller's storage is deterministic where the heap is not: full of the pattern first.
  alignas(BareApp) unsigned char storage[sizeof(BareApp)];
  std::memset(storage, 0xA5, sizeof storage);
  BareApp* app = new (storage) BareApp();
  EXPECT_TRUE(OwnFieldsAreZero(*app));
  EXPECT_EQ(app->MinDepthBits, 16u);
  app->~BareApp();
}

TEST(ZeroFill, OverAlignedAndArrayFormsStartZeroFilled) {
  auto aligned = std::make_unique<AlignedApp>();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.get()) % 64, 0u);
  EXPECT_TRUE(OwnFieldsAreZero(*aligned));
  aligned.reset();

  std::unique_ptr<BareApp[]> apps(new BareApp[2]);
  EXPECT_TRUE(OwnFieldsAreZero(apps[0]));
  EXPECT_TRUE(OwnFieldsAreZero(apps[1]));
}

}  // namespace
