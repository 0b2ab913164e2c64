// InstallDeviceCursor on a real device: cursors made from known bitmaps, the system arrow, the
// watermark, the hot spot and bad handles. A forwarding device catches the image it is handed.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"
#include "platform/win32/gdi_seams.h"
#include "tests/text/forwarding_device.h"
#include "util/device_cursor.h"

namespace {

// Sits between InstallDeviceCursor and the real device. It overrides just the two calls a cursor
// installation needs, records their arguments and passes them on to Inner, so the real device
// still judges the surface. A test can also make the second call fail on demand.
class CursorCatchingDevice : public ForwardingDevice {
 public:
  using ForwardingDevice::ForwardingDevice;
  int SurfacesCreated = 0;
  int CursorCalls = 0;
  UINT HotSpotX = 0, HotSpotY = 0;
  UINT Width = 0, Height = 0;
  // The last image handed over, top row first and without pitch padding, so pixel (x, y) is at y *
  // Width + x. Each entry is 0xAARRGGBB.
  std::vector<uint32_t> Pixels;
  // While this holds a success code the call goes on to the real device. A failure code is
  // returned in its place, and the real device never sees the surface.
  HRESULT FailSetCursorProperties = S_OK;

  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                               IDirect3DSurface8** surface) override {
    // Counted before the real call, so an attempt that fails is counted too.
    ++SurfacesCreated;
    EXPECT_EQ(format, D3DFMT_A8R8G8B8);
    return Inner->CreateImageSurface(width, height, format, surface);
  }
  // The image is copied during the call because the caller may release its surface as soon as this
  // returns. The copy is made before the forced failure is looked at, so a refused call is
  // recorded as well.
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT x, UINT y, IDirect3DSurface8* surface) override {
    ++CursorCalls;
    HotSpotX = x;
    HotSpotY = y;
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    Width = desc.Width;
    Height = desc.Height;
    D3DLOCKED_RECT locked = {};
    // Emptied first, so a lock that fails leaves no pixels from an earlier call behind.
    Pixels.clear();
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      for (UINT row = 0; row < desc.Height; ++row) {
        // Pitch is in bytes and may be larger than Width * 4, so the row offset is added to a byte
        // pointer before the cast to pixels.
        const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) + row * locked.Pitch);
        Pixels.insert(Pixels.end(), line, line + desc.Width);
      }
      surface->UnlockRect();
    }
    if (FAILED(FailSetCursorProperties)) return FailSetCursorProperties;
    return Inner->SetCursorProperties(x, y, surface);
  }
  // Valid only after a captured call, with x below Width and y below Height.
  uint32_t At(UINT x, UINT y) const { return Pixels[y * Width + x]; }
};

// Each watermark row keeps its leftmost pixel in bit 15, so x = 0 tests bit 15 and x = 11 tests
// bit 4. The range checks come first, and && stops there, so y never indexes past the fifth row.
bool WatermarkBit(int x, int y) { return x < 12 && y < 5 && (CursorWatermark[y] >> (15 - x) & 1); }

// A monochrome 32-bit-row bitmap (1 bit per pixel, rows padded to 16 bits as CreateBitmap wants)
// from a predicate.
template <typename Bit>
HBITMAP MonochromeBitmap(int width, int height, Bit bit) {
  // Rounds each row up to whole 16-bit words: a width of 32 gives 4 bytes, and a width of 17 would
  // give 4 as well.
  const int rowBytes = ((width + 15) / 16) * 2;
  std::vector<BYTE> bits(size_t(rowBytes) * height, 0);
  // The leftmost pixel of each byte is its highest bit: x = 10 falls in byte 1 with the mask 0x20.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bit(x, y)) bits[size_t(y) * rowBytes + x / 8] |= BYTE(0x80 >> (x % 8));
  // CreateBitmap copies the bits, so the vector may go at the return. The caller owns the bitmap
  // and must delete it.
  return CreateBitmap(width, height, 1, 1, bits.data());
}

class DeviceCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
    // Only a number used as a handle; no window is created for it.
    Window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xc0c0));
    D3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(D3D, nullptr);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = Window;
    pp.Windowed = TRUE;
    ASSERT_EQ(D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, Window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &Real),
              S_OK);
    Device = std::make_unique<CursorCatchingDevice>(Real);
    // The baselines are taken after the device exists, so any difference later comes from the test
    // itself and not from this setup.
    GdiBefore = qm::seams::LiveGdiObjectCount();
    D3dBefore = qm::seams::LiveObjectCount();
  }
  void TearDown() override {
    // Whatever happened, the conversion leaves no GDI object and no surface of its own behind
    // (the device holds the one it accepted).
    EXPECT_EQ(qm::seams::LiveGdiObjectCount(), GdiBefore);
    // The wrapper forwards to Real, so it goes before Real is released. The null checks below
    // matter because TearDown also runs when an ASSERT in SetUp has stopped it halfway.
    Device.reset();
    if (Real) Real->Release();
    if (D3D) D3D->Release();
    qm::seams::ResetHeadlessBridge();
    qm::bridge::OverrideWindowBridge(nullptr);
  }

  // A monochrome cursor whose AND mask is 0 inside the square [8, 24) and whose XOR mask is 1
  // on the square's left half: white there, black on the right half, transparent outside.
  HCURSOR MonochromeTestCursor(DWORD hotX, DWORD hotY) {
    HBITMAP mask = MonochromeBitmap(32, 64, [](int x, int y) {
      if (y < 32) return !(x >= 8 && x < 24 && y >= 8 && y < 24);  // AND half
      const int iy = y - 32;
      return x >= 8 && x < 16 && iy >= 8 && iy < 24;                 // XOR half
    });
    // FALSE makes this a cursor, so the hot spot counts. With no colour bitmap, the mask holds the
    // AND half above the XOR half, hence 64 rows for a cursor of 32.
    ICONINFO info = {FALSE, hotX, hotY, mask, nullptr};
    HCURSOR cursor = CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmap, so the mask must be deleted here or the GDI count in
    // TearDown would not balance. The caller destroys the cursor.
    DeleteObject(mask);
    return cursor;
  }

  IDirect3D8* D3D = nullptr;
  IDirect3DDevice8* Real = nullptr;
  std::unique_ptr<CursorCatchingDevice> Device;
  HWND Window = nullptr;
  size_t GdiBefore = 0;
  int D3dBefore = 0;
};

TEST_F(DeviceCursorTest, MonochromeCursorBecomesAnOpaqueImageOfHalfTheMaskHeight) {
  HCURSOR cursor = MonochromeTestCursor(3, 5);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(InstallDeviceCursor(Device.get(), cursor, FALSE), S_OK);
  ASSERT_EQ(Device->CursorCalls, 1);
  EXPECT_EQ(Device->Width, 32u);
  EXPECT_EQ(Device->Height, 32u);
  EXPECT_EQ(Device->HotSpotX, 3u);
  EXPECT_EQ(Device->HotSpotY, 5u);
  for (UINT y = 0; y < 32; ++y) {
    for (UINT x = 0; x < 32; ++x) {
      const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
      // For example, (8, 8) is opaque white, (16, 8) opaque black and (0, 0) fully zero, with no
      // colour left under the zero alpha.
      const uint32_t expected = !inside ? 0x00000000u : (x < 16 ? 0xFFFFFFFFu : 0xFF000000u);
      ASSERT_EQ(Device->At(x, y), expected) << x << "," << y;
    }
  }
  DestroyCursor(cursor);
}

TEST_F(DeviceCursorTest, InvertedPixelsOfAMonochromeCursorBecomeTransparent) {
  // AND 1 with XOR 1 is drawn inverted by the window system; the device image has no such pixel.
  HBITMAP mask = MonochromeBitmap(32, 64, [](int x, int y) { return y < 32 || x < 4; });
  // The AND half is all ones and the XOR half is set in columns 0 to 3, so those four columns
  // would be inverted on screen.
  ICONINFO info = {FALSE, 0, 0, mask, nullptr};
  HCURSOR cursor = CreateIconIndirect(&info);
  DeleteObject(mask);
  ASSERT_EQ(InstallDeviceCursor(Device.get(), cursor, FALSE), S_OK);
  for (uint32_t p : Device->Pixels) ASSERT_EQ(p, 0u);
  DestroyCursor(cursor);
}

TEST_F(DeviceCursorTest, WatermarkIsStampedOverTheTopLeftCorner) {
  HCURSOR cursor = MonochromeTestCursor(0, 0);
  ASSERT_EQ(InstallDeviceCursor(Device.get(), cursor, FALSE), S_OK);
  // A copy is needed, since the second installation overwrites Pixels.
  const std::vector<uint32_t> plain = Device->Pixels;
  ASSERT_EQ(InstallDeviceCursor(Device.get(), cursor, TRUE), S_OK);
  for (UINT y = 0; y < 32; ++y) {
    for (UINT x = 0; x < 32; ++x) {
      // The mark is ORed in, so it also sets the alpha: a transparent pixel becomes opaque grey,
      // while opaque white would stay white.
      const uint32_t expected = WatermarkBit(int(x), int(y)) ? (plain[y * 32 + x] | 0xFF808080u) : plain[y * 32 + x];
      ASSERT_EQ(Device->At(x, y), expected) << x << "," << y;
    }
  }
  // The corner is transparent in this cursor, so the mark shows as itself: D3D.
  EXPECT_EQ(Device->At(0, 0), 0xFF808080u);
  EXPECT_EQ(Device->At(2, 0), 0x00000000u);
  EXPECT_EQ(Device->At(11, 1), 0x00000000u);
  EXPECT_EQ(Device->At(10, 1), 0xFF808080u);
  DestroyCursor(cursor);
}

