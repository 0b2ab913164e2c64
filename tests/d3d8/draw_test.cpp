// End to end through the device: Clear, DrawPrimitive of quads from a vertex buffer, read back
// with LockRect; positions far outside the target; the draw-call validation.
#include "device_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qm::test {
namespace {

// Draws small shapes of screen-space vertices through the device, reads the target back pixel by
// pixel, and finally checks which draw calls must be refused. The fixture adds one dynamic buffer
// of 300 vertices to DeviceTest and binds it to stream 0. A test fills that buffer from its start,
// through a helper or a lock of its own, unlocks it, and draws between BeginScene and EndScene.
// Tests that expect the vertex colour call UseDiffuseOnly first. Pixel gives the colour without
// its alpha, so a vertex of 0xFFFF0000 is expected back as 0xFF0000.
class DrawTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The limits tried in BadDrawsAreRefused follow from these 300 vertices: 100 list triangles,
    // 150 lines or 299 line-strip segments just fit. Changing the size means changing that table
    // too.
    ASSERT_EQ(Device->CreateVertexBuffer(sizeof(FontVertex) * 300, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                         0, D3DPOOL_DEFAULT, &Buffer),
              D3D_OK);
    ASSERT_EQ(Device->SetVertexShader(FontFvf), D3D_OK);
    ASSERT_EQ(Device->SetStreamSource(0, Buffer, sizeof(FontVertex)), D3D_OK);
    ASSERT_EQ(Device->SetPixelShader(0), D3D_OK);
  }
  void TearDown() override {
    // The stream is unbound before the buffer is released, so the device no longer refers to it.
    // TearDown also runs after a SetUp that stopped at a failed assertion, which is why Buffer can
    // still be null here.
    if (Device) Device->SetStreamSource(0, nullptr, 0);
    if (Buffer) Buffer->Release();
    DeviceTest::TearDown();
  }

  // A quad laid out as the fonts lay theirs out: corners at -0.5 so that pixels map to texels.
  void WriteQuad(float x, float y, float w, float h, DWORD color) {
    BYTE* p = nullptr;
    // Discarding gives up the whole old content, so after this only the six vertices written below
    // are defined, and draws of the quad start at vertex 0.
    ASSERT_EQ(Buffer->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    // Both triangles run clockwise on the screen (bottom left, top left, bottom right, then top
    // right, bottom right, top left), so the default counter-clockwise culling keeps them. With x
    // = 8 and w = 16 the edges lie at 7.5 and 23.5, which takes in the pixel centres 8 to 23.
    const FontVertex v[6] = {
        {x - 0.5f, y + h - 0.5f, 0.9f, 1, color, 0, 1}, {x - 0.5f, y - 0.5f, 0.9f, 1, color, 0, 0},
        {x + w - 0.5f, y + h - 0.5f, 0.9f, 1, color, 1, 1}, {x + w - 0.5f, y - 0.5f, 0.9f, 1, color, 1, 0},
        {x + w - 0.5f, y + h - 0.5f, 0.9f, 1, color, 1, 1}, {x - 0.5f, y - 0.5f, 0.9f, 1, color, 0, 0},
    };
    std::memcpy(p, v, sizeof(v));
    ASSERT_EQ(Buffer->Unlock(), D3D_OK);
  }
  // Taking the array by reference keeps its length in the type: exactly three vertices are
  // accepted, and sizeof(v) is the size of all three rather than of a pointer. The winding is left
  // to the caller.
  void WriteTriangle(const FontVertex (&v)[3]) {
    BYTE* p = nullptr;
    ASSERT_EQ(Buffer->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(p, v, sizeof(v));
    ASSERT_EQ(Buffer->Unlock(), D3D_OK);
  }


  // Selecting the second argument, the diffuse colour, takes the texture out of the result, so a
  // pixel shows exactly the colour written in the vertices.
  void UseDiffuseOnly() {
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2), D3D_OK);
  }

  // Owned by the fixture: created in SetUp, released in TearDown. Tests only lock and draw from
  // it.
  IDirect3DVertexBuffer8* Buffer = nullptr;
};

