// Creation with its validation, reference counting, resources and their pools.
#include "device_fixture.h"

#include <cstring>
#include <string>

namespace qm::test {
namespace {

using DeviceLifetimeTest = DeviceTest;

TEST_F(DeviceLifetimeTest, CreationFillsLeftMembersAndKeepsTheDirect3DObject) {
  EXPECT_EQ(Params.BackBufferCount, 1u);
  IDirect3D8* d3d = nullptr;
  ASSERT_EQ(Device->GetDirect3D(&d3d), D3D_OK);
  EXPECT_EQ(d3d, D3D);
  // GetDirect3D added a third reference; this release gives it back and leaves two.
  EXPECT_EQ(D3D->Release(), 2u);  // the test's and the device's
  D3DDEVICE_CREATION_PARAMETERS cp;
  ASSERT_EQ(Device->GetCreationParameters(&cp), D3D_OK);
  EXPECT_EQ(cp.DeviceType, D3DDEVTYPE_REF);
  // 0x50 is hardware vertex processing, 0x40, with the pure device flag, 0x10, just as SetUp
  // passed them.
  EXPECT_EQ(cp.BehaviorFlags, static_cast<DWORD>(0x50));
  EXPECT_EQ(cp.hFocusWindow, Window);
}

TEST_F(DeviceLifetimeTest, ZeroBackBufferSizeTakesTheClientArea) {
  // The client size has to be set before CreateDevice, which reads it to replace the zero width
  // and height. Window 2 keeps this device apart from the fixture's own on window 1.
  qm::seams::SetHeadlessClientSize(FakeWindow(2), 400, 300);
  D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(2), 0, 0);
  pp.BackBufferCount = 0;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(2), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                              &pp, &device),
            D3D_OK);
  // The chosen values are written back into the caller's structure, and a back buffer count of
  // zero comes back as one. The surface description below confirms that the buffer really has that
  // size.
  EXPECT_EQ(pp.BackBufferWidth, 400u);
  EXPECT_EQ(pp.BackBufferHeight, 300u);
  EXPECT_EQ(pp.BackBufferCount, 1u);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 400u);
  EXPECT_EQ(desc.Height, 300u);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  // The back buffer reference counts on the device, so it must go first for the device's release
  // to reach zero.
  back->Release();
  EXPECT_EQ(device->Release(), 0u);
}

// One refused call: Edit changes windowed parameters that are otherwise good, so each row tests
// its own fault. The lambdas capture nothing, which lets them convert to a plain function pointer.
struct CreateCase {
  const char* Name;
  UINT Adapter;
  D3DDEVTYPE Type;
  DWORD Behavior;
  void (*Edit)(D3DPRESENT_PARAMETERS&);
};

