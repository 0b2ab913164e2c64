// Every Direct3D object this layer makes is counted while it lives, so that tests can prove that
// releasing everything the system holds leaves nothing behind.
#pragma once

namespace qm::d3d8 {

void NoteObjectMade();
void NoteObjectGone();
int LiveObjects();

// A member that counts its owner: construct it first, it is destroyed last.
struct ObjectCounter {
  ObjectCounter() { NoteObjectMade(); }
  ~ObjectCounter() { NoteObjectGone(); }
  ObjectCounter(const ObjectCounter&) = delete;
  ObjectCounter& operator=(const ObjectCounter&) = delete;
};

}  // namespace qm::d3d8
