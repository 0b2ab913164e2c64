// The device: presentation, resources, states, state blocks and drawing, over one raster back
// end. The methods are spread over files by concern:
//   device.cpp              creation, references, lifetime, the report of resources still held
//   device_present.cpp      Present, the device cursor, TestCooperativeLevel, loss and Reset
//   device_resources.cpp    textures, cube and volume textures, vertex buffers, image surfaces
//   device_targets.cpp      render targets, depth-stencil surfaces, SetRenderTarget
//   device_palettes.cpp     texture palettes
//   device_copies.cpp       CopyRects, UpdateTexture
//   device_display.cpp      GetRasterStatus, GetFrontBuffer, additional swap chains
//   device_states.cpp       render and texture-stage states, transforms, lights, material,
//                           viewport, textures, shaders, the stream source
//   device_state_blocks.cpp state blocks
//   device_draw.cpp         scenes, Clear, DrawPrimitive of pre-transformed vertices
//   device_draw_vertices.cpp untransformed vertices through the vertex stage, indexed drawing,
//                           ProcessVertices
//   device_unsupported.cpp  the calls this system never makes, refused cleanly
#pragma once

#include "platform/d3d8/direct3d8.h"
#include "platform/d3d8/fvf.h"
#include "platform/d3d8/guid_compare.h"
#include "platform/d3d8/object_count.h"
#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/render_states.h"
#include "platform/d3d8/state_block.h"
#include "platform/d3d8/vertex/primitive_assembly.h"
#include "platform/d3d8/vertex/transform_light.h"
#include "platform/d3d8/vertex/vertex_state.h"

#include <d3d8.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::d3d8 {

class Surface;
class Texture;
class TrackedResource;
class VertexBuffer;
class IndexBuffer;

// Transform slots: VIEW, PROJECTION, TEXTURE0..7, then the 256 world matrices.
inline constexpr DWORD TransformSlots = 2 + 8 + 256;
// The slot of a transform state; false for one that does not exist.
bool TransformSlotOf(D3DTRANSFORMSTATETYPE state, DWORD* slot);

inline constexpr DWORD ClipPlaneSlots = 32;

struct LightSlot {
  D3DLIGHT8 Light;
  BOOL Enabled;
};

// The light a slot holds when it is enabled (by LightEnable or a state block) before SetLight
// ever described it: white, directional, pointing along +z.
D3DLIGHT8 DefaultLight();

// Everything a state block can record, as the device holds it now.
struct DeviceState {
  DWORD RenderStates[RenderStateSlots];
  DWORD StageStates[StageCount][StageStateSlots];
  IDirect3DBaseTexture8* Textures[StageCount];  // counted
  D3DMATRIX Transforms[TransformSlots];
  D3DVIEWPORT8 Viewport;
  D3DMATERIAL8 Material;
  std::map<DWORD, LightSlot> Lights;
  float ClipPlanes[ClipPlaneSlots][4];
  DWORD VertexShader;
  DWORD PixelShader;
  VertexBuffer* Stream;  // counted
  UINT Stride;
  IndexBuffer* Indices;  // counted
  UINT BaseVertexIndex;
};

