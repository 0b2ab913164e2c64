// Direct3D 8: the interfaces and the entry point, in their published order with their published
// signatures. The vocabulary is in d3d8types.h and d3d8caps.h; this is the umbrella header that
// code above the platform includes as <d3d8.h>.
#pragma once

#include "platform/d3d8/d3d8caps.h"
#include "platform/d3d8/d3d8types.h"

// Declares Direct3D 8 as abstract classes and one entry function, so that callers compile against
// the interfaces alone. Direct3DCreate8 gives an IDirect3D8, which answers questions about
// adapters and formats and creates the IDirect3DDevice8; the device then creates the textures,
// buffers, surfaces and swap chains. The interfaces descend from IUnknown, so an object's life is
// governed by AddRef and Release, never by delete. Drawing works on state held in the device:
// transforms, textures, streams and shaders are set first, and a later draw call uses whatever is
// set at that moment.
#define D3D_SDK_VERSION 220

// Flags of IDirect3D8::GetAdapterIdentifier.
#define D3DENUM_NO_WHQL_LEVEL 0x00000002L

// Behaviour flags of IDirect3D8::CreateDevice.
#define D3DCREATE_FPU_PRESERVE 0x00000002L
#define D3DCREATE_MULTITHREADED 0x00000004L
// A pure device goes with hardware vertex processing, so the two are passed together: 0x10 | 0x40
// = 0x50. Such a device does not support many of the state Get calls, so a program that asks for
// it has to remember its own states.
#define D3DCREATE_PUREDEVICE 0x00000010L
// CreateDevice wants one of the three vertex processing flags, and not two at once. The other
// flags are separate bits and can be added with OR: software processing with FPU_PRESERVE is 0x20
// | 0x02 = 0x22.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080L

// Adapters are numbered from zero, so the primary one exists whenever GetAdapterCount is not zero.
#define D3DADAPTER_DEFAULT 0

// Flags of SetPrivateData.
#define D3DSPD_IUNKNOWN 0x00000001L

// Interface identifiers. The system asks for interfaces by these; the values identify ours.
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The Direct3D ids below differ in two places, the second group and the last byte, which run
// together from 1 here to 12 (0x000c and 0x0c) for the volume. A new interface needs a number of
// its own, because QueryInterface can tell interfaces apart by nothing but these values.
inline constexpr GUID IID_IDirect3D8 = {0x51d30801, 0x0001, 0x4d38,
                                        {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x01}};
inline constexpr GUID IID_IDirect3DDevice8 = {0x51d30801, 0x0002, 0x4d38,
                                              {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x02}};
inline constexpr GUID IID_IDirect3DResource8 = {0x51d30801, 0x0003, 0x4d38,
                                                {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x03}};
inline constexpr GUID IID_IDirect3DBaseTexture8 = {
    0x51d30801, 0x0004, 0x4d38, {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x04}};
inline constexpr GUID IID_IDirect3DTexture8 = {0x51d30801, 0x0005, 0x4d38,
                                               {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x05}};
inline constexpr GUID IID_IDirect3DSurface8 = {0x51d30801, 0x0006, 0x4d38,
                                               {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x06}};
inline constexpr GUID IID_IDirect3DVertexBuffer8 = {
    0x51d30801, 0x0007, 0x4d38, {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x07}};
inline constexpr GUID IID_IDirect3DIndexBuffer8 = {
    0x51d30801, 0x0008, 0x4d38, {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x08}};
inline constexpr GUID IID_IDirect3DSwapChain8 = {0x51d30801, 0x0009, 0x4d38,
                                                 {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x09}};
inline constexpr GUID IID_IDirect3DCubeTexture8 = {
    0x51d30801, 0x000a, 0x4d38, {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x0a}};
inline constexpr GUID IID_IDirect3DVolumeTexture8 = {
    0x51d30801, 0x000b, 0x4d38, {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x0b}};
inline constexpr GUID IID_IDirect3DVolume8 = {0x51d30801, 0x000c, 0x4d38,
                                              {0x8a, 0x51, 0x71, 0x75, 0x69, 0x6c, 0x6c, 0x0c}};

