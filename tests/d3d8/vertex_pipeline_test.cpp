// The vertex stage through the device: vertex formats, transforms and the viewport, lighting
// (read back with ProcessVertices), clipping at the near, far and user planes, indexed drawing.
#include "device_fixture.h"

#include "platform/d3d8/fvf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <bit>
#include <vector>

namespace qm::test {
namespace {

// Each test sets device state, sends a few hand-made vertices through the fixed-function vertex
// stage and compares the result with values worked out by hand. Results come back in one of two
// ways: ProcessVertices writes a vertex into a buffer that is then locked and copied out, or a
// draw is rasterized and single pixels are read. The vertex structs are copied or passed as raw
// memory, so their field order has to match the FVF code used with them. The expected screen
// positions rest on a 64 x 32 target, where clip x maps to 32 + 32 x and clip y to 16 - 16 y. The
// format and caps tests draw nothing and check the decoder and the reported limits directly.
struct ColorVertex {
  float x, y, z;
  DWORD color;
};
constexpr DWORD ColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// An FVF code fixes the order of the parts: position, normal, diffuse, specular. Reordering these
// fields would still compile, but the device would read the normal or the colours from the wrong
// bytes.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  DWORD diffuse, specular;
};
constexpr DWORD LitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// What ProcessVertices writes for LitVertex sources.
struct ScreenVertex {
  float x, y, z, rhw;
  DWORD diffuse, specular;
};
// Pre-transformed format: x, y and z are already in viewport units and rhw holds 1/w. As the
// destination format of ProcessVertices it has to describe ScreenVertex byte for byte, because
// Process copies the buffer straight into that struct.
constexpr DWORD ScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// The empty braces zero all sixteen elements first, so only the diagonal needs setting. Tests
// start from this and change single elements; vectors are rows, so _41 and _42 are the translation
// in x and y.
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

class VertexPipelineTest : public DeviceTest {
 protected:
  // Stage 0 passes on its second argument, the diffuse colour, so the pixels show the vertex
  // colours and no texture is needed. Culling is off so that the winding of a test's triangles
  // does not matter; the culling test sets the mode itself.
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  }

  // Draws the full-target quad from (x0, y0) to (x1, y1) in clip space with identity
  // transforms, z and colour given per corner (left, right).
  void DrawQuad(float zLeft, float zRight, DWORD left, DWORD right) {
    // Strip order is top-left, top-right, bottom-left, bottom-right, which gives two triangles
    // that share the diagonal. Both left corners have the same z and colour, as do both right
    // ones, so values change along x only and a single row of pixels is enough to check them.
    const ColorVertex v[4] = {{-1, 1, zLeft, left}, {1, 1, zRight, right}, {-1, -1, zLeft, left},
                              {1, -1, zRight, right}};
    ASSERT_EQ(Device->SetVertexShader(ColorFvf), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    // Clearing on each call lets a test call DrawQuad repeatedly and read black wherever the
    // latest quad did not reach. An ASSERT that fails in here leaves DrawQuad only, and the
    // calling test goes on.
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
  }

  // Runs the vertex stage on one lit vertex and returns what it made of it.
  ScreenVertex Process(const LitVertex& source) {
    IDirect3DVertexBuffer8* in = nullptr;
    IDirect3DVertexBuffer8* out = nullptr;
    EXPECT_EQ(Device->CreateVertexBuffer(sizeof(LitVertex), 0, LitFvf, D3DPOOL_MANAGED, &in), D3D_OK);
    EXPECT_EQ(Device->CreateVertexBuffer(sizeof(ScreenVertex), 0, ScreenFvf, D3DPOOL_MANAGED, &out), D3D_OK);
    BYTE* p = nullptr;
    EXPECT_EQ(in->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, &source, sizeof(source));
    in->Unlock();
    // Passing an FVF code instead of a shader handle selects the fixed-function stage and tells it
    // how to read stream 0. It has to agree with the format and the stride of the source buffer.
    EXPECT_EQ(Device->SetVertexShader(LitFvf), D3D_OK);
    EXPECT_EQ(Device->SetStreamSource(0, in, sizeof(LitVertex)), D3D_OK);
    // One vertex is read from index 0 of the stream and written to index 0 of the destination. The
    // output is fetched by locking the buffer, so no scene and no rasterization are involved.
    EXPECT_EQ(Device->ProcessVertices(0, 0, 1, out, 0), D3D_OK);
    ScreenVertex result{};
    EXPECT_EQ(out->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    std::memcpy(&result, p, sizeof(result));
    out->Unlock();
    // The stream is unbound before the buffer is released, so the device does not go on using a
    // source that belongs to this call.
    Device->SetStreamSource(0, nullptr, 0);
    in->Release();
    out->Release();
    return result;
  }
};

TEST(VertexFormatTest, EveryPartLiesWhereTheFormatSaysAndUnsoundFormatsAreRefused) {
  // Offsets and Size are in bytes, LastSetFloats counts floats, and -1 stands for a part the
  // format lacks. Unsound rows give just the code and the flag; their remaining members are zero
  // and are not compared.
  struct Case {
    DWORD Fvf;
    bool Sound;
    UINT Size;
    int Normal, PointSize, Diffuse, Specular, Sets, LastSetOffset, LastSetFloats;
  };
  // In the third row the position and three betas take 24 bytes, the normal runs to 36, the point
  // size to 40 and the specular to 44. Set 0 has the default two floats and ends at 52, where set
  // 1 starts with three floats, giving 64 in all. The fourth row mixes sizes: 32 bytes of position
  // and betas, 16 for set 0, six default sets of 8, and 4 for set 7.
  const Case cases[] = {
      {D3DFVF_XYZ, true, 12, -1, -1, -1, -1, 0, -1, 0},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, 36, 12, -1, 24, -1, 1, 28, 2},
      {D3DFVF_XYZB3 | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_SPECULAR | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1),
       true, 64, 24, 36, -1, 40, 2, 52, 3},
      {static_cast<DWORD>(D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_TEX8 | D3DFVF_TEXCOORDSIZE1(7) | D3DFVF_TEXCOORDSIZE4(0)),
       true, 32 + 16 + 6 * 8 + 4, -1, -1, -1, -1, 8, 32 + 16 + 6 * 8, 1},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, true, 24, -1, -1, 16, 20, 0, -1, 0},
      {D3DFVF_XYZRHW | D3DFVF_NORMAL, false},
      {D3DFVF_XYZ | D3DFVF_LASTBETA_UBYTE4, false},
      {D3DFVF_NORMAL | D3DFVF_DIFFUSE, false},
      {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(1), false},
      {D3DFVF_XYZ | 0x900, false},
  };
  for (const Case& c : cases) {
    qm::d3d8::FvfLayout l{};
    ASSERT_EQ(qm::d3d8::DecodeFvf(c.Fvf, &l), c.Sound) << std::hex << c.Fvf;
    // A refused format has no layout to compare, so only the return value counts for it.
    if (!c.Sound) continue;
    EXPECT_EQ(l.Size, c.Size) << std::hex << c.Fvf;
    EXPECT_EQ(l.NormalOffset, c.Normal) << std::hex << c.Fvf;
    EXPECT_EQ(l.PointSizeOffset, c.PointSize) << std::hex << c.Fvf;
    EXPECT_EQ(l.DiffuseOffset, c.Diffuse) << std::hex << c.Fvf;
    EXPECT_EQ(l.SpecularOffset, c.Specular) << std::hex << c.Fvf;
    EXPECT_EQ(l.TexCoordSets, c.Sets) << std::hex << c.Fvf;
    if (c.Sets > 0) {
      // Checking the last set also covers the sizes of the earlier ones, since its offset is the
      // sum of everything before it.
      EXPECT_EQ(l.TexCoordOffset[c.Sets - 1], c.LastSetOffset) << std::hex << c.Fvf;
      EXPECT_EQ(l.TexCoordSize[c.Sets - 1], c.LastSetFloats) << std::hex << c.Fvf;
    }
  }
}

