// The fonts' state blocks are defined by a table of Set calls; this is the row type and the one
// routine that records a block from such a table. Shared by CD3DFont and TD3DFontDot3.
#pragma once

#include <d3d8.h>

enum class FontStateCall : unsigned char {
  Texture,       // SetTexture(stage, the font's texture)
  DepthTest,     // SetRenderState(ZENABLE, TRUE with FontFlagDepthTest, else FALSE)
  RenderState,   // SetRenderState(state, value)
  StageState,    // SetTextureStageState(stage, state, value)
};

struct FontStateRow {
  FontStateCall call;
  DWORD stage;
  DWORD state;
  DWORD value;
};

// BeginStateBlock, the rows in order, EndStateBlock into *handle. On failure *handle is left
// unchanged and the error is returned; a recording that was begun is always ended.
HRESULT RecordFontStateBlock(IDirect3DDevice8* device, const FontStateRow* rows, size_t rowCount,
                             IDirect3DBaseTexture8* texture, DWORD depthTest, DWORD* handle);
