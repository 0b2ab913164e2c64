// CD3DFont: DrawText and the quad loop it shares with the Dot3 font.
#include "text/d3d_font.h"

namespace {

constexpr float GlyphDepth = 0.9f;
constexpr UINT VertexBytes = CD3DFont::VertexBufferVertices * sizeof(FontVertex);

HRESULT LockForBatch(IDirect3DVertexBuffer8* buffer, FontVertex** vertices) {
  BYTE* data = nullptr;
  HRESULT hr = buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
  if (FAILED(hr) || !data) {
    *vertices = nullptr;
    return FAILED(hr) ? hr : E_FAIL;
  }
  *vertices = reinterpret_cast<FontVertex*>(data);
  return S_OK;
}

}  // namespace

HRESULT CD3DFont::DrawText(float x, float y, D3DCOLOR color, const char* text, DWORD flags) {
  HRESULT hr = BeginDrawText(text);
  if (FAILED(hr)) return hr;

  if (flags & DrawFlagFiltered) {
    Device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    Device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  }

  hr = DrawGlyphQuads(x, y, color, text);

  Device->ApplyStateBlock(RestoreStateBlock);
  return hr;
}

HRESULT CD3DFont::BeginDrawText(const char* text) {
  if (!Device) return E_FAIL;
  // Never done by the owner; refused rather than drawn with whatever states the device holds.
  if (!HasResetResources()) return E_FAIL;
  if (!text) return E_POINTER;

  Device->CaptureStateBlock(RestoreStateBlock);
  Device->ApplyStateBlock(FontStateBlock);
  Device->SetVertexShader(FontVertexFvf);
  Device->SetPixelShader(0);
  Device->SetStreamSource(0, VertexBuffer, sizeof(FontVertex));
  return S_OK;
}

HRESULT CD3DFont::DrawGlyphQuads(float x, float y, D3DCOLOR color, const char* text) {
  static_assert(VertexBytes == 8400);
  const float sx = x;
  // The line advance is the space cell's height in atlas texels; it is deliberately not divided
  // by AtlasScale, unlike the glyphs themselves.
  const float lineHeight = (GlyphCoords[0][3] - GlyphCoords[0][1]) * static_cast<float>(TextureHeight);
  const float width = static_cast<float>(TextureWidth);
  const float height = static_cast<float>(TextureHeight);

  FontVertex* vertices = nullptr;
  HRESULT hr = LockForBatch(VertexBuffer, &vertices);
  if (FAILED(hr)) return hr;
  FontVertex* out = vertices;
  UINT triangles = 0;

  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned k = *p;
    if (k == '\n') {
      x = sx;
      y += lineHeight;
    }
    // Control codes have no cell; codes 128 to 255 have no entry in the atlas. Neither advances.
    if (k < FirstGlyph || k >= FirstGlyph + GlyphCount) continue;

    const float* cell = GlyphCoords[k - FirstGlyph];
    const float l = cell[0], t = cell[1], r = cell[2], b = cell[3];
    const float w = (r - l) * width / AtlasScale;
    const float h = (b - t) * height / AtlasScale;

    if (k != ' ') {
      // The -0.5 puts texel centres on pixel centres, so point-sampled glyphs map one to one.
      const float left = x - 0.5f, top = y - 0.5f, right = x + w - 0.5f, bottom = y + h - 0.5f;
      *out++ = MakeFontVertex({left, bottom, GlyphDepth, 1.0f}, color, l, b);
      *out++ = MakeFontVertex({left, top, GlyphDepth, 1.0f}, color, l, t);
      *out++ = MakeFontVertex({right, bottom, GlyphDepth, 1.0f}, color, r, b);
      *out++ = MakeFontVertex({right, top, GlyphDepth, 1.0f}, color, r, t);
      *out++ = MakeFontVertex({right, bottom, GlyphDepth, 1.0f}, color, r, b);
      *out++ = MakeFontVertex({left, top, GlyphDepth, 1.0f}, color, l, t);
      triangles += 2;

      if (3 * triangles > VertexBufferVertices - 6) {
        VertexBuffer->Unlock();
        Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
        triangles = 0;
        hr = LockForBatch(VertexBuffer, &vertices);
        if (FAILED(hr)) return hr;
        out = vertices;
      }
    }
    x += w;
  }

  VertexBuffer->Unlock();
  if (triangles > 0) Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  return S_OK;
}
