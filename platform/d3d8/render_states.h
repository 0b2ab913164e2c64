// The render states and texture-stage states of the device: which exist, their defaults at
// creation and after Reset, and which belong to the pixel and to the vertex part of the pipeline
// (for CreateStateBlock). Tables; the device walks them.
#pragma once

#include <d3d8.h>

#include <cstddef>

namespace qm::d3d8 {

// Render states are stored by their published number; every number below this bound has a slot,
// known or not.
inline constexpr size_t RenderStateSlots = 256;
// Texture-stage states by their published number (1 to 28).
inline constexpr size_t StageStateSlots = 32;
inline constexpr DWORD StageCount = 8;

enum StateGroup : unsigned { GroupPixel = 1, GroupVertex = 2, GroupBoth = 3 };

struct RenderStateInfo {
  D3DRENDERSTATETYPE State;
  DWORD Default;  // ZENABLE's default depends on the automatic depth buffer (see below)
  unsigned Groups;
};

struct StageStateInfo {
  D3DTEXTURESTAGESTATETYPE State;
  DWORD Default;  // for stage 0; see StageStateDefault for the others
  unsigned Groups;
};

// Null for a render state that does not exist.
const RenderStateInfo* FindRenderState(DWORD state);
const StageStateInfo* FindStageState(DWORD state);
// Every known state, in published order.
const RenderStateInfo* RenderStateTable(size_t* count);
const StageStateInfo* StageStateTable(size_t* count);

DWORD RenderStateDefault(const RenderStateInfo& info, bool autoDepthBuffer);
DWORD StageStateDefault(const StageStateInfo& info, DWORD stage);

}  // namespace qm::d3d8
