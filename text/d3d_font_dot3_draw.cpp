// TD3DFontDot3: DrawText. The light goes into the texture factor, the switches adjust the stage
// set-up in a fixed order (a later switch overrides an earlier one on the same state), and the
// base font's quad loop draws.
#include "text/d3d_font_dot3.h"

HRESULT TD3DFontDot3::DrawText(float x, float y, D3DCOLOR color, const char* text, DWORD flags) {
  HRESULT hr = BeginDrawText(text);
  if (FAILED(hr)) return hr;

  // Not in the blocks: the texture factor stays set after the call.
  Device->SetRenderState(D3DRS_TEXTUREFACTOR, VectorToColor(LightDirection, 1.0f));

  if (flags & DrawFlagFiltered) {
    Device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    Device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    Device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }
  if (Modulate2X) {
    Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
  }
  if (ShowNormalMap) {
    Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  if (TextureAlphaOnly) {
    Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  }

  hr = DrawGlyphQuads(x, y, color, text);

  Device->ApplyStateBlock(RestoreStateBlock);
  return hr;
}
