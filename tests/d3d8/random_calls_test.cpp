// Seeded random calls with random arguments: the device answers each with a success or one of
// its error codes, never crashes, keeps working afterwards and leaks nothing.
#include "device_fixture.h"

#include <cstring>
#include <random>
#include <vector>

namespace qm::test {
namespace {

// Puts one device through several long random sequences and then checks that it can still show a
// correct frame. A step picks one operation and draws its arguments partly from plausible ranges
// and partly from raw generator output, then the result is matched against a fixed list of
// accepted codes. Resources and state blocks from successful calls go into pools that later steps
// draw from, so calls meet live objects as well as nulls and stale handles. The pools must be
// emptied before the closing Reset, which is why the generator object lives in a scope of its own
// inside the test.
bool KnownAnswer(HRESULT hr) {
  switch (hr) {
    case D3D_OK:
    case S_FALSE:
    case D3DERR_INVALIDCALL:
    case D3DERR_NOTFOUND:
    case D3DERR_NOTAVAILABLE:
    case D3DERR_DEVICELOST:
    case D3DERR_DEVICENOTRESET:
    case D3DERR_OUTOFVIDEOMEMORY:
    case E_OUTOFMEMORY:
      return true;
    default:
      return false;
  }
}

// Owns one reference for each pointer in its pools and borrows the device, which must outlive it.
// A seed repeats the same calls only within one build: the order in which several Pick arguments
// are evaluated, and the algorithm of uniform_int_distribution, are left to the implementation.
class RandomCalls {
 public:
  RandomCalls(IDirect3DDevice8* device, HWND window, uint32_t seed)
      : Device(device), Window(window), Rng(seed) {}

  ~RandomCalls() {
    DWORD open = 0;
    // Step may have begun a recording that it never ended. Ending it here turns it into an
    // ordinary handle that the loop below can delete; if nothing is being recorded the call is
    // refused and no handle is added.
    if (Device->EndStateBlock(&open) == D3D_OK) Blocks.push_back(open);
    // Results are ignored because Blocks also keeps handles that a step has already deleted.
    for (DWORD b : Blocks) Device->DeleteStateBlock(b);  // blocks may hold default-pool resources
    for (auto* t : Textures) t->Release();
    for (auto* v : Buffers) v->Release();
    for (auto* s : Surfaces) s->Release();
  }

