// CD3DFont: 8-bit text from a glyph atlas. The atlas (codes 32 to 126) is rendered with GDI once
// per device into a 16-bit alpha texture; text is drawn as one textured quad per character, in
// batches of at most 50 characters through a dynamic vertex buffer, inside a pair of state blocks
// that set the font's states and put the caller's back.
//
// Lifecycle, in step with the device: CreateDeviceResources -> CreateResetResources ->
// DrawText ... -> ReleaseResetResources (-> Reset -> CreateResetResources ...) ->
// DestroyDeviceResources. The destructor releases whatever is still held.
//
// The source is split by concern: d3d_font.cpp (object and device lifetime), d3d_font_atlas.cpp
// (GDI glyph layout), atlas_texels.cpp (coverage to texels), d3d_font_reset.cpp (vertex buffer and
// state blocks, recorded by font_state_table.cpp), d3d_font_draw.cpp (DrawText and the quad loop
// both font classes share).
#pragma once

#include <windows.h>
#include <d3d8.h>

#include "text/font_vertex.h"

struct FontStateRow;

// Creation flags, tested in CreationFlags; other bits are ignored.
inline constexpr DWORD FontFlagBold = 1;       // GDI weight 700 instead of 400
inline constexpr DWORD FontFlagItalic = 2;     // GDI italic
inline constexpr DWORD FontFlagDepthTest = 4;  // state blocks switch the depth test on

// Draw flags, tested in DrawText's flags; other bits are ignored.
inline constexpr DWORD DrawFlagFiltered = 4;  // linear min/mag filtering for this call

class CD3DFont {
 public:
  // Copies the face name (cut to 79 characters) and records size and flags; creates no GDI or
  // Direct3D object, so a font can exist before any device does.
  CD3DFont(const char* faceName, DWORD pointSize, DWORD creationFlags);
  virtual ~CD3DFont();

  CD3DFont(const CD3DFont&) = delete;
  CD3DFont& operator=(const CD3DFont&) = delete;

  // Holds the device and builds the glyph atlas in the managed pool (survives resets).
  HRESULT CreateDeviceResources(IDirect3DDevice8* device);
  // Releases the atlas and the device; always S_OK.
  HRESULT DestroyDeviceResources();
  // The dynamic vertex buffer and the two state blocks (default pool: made anew after a reset).
  HRESULT CreateResetResources();
  // Releases the vertex buffer and deletes both state blocks; always S_OK, safe in any state.
  HRESULT ReleaseResetResources();
  // Draws text with its first cell's top-left corner at (x, y) in render-target pixels. Call
  // between BeginScene and EndScene; the caller's states are restored before returning.
  HRESULT DrawText(float x, float y, D3DCOLOR color, const char* text, DWORD flags);

  static constexpr UINT FaceNameSize = 80;
  static constexpr UINT FirstGlyph = 32;    // space
  static constexpr UINT LastGlyph = 126;    // '~'
  static constexpr UINT GlyphCount = 96;    // entries for codes 32 to 127 (127 stays empty)
  static constexpr UINT VertexBufferVertices = 300;  // 50 characters, 100 triangles

  char FaceName[FaceNameSize] = {};
  DWORD PointSize = 0;
  DWORD CreationFlags = 0;
  IDirect3DDevice8* Device = nullptr;
  IDirect3DTexture8* Texture = nullptr;
  IDirect3DVertexBuffer8* VertexBuffer = nullptr;
  DWORD TextureWidth = 0;
  DWORD TextureHeight = 0;
  float AtlasScale = 0.0f;
  float GlyphCoords[GlyphCount][4] = {};  // left, top, right, bottom as texture coordinates
  DWORD RestoreStateBlock = 0;
  DWORD FontStateBlock = 0;

 protected:
  // True once CreateResetResources has given the font something to draw with.
  bool HasResetResources() const { return VertexBuffer != nullptr && RestoreStateBlock != 0 && FontStateBlock != 0; }
  // The quad loop both font classes share: writes one quad per character into the vertex
  // buffer and draws each full batch of 100 triangles, then the rest. The font's states must
  // already be applied; the caller restores its own afterwards.
  HRESULT DrawGlyphQuads(float x, float y, D3DCOLOR color, const char* text);
  // Deletes the recorded state blocks (if the device is held) and clears both handles.
  void DeleteStateBlocks();
  // Deletes any blocks held, then records the table twice: into RestoreStateBlock, then into
  // FontStateBlock. Both font classes make their pair this way, each from its own table.
  HRESULT RecordStateBlockPair(const FontStateRow* rows, size_t rowCount);
  // The opening of every DrawText: E_FAIL without a device or the per-reset resources, E_POINTER
  // without text; otherwise saves the caller's states, applies the font's, binds the font's vertex
  // format, no pixel shader and the vertex buffer, and answers S_OK.
  HRESULT BeginDrawText(const char* text);
};
