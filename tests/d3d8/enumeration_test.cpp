// What the Direct3D object reports about adapters, modes, capabilities and formats.
#include "device_fixture.h"

#include <dirent.h>

#include <cstring>
#include <set>
#include <tuple>

namespace qm::test {
namespace {

// Asks the Direct3D object about adapters, modes, capabilities and formats without creating a
// device. A headless window bridge stands in for the real screen, so the expected answers are
// fixed: one adapter at 1920 x 1080 and 60 Hz. The bridge is installed before Direct3DCreate8 and
// removed only after the object has been released. Many of the checks are tables of a query and
// its expected result, and the last ones compare the multisample answers with those of the raster
// back ends.
class EnumerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(D3D, nullptr);
  }
  void TearDown() override {
    // Release returns the references that remain, so zero shows that no test kept one on the
    // object.
    EXPECT_EQ(D3D->Release(), 0u);
    qm::bridge::OverrideWindowBridge(nullptr);
  }
  IDirect3D8* D3D = nullptr;
};

// Stands outside the fixture because it creates the object itself, and so has to install and
// remove the bridge itself.
TEST(Direct3DCreate, AnswersOnlyVersion220) {
  qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
  // The neighbours 219 and 221 rule out a check for "at least" or "at most", and 0 and 0xFFFFFFFF
  // are the ends of the range. A refusal gives a null pointer, so there is nothing to release.
  for (UINT version : {0u, 120u, 219u, 221u, 0xFFFFFFFFu}) EXPECT_EQ(Direct3DCreate8(version), nullptr);
  IDirect3D8* d3d = Direct3DCreate8(220);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->Release(), 0u);
  qm::bridge::OverrideWindowBridge(nullptr);
}

TEST_F(EnumerationTest, OneAdapterPerScreenNamedAfterIt) {
  ASSERT_EQ(D3D->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 id;
  ASSERT_EQ(D3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
  EXPECT_STREQ(id.Description, "Headless display (virtual, no connector)");
  // Adapters count from 0, so with a single one the index 1 is already out of range. The two calls
  // after it keep a valid adapter and spoil only the flags or only the pointer.
  EXPECT_EQ(D3D->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3D->GetAdapterIdentifier(0, 0x100, &id), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3D->GetAdapterIdentifier(0, 0, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(EnumerationTest, DesktopModeIsTheScreenInX8R8G8B8) {
  D3DDISPLAYMODE mode;
  ASSERT_EQ(D3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
  // These values are those of the headless screen. If that screen changes, the bounds in the mode
  // list test below have to change with them.
  EXPECT_EQ(mode.Width, 1920u);
  EXPECT_EQ(mode.Height, 1080u);
  EXPECT_EQ(mode.RefreshRate, 60u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(D3D->GetAdapterDisplayMode(5, &mode), D3DERR_INVALIDCALL);
}

TEST_F(EnumerationTest, ModesRunFrom640x480ToTheScreenInBothFormats) {
  const UINT count = D3D->GetAdapterModeCount(0);
  ASSERT_GT(count, 0u);
  // The key is width, height and format without the refresh rate, so two modes that differ only in
  // their rate would count as duplicates.
  std::set<std::tuple<UINT, UINT, int>> modes;
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE m;
    ASSERT_EQ(D3D->EnumAdapterModes(0, i, &m), D3D_OK);
    EXPECT_LE(m.Width, 1920u);
    EXPECT_LE(m.Height, 1080u);
    EXPECT_GE(m.Width, 640u);
    EXPECT_TRUE(m.Format == D3DFMT_R5G6B5 || m.Format == D3DFMT_X8R8G8B8);
    modes.insert({m.Width, m.Height, m.Format});
  }
  // A repeated mode is not inserted twice, which would leave the set smaller than the count.
  EXPECT_EQ(modes.size(), count);  // no duplicates
  for (int f : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
    EXPECT_TRUE(modes.count({640, 480, f}));
    EXPECT_TRUE(modes.count({800, 600, f}));
    EXPECT_TRUE(modes.count({1920, 1080, f}));
  }
  D3DDISPLAYMODE m;
  // The valid indices end at count - 1, so count itself is the first one refused.
  EXPECT_EQ(D3D->EnumAdapterModes(0, count, &m), D3DERR_INVALIDCALL);
  // This call returns a number and not an HRESULT, so an unknown adapter can only be answered with
  // 0.
  EXPECT_EQ(D3D->GetAdapterModeCount(1), 0u);
}

TEST_F(EnumerationTest, BothDeviceTypesAreFullFeaturedAndWindowed) {
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
    D3DCAPS8 caps;
    ASSERT_EQ(D3D->GetDeviceCaps(0, type, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, type);
    EXPECT_EQ(caps.AdapterOrdinal, 0u);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_PUREDEVICE);
    // This bit would mark a reference device that renders nothing, so it has to be clear for both
    // types.
    EXPECT_FALSE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3);
    EXPECT_TRUE(caps.TextureOpCaps & D3DTEXOPCAPS_MODULATE2X);
    // Lower bounds rather than exact values: the device may offer more without failing the test.
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_GE(caps.MaxTextureBlendStages, 2u);
  }
  D3DCAPS8 caps;
  EXPECT_EQ(D3D->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3D->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr), D3DERR_INVALIDCALL);
}

// One question to CheckDeviceType and its answer. In a windowed row, Display stands for the format
// of the desktop.
struct TypeCase {
  D3DFORMAT Display, BackBuffer;
  BOOL Windowed;
  HRESULT Expected;
};

TEST_F(EnumerationTest, CheckDeviceTypeAnswers) {
  // Full screen, the back buffer has to match the display format, except that it may add alpha:
  // X8R8G8B8 goes with A8R8G8B8, but R5G6B5 does not go with X8R8G8B8. In a window the display has
  // to be the X8R8G8B8 desktop, while the back buffer may differ from it, as R5G6B5 does.
  const TypeCase cases[] = {
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE, D3D_OK},
      {D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, D3D_OK},
      {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE, D3D_OK},
      {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE, D3D_OK},  // the format of a 15-bit desktop
      {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, FALSE, D3DERR_NOTAVAILABLE},
      {D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, FALSE, D3DERR_NOTAVAILABLE},
      {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3D_OK},
      {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE, D3D_OK},
      {D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE, D3DERR_NOTAVAILABLE},  // not the desktop format
      {D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5, TRUE, D3DERR_NOTAVAILABLE},
  };
  for (const TypeCase& c : cases)
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF})
      EXPECT_EQ(D3D->CheckDeviceType(0, type, c.Display, c.BackBuffer, c.Windowed), c.Expected)
          << c.Display << " " << c.BackBuffer << " windowed " << c.Windowed;
  // An unknown adapter or device type is an invalid call, unlike a valid question about an
  // unsupported pair of formats, which gets D3DERR_NOTAVAILABLE.
  EXPECT_EQ(D3D->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3D->CheckDeviceType(0, D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE),
            D3DERR_INVALIDCALL);
}