TEST_F(DrawTest, AQuadCoversExactlyItsPixels) {
  UseDiffuseOnly();
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  WriteQuad(8, 4, 16, 16, 0xFFFF0000);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  // The first and last covered pixels and one inside: the quad starts at (8,4) and is 16 wide and
  // high, so its last pixel is (23,19).
  EXPECT_EQ(Pixel(8, 4), 0xFF0000u);
  EXPECT_EQ(Pixel(23, 19), 0xFF0000u);
  EXPECT_EQ(Pixel(15, 10), 0xFF0000u);
  // One pixel beyond each of the four edges must keep the blue of the clear. This catches a
  // rounding or fill rule that is off by one in either direction.
  EXPECT_EQ(Pixel(7, 4), 0x0000FFu);
  EXPECT_EQ(Pixel(24, 4), 0x0000FFu);
  EXPECT_EQ(Pixel(8, 3), 0x0000FFu);
  EXPECT_EQ(Pixel(8, 20), 0x0000FFu);
  // The same pixels reach the window at Present.
  ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  qm::seams::PresentedFrame frame;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(Window, &frame));
  // The presented frame is indexed by row, 64 pixels to each, so 4 * 64 + 8 is the pixel (8,4).
  // Unlike Pixel, it keeps the alpha byte, hence the leading FF.
  EXPECT_EQ(frame.Pixels[4 * 64 + 8], 0xFFFF0000u);
  EXPECT_EQ(frame.Pixels[4 * 64 + 7], 0xFF0000FFu);
}

TEST_F(DrawTest, TexelsMapOneToOneAsTheFontsDrawThem) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  const uint32_t texels[4] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC};
  // The rows are copied one at a time because the pitch of the locked texture may be larger than
  // the 8 bytes that two texels take.
  for (int y = 0; y < 2; ++y)
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, texels + 2 * y, 8);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  ASSERT_EQ(Device->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
  // The quad spans 9.5 to 11.5, so the centre of pixel 10 gets u = (10 - 9.5) / 2 = 0.25, the
  // middle of the first texel, and pixel 11 gets 0.75, the middle of the second. Without the
  // half-pixel shift the samples would fall on texel borders.
  WriteQuad(10, 10, 2, 2, 0xFFFFFFFF);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0x112233u);
  EXPECT_EQ(Pixel(11, 10), 0x445566u);
  EXPECT_EQ(Pixel(10, 11), 0x778899u);
  EXPECT_EQ(Pixel(11, 11), 0xAABBCCu);
  // Unbound before the release, so that the device holds no texture when the fixture tears it
  // down.
  ASSERT_EQ(Device->SetTexture(0, nullptr), D3D_OK);
  texture->Release();
}

TEST_F(DrawTest, ClearsStayInsideTheViewport) {
  // The whole target is made black first, while the viewport has not been narrowed yet, so that
  // anything the later clears spill outside it would show.
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // X 4, Y 2, width 8, height 6: the viewport takes in columns 4 to 11 and rows 2 to 7, and the
  // pixels checked below sit at its corners and just beside them.
  D3DVIEWPORT8 vp{4, 2, 8, 6, 0.0f, 1.0f};
  ASSERT_EQ(Device->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(4, 2), 0x00FF00u);
  EXPECT_EQ(Pixel(11, 7), 0x00FF00u);
  EXPECT_EQ(Pixel(3, 2), 0u);
  EXPECT_EQ(Pixel(12, 7), 0u);
  // The right and bottom edges of the rectangle are exclusive. Cut to the viewport, columns -100
  // to 4 and rows -100 to 2 leave the single pixel (4,2), so its neighbour (5,2) stays green.
  D3DRECT r{-100, -100, 5, 3};
  ASSERT_EQ(Device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(4, 2), 0xFF0000u);
  EXPECT_EQ(Pixel(5, 2), 0x00FF00u);
}