TEST_F(VertexPipelineTest, TheViewportMapsClipSpaceToItsPixelsAndDepthRange) {
  // The members are X, Y, Width, Height, MinZ and MaxZ. A clip position (x, y, z) with w = 1 lands
  // at 8 + 16 (1 + x), 4 + 8 (1 - y) and 0.25 + 0.5 z. The corner (1, -1, 1) therefore gives 40,
  // 20 and 0.75.
  const D3DVIEWPORT8 viewport{8, 4, 32, 16, 0.25f, 0.75f};
  ASSERT_EQ(Device->SetViewport(&viewport), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  struct Case {
    float X, Y, Z;
    float Sx, Sy, Sz;
  };
  // The centre and two opposite corners fix both the offset and the scale on each axis, and show
  // that y is flipped: clip y = 1 is the top row, 4.
  const Case cases[] = {
      {0, 0, 0.5f, 24, 12, 0.5f},
      {-1, 1, 0, 8, 4, 0.25f},
      {1, -1, 1, 40, 20, 0.75f},
  };
  for (const Case& c : cases) {
    // With lighting off the normal has no effect and the diffuse colour should come out unchanged,
    // which is checked below along with the position.
    const ScreenVertex s = Process({c.X, c.Y, c.Z, 0, 0, 1, 0xFF102030, 0});
    EXPECT_FLOAT_EQ(s.x, c.Sx);
    EXPECT_FLOAT_EQ(s.y, c.Sy);
    EXPECT_FLOAT_EQ(s.z, c.Sz);
    EXPECT_FLOAT_EQ(s.rhw, 1.0f);
    EXPECT_EQ(s.diffuse, 0xFF102030u);
  }
}

TEST_F(VertexPipelineTest, WorldViewAndProjectionApplyInThatOrder) {
  // The three matrices are chosen so that order matters. Halving x before the move would give 0.5
  // + 1 = 1.5 instead of (1 + 1) / 2 = 1, and the screen x would differ.
  D3DMATRIX world = Identity(), view = Identity(), projection = Identity();
  world._41 = 1.0f;    // move right by one
  view._11 = 0.5f;     // then halve x
  projection._34 = 1;  // w = z
  projection._44 = 0;
  ASSERT_EQ(Device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  ASSERT_EQ(Device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
  ASSERT_EQ(Device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  // (1, 0, 2): world (2, 0, 2), view (1, 0, 2), clip (1, 0, 2, 2): x/w = 0.5, rhw 0.5.
  const ScreenVertex s = Process({1, 0, 2, 0, 0, 1, 0, 0});
  // On the 64-pixel-wide target x/w = 0.5 becomes 32 + 32 * 0.5 = 48. Clip y is 0, so the vertex
  // stays on the middle row, 16.
  EXPECT_FLOAT_EQ(s.x, 48.0f);
  EXPECT_FLOAT_EQ(s.y, 16.0f);
  EXPECT_FLOAT_EQ(s.rhw, 0.5f);
  // MultiplyTransform puts the given matrix first.
  D3DMATRIX scale = Identity();
  scale._11 = 2.0f;
  ASSERT_EQ(Device->MultiplyTransform(D3DTS_WORLD, &scale), D3D_OK);
  D3DMATRIX read{};
  ASSERT_EQ(Device->GetTransform(D3DTS_WORLD, &read), D3D_OK);
  EXPECT_FLOAT_EQ(read._11, 2.0f);
  // The translation tells the two orders apart. Scale times world leaves _41 at 1, whereas world
  // times scale would have doubled it to 2.
  EXPECT_FLOAT_EQ(read._41, 1.0f);
}

// Lit colours against the published equation worked by hand: one light and the material, the
// vertex at the origin facing -z, the camera at the origin looking along +z.
TEST_F(VertexPipelineTest, LightsFollowTheLightingEquation) {
  // Diffuse and SpecularOut are the complete expected ARGB outputs, alpha included. Name labels a
  // failure and also picks out the one case that is compared with a tolerance.
  struct Case {
    const char* Name;
    D3DLIGHT8 Light;
    DWORD Ambient;
    bool Specular;
    DWORD Diffuse, SpecularOut;
  };
  // The direction is where the light travels, so (0, 0, 1) strikes the vertex, whose normal is -z,
  // head on. It need not have unit length: (0, sqrt 3, 1) has length 2, and the cosine of 0.5
  // comes out only if the device normalizes it.
  auto directional = [](float x, float y, float z) {
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 1};
    l.Direction = {x, y, z};
    return l;
  };
  // The light sits on the z axis, so N . L is 1 for a negative z and the distance is simply |z|.
  // That leaves range and attenuation as the only things that dim it. The specular colour counts
  // only in the case that enables specular.
  auto point = [](float z, float range, float a0, float a1) {
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_POINT;
    l.Diffuse = {1, 1, 1, 1};
    l.Specular = {1, 1, 1, 1};
    l.Position = {0, 0, z};
    l.Range = range;
    l.Attenuation0 = a0;
    l.Attenuation1 = a1;
    return l;
  };
  // The light is one unit in front of the vertex, so N . L and the attenuation are both 1 and just
  // the cone factor varies. The axis (dx, 0, 1) points at the vertex for dx = 0 and 45 degrees
  // away from it for dx = 1. Theta and phi are whole cone angles in radians, so each is halved
  // before its cosine is taken.
  auto spot = [](float dx, float theta, float phi) {
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_SPOT;
    l.Diffuse = {1, 1, 1, 1};
    l.Position = {0, 0, -1};
    l.Direction = {dx, 0, 1};
    l.Range = 10;
    l.Attenuation0 = 1;
    l.Theta = theta;
    l.Phi = phi;
    l.Falloff = 1;
    return l;
  };
  // Black diffuse removes the direct term, so any colour in the result comes from the light's
  // ambient colour times the material's: 1 * 0.5, or 0x80 after rounding.
  D3DLIGHT8 ambientOnly = point(-1, 10, 1, 0);
  ambientOnly.Diffuse = {0, 0, 0, 0};
  ambientOnly.Ambient = {1, 1, 1, 1};
  // Channels are rounded to the nearest level: 0.5 * 255 = 127.5 gives 0x80, 0.25 gives 0x40 and
  // 0.125 gives 0x20. In the falloff case the factor is (0.7071 - 0.5) / (0.9659 - 0.5) = 0.4445,
  // which makes red 113.
  const Case cases[] = {
      // Material diffuse (1, 0.5, 0.25); N . L = 1.
      {"head-on directional", directional(0, 0, 1), 0, false, 0xFFFF8040, 0xFF000000},
      // N . L = cos 60 degrees = 0.5.
      {"slanted directional", directional(0, std::sqrt(3.0f), 1), 0, false, 0xFF804020, 0xFF000000},
      {"directional from behind", directional(0, 0, -1), 0, false, 0xFF000000, 0xFF000000},
      // Global ambient 0x404040 times material ambient (0.5, 0.5, 0.5).
      {"global ambient only", directional(0, 0, -1), 0x00404040, false, 0xFF202020, 0xFF000000},
      // d = 2, attenuation 1 / (1 + 0.5 d) = 0.5.
      {"attenuated point", point(-2, 10, 1, 0.5f), 0, false, 0xFF804020, 0xFF000000},
      {"point out of range", point(-2, 1.5f, 1, 0), 0, false, 0xFF000000, 0xFF000000},
      // Specular: H = norm((0, 0, -1) + (0, 0, -1)) = N, power 4: 1, times material specular.
      {"point with specular", point(-2, 10, 1, 0), 0, true, 0xFFFF8040, 0xFF80FF40},
      // A light's ambient reaches the material ambient, scaled by attenuation (1 here).
      {"light ambient", ambientOnly, 0, false, 0xFF808080, 0xFF000000},
      {"inside a spot's cone", spot(0, 0.5f, 1.0f), 0, false, 0xFFFF8040, 0xFF000000},
      // Axis 45 degrees off: outside a cone of 60 degrees in all.
      {"outside a spot's cone", spot(1, 0.5f, 1.0f), 0, false, 0xFF000000, 0xFF000000},
      // Between the cones: rho = cos 45, factor (rho - cos 60) / (cos 15 - cos 60).
      {"in a spot's falloff", spot(1, 0.5236f, 2.0944f), 0, false,
       0xFF000000 | (static_cast<DWORD>(std::floor(255 * 0.4445f + 0.5f)) << 16), 0xFF000000},
  };
  // The three diffuse channels differ, as do the specular ones, so swapped channels or a mix-up of
  // the two colours would show in the result.
  D3DMATERIAL8 material{};
  material.Diffuse = {1, 0.5f, 0.25f, 1};
  material.Ambient = {0.5f, 0.5f, 0.5f, 1};
  material.Specular = {0.5f, 1, 0.25f, 1};
  material.Power = 4;
  ASSERT_EQ(Device->SetMaterial(&material), D3D_OK);
  // Diffuse and specular are taken from the material here, so the white, half-transparent vertex
  // diffuse passed below must leave no trace: the expected alpha is the material's 0xFF, not 0x80.
  ASSERT_EQ(Device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL), D3D_OK);
  // Light 0 is enabled once, and each case then replaces its properties through SetLight. The loop
  // relies on the light staying enabled when that happens.
  ASSERT_EQ(Device->LightEnable(0, TRUE), D3D_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(Device->SetLight(0, &c.Light), D3D_OK) << c.Name;
    ASSERT_EQ(Device->SetRenderState(D3DRS_AMBIENT, c.Ambient), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_SPECULARENABLE, c.Specular), D3D_OK);
    const ScreenVertex s = Process({0, 0, 0, 0, 0, -1, 0x80FFFFFF, 0xFF000000});
    const DWORD d = s.diffuse;
    // One level either way for the spot's falloff, worked with rounded angles.
    if (std::strcmp(c.Name, "in a spot's falloff") == 0) {
      EXPECT_NEAR(static_cast<int>((d >> 16) & 0xFF), static_cast<int>((c.Diffuse >> 16) & 0xFF), 1) << c.Name;
      // Only red is compared for this case, and its other channels and specular output are
      // skipped.
      continue;
    }
    EXPECT_EQ(d, c.Diffuse) << c.Name << std::hex << " got " << d;
    EXPECT_EQ(s.specular, c.SpecularOut) << c.Name << std::hex << " got " << s.specular;
  }
}

TEST_F(VertexPipelineTest, MaterialSourcesAndLightingOffPickTheVertexColours) {
  // Material and vertex colours occupy different channels, so each expected value shows which
  // source was used: blue is the material diffuse, half green the material emissive, full red the
  // vertex diffuse and half blue the vertex specular.
  D3DMATERIAL8 material{};
  material.Diffuse = {0, 0, 1, 1};
  material.Emissive = {0, 0.5f, 0, 0};
  ASSERT_EQ(Device->SetMaterial(&material), D3D_OK);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  ASSERT_EQ(Device->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(Device->LightEnable(0, TRUE), D3D_OK);
  // The normal faces the light directly, so N . L is 1 and the chosen diffuse source reaches the
  // output at full strength.
  const LitVertex v{0, 0, 0, 0, 0, -1, 0x80FF0000, 0x40000080};
  // Default sources: diffuse from the vertex (alpha too), emissive from the material.
  EXPECT_EQ(Process(v).diffuse, 0x80FF8000u);
  ASSERT_EQ(Device->SetRenderState(D3DRS_COLORVERTEX, FALSE), D3D_OK);
  // With vertex colours off, diffuse falls back to the material although its source still names
  // the vertex. Blue from the diffuse and 0x80 green from the emissive remain, and alpha is now
  // the material's.
  EXPECT_EQ(Process(v).diffuse, 0xFF0080FFu);
  ASSERT_EQ(Device->SetRenderState(D3DRS_COLORVERTEX, TRUE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR2), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1), D3D_OK);
  // Diffuse now comes from the vertex specular, which gives half blue and alpha 0x40, and emissive
  // from the vertex diffuse, which gives full red. Alpha follows the diffuse source, not the
  // emissive one.
  EXPECT_EQ(Process(v).diffuse, 0x40FF0080u);
  // With lighting off neither the material nor the source settings matter, and both vertex colours
  // are passed on as they are.
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  const ScreenVertex off = Process(v);
  EXPECT_EQ(off.diffuse, 0x80FF0000u);
  EXPECT_EQ(off.specular, 0x40000080u);
}

TEST_F(VertexPipelineTest, NormalsTakeTheInverseTransposeAndNormalizeOnRequest) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  ASSERT_EQ(Device->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(Device->LightEnable(0, TRUE), D3D_OK);
  // The diffuse source is the white vertex colour, so the output level is N . L itself and does
  // not depend on any material.
  ASSERT_EQ(Device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1), D3D_OK);
  D3DMATRIX world = Identity();
  world._33 = 4.0f;  // the normal shrinks to a quarter through the inverse transpose
  ASSERT_EQ(Device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  const LitVertex v{0, 0, 0, 0, 0, -1, 0xFFFFFFFF, 0};
  // The normal (0, 0, -1) becomes (0, 0, -0.25), so N . L = 0.25 and 0.25 * 255 rounds to 0x40.
  // Transforming the normal by the world matrix itself would lengthen it to 4 and saturate the
  // colour.
  EXPECT_EQ(Process(v).diffuse, 0xFF404040u);
  ASSERT_EQ(Device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE), D3D_OK);
  // Once the normal is rescaled to unit length the world scale no longer affects the brightness,
  // so white comes back in full.
  EXPECT_EQ(Process(v).diffuse, 0xFFFFFFFFu);
}

