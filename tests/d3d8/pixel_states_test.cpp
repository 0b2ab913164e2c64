// The pixel states through the device: flat shading, the vertex specular colour (SPECULARENABLE,
// vertex fog), the stencil buffer of a D24S8 depth surface, and the caps that announce them.
#include "device_fixture.h"

#include <cstring>

namespace qm::test {
namespace {

// The members follow the order that LitFvf fixes in memory: position with rhw, then diffuse, then
// specular. They add up to 24 bytes, which is the stride passed as sizeof(LitVertex). A member
// added or moved here without changing the FVF would make the device read colours from the wrong
// bytes.
struct LitVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
};
// XYZRHW marks the positions as already transformed, so x and y are pixels of the target and no
// matrices or lighting come between a test's numbers and the result.
constexpr DWORD LitFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// Each test here runs once per device type in the instantiation at the end, and both types are
// held to the same exact pixel values. Quad opens and closes its own scene, so a test must not
// call it between BeginScene and EndScene.
class PixelStatesTest : public DeviceTest, public ::testing::WithParamInterface<D3DDEVTYPE> {
 protected:
  void SetUp() override {
    // The type has to be chosen before the base SetUp runs, since Device is ready for use as soon
    // as that returns.
    DeviceType = GetParam();
    DeviceTest::SetUp();
    ASSERT_EQ(Device->SetVertexShader(LitFvf), D3D_OK);
    // Stage 0 passes the interpolated diffuse colour through untouched, so an expected pixel can
    // be read straight from the vertex colours. The alpha stage is set the same way.
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  }

  // Pixels (x0..x1-1, y0..y1-1) as two triangles of a list, a strip or a fan, corners in the
  // order top-left, top-right, bottom-left, bottom-right, each with its own colours.
  void Quad(D3DPRIMITIVETYPE type, float x0, float y0, float x1, float y1, const DWORD (&diffuse)[4],
            DWORD specular = 0xFF000000) {
    // Direct3D 8 puts pixel centres at whole coordinates, so the corners move back by half a
    // pixel. Quad(0, 0, 8, 8) spans -0.5 to 7.5 and covers the centres 0 to 7, with no centre
    // lying on an outer edge.
    const LitVertex c[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, diffuse[0], specular},
                            {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, diffuse[1], specular},
                            {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, diffuse[2], specular},
                            {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, diffuse[3], specular}};
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    if (type == D3DPT_TRIANGLELIST) {
      // The second triangle begins at c[3], not at a shared corner, so flat shading gives each
      // half a colour of its own. Both halves run clockwise.
      const LitVertex v[6] = {c[0], c[1], c[2], c[3], c[2], c[1]};
      ASSERT_EQ(Device->DrawPrimitiveUP(type, 2, v, sizeof(LitVertex)), D3D_OK);
    } else if (type == D3DPT_TRIANGLESTRIP) {
      ASSERT_EQ(Device->DrawPrimitiveUP(type, 2, c, sizeof(LitVertex)), D3D_OK);
    } else {
      // The fan turns around the top right corner, giving c1 c3 c2 and then c1 c2 c0. That cuts
      // the quad along the same diagonal as the list and the strip, so one pair of test areas
      // serves all three types.
      const LitVertex v[4] = {c[1], c[3], c[2], c[0]};
      ASSERT_EQ(Device->DrawPrimitiveUP(type, 2, v, sizeof(LitVertex)), D3D_OK);
    }
    ASSERT_EQ(Device->EndScene(), D3D_OK);
  }
  // One colour on all corners. The default specular has black colour, which adds nothing, and
  // alpha 255, which as a fog factor means no fog.
  void Quad(float x0, float y0, float x1, float y1, DWORD diffuse, DWORD specular = 0xFF000000) {
    const DWORD d[4] = {diffuse, diffuse, diffuse, diffuse};
    Quad(D3DPT_TRIANGLELIST, x0, y0, x1, y1, d, specular);
  }
};

