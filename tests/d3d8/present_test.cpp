// Present into the headless bridge, the device cursor over the frame, device loss in
// fullscreen, and the rules of Reset.
#include "device_fixture.h"

namespace qm::test {
namespace {

using PresentTest = DeviceTest;

// Creates a fullscreen device and leaves its parameters in *pp for later Resets. The caller owns
// the device and must check it for null, because EXPECT records a failed creation without stopping
// the test.
IDirect3DDevice8* MakeFullscreen(IDirect3D8* d3d, HWND window, D3DPRESENT_PARAMETERS* pp) {
  *pp = FullscreenParams(window);
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, 0x50, pp, &device), D3D_OK);
  return device;
}

TEST_F(PresentTest, PresentHandsTheBackBufferToTheWindow) {
  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
  // Right and bottom are exclusive, so this covers just pixels 0 and 1 of the first row. Pixels[2]
  // is the neighbour to the right and Pixels[64] the one below, in a frame 64 wide.
  D3DRECT corner{0, 0, 2, 1};
  ASSERT_EQ(Device->Clear(1, &corner, D3DCLEAR_TARGET, 0x80FFFFFF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  qm::seams::PresentedFrame frame;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(Window, &frame));
  EXPECT_EQ(frame.Width, 64);
  EXPECT_EQ(frame.Height, 32);
  EXPECT_EQ(frame.PresentCount, 1);
  EXPECT_EQ(frame.Pixels[0], 0xFFFFFFFFu);  // X8 targets read back with an opaque X byte
  EXPECT_EQ(frame.Pixels[1], 0xFFFFFFFFu);
  EXPECT_EQ(frame.Pixels[2], 0xFF204060u);
  EXPECT_EQ(frame.Pixels[64], 0xFF204060u);
  EXPECT_EQ(frame.Pixels.back(), 0xFF204060u);
  // A window named at Present gets the frame instead.
  ASSERT_EQ(Device->Present(nullptr, nullptr, FakeWindow(9), nullptr), D3D_OK);
  // A null frame asks only whether that window has received anything.
  EXPECT_TRUE(qm::seams::LastPresentedFrame(FakeWindow(9), nullptr));
  RECT r{0, 0, 4, 4};
  // The same Present with a source rectangle is refused.
  EXPECT_EQ(Device->Present(&r, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

// Fills the back buffer with arbitrary bytes, converts them with Resolve, and expects Present to
// deliver exactly the same pixels for each format.
TEST_F(PresentTest, PresentShowsWhatTheBackEndsResolveGives) {
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
    D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(8), 8, 4);
    pp.BackBufferFormat = format;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(8), 0x40, &pp, &device), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(back->LockRect(&lr, nullptr, 0), D3D_OK);
    // A fixed seed gives the same bytes on each run, so a failing pixel can be reproduced. The
    // seed carries on from row to row, so the rows differ.
    uint32_t seed = 12345;
    for (int y = 0; y < 4; ++y)
      for (int i = 0; i < lr.Pitch; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        static_cast<uint8_t*>(lr.pBits)[y * lr.Pitch + i] = static_cast<uint8_t>(seed >> 24);
      }
    // The view points into the locked memory, so Resolve has to run before UnlockRect ends the
    // life of that pointer.
    qm::raster::SurfaceView view{static_cast<uint8_t*>(lr.pBits), 8, 4, lr.Pitch, static_cast<uint32_t>(format), 1, 0};
    uint32_t expected[32];
    qm::raster::Resolve(view, expected, 8 * 4);
    back->UnlockRect();
    back->Release();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    qm::seams::PresentedFrame frame;
    ASSERT_TRUE(qm::seams::LastPresentedFrame(FakeWindow(8), &frame));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(frame.Pixels[i], expected[i]) << format << " pixel " << i;
    // The back buffer was released above, so a count of 0 shows that nothing else holds the device
    // before the next pass creates another on the same window.
    EXPECT_EQ(device->Release(), 0u);
  }
}

TEST_F(PresentTest, TheCursorIsCompositedAtItsHotSpot) {
  // With equal sizes a cursor position in the client area is also a back-buffer pixel, so the
  // indices below need no scaling.
  qm::seams::SetHeadlessClientSize(Window, 64, 32);  // client and back buffer the same size
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(4, 3, D3DFMT_A8R8G8B8, &image), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(image->LockRect(&lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      uint32_t& p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
      // Visible pixels carry their x in green and their y in blue, so a shifted or flipped image
      // gives wrong colours and not just a wrong outline. Those with an odd x + y are fully
      // transparent.
      p = (x + y) % 2 ? 0x00000000u : 0xFFFF0000u | (x << 8) | y;  // a checkerboard
    }
  ASSERT_EQ(image->UnlockRect(), D3D_OK);
  ASSERT_EQ(Device->SetCursorProperties(1, 2, image), D3D_OK);
  EXPECT_EQ(image->Release(), 0u);  // the device keeps its own copy of the image

  ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0), D3D_OK);
  // The hot spot (1, 2) lands on (10, 20), which puts the image's top left corner at (9, 18). The
  // frame indices below start from there.
  Device->SetCursorPosition(10, 20, 0);
  ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  qm::seams::PresentedFrame frame;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(Window, &frame));
  EXPECT_EQ(frame.Pixels[18 * 64 + 9], 0xFF000080u);  // hidden until shown

  // ShowCursor returns the previous state, so the first call answers FALSE and the second TRUE.
  EXPECT_FALSE(Device->ShowCursor(TRUE));
  EXPECT_TRUE(Device->ShowCursor(TRUE));
  // There is no Clear between the two Presents: the background expected below is what the first
  // one left in the back buffer.
  ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_TRUE(qm::seams::LastPresentedFrame(Window, &frame));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      // Transparent pixels let the background through. For x = 2, y = 0 the frame must hold
      // 0xFFFF0200 at column 11 of row 18.
      const uint32_t expected = (x + y) % 2 ? 0xFF000080u : 0xFFFF0000u | (x << 8) | y;
      EXPECT_EQ(frame.Pixels[(18 + y) * 64 + 9 + x], expected) << x << "," << y;
    }
  EXPECT_EQ(frame.Pixels[17 * 64 + 9], 0xFF000080u);
  // The back buffer itself is untouched by the cursor.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(back->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // This is the pixel where the frame shows the cursor's red corner. The mask drops the X byte,
  // whose value in an X8 surface has no meaning.
  EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + 18 * lr.Pitch)[9] & 0xFFFFFF,
            0x000080u);
  back->UnlockRect();
  back->Release();

  // Off the edge: clipped, not a crash.
  Device->SetCursorPosition(-100000, 1 << 30, 0);
  EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(PresentTest, FullscreenCursorPositionsAreTheModesPixels) {
  // A single white pixel with its hot spot at (0, 0), so the lit pixel is the cursor position
  // itself.
  const HWND window = FakeWindow(11);
  D3DPRESENT_PARAMETERS pp;
  IDirect3DDevice8* device = MakeFullscreen(D3D, window, &pp);  // 640x480 on a 1920x1080 screen
  ASSERT_NE(device, nullptr);
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(1, 1, D3DFMT_A8R8G8B8, &image), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(image->LockRect(&lr, nullptr, 0), D3D_OK);
  *static_cast<uint32_t*>(lr.pBits) = 0xFFFFFFFF;
  image->UnlockRect();
  ASSERT_EQ(device->SetCursorProperties(0, 0, image), D3D_OK);
  image->Release();
  device->ShowCursor(TRUE);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  // The window system answers in the emulated mode's coordinates, whatever the scaling to the
  // real screen: a client position is a back-buffer pixel.
  device->SetCursorPosition(100, 50, 0);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  qm::seams::PresentedFrame frame;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(window, &frame));
  // Had the position been scaled from the screen to the mode, it would have landed near (33, 22),
  // as 100 * 640 / 1920 = 33 and 50 * 480 / 1080 = 22.
  EXPECT_EQ(frame.Pixels[50 * 640 + 100], 0xFFFFFFFFu);
  EXPECT_EQ(frame.Pixels[50 * 640 + 101], 0xFF000000u);
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(PresentTest, CursorImagesMustBeArgbWithTheHotSpotInside) {
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(8, 8, D3DFMT_A4R4G4B4, &image), D3D_OK);
  EXPECT_EQ(Device->SetCursorProperties(0, 0, image), D3DERR_INVALIDCALL);
  image->Release();
  ASSERT_EQ(Device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
  // For a width of 8 the hot spot may run from 0 to 7, so 8 is the first column refused and (7, 7)
  // the last corner accepted.
  EXPECT_EQ(Device->SetCursorProperties(8, 0, image), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SetCursorProperties(7, 7, image), D3D_OK);
  image->Release();
  EXPECT_EQ(Device->SetCursorProperties(0, 0, nullptr), D3DERR_INVALIDCALL);
}