// One question to CheckDeviceFormat and its answer. A Usage of 0 asks for plain use, with neither
// rendering nor depth.
struct FormatCase {
  DWORD Usage;
  D3DRESOURCETYPE Type;
  D3DFORMAT Format;
  HRESULT Expected;
};

TEST_F(EnumerationTest, CheckDeviceFormatAnswers) {
  // The same format can get different answers by use: A4R4G4B4 and L8 work as textures but not as
  // targets, D16 works as a depth surface but not as a depth texture, and DXT1 works in a flat
  // texture but not in a volume.
  const FormatCase cases[] = {
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_X1R5G5B5, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_L8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_V8U8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A8P8, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_TEXTURE, D3DFMT_Q8W8V8U8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_L8, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D16, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16_LOCKABLE, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {0, D3DRTYPE_CUBETEXTURE, D3DFMT_DXT5, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, D3DFMT_R5G6B5, D3D_OK},
      {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_L8, D3D_OK},
      {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_VOLUMETEXTURE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_INDEXBUFFER, D3DFMT_INDEX16, D3DERR_NOTAVAILABLE},
  };
  // The display format stays at that of the desktop throughout. The numbers in the message
  // identify the failing row, as the rows have no names.
  for (const FormatCase& c : cases)
    EXPECT_EQ(D3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.Usage, c.Type, c.Format),
              c.Expected)
        << "usage " << c.Usage << " type " << c.Type << " format " << c.Format;
}

TEST_F(EnumerationTest, DepthMatchesAndMultisampleAnswers) {
  for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32})
    EXPECT_EQ(D3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, depth),
              D3D_OK);
  EXPECT_EQ(D3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                        D3DFMT_D15S1),
            D3D_OK);
  EXPECT_EQ(D3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                        D3DFMT_D16_LOCKABLE),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_NONE),
            D3D_OK);
  // Three samples is a valid value that is not supported, so it is unavailable. The 17 below lies
  // past the largest value, 16 samples, and is an invalid call.
  EXPECT_EQ(D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE,
                                            D3DMULTISAMPLE_3_SAMPLES),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, TRUE,
                                            static_cast<D3DMULTISAMPLE_TYPE>(17)),
            D3DERR_INVALIDCALL);
  // 2 and 4 follow what the back end can draw.
  const auto backend = qm::raster::CreateBackendFor(D3DDEVTYPE_REF);
  for (int n : {2, 4})
    EXPECT_EQ(D3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, FALSE,
                                              static_cast<D3DMULTISAMPLE_TYPE>(n)),
              backend->SupportsSamples(n) ? D3D_OK : D3DERR_NOTAVAILABLE);
}

// Each entry of /proc/self/task is one thread of the process. Names that start with a dot, which
// are the directory itself and its parent, are not counted, and the result is 0 if the directory
// cannot be opened.
int ThreadsOfThisProcess() {
  int threads = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) threads += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return threads;
}

// The device dialog asks these for every device and mode: the answers come without making a back
// end, so no worker thread starts, and they are those the back ends give once made.
TEST_F(EnumerationTest, MultisampleAnswersStartNoThreads) {
  const int before = ThreadsOfThisProcess();
  for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF})
    for (int n : {2, 4})
      EXPECT_EQ(D3D->CheckDeviceMultiSampleType(0, type, D3DFMT_X8R8G8B8, TRUE, static_cast<D3DMULTISAMPLE_TYPE>(n)),
                D3D_OK);
  // Has to come before the loop below, which does create back ends and could change the number of
  // threads.
  EXPECT_EQ(ThreadsOfThisProcess(), before);
  for (uint32_t type : {qm::raster::DeviceHal, qm::raster::DeviceRef}) {
    const auto backend = qm::raster::CreateBackendFor(type);
    // Goes through every count from 0 to 16, unsupported ones included, so that the answer given
    // without a back end cannot drift from the one a back end gives.
    for (int n = 0; n <= 16; ++n) EXPECT_EQ(qm::raster::BackendSupportsSamples(type, n), backend->SupportsSamples(n)) << n;
  }
  EXPECT_FALSE(qm::raster::BackendSupportsSamples(D3DDEVTYPE_SW, 1));  // no back end for it
}

}  // namespace
}  // namespace qm::test