TEST_P(PixelStatesTest, FlatShadingTakesEachTrianglesFirstVertex) {
  // Top left red, top right green, bottom left blue, bottom right white.
  const DWORD colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  ASSERT_EQ(Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
  struct Case {
    D3DPRIMITIVETYPE Type;
    uint32_t UpperLeft, LowerRight;  // the triangles above and below the diagonal
  } cases[] = {
      {D3DPT_TRIANGLELIST, 0xFF0000, 0xFFFFFF},   // vertices 0 and 3 of the list
      {D3DPT_TRIANGLESTRIP, 0xFF0000, 0x00FF00},  // strip vertices 0 and 1
      {D3DPT_TRIANGLEFAN, 0x0000FF, 0xFFFFFF},    // fan vertices 2 and 1 (around the top right)
  };
  // The target is not cleared between cases, as each quad covers the whole 8 x 8 block of the one
  // before. The diagonal is x + y = 7, so (1, 0) and (0, 1) lie well above it and (7, 7) and (6,
  // 7) well below.
  for (const Case& c : cases) {
    Quad(c.Type, 0, 0, 8, 8, colors);
    EXPECT_EQ(Pixel(1, 0), c.UpperLeft) << c.Type;
    EXPECT_EQ(Pixel(0, 1), c.UpperLeft) << c.Type;
    EXPECT_EQ(Pixel(7, 7), c.LowerRight) << c.Type;
    EXPECT_EQ(Pixel(6, 7), c.LowerRight) << c.Type;
  }
  // GOURAUD blends the corners.
  ASSERT_EQ(Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD), D3D_OK);
  // Pixel (3, 3) is 3.5 / 8 = 0.4375 of the way along both axes, so red keeps a weight of only 1 -
  // 0.4375 - 0.4375 = 0.125 and pure red would mean the quad was still flat.
  Quad(D3DPT_TRIANGLELIST, 0, 0, 8, 8, colors);
  EXPECT_NE(Pixel(3, 3), 0xFF0000u);
}

TEST_P(PixelStatesTest, TheVertexSpecularColourAddsAndFogs) {
  Quad(0, 0, 4, 4, 0xFF204060, 0x40102030);
  EXPECT_EQ(Pixel(1, 1), 0x204060u) << "SPECULARENABLE off";
  ASSERT_EQ(Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE), D3D_OK);
  // The sum is taken per channel: 20 + 10 = 30, 40 + 20 = 60, 60 + 30 = 90 in hex. The specular
  // alpha of 0x40 takes no part in it.
  Quad(0, 0, 4, 4, 0xFF204060, 0x40102030);
  EXPECT_EQ(Pixel(1, 1), 0x306090u) << "added";
  ASSERT_EQ(Device->SetRenderState(D3DRS_SPECULARENABLE, FALSE), D3D_OK);
  // Vertex fog: factor 64 from the specular alpha, fog colour white:
  // r P(32, 64) + P(255, 191) = 8 + 191 = 199
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF), D3D_OK);
  Quad(0, 0, 4, 4, 0xFF204060, 0x40102030);
  // Green is P(64, 64) + 191 = 16 + 191 = 207 and blue P(96, 64) + 191 = 24 + 191 = 215, which
  // with red's 199 makes C7 CF D7.
  EXPECT_EQ(Pixel(1, 1), 0xC7CFD7u);
  // A vertex without specular colour is not fogged.
  const FontVertex plain[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFF204060, 0, 0},
                               {7.5f, -0.5f, 0.5f, 1, 0xFF204060, 0, 0},
                               {-0.5f, 7.5f, 0.5f, 1, 0xFF204060, 0, 0}};
  // Fog stays enabled here; only the vertex format changes. The pixel still holds the fogged
  // colour from the last quad, so reading 0x204060 shows that this triangle was drawn and left
  // unfogged.
  ASSERT_EQ(Device->SetVertexShader(FontFvf), D3D_OK);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, plain, sizeof(FontVertex)), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  EXPECT_EQ(Pixel(1, 1), 0x204060u);
}