// Identity transforms: clip space is the vertex position, w = 1; the quad's z runs from left to
// right across the target (64 columns), so a plane at z = 0 or z = 1 cuts it at a column.
TEST_F(VertexPipelineTest, NearAndFarPlanesCutWithTheColoursInterpolated) {
  // Clip z equals x here, so the near plane z = 0 crosses the quad at column 32. Pixel centres lie
  // at whole coordinates, so that column falls exactly on the cut.
  DrawQuad(-1.0f, 1.0f, 0xFFFF0000, 0xFF0000FF);  // z < 0 on the left half
  EXPECT_EQ(Pixel(10, 16), 0x000000u);
  EXPECT_EQ(Pixel(31, 16), 0x000000u);
  // The cut at column 32 carries the middle colour (128, 0, 128); the right edge at 64 blue.
  EXPECT_EQ(Pixel(32, 16), 0x800080u);
  // At 31/32 of the way red is 0.5 / 32 * 255, about 4, and blue is 251, or 0xFB.
  EXPECT_EQ(Pixel(63, 16), 0x0400FBu);  // 31/32 of the way from the cut
  // Now z runs from 0 to 2 and reaches w = 1 at column 32 again. This time the cut is a right
  // edge, which does not own the pixels lying on it, so column 32 stays black where the near cut,
  // a left edge, drew it.
  DrawQuad(0.0f, 2.0f, 0xFFFF0000, 0xFF0000FF);  // z > w on the right half
  EXPECT_EQ(Pixel(10, 16), 0xD70028u);  // 10/32 of the way from red to the cut's colour
  EXPECT_EQ(Pixel(32, 16), 0x000000u);
}

