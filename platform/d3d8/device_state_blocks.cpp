// State blocks: recording between BeginStateBlock and EndStateBlock, capture, apply, delete, and
// the predefined blocks of CreateStateBlock.
#include "platform/d3d8/device.h"

#include "platform/d3d8/index_buffer.h"
#include "platform/d3d8/texture.h"
#include "platform/d3d8/vertex_buffer.h"

#include <cstring>
#include <new>

namespace qm::d3d8 {

// Records, captures and replays groups of device state, each kept in StateBlocks under a numeric
// token. A non-null Recording marks an open block: it is created here and handed to the map by
// EndStateBlock, and until then the calls that create, apply, capture or delete blocks are
// refused. A block lists which states it covers; CaptureInto fills those entries from State, and
// ApplyFrom writes them back. CreateStateBlock builds the list for a predefined type and then
// captures at once.
HRESULT Device::BeginStateBlock() {
  if (Recording) return D3DERR_INVALIDCALL;
  Recording = new (std::nothrow) StateBlock();
  return Recording ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT Device::EndStateBlock(DWORD* token) {
  if (!Recording || !token) return D3DERR_INVALIDCALL;
  const DWORD handle = NewStateBlockHandle();
  try {
    StateBlocks.emplace(handle, std::unique_ptr<StateBlock>(Recording));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;  // still recording; the caller may try again
  }
  // The map owns the block now, so the pointer is dropped without a delete; clearing it is what
  // ends the recording.
  Recording = nullptr;
  *token = handle;
  return D3D_OK;
}

HRESULT Device::ApplyStateBlock(DWORD token) {
  if (Recording) return D3DERR_INVALIDCALL;
  auto it = StateBlocks.find(token);
  if (it == StateBlocks.end()) return D3DERR_INVALIDCALL;
  try {
    ApplyFrom(*it->second);  // a light new to the device takes memory
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

// Refreshes the values of the entries the block already has; states it was not recorded with are
// not added.
HRESULT Device::CaptureStateBlock(DWORD token) {
  if (Recording) return D3DERR_INVALIDCALL;
  auto it = StateBlocks.find(token);
  if (it == StateBlocks.end()) return D3DERR_INVALIDCALL;
  CaptureInto(*it->second);
  return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
  if (Recording) return D3DERR_INVALIDCALL;
  auto it = StateBlocks.find(token);
  if (it == StateBlocks.end()) return D3DERR_INVALIDCALL;
  StateBlocks.erase(it);  // releases the textures and the stream source it held
  return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) {
  if (!token || Recording) return D3DERR_INVALIDCALL;
  // The tables mark each state with the groups it belongs to, so a single mask picks the entries
  // for all three block types.
  unsigned groups = 0;
  switch (type) {
    case D3DSBT_ALL: groups = GroupBoth; break;
    case D3DSBT_PIXELSTATE: groups = GroupPixel; break;
    case D3DSBT_VERTEXSTATE: groups = GroupVertex; break;
    default: return D3DERR_INVALIDCALL;
  }
  auto block = std::unique_ptr<StateBlock>(new (std::nothrow) StateBlock());
  if (!block) return E_OUTOFMEMORY;
  try {
    size_t count = 0;
    const RenderStateInfo* renders = RenderStateTable(&count);
    // The zeros are placeholders; this loop and the next decide which states are covered, and
    // CaptureInto supplies the values.
    for (size_t i = 0; i < count; ++i)
      if (renders[i].Groups & groups) block->RenderStates.push_back({renders[i].State, 0});
    const StageStateInfo* stages = StageStateTable(&count);
    for (DWORD stage = 0; stage < StageCount; ++stage)
      for (size_t i = 0; i < count; ++i)
        if (stages[i].Groups & groups) block->StageStates.push_back({stage, stages[i].State, 0});
    if (groups & GroupVertex) {
      // Only lights the device knows at this moment are listed. A light set later is not picked up
      // by a later capture of this block.
      for (const auto& [index, slot] : State.Lights)
        block->Lights.push_back({index, true, slot.Light, true, slot.Enabled});
      block->HasVertexShader = true;
    }
    if (groups & GroupPixel) block->HasPixelShader = true;
    // Transforms, clip planes, textures, viewport, material, stream and indices belong to the full
    // block alone; the pixel and vertex types leave them untouched when applied.
    if (type == D3DSBT_ALL) {
      for (DWORD slot = 0; slot < TransformSlots; ++slot)
        block->Transforms.push_back({slot, State.Transforms[slot]});
      for (DWORD i = 0; i < ClipPlaneSlots; ++i) {
        block->ClipPlanes.push_back({i, {}});
      }
      for (bool& has : block->HasTexture) has = true;
      block->HasViewport = block->HasMaterial = block->HasStream = true;
      block->HasIndices = true;
    }
    // Must come after the lists and Has flags are complete, since it fills only what they name.
    CaptureInto(*block);
    const DWORD handle = NewStateBlockHandle();
    StateBlocks.emplace(handle, std::move(block));
    *token = handle;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

void Device::CaptureInto(StateBlock& block) {
  for (auto& e : block.RenderStates) e.Value = State.RenderStates[e.State];
  for (auto& e : block.StageStates) e.Value = State.StageStates[e.Stage][e.State];
  for (auto& e : block.Transforms) e.Matrix = State.Transforms[e.Slot];
  for (auto& e : block.Lights) {
    auto it = State.Lights.find(e.Index);
    // If the device has no light with this index, the block keeps its earlier light data but
    // records it as disabled.
    if (e.HasLight && it != State.Lights.end()) e.Light = it->second.Light;
    if (e.HasEnable) e.Enabled = it != State.Lights.end() ? it->second.Enabled : FALSE;
  }
  for (auto& e : block.ClipPlanes)
    std::memcpy(e.Plane, State.ClipPlanes[e.Index], sizeof(e.Plane));
  for (DWORD stage = 0; stage < StageCount; ++stage)
    if (block.HasTexture[stage]) block.RecordTexture(stage, State.Textures[stage]);
  if (block.HasViewport) block.Viewport = State.Viewport;
  if (block.HasMaterial) block.Material = State.Material;
  if (block.HasVertexShader) block.VertexShader = State.VertexShader;
  if (block.HasPixelShader) block.PixelShader = State.PixelShader;
  if (block.HasStream) block.RecordStream(State.Stream, State.Stride);
  if (block.HasIndices) block.RecordIndices(State.Indices, State.BaseVertexIndex);
}

void Device::ApplyFrom(const StateBlock& block) {
  for (const auto& e : block.RenderStates) State.RenderStates[e.State] = e.Value;
  for (const auto& e : block.StageStates) State.StageStates[e.Stage][e.State] = e.Value;
  for (const auto& e : block.Transforms) State.Transforms[e.Slot] = e.Matrix;
  for (const auto& e : block.Lights) {
    if (e.HasLight) {
      // try_emplace leaves an existing slot alone, so a new light starts disabled while a known
      // one gets new data and keeps its enabled state.
      auto [it, fresh] = State.Lights.try_emplace(e.Index, LightSlot{e.Light, FALSE});
      if (!fresh) it->second.Light = e.Light;
    }
    if (e.HasEnable) {
      // An enable recorded without light data still needs a slot: for an unknown index 5, a
      // default light is created and then switched on or off. If the step above has just made the
      // slot, it is found and reused.
      auto [it, fresh] = State.Lights.try_emplace(e.Index, LightSlot{DefaultLight(), FALSE});
      (void)fresh;
      it->second.Enabled = e.Enabled;
    }
  }
  for (const auto& e : block.ClipPlanes)
    std::memcpy(State.ClipPlanes[e.Index], e.Plane, sizeof(e.Plane));
  for (DWORD stage = 0; stage < StageCount; ++stage)
    if (block.HasTexture[stage]) ApplyTexture(stage, block.Textures[stage]);
  if (block.HasViewport) {
    // A viewport recorded before a reset to a smaller back buffer must still fit.
    const D3DVIEWPORT8& v = block.Viewport;
    // The sums are 64-bit because X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32 bits and
    // seem to fit. A viewport that does not fit is skipped and the current one stays: 640x480 is
    // not applied to a 512x384 back buffer.
    if (static_cast<uint64_t>(v.X) + v.Width <= Params.BackBufferWidth &&
        static_cast<uint64_t>(v.Y) + v.Height <= Params.BackBufferHeight)
      State.Viewport = v;
  }
  if (block.HasMaterial) State.Material = block.Material;
  if (block.HasVertexShader) State.VertexShader = block.VertexShader;
  if (block.HasPixelShader) State.PixelShader = block.PixelShader;
  if (block.HasStream)
    ApplyStream(static_cast<VertexBuffer*>(block.Stream), block.Stride);
  if (block.HasIndices)
    ApplyIndices(static_cast<IndexBuffer*>(block.Indices), block.BaseVertexIndex);
}

// Drops the finished blocks only; one that is still being recorded is not in the map and stays
// open.
void Device::DeleteAllStateBlocks() { StateBlocks.clear(); }

DWORD Device::NewStateBlockHandle() {
  // Handles are never 0 and never reused while a block holds them (the counter may wrap).
  while (NextStateBlock == 0 || StateBlocks.count(NextStateBlock)) ++NextStateBlock;
  // The number is used up once returned, even if storing the block then fails. After 0xFFFFFFFF
  // the counter wraps to 0, which the loop above steps over on the next call.
  return NextStateBlock++;
}

}  // namespace qm::d3d8
