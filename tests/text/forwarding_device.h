// A test double of IDirect3DDevice8 that forwards every call to a real device. Tests derive from
// it to watch or bend the few calls they care about (draw calls, capabilities, state recording)
// while everything else takes the real path. Reference counts are the inner device's.
#pragma once

#include <d3d8.h>

// Stands in for a Direct3D 8 device by passing each interface method, with its arguments and
// result unchanged, to the device given at construction. A derived class overrides the methods it
// wants to observe or alter and calls the base version, or Inner directly, to keep the real
// effect. The inner device is never told about this object, so work it does internally, and calls
// made directly on it, do not reach the overrides. Code under test must therefore be handed the
// wrapper rather than the inner device. The wrapper holds no device state of its own.
class ForwardingDevice : public IDirect3DDevice8 {
 public:
  // Stores the pointer without calling AddRef, so wrapping a device leaves its count as it was.
  // The caller has to keep the device alive for as long as calls are made through the wrapper, and
  // must not pass null, since no method checks for it.
  explicit ForwardingDevice(IDirect3DDevice8* inner) : Inner(inner) {}
  // Does not release the inner device; whoever holds the reference still has to. Being virtual, it
  // lets a derived double be deleted through a ForwardingDevice pointer.
  virtual ~ForwardingDevice() = default;