// Walks a fullscreen device through its states: usable, lost while the window is inactive, not
// reset once it is active again, and usable only after a successful Reset. Minimizing and the
// injected loss go the same way. Each stage starts from the state the one before left, so the
// order matters.
TEST_F(PresentTest, FullscreenCoversTheScreenAndIsLostWithActivation) {
  const HWND window = FakeWindow(6);
  D3DPRESENT_PARAMETERS pp;
  IDirect3DDevice8* device = MakeFullscreen(D3D, window, &pp);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(qm::seams::IsHeadlessWindowFullscreen(window));
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
  EXPECT_EQ(mode.Width, 640u);
  // The real display mode never changes, but the program sees the emulated one.
  ASSERT_EQ(D3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 640u);
  EXPECT_EQ(mode.Height, 480u);
  EXPECT_EQ(mode.Format, pp.BackBufferFormat);

  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  qm::seams::PresentedFrame frame;
  ASSERT_TRUE(qm::seams::LastPresentedFrame(window, &frame));
  EXPECT_EQ(frame.Width, 640);  // the bridge scales it to the screen

  qm::seams::SetHeadlessWindowActive(window, false);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // While the cause of the loss lasts, Reset is refused too; a program has to wait for
  // DEVICENOTRESET before trying.
  EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
  qm::seams::SetHeadlessWindowActive(window, true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);  // until it is reset
  // Present reports DEVICELOST in both states, so only TestCooperativeLevel tells a program that a
  // Reset can now work.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

  qm::seams::SetHeadlessWindowMinimized(window, true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  qm::seams::SetHeadlessWindowMinimized(window, false);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);

  qm::seams::SetFullscreenDevicesLost(true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  qm::seams::SetFullscreenDevicesLost(false);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

  // Back to a window: the placement is given back.
  D3DPRESENT_PARAMETERS windowed = WindowedParams(window);
  // The device is still waiting for a reset from the injected loss, and a Reset to windowed mode
  // ends that state as well as a fullscreen one does.
  ASSERT_EQ(device->Reset(&windowed), D3D_OK);
  EXPECT_FALSE(qm::seams::IsHeadlessWindowFullscreen(window));
  ASSERT_EQ(D3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
  // With no fullscreen device left on it, the adapter reports the real screen again.
  EXPECT_EQ(mode.Width, 1920u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(device->Release(), 0u);
}

TEST_F(PresentTest, ReleasingAFullscreenDeviceGivesTheWindowBack) {
  const HWND window = FakeWindow(10);
  D3DPRESENT_PARAMETERS pp;
  IDirect3DDevice8* device = MakeFullscreen(D3D, window, &pp);
  ASSERT_NE(device, nullptr);
  // A texture that outlives the program's reference to the device, so the device's count does not
  // reach 0 when it is released.
  IDirect3DTexture8* leaked = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &leaked), D3D_OK);
  EXPECT_TRUE(qm::seams::IsHeadlessWindowFullscreen(window));
  EXPECT_EQ(device->Release(), 1u);  // the texture still holds it
  // The window comes back when the program lets go of the device, not when the object finally
  // dies. Otherwise one forgotten resource would keep the screen covered.
  EXPECT_FALSE(qm::seams::IsHeadlessWindowFullscreen(window));
  EXPECT_EQ(leaked->Release(), 0u);
}

// Sets at once the three conditions that cost a fullscreen device its screen in the test above; a
// windowed device goes on working under all of them.
TEST_F(PresentTest, AWindowedDeviceIsNeverLost) {
  qm::seams::SetHeadlessWindowActive(Window, false);
  qm::seams::SetHeadlessWindowMinimized(Window, true);
  qm::seams::SetFullscreenDevicesLost(true);
  EXPECT_EQ(Device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(PresentTest, ResetIsRefusedWhileDefaultPoolResourcesLive) {
  IDirect3DVertexBuffer8* vb = nullptr;
  // Resources in the DEFAULT pool must be released by the program before a Reset, while managed
  // ones may stay. One of each is made to show the difference.
  ASSERT_EQ(Device->CreateVertexBuffer(8400, 0x208, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
  IDirect3DTexture8* managed = nullptr;
  ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3D_OK);
  static_cast<uint32_t*>(lr.pBits)[0] = 0x11223344;
  managed->UnlockRect(0);

  // The size differs from the current 64 x 32, so the back buffer's width tells whether a Reset
  // took effect.
  D3DPRESENT_PARAMETERS pp = WindowedParams(Window, 80, 40);
  EXPECT_EQ(Device->Reset(&pp), D3DERR_INVALIDCALL);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 64u);  // nothing changed
  EXPECT_EQ(Device->Reset(&pp), D3DERR_INVALIDCALL) << "a held back buffer blocks it too";
  // The back buffer and the vertex buffer both have to go before the Reset below can succeed. The
  // managed texture is kept on purpose, and is even bound.
  back->Release();
  vb->Release();

  ASSERT_EQ(Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  ASSERT_EQ(Device->SetTexture(0, managed), D3D_OK);
  ASSERT_EQ(Device->Reset(&pp), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));  // defaults again
  // Starts as a value that is not null, so reading null afterwards shows that GetTexture wrote it
  // and that Reset dropped the binding.
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  ASSERT_EQ(Device->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, nullptr);
  ASSERT_EQ(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 80u);
  back->Release();
  // The managed texture came through with its contents.
  ASSERT_EQ(managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[0], 0x11223344u);
  managed->UnlockRect(0);
  // A count of 0 shows that the dropped binding left no reference behind.
  EXPECT_EQ(managed->Release(), 0u);
}

TEST_F(PresentTest, AnInjectedResetFailureLeavesTheDeviceNeedingAReset) {
  // The injected failure is used up by one Reset: the next call with the same parameters succeeds.
  qm::seams::FailReset(E_OUTOFMEMORY);
  D3DPRESENT_PARAMETERS pp = WindowedParams(Window);
  EXPECT_EQ(Device->Reset(&pp), E_OUTOFMEMORY);
  // This is a windowed device, which losing the focus does not affect, yet a Reset that fails part
  // way leaves it unusable until another one succeeds.
  EXPECT_EQ(Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(Device->Reset(&pp), D3D_OK);
  EXPECT_EQ(Device->TestCooperativeLevel(), D3D_OK);
  // Parameters refused outright are a different case from the failure above: the device keeps its
  // old set-up and stays usable.
  pp.BackBufferFormat = D3DFMT_A4R4G4B4;
  EXPECT_EQ(Device->Reset(&pp), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->Reset(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->TestCooperativeLevel(), D3D_OK);  // a refused reset changes nothing
}

TEST_F(PresentTest, MultisampledBackBuffersAreResolvedAtPresent) {
  for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES}) {
    D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(7), 16, 8);
    pp.MultiSampleType = samples;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice8* device = nullptr;
    // The support query and the creation are compared with each other, so the test holds whichever
    // sample counts the device offers: what the query denies, CreateDevice has to refuse.
    const HRESULT supported =
        D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE, samples);
    const HRESULT created = D3D->CreateDevice(0, D3DDEVTYPE_REF, FakeWindow(7), 0x40, &pp, &device);
    if (FAILED(supported)) {
      EXPECT_EQ(created, D3DERR_INVALIDCALL);
      // No device was created for this sample count, so there is nothing to draw with or release.
      continue;
    }
    ASSERT_EQ(created, D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                            0xFF102030, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    qm::seams::PresentedFrame frame;
    ASSERT_TRUE(qm::seams::LastPresentedFrame(FakeWindow(7), &frame));
    // After a Clear all samples of a pixel are equal, so resolving them must give back exactly the
    // clear colour.
    EXPECT_EQ(frame.Pixels[5], 0xFF102030u);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // The surface description still names the sample count, so the back buffer itself stays
    // multisampled and only the presented frame is resolved.
    EXPECT_EQ(desc.MultiSampleType, samples);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(back->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // no CPU view of samples
    back->Release();
    EXPECT_EQ(device->Release(), 0u);
  }
}

}  // namespace
}  // namespace qm::test