TEST_P(PixelStatesTest, StencilMasksASecondDraw) {
  D3DPRESENT_PARAMETERS pp = WindowedParams(Window);
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  // Reset puts the states back to their defaults, so the shader, stage and cull settings made in
  // SetUp have to be made again before drawing.
  ASSERT_EQ(Device->Reset(&pp), D3D_OK);
  ASSERT_EQ(Device->SetVertexShader(LitFvf), D3D_OK);
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
  // The first draw marks its pixels with 1 and writes no colour.
  ASSERT_EQ(Device->SetRenderState(D3DRS_STENCILENABLE, TRUE), D3D_OK);
  // The stencil function is still at its default, ALWAYS, so each covered pixel passes and takes
  // the reference value.
  ASSERT_EQ(Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_STENCILREF, 1), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0), D3D_OK);
  // Marks pixels 2 to 5 in both directions. The draw also writes depth 0.5, and the second quad at
  // the same depth still passes because the default depth test is LESSEQUAL.
  Quad(2, 2, 6, 6, 0xFFFF0000);
  EXPECT_EQ(Pixel(3, 3), 0x000000u);
  // The second covers more but is drawn only where the stencil holds 1.
  ASSERT_EQ(Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), D3D_OK);
  // The reference is still 1, so EQUAL accepts just the marked pixels.
  ASSERT_EQ(Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP), D3D_OK);
  Quad(0, 0, 8, 8, 0xFF00FF00);
  EXPECT_EQ(Pixel(3, 3), 0x00FF00u);
  // (5, 5) is the last marked pixel and (6, 3) the first column past the mark, so a mask one pixel
  // too large or too small would fail.
  EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
  EXPECT_EQ(Pixel(1, 1), 0x000000u);
  EXPECT_EQ(Pixel(6, 3), 0x000000u);
}