// The vertex fog factor travels with the vertex to the pixels: a quad at camera distance 0.5
// before FOGSTART keeps its colour, one beyond FOGEND takes the fog colour.
TEST_F(VertexPipelineTest, VertexFogReachesThePixels) {
  // Linear fog keeps (end - distance) / (end - start) of the pixel's colour, clamped to 0..1. At
  // distance 0.5 the range 1..2 gives 1.5, clamped to 1, so white stays; the range -2..-1 gives
  // -1.5, clamped to 0, so the pixel is pure fog blue.
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGCOLOR, 0x000000FF), D3D_OK);
  const struct {
    float Start, End;
    uint32_t Expected;
  } cases[] = {{1.0f, 2.0f, 0xFFFFFFu}, {-2.0f, -1.0f, 0x0000FFu}};
  for (const auto& c : cases) {
    // Render states are DWORDs, and the float ones carry the bit pattern of the float. A plain
    // conversion would turn 1.0 into the integer 1, which reads back as a tiny fraction.
    ASSERT_EQ(Device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(c.Start)), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(c.End)), D3D_OK);
    DrawQuad(0.5f, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(20, 16), c.Expected) << "fog from " << c.Start << " to " << c.End;
  }
}

TEST_F(VertexPipelineTest, UserClipPlanesKeepThePositiveSide) {
  // A plane (a, b, c, d) keeps the points where ax + by + cz + dw >= 0. All transforms are
  // identity, so plane 0 keeps the right half (columns from 32) and plane 1 the upper half.
  const float right[4] = {1, 0, 0, 0};
  const float top[4] = {0, 1, 0, 0};
  ASSERT_EQ(Device->SetClipPlane(0, right), D3D_OK);
  ASSERT_EQ(Device->SetClipPlane(1, top), D3D_OK);
  DrawQuad(0.5f, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);  // no plane enabled
  // Setting a plane does not switch it on; this mask does, one bit per plane. The draw before it
  // shows that planes already set but not enabled cut nothing.
  ASSERT_EQ(Device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0), D3D_OK);
  DrawQuad(0.5f, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(5, 5), 0x000000u);
  EXPECT_EQ(Pixel(40, 5), 0xFFFFFFu);
  EXPECT_EQ(Pixel(40, 25), 0xFFFFFFu);
  ASSERT_EQ(Device->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0 | D3DCLIPPLANE1), D3D_OK);
  DrawQuad(0.5f, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(40, 5), 0xFFFFFFu);
  // Pixel (40, 25) was drawn with plane 0 alone and is lost once plane 1 joins in, which shows
  // that a point has to pass every enabled plane.
  EXPECT_EQ(Pixel(40, 25), 0x000000u);
}

