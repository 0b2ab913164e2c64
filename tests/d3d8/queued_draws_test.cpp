// Draws still queued in the back end when the application writes the resources they used: a
// vertex buffer locked with D3DLOCK_DISCARD and refilled, a texture locked and rewritten. Every
// draw keeps what it was given, on REF and on HAL with one worker (drawing at submission) and
// with several (drawing at the end of the frame), whether locks wait for the queue or not.
#include "device_fixture.h"

#include <cstring>

namespace qm::test {
namespace {

struct Case {
  const char* Name;
  D3DDEVTYPE Type;
  int Workers;
  bool LocksWait;
};

class QueuedDrawsTest : public DeviceTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    DeviceType = GetParam().Type;
    qm::seams::SetHalWorkerCount(GetParam().Workers);
    qm::seams::SetVertexBufferLocksWait(GetParam().LocksWait);
    DeviceTest::SetUp();
    ASSERT_EQ(Device->CreateVertexBuffer(sizeof(FontVertex) * 6, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                         D3DPOOL_DEFAULT, &Buffer),
              D3D_OK);
    ASSERT_EQ(Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Texture), D3D_OK);
    ASSERT_EQ(Device->SetVertexShader(FontFvf), D3D_OK);
    ASSERT_EQ(Device->SetStreamSource(0, Buffer, sizeof(FontVertex)), D3D_OK);
  }
  void TearDown() override {
    if (Device) {
      Device->SetStreamSource(0, nullptr, 0);
      Device->SetTexture(0, nullptr);
    }
    if (Texture) Texture->Release();
    if (Buffer) Buffer->Release();
    DeviceTest::TearDown();
    qm::seams::SetHalWorkerCount(0);
    qm::seams::SetVertexBufferLocksWait(false);
  }

  // Refills the whole buffer with an 8 x 8 quad at (x, y) and draws it.
  void DrawQuad(float x, float y, DWORD color) {
    BYTE* p = nullptr;
    ASSERT_EQ(Buffer->Lock(0, 0, &p, D3DLOCK_DISCARD), D3D_OK);
    const FontVertex v[6] = {{x - 0.5f, y + 7.5f, 0.5f, 1, color, 0, 1}, {x - 0.5f, y - 0.5f, 0.5f, 1, color, 0, 0},
                         {x + 7.5f, y + 7.5f, 0.5f, 1, color, 1, 1}, {x + 7.5f, y - 0.5f, 0.5f, 1, color, 1, 0},
                         {x + 7.5f, y + 7.5f, 0.5f, 1, color, 1, 1}, {x - 0.5f, y - 0.5f, 0.5f, 1, color, 0, 0}};
    std::memcpy(p, v, sizeof v);
    ASSERT_EQ(Buffer->Unlock(), D3D_OK);
    ASSERT_EQ(Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  }
  void WriteTexel(uint32_t argb) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(Texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memcpy(lr.pBits, &argb, 4);
    ASSERT_EQ(Texture->UnlockRect(0), D3D_OK);
  }
  void UseStage(DWORD arg) {
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_COLORARG1, arg), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg), D3D_OK);
  }

  IDirect3DVertexBuffer8* Buffer = nullptr;
  IDirect3DTexture8* Texture = nullptr;
};

TEST_P(QueuedDrawsTest, EveryDrawKeepsTheVerticesAndTexelsItWasGiven) {
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Device->BeginScene(), D3D_OK);
  UseStage(D3DTA_DIFFUSE);
  DrawQuad(2, 2, 0xFFFF0000);
  DrawQuad(20, 2, 0xFF00FF00);  // the same buffer, discarded and refilled
  ASSERT_EQ(Device->SetTexture(0, Texture), D3D_OK);
  UseStage(D3DTA_TEXTURE);
  WriteTexel(0xFF0000FF);
  DrawQuad(38, 2, 0xFFFFFFFF);
  WriteTexel(0xFFFFFF00);  // the texture rewritten under the queued draw
  DrawQuad(38, 20, 0xFFFFFFFF);
  ASSERT_EQ(Device->EndScene(), D3D_OK);

  const struct {
    int X, Y;
    uint32_t Expected;
  } probes[] = {{2, 2, 0xFF0000}, {9, 9, 0xFF0000}, {20, 2, 0x00FF00}, {27, 9, 0x00FF00},
                {38, 2, 0x0000FF}, {45, 9, 0x0000FF}, {38, 20, 0xFFFF00}, {45, 27, 0xFFFF00},
                {10, 2, 0x000000}, {28, 9, 0x000000}, {46, 2, 0x000000}, {38, 10, 0x000000}};
  for (const auto& p : probes) EXPECT_EQ(Pixel(p.X, p.Y), p.Expected) << p.X << "," << p.Y;
}

INSTANTIATE_TEST_SUITE_P(
    Devices, QueuedDrawsTest,
    ::testing::Values(Case{"Ref", D3DDEVTYPE_REF, 0, false}, Case{"HalOneWorker", D3DDEVTYPE_HAL, 1, false},
                      Case{"HalTwoWorkers", D3DDEVTYPE_HAL, 2, false}, Case{"HalFourWorkers", D3DDEVTYPE_HAL, 4, false},
                      Case{"HalFourWorkersLocksWait", D3DDEVTYPE_HAL, 4, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qm::test