TEST_P(PixelStatesTest, WrapTakesTheShorterWayAcrossTheSeam) {
  // Texels red, green, blue, white; u runs from 0.875 at the left to 0.125 at the right.
  IDirect3DTexture8* texture = nullptr;
  // With four texels in one row, each covers a quarter of u: red up to 0.25, green to 0.5, blue to
  // 0.75, white to 1. A single row also means the copy below need not step by the pitch.
  ASSERT_EQ(Device->CreateTexture(4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  std::memcpy(lr.pBits, texels, sizeof(texels));
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  ASSERT_EQ(Device->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
  ASSERT_EQ(Device->SetVertexShader(FontFvf), D3D_OK);
  const FontVertex tl{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0.875f, 0.5f}, tr{7.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0.125f, 0.5f};
  const FontVertex bl{-0.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0.875f, 0.5f}, br{7.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0.125f, 0.5f};
  // The upper triangle starts at tl and the lower at br, which is why the wrapped ranges noted
  // below differ by exactly 1 and still name the same texels.
  const FontVertex v[6] = {tl, tr, bl, br, bl, tr};
  // An ASSERT inside the lambda returns from the lambda alone, so after a failed draw the pixel
  // checks still run.
  auto draw = [&] {
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(FontVertex)), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
  };
  // Without wrapping, pixel 3 samples u 0.547 (blue), pixel 5 u 0.359 and pixel 4 (in the lower
  // triangle) u 0.453 (both green).
  draw();
  EXPECT_EQ(Pixel(3, 1), 0x0000FFu);
  EXPECT_EQ(Pixel(5, 1), 0x00FF00u);
  EXPECT_EQ(Pixel(4, 6), 0x00FF00u);
  // WRAP0 U: u runs on from 0.875 through 1 to 1.125: pixel 3 0.984 (white), pixel 5 1.047 (red);
  // the lower triangle runs from -0.125 to 0.125: pixel 4 0.016 (red).
  ASSERT_EQ(Device->SetRenderState(D3DRS_WRAP0, D3DWRAP_U), D3D_OK);
  draw();
  EXPECT_EQ(Pixel(3, 1), 0xFFFFFFu);
  EXPECT_EQ(Pixel(5, 1), 0xFF0000u);
  EXPECT_EQ(Pixel(4, 6), 0xFF0000u);
  // WRAP0 V alone leaves u as it was.
  ASSERT_EQ(Device->SetRenderState(D3DRS_WRAP0, D3DWRAP_V), D3D_OK);
  draw();
  EXPECT_EQ(Pixel(3, 1), 0x0000FFu);
  // The device holds a reference to a bound texture, so it is unbound before the test gives up its
  // own.
  ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);
  texture->Release();
}

TEST_P(PixelStatesTest, ValidateDeviceNamesWhatIsNotDrawn) {
  // Each row changes one state of one stage and names the answer expected while it is set.
  struct Case {
    const char* Name;
    DWORD Stage;
    D3DTEXTURESTAGESTATETYPE State;
    DWORD Value;
    HRESULT Expected;
  } cases[] = {
      {"LERP", 0, D3DTSS_COLOROP, D3DTOP_LERP, D3D_OK},
      {"TEMP as the result", 0, D3DTSS_RESULTARG, D3DTA_TEMP, D3D_OK},
      {"bump mapping", 0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"an unknown colour op", 0, D3DTSS_COLOROP, 40, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"a colour-with-alpha op as the alpha op", 0, D3DTSS_ALPHAOP, D3DTOP_MODULATEALPHA_ADDCOLOR,
       D3DERR_UNSUPPORTEDALPHAOPERATION},
      {"an unknown argument", 0, D3DTSS_COLORARG2, 7, D3DERR_UNSUPPORTEDCOLORARG},
      {"an unknown alpha argument", 0, D3DTSS_ALPHAARG0, 0x40, D3DERR_UNSUPPORTEDALPHAARG},
      {"a stage after the chain ends", 2, D3DTSS_COLORARG1, 7, D3D_OK},
  };
  for (const Case& c : cases) {
    DWORD before = 0;
    // The old value is put back at the end of the pass, so a bad setting from one row cannot
    // decide the answer of the next. The last row relies on this: stage 1 is disabled by default,
    // and the unknown argument in stage 2 is therefore not reached.
    ASSERT_EQ(Device->GetTextureStageState(c.Stage, c.State, &before), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(c.Stage, c.State, c.Value), D3D_OK);
    // A start value that is neither 0 nor 1 shows that ValidateDevice wrote the count itself, on
    // failure too.
    DWORD passes = 7;
    EXPECT_EQ(Device->ValidateDevice(&passes), c.Expected) << c.Name;
    EXPECT_EQ(passes, c.Expected == D3D_OK ? 1u : 0u) << c.Name;
    ASSERT_EQ(Device->SetTextureStageState(c.Stage, c.State, before), D3D_OK);
  }
  EXPECT_EQ(Device->ValidateDevice(nullptr), D3DERR_INVALIDCALL);
}

TEST_P(PixelStatesTest, CapsAnnounceThePixelStates) {
  D3DCAPS8 caps;
  ASSERT_EQ(Device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
  for (DWORD op : {D3DTEXOPCAPS_ADDSIGNED, D3DTEXOPCAPS_SUBTRACT, D3DTEXOPCAPS_ADDSMOOTH,
                   D3DTEXOPCAPS_BLENDTEXTUREALPHA, D3DTEXOPCAPS_PREMODULATE, D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR,
                   D3DTEXOPCAPS_MULTIPLYADD, D3DTEXOPCAPS_LERP}) {
    EXPECT_TRUE(caps.TextureOpCaps & op) << std::hex << op;
  }
  // Matches the table in the test above, where bump mapping is refused as a colour operation; the
  // caps and ValidateDevice have to agree.
  EXPECT_FALSE(caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP);
  EXPECT_EQ(caps.StencilCaps, DWORD(0xFF));  // all eight operations
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_ZBIAS);
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_FOGTABLE);
  EXPECT_TRUE(caps.DestBlendCaps & D3DPBLENDCAPS_SRCALPHASAT);
}

INSTANTIATE_TEST_SUITE_P(Devices, PixelStatesTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL));

}  // namespace
}  // namespace qm::test