TEST_F(VertexPipelineTest, VerticesFarBehindTheCameraAreCutNotDrawnMirrored) {
  // This gives clip z = z - 0.1 and w = z, so the near plane lies at z = 0.1 and vertices behind
  // the eye get a negative w. Dividing by that w would flip the floor: y = -1 at z = -5 would
  // become +0.2, above the horizon.
  D3DMATRIX projection = Identity();
  projection._33 = 1.0f;
  projection._34 = 1.0f;
  projection._43 = -0.1f;
  projection._44 = 0.0f;
  ASSERT_EQ(Device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  ASSERT_EQ(Device->SetVertexShader(ColorFvf), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  // A floor running from behind the camera to far ahead, below the eye: only its front part
  // shows, in the lower half of the target.
  const ColorVertex v[4] = {{-1, -1, -5, 0xFFFFFFFF}, {1, -1, -5, 0xFFFFFFFF}, {-1, -1, 50, 0xFFFFFFFF},
                            {1, -1, 50, 0xFFFFFFFF}};
  // These values overflow or become NaN somewhere in the transform. The test asks that the draw
  // still succeeds and that the pixels read at the end are untouched; the triangle is red and
  // drawn last, so a stray fill there would show.
  const float huge = 1e30f;
  const ColorVertex wild[3] = {{huge, -huge, huge, 0xFFFF0000}, {-huge, 0, -huge, 0xFFFF0000}, {0, std::nanf(""), 1, 0xFFFF0000}};
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, wild, sizeof(ColorVertex)), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  EXPECT_EQ(Pixel(32, 2), 0x000000u);
  // The floor appears at row 16 + 16 / z, so row 30 shows the point at z of about 1.14, well
  // beyond the near plane. Rows above 16 would need a negative z and have to stay black.
  EXPECT_EQ(Pixel(32, 30), 0xFFFFFFu);
}

TEST_F(VertexPipelineTest, IndexedDrawsReadTheirVerticesThroughTheIndices) {
  // Four corners, drawn as two triangles from indices; the base vertex skips a dummy vertex.
  const ColorVertex corners[5] = {{9, 9, 9, 0}, {-1, 1, 0.5f, 0xFF00FF00}, {1, 1, 0.5f, 0xFF00FF00},
                                  {-1, -1, 0.5f, 0xFF00FF00}, {1, -1, 0.5f, 0xFF00FF00}};
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(Device->CreateVertexBuffer(sizeof(corners), 0, ColorFvf, D3DPOOL_MANAGED, &vb), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, corners, sizeof(corners));
  vb->Unlock();
  for (D3DFORMAT format : {D3DFMT_INDEX16, D3DFMT_INDEX32}) {
    // Index size in bytes. It sizes the buffer and sets the copy stride below, so one loop body
    // serves both formats.
    const UINT size = format == D3DFMT_INDEX16 ? 2 : 4;
    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(Device->CreateIndexBuffer(8 * size, 0, format, D3DPOOL_MANAGED, &ib), D3D_OK);
    const uint32_t indices[8] = {7, 0, 1, 2, 1, 3, 2, 9};  // drawn from StartIndex 1
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    // Copies the low bytes of each 32-bit value, which hold the whole index on a little-endian
    // machine; two bytes are enough for these small values.
    for (int i = 0; i < 8; ++i) std::memcpy(p + i * size, &indices[i], size);
    ib->Unlock();
    D3DINDEXBUFFER_DESC desc{};
    ASSERT_EQ(ib->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, format);
    ASSERT_EQ(Device->SetVertexShader(ColorFvf), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(Device->SetStreamSource(0, vb, sizeof(ColorVertex)), D3D_OK);
    // The base vertex 1 is added to each index, so 0, 1, 2 and 1, 3, 2 read corners 1, 2, 3 and 2,
    // 4, 3. The dummy at corner 0 lies outside the view, and using it would spoil the quad.
    ASSERT_EQ(Device->SetIndices(ib, 1), D3D_OK);
    IDirect3DIndexBuffer8* read = nullptr;
    UINT base = 0;
    ASSERT_EQ(Device->GetIndices(&read, &base), D3D_OK);
    EXPECT_EQ(read, ib);
    EXPECT_EQ(base, 1u);
    // GetIndices adds a reference to the buffer it returns, which has to be given back apart from
    // the one held by ib.
    read->Release();
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    // Indices outside [MinIndex, MinIndex + NumVertices), or past the buffer, are refused.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 1, 2), D3DERR_INVALIDCALL);
    // The range is [1, 4), which holds the highest index, 3, but not the 0 that the first triangle
    // uses.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 3, 1, 2), D3DERR_INVALIDCALL);
    // Starting at 2, the six indices run on to the trailing 9, which is outside [0, 4). The 7 and
    // 9 at the ends of the array are there to expose a wrong start or count.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 2, 2), D3DERR_INVALIDCALL);
    // The indices themselves would fit, but five vertices counted from base vertex 1 end at vertex
    // 5, and the buffer holds just 0 to 4.
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 5, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 1, 2), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(Pixel(62, 30), 0x00FF00u);
    // Unbinds both buffers before the index buffer is released, and puts the base vertex back to 0
    // for the next round.
    Device->SetIndices(nullptr, 0);
    Device->SetStreamSource(0, nullptr, 0);
    ib->Release();
  }
  vb->Release();
  // From user memory: the same quad as a strip of 16-bit indices.
  const uint16_t strip[4] = {1, 2, 3, 4};
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  // No base vertex applies to user memory, so the indices 1 to 4 name the corners directly, and
  // the declared range [1, 5) covers them.
  EXPECT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, 4, 2, strip, D3DFMT_INDEX16, corners,
                                           sizeof(ColorVertex)),
            D3D_OK);
  // The range is [2, 5) here, so the strip's first index, 1, falls below it.
  EXPECT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, 3, 2, strip, D3DFMT_INDEX16, corners,
                                           sizeof(ColorVertex)),
            D3DERR_INVALIDCALL);
  // More vertices than the caps' MaxVertexIndex allows is refused before any is read.
  EXPECT_EQ(Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, 0x7FFFFFFF, 2, strip, D3DFMT_INDEX16, corners,
                                           sizeof(ColorVertex)),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  // Read after the refused calls, so this also shows that they left the pixels of the accepted
  // draw alone.
  EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(Pixel(62, 30), 0x00FF00u);
}

TEST_F(VertexPipelineTest, CullingFollowsTheScreenWindingOfEveryStripTriangle) {
  // A strip whose triangles all wind clockwise on the screen (y down).
  const ColorVertex v[4] = {{-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}, {-1, -1, 0.5f, 0xFFFFFFFF},
                            {1, -1, 0.5f, 0xFFFFFFFF}};
  ASSERT_EQ(Device->SetVertexShader(ColorFvf), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  // CW culls the clockwise triangles and so empties the target, while CCW leaves them. Read in
  // plain order, the second triangle (1, 2, 3) winds the other way; a strip reverses every odd
  // triangle, and without that only one half would vanish.
  const DWORD modes[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
  const uint32_t expected[3] = {0xFFFFFF, 0x000000, 0xFFFFFF};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, modes[i]), D3D_OK);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    // One pixel is read from each triangle: (5, 5) in the upper-left one and (60, 28) in the
    // lower-right one.
    EXPECT_EQ(Pixel(5, 5), expected[i]) << modes[i];
    EXPECT_EQ(Pixel(60, 28), expected[i]) << modes[i];
  }
}

