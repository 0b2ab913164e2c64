// Calls this system never makes: clip status, programmable shaders and patches. Each answers
// D3DERR_INVALIDCALL and changes nothing, so a caller finds out at once.
#include "platform/d3d8/device.h"

namespace qm::d3d8 {

HRESULT Device::SetClipStatus(CONST D3DCLIPSTATUS8*) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetClipStatus(D3DCLIPSTATUS8*) { return D3DERR_INVALIDCALL; }
// S_FALSE is a success code, so a SUCCEEDED test passes here, unlike for the neighbouring calls.
// The caller's buffer is not written.
HRESULT Device::GetInfo(DWORD, void*, DWORD) { return S_FALSE; }
// The handle is cleared so that a caller who ignores the result does not go on with an
// uninitialised value. SetVertexShader takes 0 as "none yet".
HRESULT Device::CreateVertexShader(CONST DWORD*, CONST DWORD*, DWORD* handle, DWORD) {
  if (handle) *handle = 0;
  return D3DERR_INVALIDCALL;
}
HRESULT Device::DeleteVertexShader(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::SetVertexShaderConstant(DWORD, CONST void*, DWORD) { return D3DERR_INVALIDCALL; }
// The output buffer stays as the caller left it, so its contents mean nothing after this call.
HRESULT Device::GetVertexShaderConstant(DWORD, void*, DWORD) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetVertexShaderDeclaration(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT Device::GetVertexShaderFunction(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
// Clears the handle as CreateVertexShader does; 0 is also the only value SetPixelShader accepts.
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
