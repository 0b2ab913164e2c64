// TD3DFontDot3: the per-reset resources. The base vertex buffer is kept; the base state blocks are
// replaced by this class's pair, recorded from its own table.
#include <iterator>

#include "text/d3d_font_dot3.h"
#include "text/font_state_table.h"

namespace {

// Both stages sample the normal map. Stage 0 lights the texel (normal . texture factor), stage 1
// applies the vertex colour and the texture's alpha. Rows 11 and 25 set a state a second time; a
// block keeps the last value, so the depth test is always off here and stage 0's alpha is the
// texture's (the dot product's alpha would be the lighting, not the coverage).
constexpr FontStateRow Dot3States[] = {
    {FontStateCall::Texture, 0, 0, 0},
    {FontStateCall::Texture, 1, 0, 0},
    {FontStateCall::DepthTest, 0, D3DRS_ZENABLE, 0},
    {FontStateCall::RenderState, 0, D3DRS_ALPHABLENDENABLE, TRUE},
    {FontStateCall::RenderState, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {FontStateCall::RenderState, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {FontStateCall::RenderState, 0, D3DRS_ALPHATESTENABLE, FALSE},
    {FontStateCall::RenderState, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    {FontStateCall::RenderState, 0, D3DRS_FILLMODE, D3DFILL_SOLID},
    {FontStateCall::RenderState, 0, D3DRS_CULLMODE, D3DCULL_CCW},
    {FontStateCall::RenderState, 0, D3DRS_ZENABLE, D3DZB_FALSE},
    {FontStateCall::RenderState, 0, D3DRS_STENCILENABLE, FALSE},
    {FontStateCall::RenderState, 0, D3DRS_CLIPPING, TRUE},
    {FontStateCall::RenderState, 0, D3DRS_EDGEANTIALIAS, FALSE},
    {FontStateCall::RenderState, 0, D3DRS_CLIPPLANEENABLE, 0},
    {FontStateCall::RenderState, 0, D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {FontStateCall::RenderState, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {FontStateCall::RenderState, 0, D3DRS_FOGENABLE, FALSE},
    {FontStateCall::StageState, 0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3},
    {FontStateCall::StageState, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {FontStateCall::StageState, 0, D3DTSS_COLORARG2, D3DTA_TFACTOR},
    {FontStateCall::StageState, 0, D3DTSS_ALPHAOP, D3DTOP_DOTPRODUCT3},
    {FontStateCall::StageState, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {FontStateCall::StageState, 0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},
    {FontStateCall::StageState, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {FontStateCall::StageState, 0, D3DTSS_MINFILTER, D3DTEXF_POINT},
    {FontStateCall::StageState, 0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {FontStateCall::StageState, 0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {FontStateCall::StageState, 0, D3DTSS_TEXCOORDINDEX, 0},
    {FontStateCall::StageState, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {FontStateCall::StageState, 1, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {FontStateCall::StageState, 1, D3DTSS_COLORARG1, D3DTA_DIFFUSE},
    {FontStateCall::StageState, 1, D3DTSS_COLORARG2, D3DTA_CURRENT},
    {FontStateCall::StageState, 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {FontStateCall::StageState, 1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {FontStateCall::StageState, 1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
    {FontStateCall::StageState, 1, D3DTSS_MINFILTER, D3DTEXF_POINT},
    {FontStateCall::StageState, 1, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {FontStateCall::StageState, 1, D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {FontStateCall::StageState, 1, D3DTSS_TEXCOORDINDEX, 0},
    {FontStateCall::StageState, 1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {FontStateCall::StageState, 2, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {FontStateCall::StageState, 2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

}  // namespace

HRESULT TD3DFontDot3::CreateResetResources() {
  HRESULT hr = CD3DFont::CreateResetResources();
  if (FAILED(hr)) return hr;

  // The base pair goes; this class's pair takes its place.
  return RecordStateBlockPair(Dot3States, std::size(Dot3States));
}
