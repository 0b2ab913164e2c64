#include "platform/d3d8/object_count.h"

#include <atomic>

namespace qm::d3d8 {

namespace {
// Objects are made on the device's thread, but a test may ask from anywhere.
std::atomic<int> LiveCount{0};
}  // namespace

void NoteObjectMade() { LiveCount.fetch_add(1, std::memory_order_relaxed); }
void NoteObjectGone() { LiveCount.fetch_sub(1, std::memory_order_relaxed); }
int LiveObjects() { return LiveCount.load(std::memory_order_relaxed); }

}  // namespace qm::d3d8