  void Step() {
    HRESULT hr = D3D_OK;
    // Pick(30) yields 0 to 29, one number for each case. A new case needs a larger bound here or
    // it is never reached.
    switch (Pick(30)) {
      case 0: hr = Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(Pick(260)), Value()); break;
      // Stages run from 0 to 9, so 8 and 9 fall past the last stage the device has and must be
      // refused.
      case 1: hr = Device->SetTextureStageState(Pick(10), static_cast<D3DTEXTURESTAGESTATETYPE>(Pick(32)), Value()); break;
      case 2: hr = Device->SetTexture(Pick(10), AnyTexture()); break;
      case 3: {
        IDirect3DTexture8* t = nullptr;
        static constexpr D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5,
                                                D3DFMT_DXT1, D3DFMT_D16, D3DFMT_UNKNOWN};
        hr = Device->CreateTexture(Pick(70), Pick(70), Pick(4), Pick(2) ? 0 : Value(),
                                   formats[Pick(6)], static_cast<D3DPOOL>(Pick(4)), &t);
        // The pool stops at 16 textures. A texture created beyond that is released at once, so
        // every successful creation has an owner. Buffers and surfaces follow the same pattern.
        if (SUCCEEDED(hr) && Textures.size() < 16) Textures.push_back(t);
        else if (SUCCEEDED(hr)) t->Release();
        break;
      }
      case 4: {
        IDirect3DVertexBuffer8* v = nullptr;
        hr = Device->CreateVertexBuffer(Pick(3000), Pick(2) ? 0x208 : Value(), Pick(3) ? 0 : 0x144,
                                        static_cast<D3DPOOL>(Pick(4)), &v);
        if (SUCCEEDED(hr) && Buffers.size() < 16) Buffers.push_back(v);
        else if (SUCCEEDED(hr)) v->Release();
        break;
      }
      case 5: hr = LockAndWriteBuffer(); break;
      case 6: hr = LockAndWriteTexture(); break;
      case 7: hr = Device->SetStreamSource(Pick(2), AnyBuffer(), Pick(3) ? 28 : Pick(300)); break;
      case 8: hr = Device->SetVertexShader(Pick(2) ? 0x144 : Value()); break;
      case 9: hr = Device->BeginScene(); break;
      case 10: hr = Device->EndScene(); break;
      case 11: hr = Device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(Pick(8)), Pick(400), Pick(150)); break;
      case 12: {
        D3DRECT rects[3];
        for (auto& r : rects) r = {Coord(), Coord(), Coord(), Coord()};
        // The count is 0 to 3 and so never exceeds the array, while a null pointer may still come
        // with a nonzero count. The depth is -0.5, 0.5 or 1.5, two of them outside the 0 to 1
        // range.
        hr = Device->Clear(Pick(4), Pick(4) ? rects : nullptr, Pick(8), Value(),
                           static_cast<float>(Pick(3)) - 0.5f, Value());
        break;
      }
      case 13: hr = Device->Present(nullptr, nullptr, nullptr, nullptr); break;
      case 14: hr = Device->BeginStateBlock(); break;
      case 15: {
        DWORD h = 0;
        // One time in eight the handle pointer is null. The handle is stored only on success, so a
        // refused call adds nothing to Blocks.
        hr = Device->EndStateBlock(Pick(8) ? &h : nullptr);
        if (SUCCEEDED(hr)) Blocks.push_back(h);
        break;
      }
      case 16: hr = Device->ApplyStateBlock(AnyBlock()); break;
      case 17: hr = Device->CaptureStateBlock(AnyBlock()); break;
      case 18: hr = Device->DeleteStateBlock(AnyBlock()); break;
      case 19: {
        D3DVIEWPORT8 vp{Pick(80), Pick(40), Pick(80), Pick(40), 0.0f, Pick(2) ? 1.0f : 3.0f};
        hr = Device->SetViewport(&vp);
        break;
      }
      case 20: {
        D3DPRESENT_PARAMETERS pp = Pick(3) ? WindowedParams(Window, Pick(100), Pick(60))
                                           : FullscreenParams(Window, Pick(2) ? 640 : 700, 480);
        hr = Device->Reset(&pp);
        break;
      }
      case 21: hr = Device->TestCooperativeLevel(); break;
      // Leaves hr at its initial D3D_OK, so the check at the end passes whatever happened inside.
      case 22: ReleaseSomething(); break;
      case 23: {
        D3DLIGHT8 light{};
        light.Type = static_cast<D3DLIGHTTYPE>(Pick(5));
        hr = Pick(2) ? Device->SetLight(Pick(20), &light) : Device->LightEnable(Pick(20), Pick(2));
        break;
      }
      case 24: {
        static constexpr D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_D16,
                                                D3DFMT_D24X4S4, D3DFMT_L8, D3DFMT_DXT1};
        IDirect3DSurface8* s = nullptr;
        const D3DFORMAT f = formats[Pick(6)];
        switch (Pick(3)) {
          case 0: hr = Device->CreateRenderTarget(Pick(70), Pick(70), f, static_cast<D3DMULTISAMPLE_TYPE>(Pick(5)), Pick(2), &s); break;
          case 1: hr = Device->CreateDepthStencilSurface(Pick(70), Pick(70), f, static_cast<D3DMULTISAMPLE_TYPE>(Pick(5)), &s); break;
          default: hr = Device->CreateImageSurface(Pick(70), Pick(70), f, &s); break;
        }
        if (SUCCEEDED(hr) && Surfaces.size() < 12) Surfaces.push_back(s);
        else if (SUCCEEDED(hr)) s->Release();
        break;
      }
      case 25: hr = Device->SetRenderTarget(AnySurface(), AnySurface()); break;
      case 26: {
        RECT rects[2];
        POINT points[2];
        for (auto& r : rects) r = {Coord(), Coord(), Coord(), Coord()};
        for (auto& p : points) p = {Coord(), Coord()};
        // The count is 0 to 2, which fits both arrays. Source and destination are drawn
        // independently and can be null or the same surface.
        hr = Device->CopyRects(AnySurface(), Pick(3) ? rects : nullptr, Pick(3), AnySurface(),
                               Pick(2) ? points : nullptr);
        break;
      }
      case 27: hr = Device->UpdateTexture(AnyTexture(), AnyTexture()); break;
      case 28: {
        // SetPaletteEntries takes a whole palette without a length, so the array must have all 256
        // entries even when the palette number is nonsense.
        PALETTEENTRY entries[256];
        for (auto& e : entries) e = {static_cast<BYTE>(Value()), static_cast<BYTE>(Value()), 0, 0};
        const UINT n = Pick(4) ? Pick(3) : Value();
        hr = Pick(2) ? Device->SetPaletteEntries(n, Pick(8) ? entries : nullptr)
                     : Device->SetCurrentTexturePalette(n);
        break;
      }
      case 29: {
        if (Pick(2)) {
          IDirect3DCubeTexture8* c = nullptr;
          hr = Device->CreateCubeTexture(Pick(2) ? 8 : Pick(20), Pick(5), Pick(2) ? 0 : D3DUSAGE_RENDERTARGET,
                                         Pick(2) ? D3DFMT_P8 : D3DFMT_X8R8G8B8, static_cast<D3DPOOL>(Pick(4)), &c);
          if (SUCCEEDED(hr)) {
            // The cube texture never enters a pool. Once the reference below is released, only a
            // texture stage can keep it alive, and the test's final unbinding loop frees it.
            if (Pick(2)) Device->SetTexture(Pick(8), c);
            c->Release();
          }
        } else {
          IDirect3DVolumeTexture8* v = nullptr;
          hr = Device->CreateVolumeTexture(Pick(9), Pick(9), Pick(9), Pick(5), 0, Pick(2) ? D3DFMT_A8L8 : D3DFMT_DXT5,
                                           static_cast<D3DPOOL>(Pick(4)), &v);
          if (SUCCEEDED(hr)) {
            D3DLOCKED_BOX box;
            // The six bounds are drawn separately from 0 to 8, so a box can be empty, inverted or
            // larger than the level.
            const D3DBOX b = {Pick(9), Pick(9), Pick(9), Pick(9), Pick(9), Pick(9)};
            if (SUCCEEDED(v->LockBox(Pick(3), &box, Pick(2) ? &b : nullptr, 0))) v->UnlockBox(0);
            v->Release();
          }
        }
        break;
      }
    }
    // An expectation rather than an assertion, so one unexpected code is reported in hex and the
    // sequence goes on.
    EXPECT_TRUE(KnownAnswer(hr)) << std::hex << hr;
  }

 private:
  // Uniform in 0 to n - 1. Zero is handled apart because n - 1 would wrap to the largest DWORD and
  // return values from the full range.
  DWORD Pick(DWORD n) { return n == 0 ? 0 : std::uniform_int_distribution<DWORD>(0, n - 1)(Rng); }
  DWORD Value() { return static_cast<DWORD>(Rng()); }
  // Gives -50 to 149, so rectangles can start off the surface, run past it or be inverted.
  LONG Coord() { return static_cast<LONG>(Pick(200)) - 50; }

  IDirect3DBaseTexture8* AnyTexture() {
    // An empty pool gives null without using up a random number; otherwise null comes one time in
    // four. AnySurface and AnyBuffer work the same way.
    if (Textures.empty() || Pick(4) == 0) return nullptr;
    return Textures[Pick(static_cast<DWORD>(Textures.size()))];
  }
  IDirect3DSurface8* AnySurface() {
    if (Surfaces.empty() || Pick(4) == 0) return nullptr;
    return Surfaces[Pick(static_cast<DWORD>(Surfaces.size()))];
  }
  IDirect3DVertexBuffer8* AnyBuffer() {
    if (Buffers.empty() || Pick(4) == 0) return nullptr;
    return Buffers[Pick(static_cast<DWORD>(Buffers.size()))];
  }
  DWORD AnyBlock() {
    // Where the other pickers return null, this one returns a random number as the handle. Handles
    // from the pool may be stale too, since deleting a block does not remove it from Blocks.
    if (Blocks.empty() || Pick(4) == 0) return Value();
    return Blocks[Pick(static_cast<DWORD>(Blocks.size()))];
  }

  HRESULT LockAndWriteBuffer() {
    IDirect3DVertexBuffer8* v = AnyBuffer();
    if (!v) return D3D_OK;
    D3DVERTEXBUFFER_DESC desc;
    v->GetDesc(&desc);
    // Both values can reach Size + 9: for a 100-byte buffer, 0 to 109. Many ranges therefore end
    // past the buffer and Lock has to refuse them.
    const UINT offset = Pick(desc.Size + 10), size = Pick(desc.Size + 10);
    BYTE* p = nullptr;
    HRESULT hr = v->Lock(offset, size, &p, Pick(2) ? D3DLOCK_DISCARD : Value());
    if (SUCCEEDED(hr)) {
      // A size of 0 locks from the offset to the end: offset 40 in a 100-byte buffer gives 60
      // bytes. The writes stay inside the buffer only because Lock refuses ranges that leave it.
      const UINT n = size ? size : desc.Size - offset;
      for (UINT i = 0; i < n; ++i) p[i] = static_cast<BYTE>(Rng());
      // Half of the successful locks are left open, so later calls meet a locked buffer. The
      // branch below does the reverse and unlocks after a refused lock.
      if (Pick(2)) v->Unlock();
    } else if (Pick(2)) {
      v->Unlock();
    }
    return hr;
  }

  HRESULT LockAndWriteTexture() {
    if (Textures.empty()) return D3D_OK;
    IDirect3DTexture8* t = Textures[Pick(static_cast<DWORD>(Textures.size()))];
    // The upper bound is one past the last level. For that level GetLevelDesc fails, and the
    // answer of UnlockRect on a level that does not exist is what gets checked.
    const UINT level = Pick(t->GetLevelCount() + 1);
    D3DSURFACE_DESC desc;
    if (FAILED(t->GetLevelDesc(level, &desc))) return t->UnlockRect(level);
    D3DLOCKED_RECT lr;
    HRESULT hr = t->LockRect(level, &lr, nullptr, 0);
    if (SUCCEEDED(hr)) {
      // A whole level is its rows of texels, or of 4 x 4 blocks, each a pitch long.
      const UINT rows = desc.Format == D3DFMT_DXT1 ? (desc.Height + 3) / 4 : desc.Height;
      // A DXT1 level 10 texels high has (10 + 3) / 4 = 3 rows of blocks, so looping over its 10
      // texel rows would write past the locked memory.
      for (UINT y = 0; y < rows; ++y)
        std::memset(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, static_cast<int>(Pick(256)),
                    static_cast<size_t>(lr.Pitch));
      t->UnlockRect(level);
    }
    return hr;
  }

  void ReleaseSomething() {
    const DWORD kind = Pick(3);
    if (kind == 0 && !Textures.empty()) {
      const DWORD i = Pick(static_cast<DWORD>(Textures.size()));
      Textures[i]->Release();
      // Erased together with the release, so the pool never holds a pointer whose reference has
      // been given up.
      Textures.erase(Textures.begin() + i);
    } else if (kind == 1 && !Buffers.empty()) {
      const DWORD i = Pick(static_cast<DWORD>(Buffers.size()));
      Buffers[i]->Release();
      Buffers.erase(Buffers.begin() + i);
    } else if (kind == 2) {
      // The third kind exercises the cursor instead of a pool, using a temporary surface of 1 to
      // 40 texels a side. Pooled surfaces stay until the destructor.
      IDirect3DSurface8* s = nullptr;
      if (SUCCEEDED(Device->CreateImageSurface(1 + Pick(40), 1 + Pick(40), D3DFMT_A8R8G8B8, &s))) {
        Device->SetCursorProperties(Pick(4), Pick(4), s);
        s->Release();
        Device->ShowCursor(Pick(2));
        Device->SetCursorPosition(static_cast<int>(Value()), static_cast<int>(Value()), 0);
      }
    }
  }

  IDirect3DDevice8* Device;
  HWND Window;
  std::mt19937 Rng;
  std::vector<IDirect3DTexture8*> Textures;
  std::vector<IDirect3DVertexBuffer8*> Buffers;
  std::vector<IDirect3DSurface8*> Surfaces;
  std::vector<DWORD> Blocks;
};