#ifndef QM_IUNKNOWN_DEFINED
#define QM_IUNKNOWN_DEFINED
// The root of every interface: reference counting and interface queries.
class IUnknown {
 public:
  // On success the pointer written to ppvObj carries a reference of its own, which the caller must
  // release. An id the object does not support yields E_NOINTERFACE and a null pointer.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  // Returns the count that is left; at zero the object is gone and the pointer must not be used
  // again. The class has no virtual destructor, so deleting through an interface pointer is not a
  // substitute.
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
// Inside the guard together with the class: a header that uses the same macro may define both
// first. Its IUnknown must then have the same three methods in the same order, since the
// interfaces below build on them.
typedef IUnknown* LPUNKNOWN;
#endif

// The interfaces refer to one another in a circle (CreateDevice names the device, GetDirect3D
// names the Direct3D object), so no order of the class definitions would do without these
// declarations.
class IDirect3D8;
class IDirect3DDevice8;
class IDirect3DResource8;
class IDirect3DBaseTexture8;
class IDirect3DTexture8;
class IDirect3DVolumeTexture8;
class IDirect3DCubeTexture8;
class IDirect3DVertexBuffer8;
class IDirect3DIndexBuffer8;
class IDirect3DSurface8;
class IDirect3DVolume8;
class IDirect3DSwapChain8;

// The LP and P spellings are the same raw pointer type. Neither counts references, so a copy that
// outlives the original needs its own AddRef.
typedef IDirect3D8* LPDIRECT3D8;
typedef IDirect3D8* PDIRECT3D8;
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;
typedef IDirect3DDevice8* PDIRECT3DDEVICE8;
typedef IDirect3DResource8* LPDIRECT3DRESOURCE8;
typedef IDirect3DResource8* PDIRECT3DRESOURCE8;
typedef IDirect3DBaseTexture8* LPDIRECT3DBASETEXTURE8;
typedef IDirect3DBaseTexture8* PDIRECT3DBASETEXTURE8;
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;
typedef IDirect3DTexture8* PDIRECT3DTEXTURE8;
typedef IDirect3DVolumeTexture8* LPDIRECT3DVOLUMETEXTURE8;
typedef IDirect3DCubeTexture8* LPDIRECT3DCUBETEXTURE8;
typedef IDirect3DVertexBuffer8* LPDIRECT3DVERTEXBUFFER8;
typedef IDirect3DVertexBuffer8* PDIRECT3DVERTEXBUFFER8;
typedef IDirect3DIndexBuffer8* LPDIRECT3DINDEXBUFFER8;
typedef IDirect3DIndexBuffer8* PDIRECT3DINDEXBUFFER8;
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;
typedef IDirect3DSurface8* PDIRECT3DSURFACE8;
typedef IDirect3DVolume8* LPDIRECT3DVOLUME8;
typedef IDirect3DSwapChain8* LPDIRECT3DSWAPCHAIN8;

// ---------------------------------------------------------------------------------------------
// IDirect3D8: adapters, modes, capabilities and device creation
// ---------------------------------------------------------------------------------------------
class IDirect3D8 : public IUnknown {
 public:
  // Supplies the software rasterizer behind D3DDEVTYPE_SW, so it has to be called before a device
  // of that type is checked or created.
  virtual HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) = 0;
  // Answers the count itself and not an HRESULT. Valid adapter numbers run from 0 to the count
  // less one: with two adapters, 0 and 1.
  virtual UINT STDMETHODCALLTYPE GetAdapterCount() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                                         D3DADAPTER_IDENTIFIER8* pIdentifier) = 0;
  // Takes no format, unlike later Direct3D versions: the count covers the modes of every display
  // format together, and a caller sorts them out by the Format of each mode.
  virtual UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) = 0;
  // Mode runs from 0 to GetAdapterModeCount less one. The same size and format can come back
  // several times with different refresh rates, so a list without a refresh rate, such as one of
  // ModeRecord entries, has to skip the repeats.
  virtual HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode,
                                                     D3DDISPLAYMODE* pMode) = 0;
  // Reports the mode at the time of the call. A program that wants the desktop's format has to ask
  // before a fullscreen device changes the mode.
  virtual HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  // The display and back-buffer formats are separate because they may differ in alpha: an X8R8G8B8
  // display can go with an A8R8G8B8 back buffer. The answer can also depend on Windowed, so both
  // cases need their own call.
  virtual HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType,
                                                    D3DFORMAT DisplayFormat,
                                                    D3DFORMAT BackBufferFormat, BOOL Windowed) = 0;
  // AdapterFormat is the display mode's format; CheckFormat is the one in question, for the given
  // usage and resource type. A depth buffer is asked about with D3DUSAGE_DEPTHSTENCIL and
  // D3DRTYPE_SURFACE.
  virtual HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType,
                                                      D3DFORMAT AdapterFormat, DWORD Usage,
                                                      D3DRESOURCETYPE RType,
                                                      D3DFORMAT CheckFormat) = 0;
  // Support can differ between windowed and fullscreen, which is why DeviceRecord has a
  // multisample type for each. With a depth buffer, its format has to be checked as well as the
  // back buffer's.
  virtual HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(
      UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
      D3DMULTISAMPLE_TYPE MultiSampleType) = 0;
  // The second half of choosing a depth format: CheckDeviceFormat says that the format exists with
  // this display format, this call says that it can be used together with the given render target.
  // A format may pass the first and fail the second.
  virtual HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType,
                                                           D3DFORMAT AdapterFormat,
                                                           D3DFORMAT RenderTargetFormat,
                                                           D3DFORMAT DepthStencilFormat) = 0;
  // Works without a device, so capabilities can be compared before one is created.
  virtual HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType,
                                                  D3DCAPS8* pCaps) = 0;
  virtual HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) = 0;
  // The presentation parameters are not const because the call may write to them, for instance the
  // back-buffer size it chose when a windowed caller passed zero. On success the caller owns one
  // reference to the device. The focus window is the one whose activation a fullscreen device
  // follows.
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType,
                                                 HWND hFocusWindow, DWORD BehaviorFlags,
                                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                 IDirect3DDevice8** ppReturnedDeviceInterface) = 0;
};

