// Lines through the device: LINELIST and LINESTRIP from user memory and through indices,
// untransformed lines cut at the near plane, and the unfilled fill modes (WIREFRAME, POINT) after
// culling.
#include "device_fixture.h"

namespace qm::test {
namespace {

struct PlainVertex {
  float x, y, z;
  DWORD color;
};
constexpr DWORD PlainFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class LineDrawTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(Device->SetVertexShader(FontFvf), D3D_OK);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
  }
  static FontVertex At(float x, float y, DWORD color = 0xFFFFFFFF) { return {x, y, 0.5f, 1.0f, color, 0, 0}; }
  // The drawn pixels of rows y0..y1, columns 0..width-1, as '#' (any colour) and '.'.
  std::vector<std::string> Rows(int y0, int y1, int width) {
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) {
      std::string row;
      for (int x = 0; x < width; ++x) row += Pixel(x, y) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(LineDrawTest, TheCapsNameWhatLinesTake) {
  D3DCAPS8 caps{};
  ASSERT_EQ(Device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.LineCaps, DWORD(D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND |
                                 D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG));
  EXPECT_FALSE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_LINEPATTERNREP);  // LINEPATTERN is not drawn
  EXPECT_FALSE(caps.RasterCaps & D3DPRASTERCAPS_ANTIALIASEDGES);
}

TEST_F(LineDrawTest, AStripSharesItsEnds) {
  ASSERT_EQ(Device->SetRenderState(D3DRS_LASTPIXEL, FALSE), D3D_OK);
  const FontVertex v[3] = {At(1, 1), At(5, 1), At(5, 4)};
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, v, sizeof(FontVertex)), D3D_OK);
  EXPECT_EQ(Rows(0, 4, 7), (std::vector<std::string>{".......", ".#####.", ".....#.", ".....#.", "......."}));
}

TEST_F(LineDrawTest, IndexedListsDrawTheirPairsWithEndPixels) {
  // LASTPIXEL is TRUE by default.
  const FontVertex v[4] = {At(0, 0), At(3, 0), At(0, 2), At(3, 2)};
  const WORD indices[4] = {0, 1, 3, 2};
  ASSERT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v, sizeof(FontVertex)),
            D3D_OK);
  EXPECT_EQ(Rows(0, 2, 5), (std::vector<std::string>{"####.", ".....", "####."}));
}

TEST_F(LineDrawTest, FlatLinesTakeTheFirstColour) {
  ASSERT_EQ(Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
  const FontVertex v[2] = {At(0, 0, 0xFF00FF00), At(4, 0, 0xFFFF0000)};
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(FontVertex)), D3D_OK);
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(Pixel(x, 0), 0x00FF00u) << x;
}

TEST_F(LineDrawTest, UntransformedLinesAreCutAtTheNearPlane) {
  ASSERT_EQ(Device->SetVertexShader(PlainFvf), D3D_OK);
  // Identity transforms: the line runs from behind the near plane (z = -1) to z = 1; the cut at
  // z = 0 is half way, at the viewport's centre column.
  const PlainVertex v[2] = {{-0.9f, 0.0f, -1.0f, 0xFFFFFFFF}, {0.9f, 0.0f, 1.0f, 0xFFFFFFFF}};
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(PlainVertex)), D3D_OK);
  int first = -1, last = -1;
  for (int x = 0; x < 64; ++x) {
    if (Pixel(x, 16)) last = x, first = first < 0 ? x : first;
  }
  EXPECT_EQ(first, 32);
  EXPECT_EQ(last, 61);  // 32 + 0.9 * 32 = 60.8, its end pixel
}

TEST_F(LineDrawTest, WireframeDrawsTheEdgesOfTrianglesThatSurviveCulling) {
  ASSERT_EQ(Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
  // Clockwise on the screen: drawn under the default CULL_CCW, each edge with its end pixel
  // (LASTPIXEL). The second, wound the other way, is culled.
  const FontVertex v[6] = {At(1, 1), At(6, 1), At(1, 6), At(11, 1), At(11, 6), At(16, 1)};
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(FontVertex)), D3D_OK);
  EXPECT_EQ(Rows(0, 6, 18), (std::vector<std::string>{
                                 "..................",
                                 ".######...........",
                                 ".#...#............",
                                 ".#..#.............",
                                 ".#.#..............",
                                 ".##...............",
                                 ".#................",
                             }));
}

TEST_F(LineDrawTest, WireframeThroughTheVertexStageCutsTheEdgesAtTheNearPlane) {
  ASSERT_EQ(Device->SetVertexShader(PlainFvf), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), D3D_OK);
  // Identity transforms on 64 x 32: the corners land on (16, 8), (48, 8) and (16, 24), clockwise.
  PlainVertex v[3] = {{-0.5f, 0.5f, 0.5f, 0xFFFFFFFF}, {0.5f, 0.5f, 0.5f, 0xFFFFFFFF}, {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF}};
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(PlainVertex)), D3D_OK);
  EXPECT_NE(Pixel(30, 8), 0u);   // the top edge
  EXPECT_NE(Pixel(16, 20), 0u);  // the left edge
  EXPECT_EQ(Pixel(22, 12), 0u);  // inside
  // The third corner behind the near plane: its two edges end where they cross it, a third of
  // the way down (y 13.3); the cut itself is no edge of the triangle and is not drawn.
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  v[2].z = -1.0f;
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(PlainVertex)), D3D_OK);
  EXPECT_NE(Pixel(30, 8), 0u);
  EXPECT_NE(Pixel(16, 12), 0u);
  EXPECT_EQ(Pixel(16, 15), 0u);
  EXPECT_EQ(Pixel(26, 13), 0u);
}

TEST_F(LineDrawTest, PointFillDrawsTheCorners) {
  ASSERT_EQ(Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT), D3D_OK);
  const FontVertex v[3] = {At(1, 1), At(6, 1), At(1, 6)};
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(FontVertex)), D3D_OK);
  EXPECT_EQ(Rows(0, 6, 8), (std::vector<std::string>{
                                "........",
                                ".#....#.",
                                "........",
                                "........",
                                "........",
                                "........",
                                ".#......",
                            }));
}

}  // namespace
}  // namespace qm::test