class Device final : public IDirect3DDevice8 {
 public:
  static HRESULT Create(Direct3D8* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                        DWORD behavior, const D3DPRESENT_PARAMETERS& params, Device** out);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // Device, presentation (device.cpp, device_present.cpp)
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                IDirect3DSurface8* pCursorBitmap) override;
  void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override;
  BOOL STDMETHODCALLTYPE ShowCursor(BOOL bShow) override;
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*,
                                                      IDirect3DSwapChain8**) override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  HRESULT STDMETHODCALLTYPE Present(CONST RECT* pSourceRect, CONST RECT* pDestRect,
                                    HWND hDestWindowOverride, CONST RGNDATA* pDirtyRegion) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8** ppBackBuffer) override;
  HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override;
  void STDMETHODCALLTYPE SetGammaRamp(DWORD Flags, CONST D3DGAMMARAMP* pRamp) override;
  void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* pRamp) override;

  // Resources (device_resources.cpp)
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                          D3DFORMAT Format, D3DPOOL Pool,
                                          IDirect3DTexture8** ppTexture) override;
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                                D3DPOOL, IDirect3DVolumeTexture8**) override;
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                              IDirect3DCubeTexture8**) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL,
                                              IDirect3DIndexBuffer8**) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, BOOL,
                                               IDirect3DSurface8**) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                                      IDirect3DSurface8**) override;
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               IDirect3DSurface8** ppSurface) override;
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8*, CONST RECT*, UINT, IDirect3DSurface8*,
                                      CONST POINT*) override;
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8*, IDirect3DBaseTexture8*) override;
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8*) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                                            IDirect3DSurface8* pNewZStencil) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override;
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override;

  // Drawing (device_draw.cpp)
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD Count, CONST D3DRECT* pRects, DWORD Flags, D3DCOLOR Color,
                                  float Z, DWORD Stencil) override;

  // States (device_states.cpp)
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(CONST D3DVIEWPORT8* pViewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(CONST D3DMATERIAL8* pMaterial) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* pMaterial) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD Index, CONST D3DLIGHT8* pLight) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8* pLight) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, BOOL Enable) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, BOOL* pEnable) override;
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD Index, CONST float* pPlane) override;
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;

  // State blocks (device_state_blocks.cpp)
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) override;
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override;
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override;
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override;
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override;

  HRESULT STDMETHODCALLTYPE SetClipStatus(CONST D3DCLIPSTATUS8* pClipStatus) override;
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* pClipStatus) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                 DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type,
                                                 DWORD Value) override;
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override;
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD, void*, DWORD) override;
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT, CONST PALETTEENTRY*) override;
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT, PALETTEENTRY*) override;
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT) override;
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT*) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                          UINT PrimitiveCount) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                            CONST void* pVertexStreamZeroData,
                                            UINT VertexStreamZeroStride) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, CONST void*,
                                                   D3DFORMAT, CONST void*, UINT) override;
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) override;
  HRESULT STDMETHODCALLTYPE CreateVertexShader(CONST DWORD*, CONST DWORD*, DWORD*, DWORD) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override;
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD, CONST void*, DWORD) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD, void*, DWORD) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD, void*, DWORD*) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD, void*, DWORD*) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                            UINT Stride) override;
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                            UINT* pStride) override;
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8*, UINT) override;
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8**, UINT*) override;
  HRESULT STDMETHODCALLTYPE CreatePixelShader(CONST DWORD*, DWORD*) override;
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override;
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) override;
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD, CONST void*, DWORD) override;
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD, void*, DWORD) override;
  HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD, void*, DWORD*) override;
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT, CONST float*, CONST D3DRECTPATCH_INFO*) override;
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT, CONST float*, CONST D3DTRIPATCH_INFO*) override;
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT) override;

  // For the resources.
  void HoldInternal() { ++InternalRefs; }
  void DropInternal();
  void Track(TrackedResource* resource);
  void Untrack(TrackedResource* resource);
  // Waits until the back end no longer touches any memory (before a lock, a release, Present).
  void FinishRaster();
  std::string DescribeLiveResources() const;
  D3DDEVTYPE Type() const { return DeviceType; }
  // The memory of the swap chain, default-pool and managed resources together may not pass the
  // budget (faults.h); default-pool resources beyond it are refused with D3DERR_OUTOFVIDEOMEMORY.
  size_t TextureMemoryInUse() const;
  // Whether a new default-pool resource of `bytes` fits in what is left.
  bool TextureMemoryFor(size_t bytes) const;
  // The palette SetCurrentTexturePalette chose (256 entries), null while none is set; the
  // generation changes whenever what it returns may have changed.
  const PALETTEENTRY* CurrentPalette() const;
  uint64_t PaletteGeneration() const { return PaletteChanges; }

 private:
  Device(Direct3D8* d3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behavior);
  ~Device();

  // device.cpp
  void LastExternalReferenceGone();
  // device_present.cpp
  // Makes the back buffer and depth buffer for the parameters and takes the window to or from
  // its screen; the current ones stay when it fails.
  HRESULT BuildSwapChain(const D3DPRESENT_PARAMETERS& params);
  void ReleaseSwapChain();
  int ScreenIndex() const;
  void UpdateLoss();
  bool WindowUsable() const;
  void CompositeCursor();
  // device_resources.cpp: the checks every kind of texture shares, and the budget.
  HRESULT CheckTextureArguments(D3DRESOURCETYPE type, UINT width, UINT height, UINT depth,
                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // device_targets.cpp
  // Makes `color` and `depth` (null: none) the surfaces drawing goes to, holding a reference on
  // each that is not the device's own.
  void ApplyTargets(Surface* color, Surface* depth);
  // The surface behind an interface pointer when it belongs to this device; null otherwise.
  Surface* FindOwnSurface(IDirect3DSurface8* surface) const;
  // device_states.cpp
  void SetDefaultStates();
  void ReleaseBindings();
  void ApplyTexture(DWORD stage, IDirect3DBaseTexture8* texture);
  void ApplyStream(VertexBuffer* buffer, UINT stride);
  void ApplyIndices(IndexBuffer* buffer, UINT baseVertexIndex);
  // device_state_blocks.cpp
  void CaptureInto(StateBlock& block);
  void ApplyFrom(const StateBlock& block);
  void DeleteAllStateBlocks();
  // A handle no live block holds, never 0.
  DWORD NewStateBlockHandle();
  // device_draw.cpp
  qm::raster::Target CurrentTarget();
  void ResolveDrawState();
  // The layout is the one the caller validated the draw against (of the current vertex shader).
  HRESULT DrawVertices(D3DPRIMITIVETYPE type, UINT count, const FvfLayout& layout, const uint8_t* data,
                       UINT stride);
  // Decodes count pre-transformed vertices into Vertices; true when every one can go to the back
  // end as it is (inside the guard band, usable depth and rhw).
  bool DecodeTransformed(const FvfLayout& layout, const uint8_t* data, UINT stride, size_t count);
  HRESULT DecodeAndSubmit(D3DPRIMITIVETYPE type, UINT count, const FvfLayout& layout, const uint8_t* data,
                          UINT stride, size_t vertexCount, const vertex::IndexSource& indices);
  // device_draw_lines.cpp
  // Lines of a list or strip, pre-transformed or through the vertex stage.
  HRESULT DrawLines(D3DPRIMITIVETYPE type, UINT primitives, const FvfLayout& layout, const uint8_t* data,
                    UINT stride, size_t vertexCount, const vertex::IndexSource& indices);
  // FILLMODE WIREFRAME and POINT for triangles already made safe for the back end (three vertices
  // each): culls them by their winding, then draws their edges as lines or their corners as
  // points.
  HRESULT SubmitUnfilled(const qm::raster::Vertex* triangles, size_t vertexCount);
  // The same for one triangle of the vertex stage, before clipping: adds its edges (cut as lines)
  // or its corners inside the clip planes to LineScratch. DrawUnfilled then draws LineScratch.
  void AppendUnfilledTriangle(const vertex::ClipVertex& a, const vertex::ClipVertex& b,
                              const vertex::ClipVertex& c);
  HRESULT DrawUnfilled(bool throughVertexStage);
  float UnfilledPointSize() const;
  bool PointSprites() const;
  // device_draw_vertices.cpp
  // Draws primitives whose vertices are the vertexCount vertices at data, through indices.
  HRESULT DrawAny(D3DPRIMITIVETYPE type, UINT primitives, const FvfLayout& layout,
                  const uint8_t* data, UINT stride, size_t vertexCount,
                  const vertex::IndexSource& indices);
  HRESULT DrawThroughVertexStage(D3DPRIMITIVETYPE type, UINT primitives, const FvfLayout& layout,
                                 const uint8_t* data, UINT stride, size_t vertexCount,
                                 const vertex::IndexSource& indices);
  HRESULT DrawPoints(UINT points, const FvfLayout& layout, const uint8_t* data, UINT stride,
                     size_t vertexCount, const vertex::IndexSource& indices);
  // Sends each stage to the coordinate slot the vertex stage filled for it (after ResolveDrawState).
  void RouteTexCoords();
  // Resolves the vertex stage's state for the layout; false when the states and the layout do
  // not go together (blend weights the vertices do not carry).
  bool ResolveVertexStage(const FvfLayout& layout);

  ObjectCounter Counter;
  Direct3D8* D3D;  // counted
  UINT AdapterIndex;
  D3DDEVTYPE DeviceType;
  HWND FocusWindow;
  DWORD Behavior;
  ULONG ExternalRefs = 1;
  ULONG InternalRefs = 0;
  bool ExternalGone = false;
  bool Dying = false;

  std::unique_ptr<qm::raster::Backend> Raster;
  std::vector<TrackedResource*> Resources;

  // Presentation
  D3DPRESENT_PARAMETERS Params{};
  HWND PresentWindow = nullptr;
  Surface* BackBuffer = nullptr;
  Surface* DepthBuffer = nullptr;
  // Where drawing goes: the back buffer and depth buffer, or what SetRenderTarget chose.
  Surface* ColorTarget = nullptr;
  Surface* ZTarget = nullptr;
  std::vector<uint32_t> PresentPixels;  // the resolved frame, reused
  bool Lost = false;          // lost, or a failed Reset left it needing one
  bool InFullscreen = false;  // the window covers the adapter's screen
  D3DGAMMARAMP Gamma{};

  // Device cursor
  // The image is copied at SetCursorProperties: callers release their surface right after.
  std::vector<uint32_t> CursorPixels;  // A8R8G8B8
  UINT CursorWidth = 0, CursorHeight = 0;
  UINT CursorHotX = 0, CursorHotY = 0;
  int CursorX = 0, CursorY = 0;
  bool CursorShown = false;

  // States
  DeviceState State{};
  bool InScene = false;
  StateBlock* Recording = nullptr;
  std::map<DWORD, std::unique_ptr<StateBlock>> StateBlocks;
  DWORD NextStateBlock = 1;

  // Texture palettes (device_palettes.cpp)
  std::map<UINT, std::vector<PALETTEENTRY>> Palettes;
  UINT CurrentPaletteNumber = 0xFFFF;  // none until SetCurrentTexturePalette
  uint64_t PaletteChanges = 1;

  // Drawing scratch, reused from draw to draw.
  qm::raster::DrawState Draw;
  std::vector<qm::raster::Vertex> Vertices;
  std::vector<qm::raster::Vertex> ClipScratch;
  std::vector<qm::raster::Vertex> LineScratch;  // lines and points of the unfilled fill modes
  vertex::VertexState VertexStage;
  std::vector<vertex::ClipVertex> Processed;
  std::vector<qm::raster::Rect> ClearRects;
};

}  // namespace qm::d3d8