TEST_F(DeviceLifetimeTest, CreateDeviceRefusesBadArguments) {
  // Behaviour 0x40, hardware vertex processing alone, is the valid value that most rows use. 0x60
  // adds software processing, 0x20, to it, and 0x30 joins software processing with the pure flag,
  // 0x10.
  const CreateCase cases[] = {
      {"adapter out of range", 1, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS&) {}},
      {"software device type", 0, D3DDEVTYPE_SW, 0x40, [](D3DPRESENT_PARAMETERS&) {}},
      {"no vertex processing", 0, D3DDEVTYPE_HAL, 0, [](D3DPRESENT_PARAMETERS&) {}},
      {"two vertex processings", 0, D3DDEVTYPE_HAL, 0x60, [](D3DPRESENT_PARAMETERS&) {}},
      {"pure with software", 0, D3DDEVTYPE_HAL, 0x30, [](D3DPRESENT_PARAMETERS&) {}},
      {"unknown behaviour bit", 0, D3DDEVTYPE_HAL, 0x40 | 0x1000, [](D3DPRESENT_PARAMETERS&) {}},
      {"four back buffers", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }},
      {"unknown swap effect", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(9); }},
      {"texture-only back buffer", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_A4R4G4B4; }},
      {"fullscreen size not a mode", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.Windowed = FALSE; p.BackBufferWidth = 641; p.BackBufferHeight = 480; }},
      {"fullscreen wrong refresh", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.Windowed = FALSE; p.BackBufferWidth = 640; p.BackBufferHeight = 480; p.FullScreen_RefreshRateInHz = 75; }},
      {"depth format not depth", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.EnableAutoDepthStencil = TRUE; p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }},
      {"multisample 3", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_3_SAMPLES; }},
      {"multisample with copy", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = D3DMULTISAMPLE_2_SAMPLES; p.SwapEffect = D3DSWAPEFFECT_COPY; }},
      {"unknown present flag", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.Flags = 0x80; }},
      {"huge back buffer", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 100000; }},
      {"no window at all", 0, D3DDEVTYPE_HAL, 0x40, [](D3DPRESENT_PARAMETERS& p) { p.hDeviceWindow = nullptr; }},
  };
  for (const CreateCase& c : cases) {
    D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(3));
    c.Edit(pp);
    // The copy is taken after the edit, so the comparison below checks that a refused call writes
    // nothing back, not even the defaults a successful call fills in.
    const D3DPRESENT_PARAMETERS before = pp;
    // Starts as a non-null value that is never dereferenced, so the null check below proves that
    // the refusal cleared it.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(0x1);
    // The focus window can stand in for a missing device window, so the case without any window
    // needs both to be null.
    const HWND focus = pp.hDeviceWindow ? FakeWindow(3) : nullptr;
    EXPECT_EQ(D3D->CreateDevice(c.Adapter, c.Type, focus, c.Behavior, &pp, &device),
              D3DERR_INVALIDCALL)
        << c.Name;
    EXPECT_EQ(device, nullptr) << c.Name;
    EXPECT_EQ(std::memcmp(&pp, &before, sizeof(pp)), 0) << c.Name;
  }
  // The parameters are good here, and only one of the two pointers is null in each call.
  D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(3));
  IDirect3DDevice8* device = nullptr;
  EXPECT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(3), 0x40, nullptr, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(3), 0x40, &pp, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(DeviceLifetimeTest, ResourcesKeepTheDeviceAlive) {
  EXPECT_EQ(RefCount(Device), 1u);
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(Device->CreateVertexBuffer(280, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  // One reference is the test's, and the texture and the vertex buffer hold one each.
  EXPECT_EQ(RefCount(Device), 3u);

  // The application lets go of the device first: the resources still hold it.
  EXPECT_EQ(Device->Release(), 2u);
  // The pointer may still be used although the test has given up its reference: the two resources
  // keep the device alive until the last of them is released.
  const std::string report = qm::seams::DescribeLiveResources(Device);
  EXPECT_NE(report.find("texture 16x16"), std::string::npos) << report;
  EXPECT_NE(report.find("vertex buffer of 280 bytes"), std::string::npos) << report;
  IDirect3DDevice8* again = nullptr;
  ASSERT_EQ(texture->GetDevice(&again), D3D_OK);
  EXPECT_EQ(again, Device);
  // GetDevice added a reference. If it were kept, the device would outlive the vertex buffer's
  // release below.
  again->Release();
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);  // the device goes with its last resource
  // The device is already gone, so TearDown must not release it again. Its live object count still
  // checks that the device was really destroyed.
  Device = nullptr;
}

TEST_F(DeviceLifetimeTest, SurfacesCountOnTheirTextureAndTheBackBufferOnTheDevice) {
  IDirect3DTexture8* texture = nullptr;
  // Zero levels asks for the whole chain: 32x8, 16x4, 8x2, 4x1, 2x1, 1x1. Index 2 is therefore
  // 8x2, and index 6 is one past the end.
  ASSERT_EQ(Device->CreateTexture(32, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 6u);  // 32x8 down to 1x1
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
  // A level surface counts on its texture, so taking one raises the texture's count from one to
  // two.
  EXPECT_EQ(RefCount(texture), 2u);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Height, 2u);
  IDirect3DSurface8* level2 = nullptr;
  EXPECT_EQ(texture->GetSurfaceLevel(6, &level2), D3DERR_INVALIDCALL);
  EXPECT_EQ(level2, nullptr);
  ASSERT_EQ(texture->GetSurfaceLevel(2, &level2), D3D_OK);
  // Gives back the second reference to the level at once, so that the texture's release below
  // leaves just the one reference held through level.
  level2->Release();
  EXPECT_EQ(texture->Release(), 1u);  // the surface still holds it

  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(RefCount(Device), 3u);  // the test, the texture, the back buffer reference
  IDirect3DSurface8* second = nullptr;
  // The device has a single back buffer, so index 1 does not exist and the output pointer stays
  // null.
  EXPECT_EQ(Device->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &second), D3DERR_INVALIDCALL);
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &second), D3D_OK);
  EXPECT_EQ(second, back);
  // Both calls returned the same surface, so its count was two. It falls to one, then to zero, and
  // only then does the device's count go from three to two.
  EXPECT_EQ(second->Release(), 1u);
  EXPECT_EQ(back->Release(), 0u);
  EXPECT_EQ(RefCount(Device), 2u);

  // The surface's last reference ends the texture.
  EXPECT_EQ(level->Release(), 0u);
  // With the texture gone through its surface, only the test's reference to the device is left.
  EXPECT_EQ(RefCount(Device), 1u);
}

