// A recorded set of device states. Each list keeps one entry per state (the last value set
// wins); textures and the stream source are held by counted references until the block is
// deleted or the entry is replaced.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <vector>

namespace qm::d3d8 {

class VertexBuffer;

struct StateBlock {
  struct RenderEntry { DWORD State; DWORD Value; };
  struct StageEntry { DWORD Stage; DWORD State; DWORD Value; };
  struct TransformEntry { DWORD Slot; D3DMATRIX Matrix; };
  struct LightEntry {
    DWORD Index;
    bool HasLight; D3DLIGHT8 Light;
    bool HasEnable; BOOL Enabled;
  };
  struct ClipPlaneEntry { DWORD Index; float Plane[4]; };

  std::vector<RenderEntry> RenderStates;
  std::vector<StageEntry> StageStates;
  std::vector<TransformEntry> Transforms;
  std::vector<LightEntry> Lights;
  std::vector<ClipPlaneEntry> ClipPlanes;
  bool HasTexture[8] = {};
  IDirect3DBaseTexture8* Textures[8] = {};  // counted
  bool HasViewport = false;
  D3DVIEWPORT8 Viewport{};
  bool HasMaterial = false;
  D3DMATERIAL8 Material{};
  bool HasVertexShader = false;
  DWORD VertexShader = 0;
  bool HasPixelShader = false;
  DWORD PixelShader = 0;
  bool HasStream = false;
  IDirect3DVertexBuffer8* Stream = nullptr;  // counted
  UINT Stride = 0;
  bool HasIndices = false;
  IDirect3DIndexBuffer8* Indices = nullptr;  // counted
  UINT BaseVertexIndex = 0;

  StateBlock() = default;
  StateBlock(const StateBlock&) = delete;
  StateBlock& operator=(const StateBlock&) = delete;
  ~StateBlock() { DropReferences(); }

  void RecordRenderState(DWORD state, DWORD value);
  void RecordStageState(DWORD stage, DWORD state, DWORD value);
  void RecordTransform(DWORD slot, const D3DMATRIX& m);
  void RecordLight(DWORD index, const D3DLIGHT8& light);
  void RecordLightEnable(DWORD index, BOOL enabled);
  void RecordClipPlane(DWORD index, const float* plane);
  void RecordTexture(DWORD stage, IDirect3DBaseTexture8* texture);
  void RecordStream(IDirect3DVertexBuffer8* buffer, UINT stride);
  void RecordIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex);
  // Releases the held textures and stream source.
  void DropReferences();
};

}  // namespace qm::d3d8