// ---------------------------------------------------------------------------------------------
// IDirect3DDevice8: presentation, resources, states and drawing
// ---------------------------------------------------------------------------------------------
class IDirect3DDevice8 : public IUnknown {
 public:
  // The question to ask after a device is lost. D3DERR_DEVICELOST means wait and ask again;
  // D3DERR_DEVICENOTRESET means that Reset may now be tried; success means that drawing can go on.
  virtual HRESULT STDMETHODCALLTYPE TestCooperativeLevel() = 0;
  // An estimate in bytes, fit for choosing a level of detail but not for exact accounting. As a
  // UINT it cannot express 4 GB or more.
  virtual UINT STDMETHODCALLTYPE GetAvailableTextureMem() = 0;
  // Concerns managed resources, whose system-memory copies let them be loaded again. Zero asks for
  // all of them to be evicted from video memory.
  virtual HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) = 0;
  // Adds a reference to the object it returns, so the caller has to release it.
  virtual HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) = 0;
  // Returns the adapter, device type, focus window and behaviour flags. Reset takes none of these,
  // so they stay fixed for the device's life, and changing one means creating a new device.
  virtual HRESULT STDMETHODCALLTYPE GetCreationParameters(
      D3DDEVICE_CREATION_PARAMETERS* pParameters) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot,
                                                        IDirect3DSurface8* pCursorBitmap) = 0;
  virtual void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) = 0;
  // Returns the previous visibility, not success or failure: showing a hidden cursor answers FALSE
  // although the call worked.
  virtual BOOL STDMETHODCALLTYPE ShowCursor(BOOL bShow) = 0;
  // Each additional chain has its own back buffers and its own Present. Like other resources that
  // do not survive a reset, the chains have to be released before Reset.
  virtual HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(
      D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain8** pSwapChain) = 0;
  // Resources in D3DPOOL_DEFAULT, additional swap chains and references to the back buffer must be
  // released first, or the call fails; managed resources survive. Device states go back to their
  // defaults, so they have to be set again afterwards. CD3DApplication has a pair of hooks for
  // this, ReleaseResetResources and CreateResetResources.
  virtual HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
  // Null rectangles mean the whole back buffer and the whole client area, and a null window means
  // the one from the presentation parameters. Other rectangles need the copy swap effect. A lost
  // device shows itself here as D3DERR_DEVICELOST, so the result matters even when the drawing
  // calls succeeded.
  virtual HRESULT STDMETHODCALLTYPE Present(CONST RECT* pSourceRect, CONST RECT* pDestRect,
                                            HWND hDestWindowOverride,
                                            CONST RGNDATA* pDirtyRegion) = 0;
  // Back buffers are counted from 0. The surface comes with a reference, and one that is still
  // held makes a later Reset fail.
  virtual HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                                  IDirect3DSurface8** ppBackBuffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) = 0;
  virtual void STDMETHODCALLTYPE SetGammaRamp(DWORD Flags, CONST D3DGAMMARAMP* pRamp) = 0;
  virtual void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* pRamp) = 0;
  // Levels 0 asks for the full chain down to 1 x 1: a 256 x 64 texture then has 9 levels, with the
  // height staying at 1 once it gets there. The pool decides whether the texture survives Reset.
  virtual HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels,
                                                  DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  IDirect3DTexture8** ppTexture) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth,
                                                        UINT Levels, DWORD Usage,
                                                        D3DFORMAT Format, D3DPOOL Pool,
                                                        IDirect3DVolumeTexture8** ppVolumeTexture) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage,
                                                      D3DFORMAT Format, D3DPOOL Pool,
                                                      IDirect3DCubeTexture8** ppCubeTexture) = 0;
  // Length is in bytes, not vertices: 100 vertices of 32 bytes need 3200. FVF may be 0 when the
  // layout comes from a vertex shader declaration instead.
  virtual HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF,
                                                       D3DPOOL Pool,
                                                       IDirect3DVertexBuffer8** ppVertexBuffer) = 0;
  // Length is in bytes here too, and Format gives the index size: 300 indices need 600 bytes as
  // D3DFMT_INDEX16 and 1200 as D3DFMT_INDEX32.
  virtual HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format,
                                                      D3DPOOL Pool,
                                                      IDirect3DIndexBuffer8** ppIndexBuffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                                       D3DMULTISAMPLE_TYPE MultiSample,
                                                       BOOL Lockable,
                                                       IDirect3DSurface8** ppSurface) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height,
                                                              D3DFORMAT Format,
                                                              D3DMULTISAMPLE_TYPE MultiSample,
                                                              IDirect3DSurface8** ppSurface) = 0;
  // Makes a plain surface in system memory. It cannot be a render target, but serves as a source
  // for CopyRects or as the destination of GetFrontBuffer.
  virtual HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                       IDirect3DSurface8** ppSurface) = 0;
  // Copies without stretching or converting, so both surfaces need the same format. With no
  // rectangles the whole source is copied; with rectangles but no points, each one lands at the
  // position it had in the source.
  virtual HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* pSourceSurface,
                                              CONST RECT* pSourceRectsArray, UINT cRects,
                                              IDirect3DSurface8* pDestinationSurface,
                                              CONST POINT* pDestPointsArray) = 0;
  // Moves data from a system-memory texture to one in the default pool. What is copied follows the
  // source's dirty regions, so changes not marked as dirty may not arrive.
  virtual HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                                                  IDirect3DBaseTexture8* pDestinationTexture) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* pDestSurface) = 0;
  // The two null cases differ: a null render target keeps the current one, while a null depth
  // surface leaves the device without a depth buffer. The viewport is set to the whole new target,
  // so a smaller one has to be set after this call.
  virtual HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                                                    IDirect3DSurface8* pNewZStencil) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** ppRenderTarget) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) = 0;
  // Drawing belongs between this call and EndScene. The pairs do not nest, and the scene has to be
  // ended before Present.
  virtual HRESULT STDMETHODCALLTYPE BeginScene() = 0;
  virtual HRESULT STDMETHODCALLTYPE EndScene() = 0;
  // Count 0 with null rectangles clears the whole viewport, not necessarily the whole target.
  // Flags must name only buffers that exist: asking for the stencil with a depth format that has
  // none makes the call fail.
  virtual HRESULT STDMETHODCALLTYPE Clear(DWORD Count, CONST D3DRECT* pRects, DWORD Flags,
                                          D3DCOLOR Color, float Z, DWORD Stencil) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State,
                                                 CONST D3DMATRIX* pMatrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State,
                                                 D3DMATRIX* pMatrix) = 0;
  // Puts the given matrix in front of the current one. As Direct3D's vectors are rows, vertices
  // meet the new matrix first and the earlier transform after it.
  virtual HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE State,
                                                      CONST D3DMATRIX* pMatrix) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetViewport(CONST D3DVIEWPORT8* pViewport) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMaterial(CONST D3DMATERIAL8* pMaterial) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* pMaterial) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLight(DWORD Index, CONST D3DLIGHT8* pLight) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8* pLight) = 0;
  virtual HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, BOOL Enable) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, BOOL* pEnable) = 0;
  // Reads four floats a, b, c, d and keeps points where ax + by + cz + d is not negative: 0, 1, 0,
  // 0 keeps everything with y of at least 0. The plane has no effect until its bit is set in
  // D3DRS_CLIPPLANEENABLE.
  virtual HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD Index, CONST float* pPlane) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) = 0;
  // Every state travels as a DWORD. For states that are floats, such as the fog start, the bits
  // are passed and not the converted number: 1.0f goes in as 0x3F800000, not as 1.
  virtual HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
  // From here to EndStateBlock, state-setting calls are recorded and not applied to the device, so
  // drawing in between would not see them.
  virtual HRESULT STDMETHODCALLTYPE BeginStateBlock() = 0;
  virtual HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) = 0;
  // Refreshes the values of the states the block already contains from the device's current ones;
  // it adds no states. Capturing before a change and applying afterwards restores them.
  virtual HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) = 0;
  // A token is a plain number without a reference count, so a block lives until it is deleted
  // here.
  virtual HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetClipStatus(CONST D3DCLIPSTATUS8* pClipStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* pClipStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) = 0;
  // Null empties the stage. The device holds a reference to a bound texture, so the caller's
  // Release does not destroy it until the stage is given something else.
  virtual HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage,
                                                         D3DTEXTURESTAGESTATETYPE Type,
                                                         DWORD* pValue) = 0;
  // In this version filtering and addressing modes are stage states too, next to the blending
  // operations, so they belong to the stage and not to the texture bound there.
  virtual HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage,
                                                         D3DTEXTURESTAGESTATETYPE Type,
                                                         DWORD Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void* pDevInfoStruct,
                                            DWORD DevInfoStructSize) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT PaletteNumber,
                                                      CONST PALETTEENTRY* pEntries) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber,
                                                      PALETTEENTRY* pEntries) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) = 0;
  // Counts primitives, not vertices. Ten triangles read 30 vertices as a list but 12 as a strip or
  // a fan.
  virtual HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType,
                                                  UINT StartVertex, UINT PrimitiveCount) = 0;
  // minIndex and NumVertices describe the range of vertices the indices refer to, before the base
  // from SetIndices is added: indices between 4 and 11 give 4 and 8. startIndex is the position in
  // the index buffer where reading begins.
  virtual HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType,
                                                         UINT minIndex, UINT NumVertices,
                                                         UINT startIndex, UINT primCount) = 0;
  // Reads the vertices from the caller's memory during the call, so that memory may be reused
  // afterwards. Stream 0 is left unset, so a following DrawPrimitive needs SetStreamSource again.
  virtual HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType,
                                                    UINT PrimitiveCount,
                                                    CONST void* pVertexStreamZeroData,
                                                    UINT VertexStreamZeroStride) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(
      D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertexIndices,
      UINT PrimitiveCount, CONST void* pIndexData, D3DFORMAT IndexDataFormat,
      CONST void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex,
                                                    UINT VertexCount,
                                                    IDirect3DVertexBuffer8* pDestBuffer,
                                                    DWORD Flags) = 0;
  // A null function pairs the declaration with the fixed-function pipeline. The handle is a number
  // and not an interface, so it is given back with DeleteVertexShader.
  virtual HRESULT STDMETHODCALLTYPE CreateVertexShader(CONST DWORD* pDeclaration,
                                                       CONST DWORD* pFunction, DWORD* pHandle,
                                                       DWORD Usage) = 0;
  // Takes either a handle from CreateVertexShader or a vertex format code for the fixed-function
  // pipeline: position with diffuse colour is 0x002 | 0x040 = 0x042.
  virtual HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) = 0;
  // Register and ConstantCount are in units of four floats. A 4 x 4 matrix takes a count of 4 and
  // reads 16 floats, 64 bytes, from pConstantData.
  virtual HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD Register,
                                                            CONST void* pConstantData,
                                                            DWORD ConstantCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void* pConstantData,
                                                            DWORD ConstantCount) = 0;
  // pSizeOfData works both ways: it brings in the size of the buffer and takes back the size
  // needed. Passing null for pData asks for the size alone.
  virtual HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void* pData,
                                                               DWORD* pSizeOfData) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void* pData,
                                                            DWORD* pSizeOfData) = 0;
  // Stride is the distance in bytes from one vertex to the next and has to agree with the current
  // vertex format or declaration. The device keeps a reference to the bound buffer.
  virtual HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber,
                                                    IDirect3DVertexBuffer8* pStreamData,
                                                    UINT Stride) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber,
                                                    IDirect3DVertexBuffer8** ppStreamData,
                                                    UINT* pStride) = 0;
  // In this version the base vertex is set here and not passed to the draw call. It is added to
  // every index: with a base of 100, index 3 reads vertex 103. Drawing another mesh from a shared
  // vertex buffer therefore needs this call again.
  virtual HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* pIndexData,
                                               UINT BaseVertexIndex) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** ppIndexData,
                                               UINT* pBaseVertexIndex) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePixelShader(CONST DWORD* pFunction, DWORD* pHandle) = 0;
  // Zero turns pixel shaders off and hands the pixels back to the texture stage states.
  virtual HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD Register,
                                                           CONST void* pConstantData,
                                                           DWORD ConstantCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void* pConstantData,
                                                           DWORD ConstantCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void* pData,
                                                           DWORD* pSizeOfData) = 0;
  // A handle other than 0 lets the device keep the computed patch, so that later calls can draw it
  // by handle with a null patch description. Handle 0 keeps nothing. pNumSegs points to four
  // floats, one for each edge.
  virtual HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT Handle, CONST float* pNumSegs,
                                                  CONST D3DRECTPATCH_INFO* pRectPatchInfo) = 0;
  // Works like DrawRectPatch, but pNumSegs points to three floats, as a triangle has three edges.
  virtual HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT Handle, CONST float* pNumSegs,
                                                 CONST D3DTRIPATCH_INFO* pTriPatchInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) = 0;
};