TEST_F(DrawTest, PositionsFarOutsideTheTargetAreClippedOrDropped) {
  UseDiffuseOnly();
  // With culling off, an empty result further down cannot be put down to the winding of a
  // triangle.
  ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  // A triangle reaching a billion pixels out still covers the target.
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  WriteTriangle({{-1e9f, -1e9f, 0.5f, 1, 0xFFFF0000, 0, 0},
                 {1e9f, -1e9f, 0.5f, 1, 0xFFFF0000, 0, 0},
                 {0.0f, 1e9f, 0.5f, 1, 0xFFFF0000, 0, 0}});
  ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(63, 31), 0xFF0000u);
  // Not numbers, infinities, the largest float, a non-positive 1/w: nothing drawn, no failure.
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // Each row spoils one kind of value: x, an infinite x and y, the depth, then 1/w as zero and as
  // negative. The remaining vertices are ordinary ones on the target.
  const FontVertex bad[][3] = {
      {{nan, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {60, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, 30, 0.5f, 1, 0xFFFF0000, 0, 0}},
      {{inf, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {60, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, -inf, 0.5f, 1, 0xFFFF0000, 0, 0}},
      {{0, 0, nan, 1, 0xFFFF0000, 0, 0}, {60, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, 30, 0.5f, 1, 0xFFFF0000, 0, 0}},
      {{0, 0, 0.5f, 0, 0xFFFF0000, 0, 0}, {60, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, 30, 0.5f, 1, 0xFFFF0000, 0, 0}},
      {{0, 0, 0.5f, -1, 0xFFFF0000, 0, 0}, {60, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {0, 30, 0.5f, 1, 0xFFFF0000, 0, 0}},
  };
  for (const auto& tri : bad) {
    WriteTriangle(tri);
    ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  }
  // One check serves all five triangles, since nothing is cleared between them. Pixel (5,5) lies
  // well inside the triangle (0,0), (60,0), (0,30), so a bad vertex quietly replaced by zero would
  // leave red here.
  EXPECT_EQ(Pixel(5, 5), 0u);
  // The largest floats: beyond what even double arithmetic can place on the screen, so what is
  // drawn is not defined, only that the call answers and nothing breaks.
  WriteTriangle({{-3e38f, -3e38f, 0.5f, 1, 0xFF00FF00, 0, 0},
                 {3e38f, -3e38f, 0.5f, 1, 0xFF00FF00, nan, inf},
                 {0.0f, 3e38f, 0.5f, 1, 0xFF00FF00, 1e30f, -1e30f}});
  ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DrawTest, StripsAndFansDrawLikeTheirLists) {
  UseDiffuseOnly();
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(Buffer->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
  // A strip of two triangles making the quad (2,2)-(10,10), clockwise first.
  const FontVertex strip[4] = {{1.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0}, {9.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0},
                               {1.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {9.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}};
  std::memcpy(p, strip, sizeof(strip));
  ASSERT_EQ(Buffer->Unlock(), D3D_OK);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  // Four vertices give the triangles 0-1-2 and 1-2-3. Taken in that order the second one runs
  // counter-clockwise, so the device has to turn every other triangle of a strip round before it
  // culls.
  ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  // Both triangles survive the default counter-clockwise culling: the strip keeps its winding.
  EXPECT_EQ(Pixel(2, 2), 0x00FF00u);
  EXPECT_EQ(Pixel(9, 9), 0x00FF00u);
  // The triangles share the edge x + y = 11, and both (2,9) and (9,2) lie exactly on it. They show
  // that the seam is filled, while (2,2) and (9,9) belong to one triangle each.
  EXPECT_EQ(Pixel(2, 9), 0x00FF00u);
  EXPECT_EQ(Pixel(9, 2), 0x00FF00u);
  EXPECT_EQ(Pixel(10, 10), 0u);
}

TEST_F(DrawTest, ADrawAfterALargerOneDrawsOnlyItsOwnTriangles) {
  UseDiffuseOnly();
  // Three red quads, (2,2), (20,2) and (40,2), 8 x 8, in one draw.
  auto drawLarge = [&] {
    BYTE* p = nullptr;
    ASSERT_EQ(Buffer->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    for (int q = 0; q < 3; ++q) {
      // Gives x = 2, 20 and 40: the step is 18, and the last quad moves 2 further, from 38 to 40.
      const float x = 2.0f + 18.0f * float(q) + (q == 2 ? 2.0f : 0.0f);
      const FontVertex v[6] = {
          {x - 0.5f, 9.5f, 0, 1, 0xFFFF0000, 0, 0}, {x - 0.5f, 1.5f, 0, 1, 0xFFFF0000, 0, 0},
          {x + 7.5f, 9.5f, 0, 1, 0xFFFF0000, 0, 0}, {x + 7.5f, 1.5f, 0, 1, 0xFFFF0000, 0, 0},
          {x + 7.5f, 9.5f, 0, 1, 0xFFFF0000, 0, 0}, {x - 0.5f, 1.5f, 0, 1, 0xFFFF0000, 0, 0}};
      std::memcpy(p + sizeof(v) * size_t(q), v, sizeof(v));
    }
    ASSERT_EQ(Buffer->Unlock(), D3D_OK);
    // A failed assertion in here only leaves the lambda. The check of pixel (45,5) after the call
    // is what stops the test if the large draw did not happen.
    ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 6), D3D_OK);
  };
  // Then one green quad over the first red one: as a list, as a strip, and as a list whose
  // first triangle reaches far outside the target (clipped) and whose second is the quad.
  const float far = 1e7f;
  const FontVertex list[6] = {{1.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {1.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0},
                              {9.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {9.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0},
                              {9.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {1.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0}};
  const FontVertex strip[4] = {{1.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0}, {9.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0},
                               {1.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {9.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}};
  const FontVertex clipped[6] = {{1.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {1.5f, -far, 0, 1, 0xFF00FF00, 0, 0},
                                 {9.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {9.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0},
                                 {9.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0}, {1.5f, 1.5f, 0, 1, 0xFF00FF00, 0, 0}};
  // Count is the number of vertices to copy into the buffer, not of primitives: six for a list and
  // four for a strip both make two triangles.
  struct Small {
    const char* Name;
    D3DPRIMITIVETYPE Type;
    const FontVertex* Vertices;
    size_t Count;
  };
  const Small cases[] = {{"list", D3DPT_TRIANGLELIST, list, 6},
                         {"strip", D3DPT_TRIANGLESTRIP, strip, 4},
                         {"clipped list", D3DPT_TRIANGLELIST, clipped, 6}};
  for (const Small& c : cases) {
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    drawLarge();
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    // Shows that the third red quad really was drawn, without which its absence after the small
    // draw would prove nothing.
    ASSERT_EQ(Pixel(45, 5), 0xFF0000u) << c.Name;
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    BYTE* p = nullptr;
    // No discard here: only the first four or six vertices are replaced, and the red ones of the
    // second and third quads stay behind them in the buffer. A draw that reused the earlier count
    // would paint them again.
    ASSERT_EQ(Buffer->Lock(0, 0, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memcpy(p, c.Vertices, sizeof(FontVertex) * c.Count);
    ASSERT_EQ(Buffer->Unlock(), D3D_OK);
    ASSERT_EQ(Device->BeginScene(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitive(c.Type, 0, 2), D3D_OK);
    ASSERT_EQ(Device->EndScene(), D3D_OK);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u) << c.Name;
    // The second and third quads must show the blue of the clear. Red at either place means that
    // triangles of the larger draw were drawn again.
    EXPECT_EQ(Pixel(25, 5), 0x0000FFu) << c.Name;
    EXPECT_EQ(Pixel(45, 5), 0x0000FFu) << c.Name;
  }
}

struct DrawCase {
  const char* Name;
  // Runs inside an open scene and returns the result of the draw alone. A case that changes the
  // scene, the stream, the lock or a state has to put it back, because the next case runs on the
  // same device.
  HRESULT (*Call)(IDirect3DDevice8*, IDirect3DVertexBuffer8*);
};

TEST_F(DrawTest, BadDrawsAreRefused) {
  // The ranges are chosen around 300 vertices: 101 triangles need 303, a triangle from 298 needs
  // vertex 300, 151 lines need 302 and 300 strip segments need 301. A start of 0xFFFFFFFF plus 3
  // wraps to 2 in 32 bits, which would pass a check made on the plain sum.
  const DrawCase cases[] = {
      {"outside a scene", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { d->EndScene(); HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); d->BeginScene(); return hr; }},
      {"no primitives", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0); }},
      {"range past the buffer", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 101); }},
      {"start past the buffer", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 298, 1); }},
      {"start overflowing", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0xFFFFFFFF, 1); }},
      {"huge count", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0xFFFFFFFF); }},
      {"lines past the buffer", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(D3DPT_LINELIST, 0, 151); }},
      {"line strip past the buffer", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(D3DPT_LINESTRIP, 0, 300); }},
      {"unknown type", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), 0, 1); }},
      {"locked buffer", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8* vb) { BYTE* p; vb->Lock(0, 0, &p, 0); HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); vb->Unlock(); return hr; }},
      {"no stream", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8* vb) { d->SetStreamSource(0, nullptr, 0); HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); d->SetStreamSource(0, vb, 28); return hr; }},
      {"stride below the vertex", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8* vb) { d->SetStreamSource(0, vb, 20); HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); d->SetStreamSource(0, vb, 28); return hr; }},
      {"blend weights the vertices lack", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { d->SetVertexShader(D3DFVF_XYZB1 | D3DFVF_DIFFUSE); d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_2WEIGHTS); HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE); d->SetVertexShader(FontFvf); return hr; }},
      {"no vertex format", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { d->SetVertexShader(0); HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); d->SetVertexShader(FontFvf); return hr; }},
      {"user pointer null", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 28); }},
      {"indexed", [](IDirect3DDevice8* d, IDirect3DVertexBuffer8*) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1); }},
  };
  // Opened once for the whole table, so that each refusal comes from the case itself and not from
  // a missing scene.
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  for (const DrawCase& c : cases) EXPECT_EQ(c.Call(Device, Buffer), D3DERR_INVALIDCALL) << c.Name;
  // The whole buffer is fine, and so is the last triangle in it.
  EXPECT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100), D3D_OK);
  // Vertices 297, 298 and 299 are the last three. Together with the refused start of 298 this pins
  // the limit from both sides.
  EXPECT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 297, 1), D3D_OK);
  // A second BeginScene is refused but leaves the scene open, as the successful EndScene after it
  // shows. Only the EndScene after that finds no scene to end.
  EXPECT_EQ(Device->BeginScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(Device->EndScene(), D3D_OK);
  EXPECT_EQ(Device->EndScene(), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace qm::test
