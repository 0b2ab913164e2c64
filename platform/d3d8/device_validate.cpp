// ValidateDevice: whether the current texture-stage states can be drawn, and in how many passes.
// Every combination the back ends carry out takes one pass; the ones they do not are named.
#include "platform/d3d8/device.h"

namespace qm::d3d8 {

namespace {

bool IsColorOp(DWORD op) {
  return (op >= D3DTOP_SELECTARG1 && op <= D3DTOP_MODULATEINVCOLOR_ADDALPHA) ||
         (op >= D3DTOP_DOTPRODUCT3 && op <= D3DTOP_LERP);
}

// The colour-with-alpha operations have no meaning as alpha operations.
bool IsAlphaOp(DWORD op) {
  return op == D3DTOP_DISABLE || (op >= D3DTOP_SELECTARG1 && op <= D3DTOP_PREMODULATE) ||
         (op >= D3DTOP_DOTPRODUCT3 && op <= D3DTOP_LERP);
}

// DIFFUSE to TEMP, with COMPLEMENT and ALPHAREPLICATE.
bool IsArgument(DWORD arg) {
  return (arg & D3DTA_SELECTMASK) <= D3DTA_TEMP &&
         (arg & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0;
}

}  // namespace

HRESULT Device::ValidateDevice(DWORD* passes) {
  if (!passes) return D3DERR_INVALIDCALL;
  *passes = 0;
  for (DWORD i = 0; i < StageCount; ++i) {
    const DWORD* ts = State.StageStates[i];
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    if (!IsColorOp(ts[D3DTSS_COLOROP])) return D3DERR_UNSUPPORTEDCOLOROPERATION;
    if (!IsArgument(ts[D3DTSS_COLORARG1]) || !IsArgument(ts[D3DTSS_COLORARG2]) ||
        !IsArgument(ts[D3DTSS_COLORARG0])) {
      return D3DERR_UNSUPPORTEDCOLORARG;
    }
    if (!IsAlphaOp(ts[D3DTSS_ALPHAOP])) return D3DERR_UNSUPPORTEDALPHAOPERATION;
    if (!IsArgument(ts[D3DTSS_ALPHAARG1]) || !IsArgument(ts[D3DTSS_ALPHAARG2]) ||
        !IsArgument(ts[D3DTSS_ALPHAARG0])) {
      return D3DERR_UNSUPPORTEDALPHAARG;
    }
    const DWORD result = ts[D3DTSS_RESULTARG];
    if (result != D3DTA_CURRENT && result != D3DTA_TEMP) return D3DERR_UNSUPPORTEDCOLORARG;
  }
  *passes = 1;
  return D3D_OK;
}

}  // namespace qm::d3d8
