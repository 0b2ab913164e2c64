// CD3DFont's per-reset resources and DrawText, observed on a real device through a forwarding
// device: the draw calls and their vertices, the recorded state blocks, the states in force while
// drawing and afterwards.
#include <gtest/gtest.h>

#include <string>

#include "tests/text/font_device.h"
#include "text/d3d_font.h"

namespace {

using Call = RecordedCall;

// The font's drawing states, as recorded (row 2 is the depth test).
std::vector<RecordedCall> ExpectedFontBlock(DWORD depthTest) {
  // The rows are compared in order, and only row 2 depends on the font's flags. ALPHAREF 8 with
  // GREATEREQUAL drops pixels whose alpha, after the texture is multiplied by the vertex colour,
  // is below 8 of 255.
  return {
      {Call::Texture, 0, 0, 0},
      {Call::Render, 0, D3DRS_ZENABLE, depthTest},
      {Call::Render, 0, D3DRS_ALPHABLENDENABLE, TRUE},
      {Call::Render, 0, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
      {Call::Render, 0, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {Call::Render, 0, D3DRS_ALPHATESTENABLE, TRUE},
      {Call::Render, 0, D3DRS_ALPHAREF, 8},
      {Call::Render, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
      {Call::Render, 0, D3DRS_FILLMODE, D3DFILL_SOLID},
      {Call::Render, 0, D3DRS_CULLMODE, D3DCULL_CCW},
      {Call::Render, 0, D3DRS_STENCILENABLE, FALSE},
      {Call::Render, 0, D3DRS_CLIPPING, TRUE},
      {Call::Render, 0, D3DRS_EDGEANTIALIAS, FALSE},
      {Call::Render, 0, D3DRS_CLIPPLANEENABLE, 0},
      {Call::Render, 0, D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
      {Call::Render, 0, D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
      {Call::Render, 0, D3DRS_FOGENABLE, FALSE},
      {Call::Stage, 0, D3DTSS_COLOROP, D3DTOP_MODULATE},
      {Call::Stage, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
      {Call::Stage, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
      {Call::Stage, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
      {Call::Stage, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
      {Call::Stage, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
      {Call::Stage, 0, D3DTSS_MINFILTER, D3DTEXF_POINT},
      {Call::Stage, 0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
      {Call::Stage, 0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
      {Call::Stage, 0, D3DTSS_TEXCOORDINDEX, 0},
      {Call::Stage, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
      {Call::Stage, 1, D3DTSS_COLOROP, D3DTOP_DISABLE},
      {Call::Stage, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
  };
}

// Caller states different from everything the font sets, so that a state left behind shows.
void SetCallerStates(IDirect3DDevice8* device, IDirect3DBaseTexture8* texture) {
  // The texture may be null. Some tests pass a real one so that the binding on stage 0 can be
  // checked as well.
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHAREF, 200);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_CLIPPING, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
  // Stage 1 is switched on here because the font disables it, and a missing restore would
  // otherwise go unnoticed on a device where it was off already.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// Holds a 48-high font that is ready to draw, and works out cell sizes from the font's own glyph
// table so that the expected positions do not depend on exact font metrics.
class FontDrawTest : public FontDeviceTest {
 protected:
  void SetUp() override {
    FontDeviceTest::SetUp();
    // The base SetUp can fail without ending this one, and Device would then be null.
    if (HasFatalFailure()) return;
    Font = std::make_unique<CD3DFont>("Arial", 48, 0);
    ASSERT_EQ(Font->CreateDeviceResources(Device), S_OK);
    ASSERT_EQ(Font->CreateResetResources(), S_OK);
    // Drops the two blocks recorded just above, so that a test sees only recordings it causes
    // itself.
    Device->Blocks.clear();
  }
  void TearDown() override {
    // The font's resources belong to the device, so they are released before the base class takes
    // the device down.
    Font.reset();
    FontDeviceTest::TearDown();
  }
  // The glyph table starts at the space, so code must be at least 32. An entry holds left, top,
  // right and bottom as fractions of the texture, and dividing by the atlas scale gives the size
  // on screen: a span of 0.0625 in a 512-wide texture is 32 texels, drawn 64 pixels wide at scale
  // 0.5.
  float CellWidth(unsigned code) const {
    const float* c = Font->GlyphCoords[code - 32];
    return (c[2] - c[0]) * static_cast<float>(Font->TextureWidth) / Font->AtlasScale;
  }
  float CellHeight(unsigned code) const {
    const float* c = Font->GlyphCoords[code - 32];
    return (c[3] - c[1]) * static_cast<float>(Font->TextureHeight) / Font->AtlasScale;
  }
  // The quads drawn, in order: the top-left vertex (number 2) of each.
  std::vector<FontVertex> QuadCorners() const {
    std::vector<FontVertex> corners;
    // Quads are gathered across batches, six vertices apiece, so an index into the result is the
    // number of the visible character whatever batch it fell into. Writing the bound as i + 6 <=
    // size() keeps an empty vertex list from wrapping below zero.
    for (const DrawCall& draw : Device->Draws)
      for (size_t i = 0; i + 6 <= draw.vertices.size(); i += 6) corners.push_back(draw.vertices[i + 1]);
    return corners;
  }

  std::unique_ptr<CD3DFont> Font;
};

TEST_F(FontDrawTest, ResetResourcesAreABufferOf300VerticesAndTwoBlocks) {
  D3DVERTEXBUFFER_DESC desc = {};
  ASSERT_EQ(Font->VertexBuffer->GetDesc(&desc), S_OK);
  // 300 vertices of 28 bytes, which is room for 50 characters at six vertices each.
  EXPECT_EQ(desc.Size, 8400u);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
  // A default-pool buffer must be released before the device can be reset, which is why it belongs
  // to the reset resources and not to the device resources.
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  // A token of 0 means that no block is held, as the release test checks.
  EXPECT_NE(Font->RestoreStateBlock, 0u);
  EXPECT_NE(Font->FontStateBlock, 0u);
  EXPECT_NE(Font->RestoreStateBlock, Font->FontStateBlock);
}

TEST_F(FontDrawTest, BothBlocksRecordTheFontStateTable) {
  for (DWORD flags : {DWORD{0}, FontFlagDepthTest}) {
    CD3DFont font("Arial", 12, flags);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    Device->Blocks.clear();
    Device->BlockTextures.clear();
    ASSERT_EQ(font.CreateResetResources(), S_OK);
    ASSERT_EQ(Device->Blocks.size(), 2u);
    const auto expected = ExpectedFontBlock(flags ? D3DZB_TRUE : D3DZB_FALSE);
    // Both blocks must list the same states: a state the font sets but the restore block lacks
    // would not come back after a draw.
    EXPECT_EQ(Device->Blocks[0], expected);
    EXPECT_EQ(Device->Blocks[1], expected);
    for (IDirect3DBaseTexture8* texture : Device->BlockTextures) EXPECT_EQ(texture, font.Texture);

    // Applied, the block puts the font's states in force.
    Real->ApplyStateBlock(font.FontStateBlock);
    const DeviceStates states = DeviceStates::Read(Real);
    EXPECT_EQ(states.Render(D3DRS_ZENABLE), flags ? DWORD{D3DZB_TRUE} : DWORD{D3DZB_FALSE});
    EXPECT_EQ(states.Render(D3DRS_ALPHAREF), 8u);
    EXPECT_EQ(states.Textures[0], font.Texture);
  }
}

TEST_F(FontDrawTest, EmptyTextDrawsNothingAndRestoresTheStates) {
  // With caller states unlike the font's, any font state left behind by the early end of an empty
  // draw would show up as a difference.
  SetCallerStates(Real, nullptr);
  const DeviceStates before = DeviceStates::Read(Real);
  EXPECT_EQ(Font->DrawText(10, 10, 0xFFFFFFFF, "", 0), S_OK);
  EXPECT_TRUE(Device->Draws.empty());
  EXPECT_TRUE(DeviceStates::Differences(before, DeviceStates::Read(Real)).empty());
}

TEST_F(FontDrawTest, FiftyOneCharactersDrawInBatchesOf100And2Triangles) {
  // 51 characters make 102 triangles. The buffer holds 50 quads, so the first draw takes 100
  // triangles and the second the remaining 2, both from vertex 0 because the buffer is filled
  // again from its start. The first batch can still be examined only because RecordingDevice
  // copies the vertices at the time of the draw.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, std::string(51, 'A').c_str(), 0), S_OK);
  ASSERT_EQ(Device->Draws.size(), 2u);
  EXPECT_EQ(Device->Draws[0].type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(Device->Draws[0].start, 0u);
  EXPECT_EQ(Device->Draws[0].count, 100u);
  EXPECT_EQ(Device->Draws[1].start, 0u);
  EXPECT_EQ(Device->Draws[1].count, 2u);
  for (const DrawCall& draw : Device->Draws) {
    // Position with rhw takes 16 bytes, the colour 4 and one pair of texture coordinates 8, 28 in
    // all. 0x144 is the matching vertex format: XYZRHW (0x004), DIFFUSE (0x040) and TEX1 (0x100).
    EXPECT_EQ(draw.stride, 28u);
    EXPECT_EQ(draw.vertexShader, 0x144u);
  }
  // The 51st character continues where the 50th ended.
  const float w = CellWidth('A');
  // Vertex 1 is the top-left corner. The half pixel taken off lines texel centres up with pixel
  // centres, as Direct3D 8 rasterisation needs for unblurred text.
  EXPECT_FLOAT_EQ(Device->Draws[1].vertices[1].x, 50 * w - 0.5f);

  Device->Draws.clear();
  // The boundary case: a full buffer must be drawn once, without an empty draw following it.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, std::string(50, 'A').c_str(), 0), S_OK);
  ASSERT_EQ(Device->Draws.size(), 1u) << "exactly 50 characters fill one batch";
  EXPECT_EQ(Device->Draws[0].count, 100u);
}

TEST_F(FontDrawTest, QuadVerticesFollowTheCellAndTheColour) {
  const D3DCOLOR colour = 0x80FF2040;
  EXPECT_EQ(Font->DrawText(20, 75, colour, "AB", 0), S_OK);
  ASSERT_EQ(Device->Draws.size(), 1u);
  ASSERT_EQ(Device->Draws[0].count, 4u);
  const auto& v = Device->Draws[0].vertices;
  const float* a = Font->GlyphCoords['A' - 32];
  const float wa = CellWidth('A'), ha = CellHeight('A');
  // The corners run bottom left, top left, bottom right, then top right, bottom right, top left.
  // Both triangles are clockwise on screen, so the font's CULLMODE of CCW keeps them; another
  // order could make half of a glyph vanish.
  const struct {
    float x, y, tu, tv;
  } expected[6] = {
      {20 - 0.5f, 75 + ha - 0.5f, a[0], a[3]},      {20 - 0.5f, 75 - 0.5f, a[0], a[1]},
      {20 + wa - 0.5f, 75 + ha - 0.5f, a[2], a[3]}, {20 + wa - 0.5f, 75 - 0.5f, a[2], a[1]},
      {20 + wa - 0.5f, 75 + ha - 0.5f, a[2], a[3]}, {20 - 0.5f, 75 - 0.5f, a[0], a[1]},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i].y) << i;
    // The vertices are already in screen space, so z goes to the depth test as it stands and an
    // rhw of 1 means no perspective.
    EXPECT_EQ(v[i].z, 0.9f);
    EXPECT_EQ(v[i].rhw, 1.0f);
    EXPECT_EQ(v[i].color, colour);
    // Texture coordinates are copied from the glyph table and must match exactly, while positions
    // are computed and get a rounding tolerance.
    EXPECT_EQ(v[i].tu, expected[i].tu) << i;
    EXPECT_EQ(v[i].tv, expected[i].tv) << i;
  }
  // B starts where A's cell ends: edge to edge, no extra spacing.
  EXPECT_FLOAT_EQ(v[7].x, 20 + wa - 0.5f);
  EXPECT_FLOAT_EQ(v[7].y, 75 - 0.5f);
}

TEST_F(FontDrawTest, SpacesAdvanceWithoutVertices) {
  // Text made only of spaces leaves the buffer empty, and then no draw may be issued at all.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "    ", 0), S_OK);
  EXPECT_TRUE(Device->Draws.empty());

  EXPECT_EQ(Font->DrawText(5, 0, 0xFFFFFFFF, "A  B", 0), S_OK);
  const auto corners = QuadCorners();
  ASSERT_EQ(corners.size(), 2u);
  // Only A and B make quads, so corners[1] is B. The two spaces show up purely as distance.
  EXPECT_FLOAT_EQ(corners[1].x, 5 + CellWidth('A') + 2 * CellWidth(' ') - 0.5f);
}

TEST_F(FontDrawTest, LineFeedsStartLinesOneSpaceCellLower) {
  EXPECT_EQ(Font->DrawText(5, 20, 0xFFFFFFFF, "F\nX\nA / Z", 0), S_OK);
  const auto corners = QuadCorners();
  ASSERT_EQ(corners.size(), 5u);  // F, X, A, /, Z
  // The line step equals the drawn height of a space only while the atlas scale is 1; the scaled
  // atlas test further down covers the case where the two differ.
  const float line = CellHeight(' ');
  EXPECT_FLOAT_EQ(corners[0].x, 5 - 0.5f);
  EXPECT_FLOAT_EQ(corners[0].y, 20 - 0.5f);
  // A line feed also takes the pen back to the x given to DrawText, not to 0.
  EXPECT_FLOAT_EQ(corners[1].x, 5 - 0.5f);
  EXPECT_FLOAT_EQ(corners[1].y, 20 + line - 0.5f);
  EXPECT_FLOAT_EQ(corners[2].x, 5 - 0.5f);
  EXPECT_FLOAT_EQ(corners[2].y, 20 + 2 * line - 0.5f);
  EXPECT_FLOAT_EQ(corners[3].x, 5 + CellWidth('A') + CellWidth(' ') - 0.5f);
}

TEST_F(FontDrawTest, ControlAndHighCodesAreSkippedWithoutAdvancing) {
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "AB", 0), S_OK);
  const auto plain = QuadCorners();
  Device->Draws.clear();
  // The codes from 0x80 up are negative where char is signed, so they must be rejected before they
  // are used as an index into the glyph table. The s after \xff is there because it is not a hex
  // digit: a B in that place would be read as part of the escape.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "\tA\r\x01\x1f\x80\xe9\xffsB", 0), S_OK);
  auto skipped = QuadCorners();
  ASSERT_EQ(skipped.size(), 3u);  // A, s, B
  EXPECT_FLOAT_EQ(skipped[0].x, plain[0].x);
  EXPECT_FLOAT_EQ(skipped[1].x, plain[1].x) << "s starts where B would";
}

TEST_F(FontDrawTest, Code127AddsZeroAreaTrianglesAndDoesNotAdvance) {
  // The literal is split because A is a hex digit and would otherwise extend the escape.
  EXPECT_EQ(Font->DrawText(30, 40, 0xFFFFFFFF, "\x7f" "A", 0), S_OK);
  ASSERT_EQ(Device->Draws.size(), 1u);
  // Code 127 is not skipped like the control codes: it still takes up a quad of six vertices, so
  // two characters give four triangles. Its cell has no width or height, which puts all six
  // vertices on the pen position.
  ASSERT_EQ(Device->Draws[0].count, 4u);
  const auto& v = Device->Draws[0].vertices;
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, 30 - 0.5f);
    EXPECT_FLOAT_EQ(v[i].y, 40 - 0.5f);
  }
  EXPECT_FLOAT_EQ(v[7].x, 30 - 0.5f) << "A starts at the pen position";
}

TEST_F(FontDrawTest, FontStatesHoldWhileDrawingAndTheCallersComeBack) {
  IDirect3DTexture8* other = nullptr;
  // A real texture on stage 0 makes the binding's return visible; a null one could not be told
  // from a texture that was merely cleared.
  ASSERT_EQ(Real->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other), S_OK);
  SetCallerStates(Real, other);
  const DeviceStates before = DeviceStates::Read(Real);

  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "Quillmark", 0), S_OK);
  ASSERT_EQ(Device->Draws.size(), 1u);
  const DeviceStates& during = Device->Draws[0].states;
  // The states checked from here on are mostly ones the caller set otherwise, such as ALPHAREF 200
  // against 8, so a match proves that the font's block was applied before the draw.
  EXPECT_EQ(during.Textures[0], Font->Texture);
  EXPECT_EQ(during.Render(D3DRS_ZENABLE), DWORD{D3DZB_FALSE});
  EXPECT_EQ(during.Render(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
  EXPECT_EQ(during.Render(D3DRS_ALPHAREF), 8u);
  EXPECT_EQ(during.Render(D3DRS_CULLMODE), DWORD{D3DCULL_CCW});
  EXPECT_EQ(during.Stage(0, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
  EXPECT_EQ(during.Stage(0, D3DTSS_MINFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(during.Stage(0, D3DTSS_TEXCOORDINDEX), 0u);
  EXPECT_EQ(during.Stage(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});

  const DeviceStates after = DeviceStates::Read(Real);
  EXPECT_TRUE(DeviceStates::Differences(before, after).empty());
  // Differences leaves textures out, so the binding is compared by itself.
  EXPECT_EQ(after.Textures[0], other);
  other->Release();
}

TEST_F(FontDrawTest, FilteredDrawsUseLinearFilteringForThatCallOnly) {
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", DrawFlagFiltered), S_OK);
  // A draw without the flag follows a filtered one to show that the filter does not stick to the
  // font.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);
  // Every bit except the filter flag is set, so a test for a non-zero flags value instead of the
  // single bit would fail here.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", ~DrawFlagFiltered), S_OK);
  ASSERT_EQ(Device->Draws.size(), 3u);
  EXPECT_EQ(Device->Draws[0].states.Stage(0, D3DTSS_MINFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(Device->Draws[0].states.Stage(0, D3DTSS_MAGFILTER), DWORD{D3DTEXF_LINEAR});
  EXPECT_EQ(Device->Draws[1].states.Stage(0, D3DTSS_MINFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(Device->Draws[2].states.Stage(0, D3DTSS_MAGFILTER), DWORD{D3DTEXF_POINT}) << "other bits are ignored";
  // And the filter is the caller's again afterwards (the device default, point).
  DWORD filter = 0;
  Real->GetTextureStageState(0, D3DTSS_MINFILTER, &filter);
  EXPECT_EQ(filter, DWORD{D3DTEXF_POINT});
}

TEST_F(FontDrawTest, DepthTestFlagTurnsTheDepthTestOnWhileDrawing) {
  // The fixture's font was made without the flag, and the depth test is fixed when the blocks are
  // recorded, so a font of its own is needed.
  CD3DFont font("Arial", 12, FontFlagDepthTest);
  ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
  ASSERT_EQ(font.CreateResetResources(), S_OK);
  EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);
  ASSERT_EQ(Device->Draws.size(), 1u);
  EXPECT_EQ(Device->Draws[0].states.Render(D3DRS_ZENABLE), DWORD{D3DZB_TRUE});
}

TEST_F(FontDrawTest, DrawingNeedsTheDeviceAndTheResetResources) {
  CD3DFont noDevice("Arial", 12, 0);
  EXPECT_EQ(noDevice.DrawText(0, 0, 0xFFFFFFFF, "A", 0), E_FAIL);

  CD3DFont noReset("Arial", 12, 0);
  ASSERT_EQ(noReset.CreateDeviceResources(Device), S_OK);
  // A refused draw has to fail before any state is applied, since without the blocks there would
  // be nothing to restore with.
  const DeviceStates before = DeviceStates::Read(Real);
  EXPECT_EQ(noReset.DrawText(0, 0, 0xFFFFFFFF, "A", 0), E_FAIL);
  EXPECT_TRUE(Device->Draws.empty());
  EXPECT_TRUE(DeviceStates::Differences(before, DeviceStates::Read(Real)).empty());

  EXPECT_EQ(Font->ReleaseResetResources(), S_OK);
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), E_FAIL);
  // The missing resources are noticed before the null text, so the result is E_FAIL here and not
  // the E_POINTER that a ready font returns.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, nullptr, 0), E_FAIL);
}

TEST_F(FontDrawTest, NullTextIsRefusedWithoutTouchingTheDevice) {
  const DeviceStates before = DeviceStates::Read(Real);
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, nullptr, 0), E_POINTER);
  EXPECT_TRUE(Device->Draws.empty());
  EXPECT_TRUE(DeviceStates::Differences(before, DeviceStates::Read(Real)).empty());
}

TEST_F(FontDrawTest, ReleaseIsRepeatableAndRecreationDoesNotLeak) {
  EXPECT_EQ(Font->ReleaseResetResources(), S_OK);
  EXPECT_EQ(Font->VertexBuffer, nullptr);
  EXPECT_EQ(Font->RestoreStateBlock, 0u);
  EXPECT_EQ(Font->FontStateBlock, 0u);
  EXPECT_EQ(Font->ReleaseResetResources(), S_OK);

  // Counted after the release, so that creating the resources adds exactly one object, the vertex
  // buffer. The state blocks are only tokens and do not count.
  const int live = qm::seams::LiveObjectCount();
  ASSERT_EQ(Font->CreateResetResources(), S_OK);
  const int withBuffer = qm::seams::LiveObjectCount();
  EXPECT_EQ(withBuffer, live + 1);
  // Creating again must first let go of the buffer already held; otherwise the count would rise by
  // one with each call.
  ASSERT_EQ(Font->CreateResetResources(), S_OK);  // without a release in between
  EXPECT_EQ(qm::seams::LiveObjectCount(), withBuffer);
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);
}

TEST_F(FontDrawTest, AfterReleaseTheDeviceCanBeReset) {
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);  // leaves its buffer on stream 0
  IDirect3DVertexBuffer8* otherBuffer = nullptr;
  // The buffer is in the managed pool, so it can stay alive across the Reset below. Its 280 bytes
  // are ten vertices of 28.
  ASSERT_EQ(Real->CreateVertexBuffer(280, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &otherBuffer), S_OK);
  // The device keeps its own reference to a buffer bound to a stream, so releasing the font's
  // pointer is not enough: it has to be unbound as well, or the default-pool buffer would make
  // Reset fail.
  EXPECT_EQ(Font->ReleaseResetResources(), S_OK);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = BackBufferWidth;
  pp.BackBufferHeight = BackBufferHeight;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = Window;
  pp.Windowed = TRUE;
  EXPECT_EQ(Real->Reset(&pp), S_OK);
  ASSERT_EQ(Font->CreateResetResources(), S_OK);

  // A stream the caller bound to a buffer of its own stays bound.
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);
  // Now stream 0 no longer holds the font's buffer, and the release may clear the stream only when
  // it does.
  Real->SetStreamSource(0, otherBuffer, 28);
  EXPECT_EQ(Font->ReleaseResetResources(), S_OK);
  IDirect3DVertexBuffer8* bound = nullptr;
  UINT stride = 0;
  ASSERT_EQ(Real->GetStreamSource(0, &bound, &stride), S_OK);
  EXPECT_EQ(bound, otherBuffer);
  // GetStreamSource adds a reference to the buffer it returns, which has to be given back.
  if (bound) bound->Release();
  Real->SetStreamSource(0, nullptr, 0);
  otherBuffer->Release();
}

TEST_F(FontDrawTest, FailedVertexBufferIsReturnedAndNothingIsRecorded) {
  // The fixture has already created the resources, so they are dropped first; the zeros checked
  // below then show that the failed call left nothing half made.
  EXPECT_EQ(Font->ReleaseResetResources(), S_OK);
  Device->Blocks.clear();
  qm::seams::FailCreateVertexBuffer(D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(Font->CreateResetResources(), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(Font->VertexBuffer, nullptr);
  EXPECT_EQ(Font->RestoreStateBlock, 0u);
  EXPECT_EQ(Font->FontStateBlock, 0u);
  EXPECT_TRUE(Device->Blocks.empty());
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), E_FAIL);
}

TEST_F(FontDrawTest, ScaledAtlasDrawsFullSizeGlyphsWithUnscaledLineFeeds) {
  // Has to be set before the device resources are created, since that is when the atlas size is
  // chosen. Only the reported limit changes, not the real device.
  Device->MaxTextureWidth = 512;
  CD3DFont font("Arial", 48, 0);
  ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
  ASSERT_EQ(font.CreateResetResources(), S_OK);
  ASSERT_EQ(font.AtlasScale, 0.5f);
  EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "A\nA", 0), S_OK);
  ASSERT_EQ(Device->Draws.size(), 1u);
  const auto& v = Device->Draws[0].vertices;
  const float* a = font.GlyphCoords['A' - 32];
  const float* space = font.GlyphCoords[0];
  // The glyph cells have half the texels at scale 0.5, and dividing by the scale brings the quad
  // back to full size. Vertices 3 and 1 are the top corners, 0 and 1 the left ones.
  EXPECT_FLOAT_EQ(v[3].x - v[1].x, (a[2] - a[0]) * 512 / 0.5f);
  EXPECT_FLOAT_EQ(v[0].y - v[1].y, (a[3] - a[1]) * 512 / 0.5f);
  // The line step is not divided by the scale: a space cell of 28 texels would be drawn 56 pixels
  // high, yet the next line starts only 28 pixels lower. Vertex 7 is the top-left corner of the
  // second A.
  EXPECT_FLOAT_EQ(v[7].y - v[1].y, (space[3] - space[1]) * 512) << "line feed by the atlas's own space height";
}

TEST_F(FontDrawTest, MovingToAnotherDeviceLetsGoOfTheOldDevicesResetResources) {
  HWND otherWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7e58));
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = 64;
  pp.BackBufferHeight = 64;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = otherWindow;
  pp.Windowed = TRUE;
  IDirect3DDevice8* other = nullptr;
  ASSERT_EQ(D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, otherWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                              &pp, &other),
            S_OK);
  // A block of the other device's own, which the font must not delete for its old handles.
  DWORD otherBlock = 0;
  ASSERT_EQ(other->BeginStateBlock(), S_OK);
  other->SetRenderState(D3DRS_ALPHAREF, 77);
  ASSERT_EQ(other->EndStateBlock(&otherBlock), S_OK);

  // The other device is passed without a forwarding wrapper, so draws made on it do not appear in
  // Device->Draws. The old buffer and blocks must be released on the old device before the font
  // switches over.
  ASSERT_EQ(Font->CreateDeviceResources(other), S_OK);
  EXPECT_EQ(Font->VertexBuffer, nullptr);
  EXPECT_EQ(Font->RestoreStateBlock, 0u);
  EXPECT_EQ(Font->FontStateBlock, 0u);
  EXPECT_EQ(other->ApplyStateBlock(otherBlock), S_OK) << "the other device's block is still there";
  // The old device can be reset: nothing of the font stays in its default pool.
  pp.hDeviceWindow = Window;
  pp.BackBufferWidth = BackBufferWidth;
  pp.BackBufferHeight = BackBufferHeight;
  EXPECT_EQ(Real->Reset(&pp), S_OK);

  ASSERT_EQ(Font->CreateResetResources(), S_OK);
  EXPECT_EQ(Font->DrawText(0, 0, 0xFFFFFFFF, "A", 0), S_OK);
  // The font goes first so that the final Release can return 0, which shows that neither the font
  // nor its resources still hold a reference to the other device.
  Font.reset();
  other->DeleteStateBlock(otherBlock);
  EXPECT_EQ(other->Release(), 0u);
}

}  // namespace
