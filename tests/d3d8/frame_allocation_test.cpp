// A frame as the framework runs it (TestCooperativeLevel, Clear, a scene of state-block and
// vertex-buffer work, Present with the device cursor) allocates nothing once the device is warm.
// Every operator new of the process is counted (tests/support/allocation_count.cpp).
#include "device_fixture.h"
#include "tests/support/allocation_count.h"

#include <cstring>

namespace qm::test {
namespace {

// Plays one frame to warm the device up, then two more, and requires the allocation counter to
// stand still over those two. It runs once for each device type, and the type is stored before
// DeviceTest::SetUp so that the base setup finds it in place. A frame has ten batches, each of
// which captures and applies state blocks, refills the vertex buffer and draws from it.
class FrameAllocationTest : public DeviceTest, public ::testing::WithParamInterface<D3DDEVTYPE> {
 protected:
  void SetUp() override {
    DeviceType = GetParam();
    DeviceTest::SetUp();
  }
};

TEST_P(FrameAllocationTest, AFrameAllocatesNothing) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(64, 64, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
  IDirect3DVertexBuffer8* vb = nullptr;
  // 8400 bytes are 300 vertices of 28 bytes, exactly the 50 quads of six vertices that a batch
  // writes.
  ASSERT_EQ(Device->CreateVertexBuffer(8400, 0x208, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
  IDirect3DSurface8* cursor = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &cursor), D3D_OK);
  ASSERT_EQ(Device->SetCursorProperties(0, 0, cursor), D3D_OK);
  cursor->Release();
  Device->ShowCursor(TRUE);
  DWORD blocks[2];
  // Both blocks record the same states. In a frame the first is captured anew to save the current
  // state and applied again at the end of the batch, while the second sets the state for drawing.
  for (DWORD& b : blocks) {
    ASSERT_EQ(Device->BeginStateBlock(), D3D_OK);
    Device->SetTexture(0, texture);
    Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    ASSERT_EQ(Device->EndStateBlock(&b), D3D_OK);
  }
  auto frame = [&] {
    Device->TestCooperativeLevel();
    Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF003000, 1.0f, 0);
    Device->BeginScene();
    for (int batch = 0; batch < 10; ++batch) {
      Device->CaptureStateBlock(blocks[0]);
      Device->ApplyStateBlock(blocks[1]);
      Device->SetVertexShader(0x144);
      Device->SetPixelShader(0);
      Device->SetStreamSource(0, vb, 28);
      BYTE* p = nullptr;
      vb->Lock(0, 0, &p, D3DLOCK_DISCARD);
      float* f = reinterpret_cast<float*>(p);
      for (int q = 0; q < 50 * 6; ++q) {
        const int corner = q % 6;
        // Each vertex is seven 4-byte slots, and each quad is one pixel in size. Vertex 8 is
        // corner 2 of quad 1, so x = 1 + 1 - 0.5 = 1.5.
        f[q * 7 + 0] = static_cast<float>(q / 6 % 10 + (corner >= 2 && corner <= 4 ? 1 : 0)) - 0.5f;
        f[q * 7 + 1] = static_cast<float>(batch + (corner == 0 || corner == 2 || corner == 4 ? 1 : 0)) - 0.5f;
        f[q * 7 + 2] = 0.9f;
        f[q * 7 + 3] = 1.0f;
        // Sets the colour slot to opaque white byte by byte, since storing a number through the
        // float pointer would convert it.
        std::memset(&f[q * 7 + 4], 0xFF, 4);
        f[q * 7 + 5] = f[q * 7 + 6] = 0.5f;
      }
      vb->Unlock();
      Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100);
      Device->ApplyStateBlock(blocks[0]);
    }
    Device->EndScene();
    Device->SetCursorPosition(10, 10, 0);
    Device->Present(nullptr, nullptr, nullptr, nullptr);
  };
  frame();  // the device and the headless window size their buffers on first use
  // Read only after the warm-up frame, so that buffers sized on first use do not count.
  const long before = qm::testing::AllocationCount();
  frame();
  frame();
  EXPECT_EQ(qm::testing::AllocationCount() - before, 0);

  for (DWORD b : blocks) Device->DeleteStateBlock(b);
  Device->SetStreamSource(0, nullptr, 0);
  vb->Release();
  texture->Release();
}

INSTANTIATE_TEST_SUITE_P(BothDevices, FrameAllocationTest,
                         ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL));

}  // namespace
}  // namespace qm::test