TEST_F(DeviceLifetimeTest, BoundTexturesAndStreamsAreHeldAndLetGoWithTheDevice) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(Device->CreateVertexBuffer(84, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  // Binding adds a reference to the texture, as the stream source below does to the vertex buffer.
  // The stride of 28 is one font vertex, and 84 bytes hold three.
  ASSERT_EQ(Device->SetTexture(3, texture), D3D_OK);
  ASSERT_EQ(Device->SetStreamSource(0, vb, 28), D3D_OK);
  EXPECT_EQ(RefCount(texture), 2u);
  EXPECT_EQ(RefCount(vb), 2u);
  IDirect3DBaseTexture8* got = nullptr;
  ASSERT_EQ(Device->GetTexture(3, &got), D3D_OK);
  EXPECT_EQ(got, texture);
  // GetTexture added a reference too. Without this release the texture's count below would stop at
  // two instead of one.
  got->Release();
  // One is expected here, not zero, because the binding still holds the texture. Nothing is
  // unbound afterwards, so TearDown's zero count and live object check show whether the device
  // lets go.
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(vb->Release(), 1u);
  // The device holds the last references; releasing it frees everything.
}

TEST_F(DeviceLifetimeTest, ImageSurfacesLiveByTheirOwnCount) {
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(Device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &image), D3D_OK);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(image->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(image->LockRect(&lr, nullptr, 0), D3D_OK);
  // 32 pixels of four bytes each make a row of 128 bytes.
  EXPECT_EQ(lr.Pitch, 128);
  // A surface takes one lock at a time. The refused second lock leaves the first in place, so
  // exactly one unlock succeeds and the next is refused.
  EXPECT_EQ(image->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(image->UnlockRect(), D3D_OK);
  EXPECT_EQ(image->UnlockRect(), D3DERR_INVALIDCALL);
  EXPECT_EQ(image->Release(), 0u);
  // A depth format is refused for an image surface. The pointer still holds the released surface's
  // address here and serves only as the output argument.
  EXPECT_EQ(Device->CreateImageSurface(32, 32, D3DFMT_D16, &image), D3DERR_INVALIDCALL);
}

TEST_F(DeviceLifetimeTest, LockedRectanglesPointIntoThePixels) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Device->CreateTexture(16, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT whole, part;
  // The whole level is locked just to learn its base address and pitch. The comparison below
  // relies on the pixels staying at the same address between two locks.
  ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  // Right and bottom are exclusive, so a bottom of 8 is still valid for a texture 8 rows high.
  RECT r{2, 3, 6, 8};
  ASSERT_EQ(texture->LockRect(0, &part, &r, 0), D3D_OK);
  EXPECT_EQ(whole.Pitch, 32);
  // Three rows of 32 bytes and two pixels of two bytes put the rectangle's first pixel 100 bytes
  // into the level.
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 3 * 32 + 2 * 2);
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  // In order: a right edge past the width of 16, an empty width, a negative left edge, and a top
  // below the bottom.
  for (RECT bad : {RECT{0, 0, 17, 8}, RECT{4, 0, 4, 8}, RECT{-1, 0, 4, 4}, RECT{0, 5, 4, 2}})
    EXPECT_EQ(texture->LockRect(0, &part, &bad, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->LockRect(1, &part, nullptr, 0), D3DERR_INVALIDCALL);
  // None of the refused locks may leave the level locked, so there is nothing here to unlock.
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  texture->Release();
}

TEST_F(DeviceLifetimeTest, VertexBufferLocksAndDescription) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(Device->CreateVertexBuffer(8400, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                       D3DPOOL_DEFAULT, &vb),
            D3D_OK);
  D3DVERTEXBUFFER_DESC desc;
  ASSERT_EQ(vb->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Size, 8400u);
  // 0x208 is the dynamic flag, 0x200, with the write-only flag, 0x8.
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(0x208));
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  BYTE* whole = nullptr;
  // Offset and size both zero lock the whole buffer.
  ASSERT_EQ(vb->Lock(0, 0, &whole, D3DLOCK_DISCARD), D3D_OK);
  BYTE* again = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, &again, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  BYTE* part = nullptr;
  ASSERT_EQ(vb->Lock(280, 28, &part, D3DLOCK_NOOVERWRITE), D3D_OK);
  // The address from the first lock is used only for its distance: the part begins 280 bytes, ten
  // vertices of 28, after the start of the buffer, which must not have moved in between.
  EXPECT_EQ(part - whole, 280);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  // 8000 + 401 is 8401, one byte more than the buffer holds. The next lock starts past the end,
  // and its zero size does not excuse that.
  EXPECT_EQ(vb->Lock(8000, 401, &part, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(8401, 0, &part, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  vb->Release();
}

// One refused creation. The output pointer is local to each lambda and only the result comes back,
// so a resource created by mistake would be left alive and would fail TearDown's checks as well.
struct ResourceCase {
  const char* Name;
  HRESULT (*Create)(IDirect3DDevice8*);
};

TEST_F(DeviceLifetimeTest, ResourceCreationRefusesBadArguments) {
  // Some limits behind the rows: a 4x4 texture has three levels, 4x4, 2x2 and 1x1, so four are too
  // many. The vertex format 0x144 takes 28 bytes, more than the 20 asked for, and 0x145 differs
  // from it by one further bit.
  const ResourceCase cases[] = {
      {"zero width", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t); }},
      {"too wide", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(8192, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t); }},
      {"too many levels", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t); }},
      {"depth texture", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(4, 4, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, D3DPOOL_DEFAULT, &t); }},
      {"unknown format", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(4, 4, 1, 0, D3DFMT_A8P8, D3DPOOL_MANAGED, &t); }},
      {"block format, not whole blocks", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(6, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t); }},
      {"managed render target", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t); }},
      {"managed dynamic", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t); }},
      {"unknown pool", [](IDirect3DDevice8* d) { IDirect3DTexture8* t; return d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(7), &t); }},
      {"no texture out", [](IDirect3DDevice8* d) { return d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr); }},
      {"empty vertex buffer", [](IDirect3DDevice8* d) { IDirect3DVertexBuffer8* v; return d->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &v); }},
      {"vertex buffer smaller than its vertex", [](IDirect3DDevice8* d) { IDirect3DVertexBuffer8* v; return d->CreateVertexBuffer(20, 0, 0x144, D3DPOOL_MANAGED, &v); }},
      {"vertex buffer bad format", [](IDirect3DDevice8* d) { IDirect3DVertexBuffer8* v; return d->CreateVertexBuffer(64, 0, 0x145, D3DPOOL_MANAGED, &v); }},
      {"vertex buffer render target", [](IDirect3DDevice8* d) { IDirect3DVertexBuffer8* v; return d->CreateVertexBuffer(64, D3DUSAGE_RENDERTARGET, 0, D3DPOOL_MANAGED, &v); }},
      {"no vertex buffer out", [](IDirect3DDevice8* d) { return d->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, nullptr); }},
      {"index buffer of colours", [](IDirect3DDevice8* d) { IDirect3DIndexBuffer8* i; return d->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &i); }},
      {"empty index buffer", [](IDirect3DDevice8* d) { IDirect3DIndexBuffer8* i; return d->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &i); }},
      {"no index buffer out", [](IDirect3DDevice8* d) { return d->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, nullptr); }},
      {"cube texture not a power of two", [](IDirect3DDevice8* d) { IDirect3DCubeTexture8* c; return d->CreateCubeTexture(48, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &c); }},
      {"volume texture of blocks", [](IDirect3DDevice8* d) { IDirect3DVolumeTexture8* v; return d->CreateVolumeTexture(8, 8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &v); }},
  };
  for (const ResourceCase& c : cases) EXPECT_EQ(c.Create(Device), D3DERR_INVALIDCALL) << c.Name;
  IDirect3DVertexBuffer8* vb = nullptr;
  // The arguments are valid here but ask for 1 GiB, so the answer is a lack of memory and not an
  // invalid call.
  EXPECT_EQ(Device->CreateVertexBuffer(1u << 30, 0, 0, D3DPOOL_DEFAULT, &vb), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(vb, nullptr);
}