// ---------------------------------------------------------------------------------------------
// IDirect3DSwapChain8
// ---------------------------------------------------------------------------------------------
class IDirect3DSwapChain8 : public IUnknown {
 public:
  // Shows this chain's back buffer and leaves the device's own chain alone, so a program with
  // several windows presents each one separately.
  virtual HRESULT STDMETHODCALLTYPE Present(CONST RECT* pSourceRect, CONST RECT* pDestRect,
                                            HWND hDestWindowOverride,
                                            CONST RGNDATA* pDirtyRegion) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                                  IDirect3DSurface8** ppBackBuffer) = 0;
};

// ---------------------------------------------------------------------------------------------
// Resources
// ---------------------------------------------------------------------------------------------
class IDirect3DResource8 : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) = 0;
  // Normally copies SizeOfData bytes. With D3DSPD_IUNKNOWN, pData is itself the interface pointer
  // and the size is that of a pointer; the resource then holds a reference until the data is freed
  // or replaced.
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, CONST void* pData,
                                                   DWORD SizeOfData, DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData,
                                                   DWORD* pSizeOfData) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) = 0;
  // Returns the previous priority. It matters for managed resources, where those of lower priority
  // are the first to leave video memory.
  virtual DWORD STDMETHODCALLTYPE SetPriority(DWORD PriorityNew) = 0;
  virtual DWORD STDMETHODCALLTYPE GetPriority() = 0;
  virtual void STDMETHODCALLTYPE PreLoad() = 0;
  // Tells which derived interface stands behind a base pointer, such as one from GetTexture, and
  // so which cast is right.
  virtual D3DRESOURCETYPE STDMETHODCALLTYPE GetType() = 0;
};

