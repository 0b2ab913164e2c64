// CD3DFont: the per-reset resources, a dynamic vertex buffer and the two state blocks recorded
// from the font's table of drawing states.
#include <iterator>

#include "text/d3d_font.h"
#include "text/font_state_table.h"
#include "util/dx_util.h"

namespace {

// The font's drawing states: alpha-blended over the scene with the glyph's alpha times the
// colour's alpha; the alpha test drops what ends up below 8 of 255, so empty cells write nothing.
constexpr FontStateRow FontStates[] = {
    {FontStateCall::Texture, 0, 0, 0},
    {FontStateCall::DepthTest, 0, D3DRS_ZENABLE, 0},
    {FontStateCall::RenderState, 0, D3DRS_ALPHABLENDENABLE, TRUE},
    {FontStateCall::RenderState, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {FontStateCall::RenderState, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {FontStateCall::RenderState, 0, D3DRS_ALPHATESTENABLE, TRUE},
    {FontStateCall::RenderState, 0, D3DRS_ALPHAREF, 8},
    {FontStateCall::RenderState, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    {FontStateCall::RenderState, 0, D3DRS_FILLMODE, D3DFILL_SOLID},
    {FontStateCall::RenderState, 0, D3DRS_CULLMODE, D3DCULL_CCW},
    {FontStateCall::RenderState, 0, D3DRS_STENCILENABLE, FALSE},
    {FontStateCall::RenderState, 0, D3DRS_CLIPPING, TRUE},
    {FontStateCall::RenderState, 0, D3DRS_EDGEANTIALIAS, FALSE},
    {FontStateCall::RenderState, 0, D3DRS_CLIPPLANEENABLE, 0},
    {FontStateCall::RenderState, 0, D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {FontStateCall::RenderState, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {FontStateCall::RenderState, 0, D3DRS_FOGENABLE, FALSE},
    {FontStateCall::StageState, 0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {FontStateCall::StageState, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {FontStateCall::StageState, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {FontStateCall::StageState, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {FontStateCall::StageState, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {FontStateCall::StageState, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {FontStateCall::StageState, 0, D3DTSS_MINFILTER, D3DTEXF_POINT},
    {FontStateCall::StageState, 0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {FontStateCall::StageState, 0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {FontStateCall::StageState, 0, D3DTSS_TEXCOORDINDEX, 0},
    {FontStateCall::StageState, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {FontStateCall::StageState, 1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {FontStateCall::StageState, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

}  // namespace

HRESULT CD3DFont::CreateResetResources() {
  // Both halves of the device's resources are needed: without them there is nothing to record.
  if (!Device || !Texture) return E_FAIL;

  ReleaseAndClear(VertexBuffer);
  HRESULT hr = Device->CreateVertexBuffer(VertexBufferVertices * sizeof(FontVertex),
                                          D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                                          &VertexBuffer);
  if (FAILED(hr)) {
    VertexBuffer = nullptr;
    return hr;
  }

  return RecordStateBlockPair(FontStates, std::size(FontStates));
}

HRESULT CD3DFont::ReleaseResetResources() {
  // DrawText leaves the buffer bound to stream 0; that binding would keep this default-pool buffer
  // alive through the reset that follows, and the device refuses to reset while it lives.
  if (Device && VertexBuffer) {
    IDirect3DVertexBuffer8* bound = nullptr;
    UINT stride = 0;
    if (SUCCEEDED(Device->GetStreamSource(0, &bound, &stride)) && bound) {
      if (bound == VertexBuffer) Device->SetStreamSource(0, nullptr, 0);
      bound->Release();
    }
  }
  ReleaseAndClear(VertexBuffer);
  DeleteStateBlocks();
  return S_OK;
}

HRESULT CD3DFont::RecordStateBlockPair(const FontStateRow* rows, size_t rowCount) {
  // A second call without ReleaseResetResources must not leak the blocks recorded by the first.
  DeleteStateBlocks();
  const DWORD depthTest = (CreationFlags & FontFlagDepthTest) ? D3DZB_TRUE : D3DZB_FALSE;
  HRESULT hr = RecordFontStateBlock(Device, rows, rowCount, Texture, depthTest, &RestoreStateBlock);
  if (SUCCEEDED(hr)) hr = RecordFontStateBlock(Device, rows, rowCount, Texture, depthTest, &FontStateBlock);
  return hr;
}

void CD3DFont::DeleteStateBlocks() {
  if (Device) {
    if (RestoreStateBlock != 0) Device->DeleteStateBlock(RestoreStateBlock);
    if (FontStateBlock != 0) Device->DeleteStateBlock(FontStateBlock);
  }
  RestoreStateBlock = 0;
  FontStateBlock = 0;
}
