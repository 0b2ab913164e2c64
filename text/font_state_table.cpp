// Recording a font state block from its table of calls.
#include "text/font_state_table.h"

HRESULT RecordFontStateBlock(IDirect3DDevice8* device, const FontStateRow* rows, size_t rowCount,
                             IDirect3DBaseTexture8* texture, DWORD depthTest, DWORD* handle) {
  // Between BeginStateBlock and EndStateBlock the device records the Set calls into the block
  // instead of applying them, so the current drawing state stays as it was.
  HRESULT hr = device->BeginStateBlock();
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < rowCount; ++i) {
    const FontStateRow& row = rows[i];
    switch (row.call) {
      case FontStateCall::Texture:
        device->SetTexture(row.stage, texture);
        break;
      case FontStateCall::DepthTest:
        // Only the call kind matters here: the row's own state and value are ignored, and the
        // caller's depthTest is recorded.
        device->SetRenderState(D3DRS_ZENABLE, depthTest);
        break;
      case FontStateCall::RenderState:
        device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(row.state), row.value);
        break;
      case FontStateCall::StageState:
        device->SetTextureStageState(row.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(row.state), row.value);
        break;
    }
  }
  // EndStateBlock writes to a local, so the caller's handle changes only after success.
  DWORD recorded = 0;
  hr = device->EndStateBlock(&recorded);
  if (FAILED(hr)) return hr;
  *handle = recorded;
  return S_OK;
}
