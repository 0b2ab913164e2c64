// Calls this system never makes: volume and cube textures, index buffers, extra render targets
// and swap chains, copies between surfaces, palettes, programmable shaders and patches. Each
// answers D3DERR_INVALIDCALL and changes nothing, so a caller finds out at once.
#include "platform/d3d8/device.h"

namespace qm::d3d8 {

namespace {
template <typename T>
HRESULT Refuse(T** out) {
  if (out) *out = nullptr;
  return D3DERR_INVALIDCALL;
}
}  // namespace

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain8** out) {
  return Refuse(out);
}
HRESULT Device::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                    IDirect3DVolumeTexture8** out) {
  return Refuse(out);
}
HRESULT Device::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                  IDirect3DCubeTexture8** out) {
  return Refuse(out);
}
HRESULT Device::CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8** out) {
  return Refuse(out);
}
HRESULT Device::CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, BOOL,
                                   IDirect3DSurface8** out) {
  return Refuse(out);
}
HRESULT Device::CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                          IDirect3DSurface8** out) {
  return Refuse(out);
}
HRESULT Device::CopyRects(IDirect3DSurface8*, CONST RECT*, UINT, IDirect3DSurface8*, CONST POINT*) {
  return D3DERR_INVALIDCALL;
}
HRESULT Device::UpdateTexture(IDirect3DBaseTexture8*, IDirect3DBaseTexture8*) {
  return D3DERR_INVALIDCALL;
}
HRESULT Device::GetFrontBuffer(IDirect3DSurface8*) { return D3DERR_INVALIDCALL; }
HRESULT Device::SetClipStatus(CONST D3DCLIPSTATUS8*) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetClipStatus(D3DCLIPSTATUS8*) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetInfo(DWORD, void*, DWORD) { return S_FALSE; }
HRESULT Device::SetPaletteEntries(UINT, CONST PALETTEENTRY*) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetPaletteEntries(UINT, PALETTEENTRY*) { return D3DERR_INVALIDCALL; }
HRESULT Device::SetCurrentTexturePalette(UINT) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetCurrentTexturePalette(UINT*) { return D3DERR_INVALIDCALL; }
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) {
  return D3DERR_INVALIDCALL;
}
HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, CONST void*, D3DFORMAT,
                                       CONST void*, UINT) {
  return D3DERR_INVALIDCALL;
}
HRESULT Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) {
  return D3DERR_INVALIDCALL;
}
HRESULT Device::CreateVertexShader(CONST DWORD*, CONST DWORD*, DWORD* handle, DWORD) {
  if (handle) *handle = 0;
  return D3DERR_INVALIDCALL;
}
HRESULT Device::DeleteVertexShader(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::SetVertexShaderConstant(DWORD, CONST void*, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetVertexShaderConstant(DWORD, void*, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetVertexShaderDeclaration(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetVertexShaderFunction(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT Device::SetIndices(IDirect3DIndexBuffer8*, UINT) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetIndices(IDirect3DIndexBuffer8** out, UINT* base) {
  if (base) *base = 0;
  return Refuse(out);
}
HRESULT Device::CreatePixelShader(CONST DWORD*, DWORD* handle) {
  if (handle) *handle = 0;
  return D3DERR_INVALIDCALL;
}
HRESULT Device::DeletePixelShader(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::SetPixelShaderConstant(DWORD, CONST void*, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetPixelShaderConstant(DWORD, void*, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetPixelShaderFunction(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT Device::DrawRectPatch(UINT, CONST float*, CONST D3DRECTPATCH_INFO*) {
  return D3DERR_INVALIDCALL;
}
HRESULT Device::DrawTriPatch(UINT, CONST float*, CONST D3DTRIPATCH_INFO*) {
  return D3DERR_INVALIDCALL;
}
HRESULT Device::DeletePatch(UINT) { return D3DERR_INVALIDCALL; }

}  // namespace qm::d3d8