// Texture coordinates for stage 0 as ProcessVertices writes them: the vertex's set, generated
// camera-space vectors, and either through the stage's texture matrix.
TEST_F(VertexPipelineTest, TextureCoordinatesAreGeneratedAndTransformed) {
  struct TexVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  struct TexOut {
    float x, y, z, rhw, u, v;
  };
  const float half = std::sqrt(0.5f);
  // World and view stay at identity, so camera space equals the vertex's own space. The normal has
  // unit length and each component of the position differs, which tells the generated vectors
  // apart.
  const TexVertex source{1, 2, 5, 0, -half, -half, 0.25f, 0.75f};
  D3DMATRIX translateSet = Identity(), translatePoint = Identity();
  translateSet._31 = 0.5f;     // a 2D set is (u, v, 1, 0): the third row moves it
  translatePoint._41 = 10.0f;  // generated vectors are (x, y, z, 1): the fourth row does
  struct Case {
    const char* Name;
    DWORD Index, Flags;
    const D3DMATRIX* Matrix;
    float U, V;
  };
  // U and V are the first two output coordinates. With translateSet u becomes 0.25 + 1 * 0.5 =
  // 0.75; with translatePoint x becomes 1 + 10 = 11. The zeros in the reflection row are not
  // compared, since the loop uses ru and rv instead.
  const Case cases[] = {
      {"the set as it is", 0, D3DTTFF_DISABLE, nullptr, 0.25f, 0.75f},
      {"the set through its matrix", 0, D3DTTFF_COUNT2, &translateSet, 0.75f, 0.75f},
      {"camera-space position", D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_DISABLE, nullptr, 1, 2},
      {"camera-space position moved", D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT3, &translatePoint, 11, 2},
      {"camera-space normal", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_DISABLE, nullptr, 0, -half},
      // E = norm(-V), R = 2 (E . N) N - E.
      {"reflection", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_DISABLE, nullptr, 0, 0},
  };
  // The reflection of the eye direction at this vertex, worked in double.
  const double len = std::sqrt(1.0 + 4 + 25);
  const double e[3] = {-1 / len, -2 / len, -5 / len}, n[3] = {0, -half, -half};
  const double en = e[0] * n[0] + e[1] * n[1] + e[2] * n[2];
  const float ru = static_cast<float>(2 * en * n[0] - e[0]), rv = static_cast<float>(2 * en * n[1] - e[1]);
  IDirect3DVertexBuffer8* in = nullptr;
  IDirect3DVertexBuffer8* out = nullptr;
  // The destination holds one set of two floats, so for generated three-part vectors just x and y
  // can be read back.
  const DWORD inFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, outFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
  ASSERT_EQ(Device->CreateVertexBuffer(sizeof(TexVertex), 0, inFvf, D3DPOOL_MANAGED, &in), D3D_OK);
  ASSERT_EQ(Device->CreateVertexBuffer(sizeof(TexOut), 0, outFvf, D3DPOOL_MANAGED, &out), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(in->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, &source, sizeof(source));
  in->Unlock();
  ASSERT_EQ(Device->SetVertexShader(inFvf), D3D_OK);
  ASSERT_EQ(Device->SetStreamSource(0, in, sizeof(TexVertex)), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.Index), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.Flags), D3D_OK);
    const D3DMATRIX identity = Identity();
    // The matrix is set for every case, identity where none is given, so a translation from an
    // earlier case cannot carry over.
    ASSERT_EQ(Device->SetTransform(D3DTS_TEXTURE0, c.Matrix ? c.Matrix : &identity), D3D_OK);
    ASSERT_EQ(Device->ProcessVertices(0, 0, 1, out, 0), D3D_OK);
    TexOut result{};
    ASSERT_EQ(out->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    std::memcpy(&result, p, sizeof(result));
    out->Unlock();
    const bool reflection = c.Index == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
    // The reflection takes a normalization and several products in float, so the results are
    // compared with a small tolerance instead of exactly.
    EXPECT_NEAR(result.u, reflection ? ru : c.U, 1e-5f) << c.Name;
    EXPECT_NEAR(result.v, reflection ? rv : c.V, 1e-5f) << c.Name;
  }
  Device->SetStreamSource(0, nullptr, 0);
  in->Release();
  out->Release();
}

// Blending through ProcessVertices with identity view and projection: the screen position shows
// where the blended world position went (x 32 + 32 x, y 16 - 16 y in the 64 x 32 target).
TEST_F(VertexPipelineTest, VertexBlendingWeighsTheWorldMatricesAndIndicesPickThem) {
  struct BlendVertex {
    float x, y, z, b0, b1;
    DWORD indices;
  };
  struct Out {
    float x, y, z, rhw;
  };
  auto translation = [](float x, float y) {
    D3DMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    return m;
  };
  // The four matrices move the vertex in four different directions, so the blended position shows
  // which of them took part and with what weight.
  const D3DMATRIX worlds[4] = {translation(0.5f, 0), translation(0, 0.5f), translation(-0.5f, 0), translation(0, -0.5f)};
  for (DWORD i = 0; i < 4; ++i) ASSERT_EQ(Device->SetTransform(D3DTS_WORLDMATRIX(i), &worlds[i]), D3D_OK);
  const D3DMATRIX palette200 = translation(0.25f, 0.25f);
  ASSERT_EQ(Device->SetTransform(D3DTS_WORLDMATRIX(200), &palette200), D3D_OK);
  // The last of the three betas is not a weight but four packed byte indices. This leaves two
  // float weights, b0 and b1, and a vertex of 24 bytes.
  const DWORD fvf = D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4;
  // The lowest byte picks the first matrix, 200, and the next byte the second, 1. The last matrix
  // of a blend has no weight of its own and gets what is left of 1: with b0 = 0.25 alone the
  // second gets 0.75.
  const BlendVertex source{0, 0, 0.5f, 0.25f, 0.5f, 200u | 1u << 8};
  struct Case {
    const char* Name;
    DWORD Blend;
    BOOL Indexed;
    float X, Y;
  };
  // X and Y are the blended world position. For "indexed", x is 0.25 * 0.25 = 0.0625 and y is 0.25
  // * 0.25 + 0.75 * 0.5 = 0.4375.
  const Case cases[] = {
      {"one matrix", D3DVBF_DISABLE, FALSE, 0.5f, 0},
      // 0.25 W0 + 0.75 W1
      {"two matrices", D3DVBF_1WEIGHTS, FALSE, 0.125f, 0.375f},
      // 0.25 W0 + 0.5 W1 + 0.25 W2
      {"three matrices", D3DVBF_2WEIGHTS, FALSE, 0, 0.25f},
      // 0.25 W200 + 0.75 W1
      {"indexed", D3DVBF_1WEIGHTS, TRUE, 0.0625f, 0.4375f},
      // W200 alone
      {"indexed, no weights", D3DVBF_0WEIGHTS, TRUE, 0.25f, 0.25f},
  };
  IDirect3DVertexBuffer8* in = nullptr;
  IDirect3DVertexBuffer8* out = nullptr;
  ASSERT_EQ(Device->CreateVertexBuffer(sizeof(BlendVertex), 0, fvf, D3DPOOL_MANAGED, &in), D3D_OK);
  ASSERT_EQ(Device->CreateVertexBuffer(sizeof(Out), 0, D3DFVF_XYZRHW, D3DPOOL_MANAGED, &out), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(in->Lock(0, 0, &p, 0), D3D_OK);
  std::memcpy(p, &source, sizeof(source));
  in->Unlock();
  ASSERT_EQ(Device->SetVertexShader(fvf), D3D_OK);
  ASSERT_EQ(Device->SetStreamSource(0, in, sizeof(BlendVertex)), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(Device->SetRenderState(D3DRS_VERTEXBLEND, c.Blend), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, c.Indexed), D3D_OK);
    ASSERT_EQ(Device->ProcessVertices(0, 0, 1, out, 0), D3D_OK) << c.Name;
    Out result{};
    ASSERT_EQ(out->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
    std::memcpy(&result, p, sizeof(result));
    out->Unlock();
    EXPECT_NEAR(result.x, 32 + 32 * c.X, 1e-4f) << c.Name;
    EXPECT_NEAR(result.y, 16 - 16 * c.Y, 1e-4f) << c.Name;
  }
  // Three weights need three betas besides the indices.
  ASSERT_EQ(Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS), D3D_OK);
  // The format carries just two float weights, so the call is refused rather than reading the
  // packed indices as a third one.
  EXPECT_EQ(Device->ProcessVertices(0, 0, 1, out, 0), D3DERR_INVALIDCALL);
  Device->SetStreamSource(0, nullptr, 0);
  in->Release();
  out->Release();
}