TEST_F(DeviceCursorTest, ColourCursorKeepsItsColoursAndItsFullHeight) {
  // 16 x 24 colour image: a gradient, transparent on its top row.
  const int w = 16, h = 24;
  std::vector<uint32_t> colours(size_t(w) * h);
  // Both factors keep the channels within a byte: at most 15 * 16 = 240 in red and 23 * 10 = 230
  // in green. Pixel (3, 2) is 0x00301433, with its alpha byte left at zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) colours[size_t(y) * w + x] = uint32_t(x * 16) << 16 | uint32_t(y * 10) << 8 | 0x33;
  HBITMAP colour = CreateBitmap(w, h, 1, 32, colours.data());
  // Beside a colour bitmap the mask has only its AND part, so it is as tall as the image. A set
  // bit makes the pixel transparent, here on row 0.
  HBITMAP mask = MonochromeBitmap(w, h, [](int, int y) { return y == 0; });
  ICONINFO info = {FALSE, 7, 9, mask, colour};
  HCURSOR cursor = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(InstallDeviceCursor(Device.get(), cursor, FALSE), S_OK);
  EXPECT_EQ(Device->Width, UINT(w));
  EXPECT_EQ(Device->Height, UINT(h));
  EXPECT_EQ(Device->HotSpotX, 7u);
  EXPECT_EQ(Device->HotSpotY, 9u);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Opacity comes from the mask: (3, 2) becomes 0xFF301433, while (3, 0) becomes plain zero.
      const uint32_t expected = y == 0 ? 0u : (colours[size_t(y) * w + x] | 0xFF000000u);
      ASSERT_EQ(Device->At(x, y), expected) << x << "," << y;
    }
  }
  DestroyCursor(cursor);
}

TEST_F(DeviceCursorTest, SystemArrowGivesA32By32ImageWithItsHotSpot) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  ICONINFO info = {};
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  BITMAP mask = {};
  ASSERT_NE(GetObjectA(info.hbmMask, sizeof(mask), &mask), 0);
  EXPECT_EQ(mask.bmWidth, 32);
  EXPECT_EQ(mask.bmHeight, 64);
  EXPECT_EQ(info.hbmColor, nullptr);
  // GetIconInfo hands out a copy of the mask that the caller must delete. The arrow itself is a
  // shared system cursor and is not destroyed.
  DeleteObject(info.hbmMask);

  ASSERT_EQ(InstallDeviceCursor(Device.get(), arrow, TRUE), S_OK);
  EXPECT_EQ(Device->Width, 32u);
  EXPECT_EQ(Device->Height, 32u);
  EXPECT_EQ(Device->HotSpotX, info.xHotspot);
  EXPECT_EQ(Device->HotSpotY, info.yHotspot);
  int opaque = 0, transparent = 0;
  for (uint32_t p : Device->Pixels) {
    if (p >> 24 == 0xFF) ++opaque;
    else if (p == 0) ++transparent;
    else ADD_FAILURE() << "pixel neither opaque nor transparent: " << std::hex << p;
  }
  EXPECT_GT(opaque, 20);
  EXPECT_GT(transparent, 400);
}

TEST_F(DeviceCursorTest, BadHandleFailsWithoutMakingASurface) {
  HBITMAP mask = MonochromeBitmap(32, 64, [](int, int) { return true; });
  ICONINFO info = {FALSE, 0, 0, mask, nullptr};
  HCURSOR destroyed = CreateIconIndirect(&info);
  DeleteObject(mask);
  DestroyCursor(destroyed);
  // Three kinds of bad handle: null, one that was valid until it was destroyed, and a number that
  // no call here returned.
  for (HCURSOR bad : {HCURSOR(nullptr), destroyed, reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0xdead0))}) {
    EXPECT_EQ(InstallDeviceCursor(Device.get(), bad, TRUE), E_FAIL);
  }
  EXPECT_EQ(Device->SurfacesCreated, 0);
  EXPECT_EQ(Device->CursorCalls, 0);
  EXPECT_EQ(qm::seams::LiveObjectCount(), D3dBefore);
}

TEST_F(DeviceCursorTest, RefusedCursorPropertiesAreReturnedAndReleaseTheSurface) {
  HCURSOR cursor = MonochromeTestCursor(0, 0);
  Device->FailSetCursorProperties = D3DERR_INVALIDCALL;
  EXPECT_EQ(InstallDeviceCursor(Device.get(), cursor, TRUE), D3DERR_INVALIDCALL);
  EXPECT_EQ(Device->SurfacesCreated, 1);
  // One surface was created, yet the count is back at its baseline, so the failing path released
  // it.
  EXPECT_EQ(qm::seams::LiveObjectCount(), D3dBefore);
  DestroyCursor(cursor);
}

}  // namespace