  // The pointer returned comes from the inner device, not from this wrapper. Code that queries for
  // an interface and goes on with the result bypasses every override, unless a derived class
  // handles this method too.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObj) override { return Inner->QueryInterface(riid, ppvObj); }
  ULONG STDMETHODCALLTYPE AddRef() override { return Inner->AddRef(); }
  // Reaching zero ends the inner device but does not delete this object, whose lifetime belongs to
  // the code that created it. That allows a double on the stack. After the last reference is gone,
  // no method may be called through the wrapper.
  ULONG STDMETHODCALLTYPE Release() override { return Inner->Release(); }
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return Inner->TestCooperativeLevel(); }
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return Inner->GetAvailableTextureMem(); }
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override { return Inner->ResourceManagerDiscardBytes(Bytes); }
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override { return Inner->GetDirect3D(ppD3D8); }
  // To bend capabilities, an override lets the inner device fill the structure first and then
  // changes single fields, so the remaining ones still describe the real device. Changing the
  // report does not change what the inner device can do.
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) override { return Inner->GetDeviceCaps(pCaps); }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override { return Inner->GetDisplayMode(pMode); }
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override { return Inner->GetCreationParameters(pParameters); }
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursorBitmap) override { return Inner->SetCursorProperties(XHotSpot, YHotSpot, pCursorBitmap); }
  void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override { Inner->SetCursorPosition(X, Y, Flags); }
  BOOL STDMETHODCALLTYPE ShowCursor(BOOL bShow) override { return Inner->ShowCursor(bShow); }
  // The swap chain handed back is the inner device's object and has its own Present method. Frames
  // shown through it do not pass the Present override below.
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain8** pSwapChain) override { return Inner->CreateAdditionalSwapChain(pPresentationParameters, pSwapChain); }
  // The inner device is reset in place, so Inner remains the same pointer and the wrapper can be
  // used again afterwards. Anything a derived class has recorded about device state survives here,
  // although the device's own state does not, so such a record has to be cleared in an override.
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override { return Inner->Reset(pPresentationParameters); }
  HRESULT STDMETHODCALLTYPE Present(CONST RECT* pSourceRect, CONST RECT* pDestRect, HWND hDestWindowOverride, CONST RGNDATA* pDirtyRegion) override { return Inner->Present(pSourceRect, pDestRect, hDestWindowOverride, pDirtyRegion); }
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer) override { return Inner->GetBackBuffer(BackBuffer, Type, ppBackBuffer); }
  HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override { return Inner->GetRasterStatus(pRasterStatus); }
  void STDMETHODCALLTYPE SetGammaRamp(DWORD Flags, CONST D3DGAMMARAMP* pRamp) override { Inner->SetGammaRamp(Flags, pRamp); }
  void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* pRamp) override { Inner->GetGammaRamp(pRamp); }
  // Resources come back unwrapped, as the inner device made them. They can therefore be passed
  // straight back to SetTexture without translation, but locking and filling them goes to the
  // resource itself and is not visible here. A double can force a failure in an override by
  // returning an error without calling the inner device.
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) override { return Inner->CreateTexture(Width, Height, Levels, Usage, Format, Pool, ppTexture); }
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture8** ppVolumeTexture) override { return Inner->CreateVolumeTexture(Width, Height, Depth, Levels, Usage, Format, Pool, ppVolumeTexture); }
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture8** ppCubeTexture) override { return Inner->CreateCubeTexture(EdgeLength, Levels, Usage, Format, Pool, ppCubeTexture); }
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer8** ppVertexBuffer) override { return Inner->CreateVertexBuffer(Length, Usage, FVF, Pool, ppVertexBuffer); }
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer8** ppIndexBuffer) override { return Inner->CreateIndexBuffer(Length, Usage, Format, Pool, ppIndexBuffer); }
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, BOOL Lockable, IDirect3DSurface8** ppSurface) override { return Inner->CreateRenderTarget(Width, Height, Format, MultiSample, Lockable, ppSurface); }
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, IDirect3DSurface8** ppSurface) override { return Inner->CreateDepthStencilSurface(Width, Height, Format, MultiSample, ppSurface); }
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface) override { return Inner->CreateImageSurface(Width, Height, Format, ppSurface); }
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* pSourceSurface, CONST RECT* pSourceRectsArray, UINT cRects, IDirect3DSurface8* pDestinationSurface, CONST POINT* pDestPointsArray) override { return Inner->CopyRects(pSourceSurface, pSourceRectsArray, cRects, pDestinationSurface, pDestPointsArray); }
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* pSourceTexture, IDirect3DBaseTexture8* pDestinationTexture) override { return Inner->UpdateTexture(pSourceTexture, pDestinationTexture); }
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* pDestSurface) override { return Inner->GetFrontBuffer(pDestSurface); }
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) override { return Inner->SetRenderTarget(pRenderTarget, pNewZStencil); }
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override { return Inner->GetRenderTarget(ppRenderTarget); }
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override { return Inner->GetDepthStencilSurface(ppZStencilSurface); }
  HRESULT STDMETHODCALLTYPE BeginScene() override { return Inner->BeginScene(); }
  HRESULT STDMETHODCALLTYPE EndScene() override { return Inner->EndScene(); }
  // A Count of 0 with null pRects clears the whole viewport, which is how the text tests set their
  // background.
  HRESULT STDMETHODCALLTYPE Clear(DWORD Count, CONST D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override { return Inner->Clear(Count, pRects, Flags, Color, Z, Stencil); }
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) override { return Inner->SetTransform(State, pMatrix); }
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override { return Inner->GetTransform(State, pMatrix); }
  // Combines the matrix with the one the inner device already holds. A double that tracks
  // transforms through SetTransform alone would miss this change; GetTransform on the inner device
  // gives the combined result.
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE State, CONST D3DMATRIX* pMatrix) override { return Inner->MultiplyTransform(State, pMatrix); }
  HRESULT STDMETHODCALLTYPE SetViewport(CONST D3DVIEWPORT8* pViewport) override { return Inner->SetViewport(pViewport); }
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) override { return Inner->GetViewport(pViewport); }
  HRESULT STDMETHODCALLTYPE SetMaterial(CONST D3DMATERIAL8* pMaterial) override { return Inner->SetMaterial(pMaterial); }
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* pMaterial) override { return Inner->GetMaterial(pMaterial); }
  HRESULT STDMETHODCALLTYPE SetLight(DWORD Index, CONST D3DLIGHT8* pLight) override { return Inner->SetLight(Index, pLight); }
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8* pLight) override { return Inner->GetLight(Index, pLight); }
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, BOOL Enable) override { return Inner->LightEnable(Index, Enable); }
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, BOOL* pEnable) override { return Inner->GetLightEnable(Index, pEnable); }
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD Index, CONST float* pPlane) override { return Inner->SetClipPlane(Index, pPlane); }
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override { return Inner->GetClipPlane(Index, pPlane); }
  // Values travel as raw 32-bit words, including states that are really floats: 1.0f arrives as
  // 0x3F800000. An override that records or compares them has to read the bits according to the
  // state.
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override { return Inner->SetRenderState(State, Value); }
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override { return Inner->GetRenderState(State, pValue); }
  // From here until EndStateBlock the inner device records state calls into a block instead of
  // applying them. A double that logs SetRenderState or SetTextureStageState sees these calls as
  // well, and needs to watch this pair to tell recorded states from ones that take effect at once.
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return Inner->BeginStateBlock(); }
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) override { return Inner->EndStateBlock(pToken); }
  // Changes many states in one step inside the inner device, with no SetRenderState or
  // SetTextureStageState call coming through the wrapper. A log of those two methods alone
  // therefore does not show the state in force after a block is applied. The token is the inner
  // device's own and means nothing to another device.
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override { return Inner->ApplyStateBlock(Token); }
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override { return Inner->CaptureStateBlock(Token); }
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override { return Inner->DeleteStateBlock(Token); }
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override { return Inner->CreateStateBlock(Type, pToken); }
  HRESULT STDMETHODCALLTYPE SetClipStatus(CONST D3DCLIPSTATUS8* pClipStatus) override { return Inner->SetClipStatus(pClipStatus); }
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* pClipStatus) override { return Inner->GetClipStatus(pClipStatus); }
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override { return Inner->GetTexture(Stage, ppTexture); }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override { return Inner->SetTexture(Stage, pTexture); }
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override { return Inner->GetTextureStageState(Stage, Type, pValue); }
  // In Direct3D 8 filtering and addressing modes are stage states too, so one override sees both
  // the blending operations and the choice between point and linear sampling.
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override { return Inner->SetTextureStageState(Stage, Type, Value); }
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override { return Inner->ValidateDevice(pNumPasses); }
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) override { return Inner->GetInfo(DevInfoID, pDevInfoStruct, DevInfoStructSize); }
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT PaletteNumber, CONST PALETTEENTRY* pEntries) override { return Inner->SetPaletteEntries(PaletteNumber, pEntries); }
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override { return Inner->GetPaletteEntries(PaletteNumber, pEntries); }
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override { return Inner->SetCurrentTexturePalette(PaletteNumber); }
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) override { return Inner->GetCurrentTexturePalette(PaletteNumber); }
  // The count is in primitives, not vertices: two triangles in a triangle list read 6 vertices,
  // while in a strip they read 4. A double that checks vertex use has to convert by primitive
  // type. The four draw methods from here to DrawIndexedPrimitiveUP are forwarded separately, so
  // overriding one does not catch the others.
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override { return Inner->DrawPrimitive(PrimitiveType, StartVertex, PrimitiveCount); }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices, UINT startIndex, UINT primCount) override { return Inner->DrawIndexedPrimitive(PrimitiveType, minIndex, NumVertices, startIndex, primCount); }
  // The vertices come from the caller's memory, not from a vertex buffer, so an override that
  // wants to keep them must copy PrimitiveCount's worth at VertexStreamZeroStride bytes each
  // before it returns.
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, CONST void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override { return Inner->DrawPrimitiveUP(PrimitiveType, PrimitiveCount, pVertexStreamZeroData, VertexStreamZeroStride); }
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertexIndices, UINT PrimitiveCount, CONST void* pIndexData, D3DFORMAT IndexDataFormat, CONST void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override { return Inner->DrawIndexedPrimitiveUP(PrimitiveType, MinVertexIndex, NumVertexIndices, PrimitiveCount, pIndexData, IndexDataFormat, pVertexStreamZeroData, VertexStreamZeroStride); }
  // Transforms vertices into a buffer without drawing, so it leaves no trace in a count of draw
  // calls.
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) override { return Inner->ProcessVertices(SrcStartIndex, DestIndex, VertexCount, pDestBuffer, Flags); }
  HRESULT STDMETHODCALLTYPE CreateVertexShader(CONST DWORD* pDeclaration, CONST DWORD* pFunction, DWORD* pHandle, DWORD Usage) override { return Inner->CreateVertexShader(pDeclaration, pFunction, pHandle, Usage); }
  // The handle is either a flexible vertex format code or one returned by CreateVertexShader, so a
  // double cannot assume that it names a created shader.
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override { return Inner->SetVertexShader(Handle); }
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override { return Inner->GetVertexShader(pHandle); }
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override { return Inner->DeleteVertexShader(Handle); }
  // ConstantCount is in registers of four floats, so a 4x4 matrix is 4 registers, or 64 bytes at
  // pConstantData.
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD Register, CONST void* pConstantData, DWORD ConstantCount) override { return Inner->SetVertexShaderConstant(Register, pConstantData, ConstantCount); }
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override { return Inner->GetVertexShaderConstant(Register, pConstantData, ConstantCount); }
  HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) override { return Inner->GetVertexShaderDeclaration(Handle, pData, pSizeOfData); }
  HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override { return Inner->GetVertexShaderFunction(Handle, pData, pSizeOfData); }
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) override { return Inner->SetStreamSource(StreamNumber, pStreamData, Stride); }
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) override { return Inner->GetStreamSource(StreamNumber, ppStreamData, pStride); }
  // Direct3D 8 takes the base vertex here and not in the draw call. With a base of 100, index 3
  // fetches vertex 103, so an override of DrawIndexedPrimitive that resolves indices has to
  // remember the value last set here.
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override { return Inner->SetIndices(pIndexData, BaseVertexIndex); }
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override { return Inner->GetIndices(ppIndexData, pBaseVertexIndex); }
  HRESULT STDMETHODCALLTYPE CreatePixelShader(CONST DWORD* pFunction, DWORD* pHandle) override { return Inner->CreatePixelShader(pFunction, pHandle); }
  // Handle 0 turns pixel shaders off and puts the texture stage states back in charge of the pixel
  // colour.
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override { return Inner->SetPixelShader(Handle); }
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) override { return Inner->GetPixelShader(pHandle); }
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override { return Inner->DeletePixelShader(Handle); }
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD Register, CONST void* pConstantData, DWORD ConstantCount) override { return Inner->SetPixelShaderConstant(Register, pConstantData, ConstantCount); }
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override { return Inner->GetPixelShaderConstant(Register, pConstantData, ConstantCount); }
  HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override { return Inner->GetPixelShaderFunction(Handle, pData, pSizeOfData); }
  // Patches are drawn by their own methods, apart from the DrawPrimitive family, so a double that
  // counts all drawing has to override this one and DrawTriPatch as well.
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT Handle, CONST float* pNumSegs, CONST D3DRECTPATCH_INFO* pRectPatchInfo) override { return Inner->DrawRectPatch(Handle, pNumSegs, pRectPatchInfo); }
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT Handle, CONST float* pNumSegs, CONST D3DTRIPATCH_INFO* pTriPatchInfo) override { return Inner->DrawTriPatch(Handle, pNumSegs, pTriPatchInfo); }
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override { return Inner->DeletePatch(Handle); }

 protected:
  // A borrowed pointer, protected so that derived overrides can reach the real device directly.
  // Calling through Inner skips any other override in the derived class, which suits helper calls
  // that should not show up in its own records.
  IDirect3DDevice8* Inner;
};