// SHADEMODE FLAT: each triangle takes the colour of its first vertex in the primitive's own
// order (strip i, fan i + 1), on both vertex paths.
TEST_F(VertexPipelineTest, FlatShadingTakesEachTrianglesFirstVertex) {
  struct ScreenColorVertex {
    float x, y, z, rhw;
    DWORD color;
  };
  // Each corner has its own colour, so a pixel names the vertex that coloured its triangle. White
  // sits on the last vertex, which is first in neither triangle, and must not show up.
  const DWORD red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF;
  // The strip's triangles are the upper-left and lower-right halves; the fan's the upper-right
  // and lower-left ones.
  const ColorVertex strip[4] = {{-1, 1, 0.5f, red}, {1, 1, 0.5f, green}, {-1, -1, 0.5f, blue}, {1, -1, 0.5f, white}};
  const ColorVertex fan[4] = {{-1, 1, 0.5f, red}, {1, 1, 0.5f, green}, {1, -1, 0.5f, blue}, {-1, -1, 0.5f, white}};
  // Applies the full-target viewport mapping by hand, so the pre-transformed path covers the same
  // pixels as the transformed one and both can share the same expectations.
  auto screen = [](const ColorVertex (&v)[4], ScreenColorVertex (&out)[4]) {
    for (int i = 0; i < 4; ++i) out[i] = {32 + 32 * v[i].x, 16 - 16 * v[i].y, v[i].z, 1, v[i].color};
  };
  ScreenColorVertex stripScreen[4], fanScreen[4];
  screen(strip, stripScreen);
  screen(fan, fanScreen);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
  for (bool transformed : {false, true}) {
    ASSERT_EQ(Device->SetVertexShader(transformed ? D3DFVF_XYZRHW | D3DFVF_DIFFUSE : ColorFvf), D3D_OK);
    const UINT stride = transformed ? sizeof(ScreenColorVertex) : sizeof(ColorVertex);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, transformed ? static_cast<const void*>(stripScreen) : strip, stride), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    // The strip's triangles start at vertices 0 and 1, giving red and green. Below, the fan's take
    // vertices 1 and 2, giving green and blue, and not the shared red centre.
    EXPECT_EQ(Pixel(3, 3), 0xFF0000u) << transformed;
    EXPECT_EQ(Pixel(60, 28), 0x00FF00u) << transformed;
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, transformed ? static_cast<const void*>(fanScreen) : fan, stride), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    EXPECT_EQ(Pixel(60, 3), 0x00FF00u) << transformed;
    EXPECT_EQ(Pixel(3, 28), 0x0000FFu) << transformed;
  }
}

// Reinterprets the bits rather than converting the value; memcpy does this without breaking the
// aliasing rules. FloatState is the inverse.
float Bits(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}
DWORD FloatState(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// Points are the squares of their size around them: which pixel centres each covers.
TEST_F(VertexPipelineTest, PointsCoverTheSquareOfTheirSize) {
  struct ScreenPoint {
    float x, y, z, rhw, size;
    DWORD color;
  };
  // Counts the lit pixels of the whole target and returns their bounding box. With nothing lit the
  // box keeps its starting values, which is why the case behind the near plane expects 1000 for
  // left and top.
  auto covered = [&](int* x0, int* y0, int* x1, int* y1) {
    int n = 0;
    *x0 = *y0 = 1000;
    *x1 = *y1 = -1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        if (Pixel(x, y) != 0) {
          ++n;
          *x0 = std::min(*x0, x);
          *y0 = std::min(*y0, y);
          *x1 = std::max(*x1, x);
          *y1 = std::max(*y1, y);
        }
    return n;
  };
  struct Case {
    const char* Name;
    bool Transformed;
    float X, Y, Z, Size;   // position (screen or world), PSIZE (0: none, POINTSIZE 4)
    DWORD Scale;           // POINTSCALEENABLE with A = B = 0, C = 1
    float Max;             // POINTSIZE_MAX
    int Pixels, Left, Top;
  };
  // A point at 10 with size 4 spans 8 to 12 and covers the centres 8 to 11, so 4 x 4 = 16 pixels.
  // Size 3 at (10.5, 10) spans 9 to 12 by 8.5 to 11.5, so 9 to 11 on both axes. The cap of 2 cuts
  // the first point down to 9 and 10.
  const Case cases[] = {
      {"pre-transformed, POINTSIZE", true, 10, 10, 0.5f, 0, FALSE, 64, 16, 8, 8},
      {"pre-transformed, PSIZE", true, 10.5f, 10, 0.5f, 3, FALSE, 64, 9, 9, 9},
      {"clamped to POINTSIZE_MAX", true, 10, 10, 0.5f, 0, FALSE, 2, 4, 9, 9},
      {"pre-transformed points never scale", true, 10, 10, 0.5f, 0, TRUE, 64, 16, 8, 8},
      // Height 32 * 0.25 / distance 2 = 4 pixels around the centre (32, 16).
      {"scaled by distance", false, 0, 0, 2, 0.25f, TRUE, 64, 16, 30, 14},
      {"behind the near plane", false, 0, 0, -1, 0, FALSE, 64, 0, 1000, 1000},
  };
  D3DMATRIX projection = Identity();
  projection._33 = 0.5f;  // z = 2 lies inside the view volume (clip z 1, w 1)
  ASSERT_EQ(Device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSIZE, FloatState(4)), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSCALE_A, FloatState(0)), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSCALE_C, FloatState(1)), D3D_OK);
  // Reads the state back to show that the float's bits come through the DWORD unchanged.
  EXPECT_EQ(Bits(RenderState(D3DRS_POINTSCALE_C)), 1.0f);
  for (const Case& c : cases) {
    ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSCALEENABLE, c.Scale), D3D_OK);
    ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatState(c.Max)), D3D_OK);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    if (c.Transformed) {
      const ScreenPoint p{c.X, c.Y, c.Z, 1, c.Size, 0xFFFFFFFF};
      ASSERT_EQ(Device->SetVertexShader(c.Size > 0 ? D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE
                                                   : D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
      // A vertex without a size needs its own format and struct, because POINTSIZE stands in only
      // when the format has no PSIZE part.
      if (c.Size > 0) {
        ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof(p)), D3D_OK);
      } else {
        const struct { float x, y, z, rhw; DWORD color; } q{c.X, c.Y, c.Z, 1, 0xFFFFFFFF};
        ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &q, sizeof(q)), D3D_OK);
      }
    } else {
      // PSIZE comes between position and colour in an FVF vertex, and the struct follows that
      // order. World-space points carry it in every case.
      const struct { float x, y, z, size; DWORD color; } p{c.X, c.Y, c.Z, c.Size, 0xFFFFFFFF};
      ASSERT_EQ(Device->SetVertexShader(D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE), D3D_OK);
      ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof(p)), D3D_OK);
    }
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    int x0, y0, x1, y1;
    EXPECT_EQ(covered(&x0, &y0, &x1, &y1), c.Pixels) << c.Name;
    EXPECT_EQ(x0, c.Left) << c.Name;
    EXPECT_EQ(y0, c.Top) << c.Name;
  }
}