using RandomCallsTest = DeviceTest;

TEST_F(RandomCallsTest, TheDeviceAnswersAndKeepsWorking) {
  // All seeds share the fixture's device, so each sequence starts from what the previous recovery
  // left.
  for (uint32_t seed : {1u, 2u, 3u, 20261222u}) {
    {
      RandomCalls calls(Device, Window, seed);
      for (int i = 0; i < 10000; ++i) {
        calls.Step();
        // Of every 500 steps, 150 run with the window inactive, from just after step 250 through
        // step 400, so device loss and recovery fall in the middle of other work.
        if (i % 500 == 250) qm::seams::SetHeadlessWindowActive(Window, false);
        if (i % 500 == 400) qm::seams::SetHeadlessWindowActive(Window, true);
      }
    }
    // Whatever state the calls left behind, the device comes back to a working frame.
    qm::seams::SetHeadlessWindowActive(Window, true);
    // The result is ignored, since a scene may or may not be open at this point.
    Device->EndScene();
    // The pools are gone, but a bound texture is still referenced by the device. Unbinding the
    // stages and the stream frees those last resources before Reset, which default-pool leftovers
    // would make fail.
    for (DWORD stage = 0; stage < 8; ++stage) Device->SetTexture(stage, nullptr);
    Device->SetStreamSource(0, nullptr, 0);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(Device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(Device->SetRenderTarget(back, nullptr), D3D_OK);  // the device lets go of its target
    // GetBackBuffer handed out a reference, which must be returned before Reset can replace the
    // back buffer.
    back->Release();
    D3DPRESENT_PARAMETERS pp = WindowedParams(Window);
    ASSERT_EQ(Device->Reset(&pp), D3D_OK) << "seed " << seed;
    ASSERT_EQ(Device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    qm::seams::PresentedFrame frame;
    ASSERT_TRUE(qm::seams::LastPresentedFrame(Window, &frame));
    EXPECT_EQ(frame.Pixels[0], 0xFF336699u);
  }
  // The fixture's tear-down checks that nothing is left alive.
}

}  // namespace
}  // namespace qm::test