// The common part of flat, volume and cube textures. SetTexture takes this type, so any of the
// three can be bound to a stage.
class IDirect3DBaseTexture8 : public IDirect3DResource8 {
 public:
  // Sets the most detailed level a managed texture may use and returns the previous one. With 1, a
  // 256 x 256 texture is used from its 128 x 128 level downwards.
  virtual DWORD STDMETHODCALLTYPE SetLOD(DWORD LODNew) = 0;
  virtual DWORD STDMETHODCALLTYPE GetLOD() = 0;
  virtual DWORD STDMETHODCALLTYPE GetLevelCount() = 0;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // The surface is a view of the level's own pixels, not a copy, and comes with a reference that
  // the caller releases.
  virtual HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT Level,
                                                    IDirect3DSurface8** ppSurfaceLevel) = 0;
  // Rows lie Pitch bytes apart, which can be more than the width times the pixel size, so a copy
  // has to step row by row. A null rectangle locks the whole level. The pointer is valid until
  // UnlockRect for the same level.
  virtual HRESULT STDMETHODCALLTYPE LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect,
                                             CONST RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect(UINT Level) = 0;
  // The rectangle is in the coordinates of level 0, and null marks the whole texture. Needed when
  // a lock was made with D3DLOCK_NO_DIRTY_UPDATE, as that leaves the changes unmarked.
  virtual HRESULT STDMETHODCALLTYPE AddDirtyRect(CONST RECT* pDirtyRect) = 0;
};