TEST_F(VertexPipelineTest, PointSpritesSpreadTheTextureOverTheSquare) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  const DWORD texels[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
  // Rows are copied one at a time because Pitch may be larger than the 8 bytes that two texels
  // take.
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, texels[y], 8);
  texture->UnlockRect(0);
  ASSERT_EQ(Device->SetTexture(0, texture), D3D_OK);
  // Replaces the fixture's choice of the diffuse colour, so the pixels now show the texture.
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSIZE, FloatState(8)), D3D_OK);
  // The vertex has coordinates of its own, (0.9, 0.9), which sprites have to ignore. They are used
  // in the second draw, after sprites are switched off.
  const struct { float x, y, z, rhw, u, v; } p{20, 12, 0.5f, 1, 0.9f, 0.9f};
  ASSERT_EQ(Device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1), D3D_OK);
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof(p)), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  // The square runs from (16, 8) to (24, 16): (0, 0) of the texture at its top-left.
  EXPECT_EQ(Pixel(16, 8), 0xFF0000u);
  EXPECT_EQ(Pixel(23, 8), 0x00FF00u);
  EXPECT_EQ(Pixel(16, 15), 0x0000FFu);
  EXPECT_EQ(Pixel(23, 15), 0xFFFFFFu);
  // The right and bottom edges do not belong to the square, so the pixel exactly on its
  // lower-right corner stays black.
  EXPECT_EQ(Pixel(24, 16), 0x000000u);
  // Without sprites every pixel has the vertex's coordinates: (0.9, 0.9), the white texel.
  ASSERT_EQ(Device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE), D3D_OK);
  // There is no clear in between: the second draw has to overwrite the red at (16, 8) with white.
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  ASSERT_EQ(Device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof(p)), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  EXPECT_EQ(Pixel(16, 8), 0xFFFFFFu);
  Device->SetTexture(0, nullptr);
  texture->Release();
}

// Vertex fog: the factor in the specular alpha, by mode, distance and which fog runs.
TEST_F(VertexPipelineTest, VertexFogPutsItsFactorInTheSpecularAlpha) {
  // Range selects the distance to the eye instead of |z|. Alpha is the expected top byte of the
  // specular output, where 255 means no fog and 0 means full fog.
  struct Case {
    const char* Name;
    DWORD Enable, VertexMode, TableMode, Range;
    float X, Y, Z;
    DWORD Alpha;
  };
  // Turns a factor into a byte, rounded to nearest, for the exponential cases whose values are not
  // written out.
  auto byte = [](double f) { return static_cast<DWORD>(std::floor(255 * f + 0.5)); };
  // Fog runs from 0 to 10 with density 0.1. At distance 5 linear gives 0.5, so 128; at z = -1 it
  // gives 0.9, so 230. Exp uses exp(-0.1 * 5), and exp2 squares the product, giving exp(-0.25).
  const Case cases[] = {
      {"linear, half way", TRUE, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 0, 0, 5, 128},
      {"linear by |z| behind the eye", TRUE, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 0, 0, -1, 230},
      {"linear, past the end", TRUE, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 0, 0, 12, 0},
      {"exp", TRUE, D3DFOG_EXP, D3DFOG_NONE, FALSE, 0, 0, 5, byte(std::exp(-0.5))},
      {"exp2", TRUE, D3DFOG_EXP2, D3DFOG_NONE, FALSE, 0, 0, 5, byte(std::exp(-0.25))},
      // |z| = 0 but the eye is 5 away.
      {"linear by z", TRUE, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 3, 4, 0, 255},
      {"linear by range", TRUE, D3DFOG_LINEAR, D3DFOG_NONE, TRUE, 3, 4, 0, 128},
      // Off, or table fog instead: the vertex's own specular alpha.
      {"fog off", FALSE, D3DFOG_LINEAR, D3DFOG_NONE, FALSE, 0, 0, 5, 0x40},
      {"table fog wins", TRUE, D3DFOG_LINEAR, D3DFOG_LINEAR, FALSE, 0, 0, 5, 0x40},
  };
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGSTART, FloatState(0)), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGEND, FloatState(10)), D3D_OK);
  ASSERT_EQ(Device->SetRenderState(D3DRS_FOGDENSITY, FloatState(0.1f)), D3D_OK);
  // Everything runs with lighting off and on, since the fog factor must not depend on how the
  // colours were made.
  for (BOOL lighting : {FALSE, TRUE}) {
    ASSERT_EQ(Device->SetRenderState(D3DRS_LIGHTING, lighting), D3D_OK);
    for (const Case& c : cases) {
      ASSERT_EQ(Device->SetRenderState(D3DRS_FOGENABLE, c.Enable), D3D_OK);
      ASSERT_EQ(Device->SetRenderState(D3DRS_FOGVERTEXMODE, c.VertexMode), D3D_OK);
      ASSERT_EQ(Device->SetRenderState(D3DRS_FOGTABLEMODE, c.TableMode), D3D_OK);
      ASSERT_EQ(Device->SetRenderState(D3DRS_RANGEFOGENABLE, c.Range), D3D_OK);
      // The vertex's own specular alpha is 0x40, a value none of the fog factors gives, so the
      // last two cases can tell an untouched alpha from a computed one.
      const ScreenVertex v = Process({c.X, c.Y, c.Z, 0, 0, -1, 0xFFFFFFFF, 0x40000000});
      EXPECT_EQ(v.specular >> 24, c.Alpha) << c.Name << (lighting ? ", lit" : "");
    }
  }
}

TEST_F(VertexPipelineTest, CapsReportTheVertexStage) {
  D3DCAPS8 caps{};
  ASSERT_EQ(Device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ(caps.MaxUserClipPlanes, 6u);
  EXPECT_EQ(caps.MaxVertexBlendMatrices, 4u);
  EXPECT_TRUE(caps.VertexProcessingCaps & D3DVTXPCAPS_POSITIONALLIGHTS);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_CLIPTLVERTS);
  // A limit above 0xFFFF tells applications that 32-bit indices can be used, in line with the
  // INDEX32 buffers the indexed test draws from.
  EXPECT_GT(caps.MaxVertexIndex, 0xFFFFu);
  EXPECT_EQ(caps.MaxPointSize, 64.0f);
}

}  // namespace
}  // namespace qm::test
