/*
 * Builds up a state block one setting at a time. Keyed settings go into lists: a linear search
 * looks for an entry with the same key and one is appended if none is found, so a repeated setting
 * keeps its first place and takes the newest value. Textures, the stream and the indices have
 * fixed slots instead, and a flag beside each tells a recorded null from nothing recorded.
 */
#include "platform/d3d8/state_block.h"

#include <cstring>

namespace qm::d3d8 {

namespace {

template <typename Entry, typename Match>
Entry* FindEntry(std::vector<Entry>& list, Match match) {
  for (Entry& e : list)
    if (match(e)) return &e;
  return nullptr;
}

// Takes the new reference before giving up the old one. If both are the same object and the slot
// holds its last reference, the other order would destroy it.
void Swap(IDirect3DBaseTexture8*& slot, IDirect3DBaseTexture8* texture) {
  if (texture) texture->AddRef();
  if (slot) slot->Release();
  slot = texture;
}

}  // namespace

void StateBlock::RecordRenderState(DWORD state, DWORD value) {
  if (auto* e = FindEntry(RenderStates, [&](const RenderEntry& r) { return r.State == state; }))
    e->Value = value;
  else
    RenderStates.push_back({state, value});
}

void StateBlock::RecordStageState(DWORD stage, DWORD state, DWORD value) {
  if (auto* e = FindEntry(StageStates, [&](const StageEntry& s) {
        return s.Stage == stage && s.State == state;
      }))
    e->Value = value;
  else
    StageStates.push_back({stage, state, value});
}

void StateBlock::RecordTransform(DWORD slot, const D3DMATRIX& m) {
  if (auto* e = FindEntry(Transforms, [&](const TransformEntry& t) { return t.Slot == slot; }))
    e->Matrix = m;
  else
    Transforms.push_back({slot, m});
}

void StateBlock::RecordLight(DWORD index, const D3DLIGHT8& light) {
  LightEntry* e = FindEntry(Lights, [&](const LightEntry& l) { return l.Index == index; });
  if (!e) {
    Lights.push_back({index, false, {}, false, FALSE});
    // Taken after the append, which may move the entries. A light and its enable switch share this
    // entry, each with its own flag, so either can be recorded alone.
    e = &Lights.back();
  }
  e->HasLight = true;
  e->Light = light;
}

void StateBlock::RecordLightEnable(DWORD index, BOOL enabled) {
  LightEntry* e = FindEntry(Lights, [&](const LightEntry& l) { return l.Index == index; });
  if (!e) {
    Lights.push_back({index, false, {}, false, FALSE});
    e = &Lights.back();
  }
  e->HasEnable = true;
  e->Enabled = enabled;
}

void StateBlock::RecordClipPlane(DWORD index, const float* plane) {
  ClipPlaneEntry* e =
      FindEntry(ClipPlanes, [&](const ClipPlaneEntry& c) { return c.Index == index; });
  if (!e) {
    ClipPlanes.push_back({index, {}});
    e = &ClipPlanes.back();
  }
  std::memcpy(e->Plane, plane, sizeof(e->Plane));
}

void StateBlock::RecordTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  // Indexes arrays of eight, so stage must be 0 to 7.
  HasTexture[stage] = true;
  Swap(Textures[stage], texture);
}

void StateBlock::RecordStream(IDirect3DVertexBuffer8* buffer, UINT stride) {
  HasStream = true;
  if (buffer) buffer->AddRef();
  if (Stream) Stream->Release();
  Stream = buffer;
  Stride = stride;
}

void StateBlock::RecordIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  HasIndices = true;
  if (buffer) buffer->AddRef();
  if (Indices) Indices->Release();
  Indices = buffer;
  BaseVertexIndex = baseVertexIndex;
}

// Nulls each pointer, so a later call, such as the destructor's, releases nothing twice.
void StateBlock::DropReferences() {
  for (auto& t : Textures) {
    if (t) t->Release();
    t = nullptr;
  }
  if (Stream) Stream->Release();
  Stream = nullptr;
  if (Indices) Indices->Release();
  Indices = nullptr;
}

}  // namespace qm::d3d8