class IDirect3DVolumeTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DVOLUME_DESC* pDesc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVolumeLevel(UINT Level,
                                                   IDirect3DVolume8** ppVolumeLevel) = 0;
  // Adds a second step to LockRect's: the texel at x, y, z lies at z * SlicePitch + y * RowPitch +
  // x * texel size from the returned pointer.
  virtual HRESULT STDMETHODCALLTYPE LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume,
                                            CONST D3DBOX* pBox, DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockBox(UINT Level) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddDirtyBox(CONST D3DBOX* pDirtyBox) = 0;
};

class IDirect3DCubeTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // A surface is named by face and level together: six faces, each with its own chain of levels.
  virtual HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                                      IDirect3DSurface8** ppCubeMapSurface) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES FaceType, UINT Level,
                                             D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                             DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES FaceType,
                                                 CONST RECT* pDirtyRect) = 0;
};

class IDirect3DVertexBuffer8 : public IDirect3DResource8 {
 public:
  // Offset and size are in bytes, and 0 for both locks the whole buffer. On a dynamic buffer,
  // D3DLOCK_DISCARD gives up the old contents and D3DLOCK_NOOVERWRITE promises to leave vertices
  // already drawn from untouched, so that the call need not wait for the device.
  virtual HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData,
                                         DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DIndexBuffer8 : public IDirect3DResource8 {
 public:
  // Offsets are bytes and not index numbers: index 30 of a 16-bit buffer is at byte 60, of a
  // 32-bit buffer at byte 120.
  virtual HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData,
                                         DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

// A surface is not a resource in this version: it belongs to a texture, the device or itself.
class IDirect3DSurface8 : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, CONST void* pData,
                                                   DWORD SizeOfData, DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData,
                                                   DWORD* pSizeOfData) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) = 0;
  // Asks the owner for the interface riid: the texture for one of its levels, the device for a
  // surface that stands alone. The result carries a reference, and an id the owner does not
  // support makes the call fail.
  virtual HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // Follows the same pitch rule as a texture's LockRect. For a surface from GetSurfaceLevel it
  // locks that level of the texture itself, so the two ways must not be used on the same level at
  // once.
  virtual HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, CONST RECT* pRect,
                                             DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockRect() = 0;
};

// A volume is not a resource either: it belongs to a volume texture.
class IDirect3DVolume8 : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID refguid, CONST void* pData,
                                                   DWORD SizeOfData, DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID refguid, void* pData,
                                                   DWORD* pSizeOfData) = 0;
  virtual HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID refguid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(D3DVOLUME_DESC* pDesc) = 0;
  // Locks the one level this volume stands for, which is why it takes no level number as the
  // volume texture's LockBox does. A null box means the whole volume.
  virtual HRESULT STDMETHODCALLTYPE LockBox(D3DLOCKED_BOX* pLockedVolume, CONST D3DBOX* pBox,
                                            DWORD Flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockBox() = 0;
};

// The entry point: a Direct3D object for SDK version 220, null for any other.
IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion);