TEST_F(DeviceLifetimeTest, InjectedFaultsFailTheChosenCall) {
  // The second argument chooses which of the coming calls fails: the first succeeds, the second
  // gets the fault, and the third shows that it fires only once.
  qm::seams::FailCreateTexture(E_OUTOFMEMORY, 2);
  IDirect3DTexture8* a = nullptr;
  IDirect3DTexture8* b = nullptr;
  ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a), D3D_OK);
  EXPECT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b), E_OUTOFMEMORY);
  EXPECT_EQ(b, nullptr);
  ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b), D3D_OK);
  a->Release();
  b->Release();

  qm::seams::FailCreateVertexBuffer(D3DERR_OUTOFVIDEOMEMORY);
  IDirect3DVertexBuffer8* vb = nullptr;
  // No position was given this time, and the very next creation fails.
  EXPECT_EQ(Device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(vb, nullptr);

  // A device fault limited to HAL leaves REF alone.
  qm::seams::FailCreateDevice(D3DERR_NOTAVAILABLE, 1, D3DDEVTYPE_HAL);
  D3DPRESENT_PARAMETERS pp = WindowedParams(FakeWindow(4));
  IDirect3DDevice8* other = nullptr;
  // Creating a REF device neither fails nor uses up the fault, which is still waiting for the HAL
  // call below.
  ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_REF, FakeWindow(4), 0x40, &pp, &other), D3D_OK);
  other->Release();
  EXPECT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(4), 0x40, &pp, &other),
            D3DERR_NOTAVAILABLE);
  // The pointer still held the released REF device's address before the failed call, so null shows
  // that CreateDevice cleared it.
  EXPECT_EQ(other, nullptr);
  // The fault was set for one call, so the same HAL creation now succeeds. The device must be
  // released here, since TearDown releases only the fixture's own.
  ASSERT_EQ(D3D->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(4), 0x40, &pp, &other), D3D_OK);
  other->Release();
}

}  // namespace
}  // namespace qm::test
