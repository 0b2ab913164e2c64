// Random sequences of Direct3D 8 calls with random arguments on one device: resources of every
// size, format, usage and pool, locks (whole and partial, written to their full extent, so that a
// lock that promises more than it holds is caught), states, stage states, textures, streams,
// draws, clears, state blocks, resets and presents, with failing creations and resets mixed in.
// Beyond not crashing: a refused Set call changes nothing, every reference the harness took is
// accounted for, and when the harness has released what it holds, the device and the Direct3D
// object go to zero references and no object is left alive.
#include <fuzzer/FuzzedDataProvider.h>

#include <windows.h>
#include <d3d8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/test_seams.h"
#include "platform/bridge/window_bridge.h"
#include "tests/fuzz/fuzz_setup.h"

namespace {

using qm::fuzz::Require;

// Turns one fuzzer input into the whole life of a Direct3D device. LLVMFuzzerTestOneInput creates
// the device, runs Harness::Call until the bytes run out or MaxCalls is reached, then lets
// ReleaseAll give everything back before it checks the counts. Each Call draws the kind of call
// and its arguments from the same FuzzedDataProvider, so consuming more or fewer values in one
// case changes what every later call of a saved input does. The vectors in Harness carry objects
// from one call to the next, and each pointer in them stands for one reference still owed.
constexpr size_t MaxObjects = 8;
constexpr size_t MaxBlocks = 8;
constexpr int MaxCalls = 64;
// A made-up handle: no window is created for it, which is why LLVMFuzzerInitialize has to put the
// headless window system and bridge in place first.
const HWND Window = reinterpret_cast<HWND>(0x4560);

// The formats the layer knows, and a few it must refuse.
constexpr D3DFORMAT Formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                                 D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_D16,      D3DFMT_D24S8,
                                 D3DFMT_UNKNOWN,  D3DFMT_R8G8B8,   static_cast<D3DFORMAT>(0x7FFFFFFF),
                                 D3DFMT_L8,       D3DFMT_P8,       D3DFMT_DXT1,     D3DFMT_DXT5,
                                 D3DFMT_D24X4S4,  D3DFMT_A8P8};
// Used both to create vertex buffers and to pick the vertex shader, so the format a buffer was
// made with and the one in force sometimes agree and sometimes do not.
constexpr DWORD Fvfs[] = {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                          D3DFVF_XYZRHW | D3DFVF_TEX2, D3DFVF_XYZ | D3DFVF_NORMAL, 0};

// The result is 0 for a format not listed here, which makes LockedExtent promise rows of 0 bytes,
// so Fill writes nothing. Block formats also end at 0, but LockedExtent deals with them before it
// asks. A format added to Formats needs its size here, or its locks go unwritten.
int BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_D24S8:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_D16:
      return 2;
    case D3DFMT_L8:
    case D3DFMT_P8:
      return 1;
    case D3DFMT_R8G8B8:
      return 3;
    default:
      return 0;
  }
}

bool IsBlock(D3DFORMAT format) { return format == D3DFMT_DXT1 || format == D3DFMT_DXT5; }

// The rows and row bytes a lock of columns x rows texels of the format promises: texels, or for
// block formats 4 x 4 blocks of 8 or 16 bytes.
void LockedExtent(D3DFORMAT format, int columns, int rows, int* rowBytes, int* lockedRows) {
  // Partial blocks count as whole ones, hence the + 3 before the division. A DXT1 lock of 10 x 6
  // texels gives (10 + 3) / 4 = 3 blocks of 8 bytes, so 24 row bytes, and (6 + 3) / 4 = 2 rows. An
  // extent of 0 stays 0.
  if (IsBlock(format)) {
    *rowBytes = (columns + 3) / 4 * (format == D3DFMT_DXT1 ? 8 : 16);
    *lockedRows = (rows + 3) / 4;
    return;
  }
  *rowBytes = columns * BytesPerPixel(format);
  *lockedRows = rows;
}

// COM has no call that reads a count, so this takes a reference and reports what Release returns
// on giving it back. The count ends as it began, and the object must be alive on entry.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Any bit pattern can come out, NaN, infinities and denormals included, which a ranged draw would
// not give. The copy through memcpy avoids reading an integer through a float pointer, which C++
// does not define.
float RawFloat(FuzzedDataProvider& data) {
  const uint32_t bits = data.ConsumeIntegral<uint32_t>();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Writes every byte a successful lock promised, so a promise beyond the allocation is caught.
void Fill(BYTE* bits, int pitch, int rows, int rowBytes, uint8_t value) {
  // Rows start pitch bytes apart but only rowBytes of each are written, as the padding between
  // them is not part of the promise. With a pitch of 32 and 24 row bytes, the last 8 bytes of each
  // row stay untouched. Callers must pass rowBytes of 0 or more, since a negative one would become
  // a huge size_t.
  for (int y = 0; y < rows; ++y) std::memset(bits + static_cast<ptrdiff_t>(y) * pitch, value, static_cast<size_t>(rowBytes));
}

// Without data it gives the fixed 64 x 32 windowed setup with which CreateDevice has to succeed,
// and consumes no input. With data it gives random parameters for Reset, many of which may be
// refused.
D3DPRESENT_PARAMETERS Params(FuzzedDataProvider* data) {
  D3DPRESENT_PARAMETERS params = {};
  params.BackBufferWidth = data ? data->ConsumeIntegralInRange<UINT>(0, 96) : 64;
  params.BackBufferHeight = data ? data->ConsumeIntegralInRange<UINT>(0, 96) : 32;
  params.BackBufferFormat = data ? data->PickValueInArray(Formats) : D3DFMT_X8R8G8B8;
  params.BackBufferCount = data ? data->ConsumeIntegralInRange<UINT>(0, 3) : 1;
  params.MultiSampleType = data ? static_cast<D3DMULTISAMPLE_TYPE>(data->PickValueInArray({0, 2, 4, 3})) : D3DMULTISAMPLE_NONE;
  params.SwapEffect = data ? static_cast<D3DSWAPEFFECT>(data->ConsumeIntegralInRange(0, 4)) : D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = Window;
  // Only one byte value in eight asks for fullscreen, so most resets stay windowed.
  params.Windowed = data ? (data->ConsumeIntegral<uint8_t>() % 8 != 0) : TRUE;
  params.EnableAutoDepthStencil = data ? data->ConsumeBool() : FALSE;
  params.AutoDepthStencilFormat = data ? data->PickValueInArray(Formats) : D3DFMT_UNKNOWN;
  // A fullscreen device would wait for the screen at every Present.
  params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return params;
}

// Owns one reference for each pointer in Textures, Buffers and Surfaces, and one undeleted state
// block for each token in Blocks. Whoever removes an entry must release or delete it, and whoever
// releases one must remove it, or the final counts no longer add up. Device is only used here;
// LLVMFuzzerTestOneInput releases it.
struct Harness {
  IDirect3DDevice8* Device = nullptr;
  std::vector<IDirect3DTexture8*> Textures;
  std::vector<IDirect3DVertexBuffer8*> Buffers;
  std::vector<IDirect3DSurface8*> Surfaces;
  std::vector<DWORD> Blocks;
  // Recording and InScene follow only calls that succeeded, so they tell ReleaseAll what is still
  // open. Recording also switches off the before and after comparison of states.
  bool Recording = false;
  bool InScene = false;

  // Returns a held object without adding a reference, so the caller must not release it. Null
  // comes back when nothing is held, for one byte value in eight, and once the input has run out,
  // because the provider then yields 0. Cases that pass the result straight to the device thereby
  // test null arguments too.
  template <typename T>
  static T* Pick(FuzzedDataProvider& data, const std::vector<T*>& from) {
    if (from.empty() || data.ConsumeIntegral<uint8_t>() % 8 == 0) return nullptr;
    return from[data.ConsumeIntegralInRange<size_t>(0, from.size() - 1)];
  }

  void Call(FuzzedDataProvider& data);
  void ReleaseAll();
};

void Harness::Call(FuzzedDataProvider& data) {
  IDirect3DDevice8* d = Device;
  // The numbers 0 to 30 have their own labels and 31 falls to default. A new case needs a higher
  // upper bound here, or it is never reached.
  switch (data.ConsumeIntegralInRange(0, 31)) {
    case 0: {  // a texture
      IDirect3DTexture8* texture = nullptr;
      const UINT w = data.ConsumeIntegralInRange<UINT>(0, 300), h = data.ConsumeIntegralInRange<UINT>(0, 300);
      const UINT levels = data.ConsumeIntegralInRange<UINT>(0, 12);
      // The random value is drawn before the pick, so it is consumed even when one of the four
      // fixed usages is chosen.
      const DWORD usage = data.PickValueInArray({0u, 1u, 2u, 0x200u, data.ConsumeIntegral<uint32_t>()});
      const D3DFORMAT format = data.PickValueInArray(Formats);
      const D3DPOOL pool = static_cast<D3DPOOL>(data.ConsumeIntegralInRange(0, 4));
      if (SUCCEEDED(d->CreateTexture(w, h, levels, usage, format, pool, &texture))) {
        Require(texture != nullptr, "CreateTexture succeeded without a texture");
        // Past MaxObjects the new object is released at once. Creation is still exercised, while
        // the memory held by one input stays bounded.
        if (Textures.size() < MaxObjects) Textures.push_back(texture); else texture->Release();
      }
      break;
    }
    case 1: {  // a vertex buffer
      IDirect3DVertexBuffer8* buffer = nullptr;
      const UINT length = data.ConsumeIntegralInRange<UINT>(0, 20000);
      const DWORD usage = data.PickValueInArray({0u, 0x8u, 0x208u, 0x200u, data.ConsumeIntegral<uint32_t>()});
      const DWORD fvf = data.PickValueInArray(Fvfs);
      const D3DPOOL pool = static_cast<D3DPOOL>(data.ConsumeIntegralInRange(0, 4));
      if (SUCCEEDED(d->CreateVertexBuffer(length, usage, fvf, pool, &buffer))) {
        Require(buffer != nullptr, "CreateVertexBuffer succeeded without a buffer");
        if (Buffers.size() < MaxObjects) Buffers.push_back(buffer); else buffer->Release();
      }
      break;
    }
    case 2: {  // lock a texture level, whole or a rectangle, and write all of it
      IDirect3DTexture8* texture = Pick(data, Textures);
      if (!texture) break;
      const UINT level = data.ConsumeIntegralInRange<UINT>(0, 12);
      D3DSURFACE_DESC desc = {};
      // Asked before the lock so that the two answers can be compared: a level that cannot be
      // described must not be lockable. If this fails, desc stays zero.
      const bool described = SUCCEEDED(texture->GetLevelDesc(level, &desc));
      // The edges are drawn independently, so rectangles come out negative, empty, upside down or
      // larger than the level.
      RECT rect = {data.ConsumeIntegralInRange<LONG>(-4, 300), data.ConsumeIntegralInRange<LONG>(-4, 300),
                   data.ConsumeIntegralInRange<LONG>(-4, 300), data.ConsumeIntegralInRange<LONG>(-4, 300)};
      const bool partial = data.ConsumeBool();
      D3DLOCKED_RECT locked = {};
      if (SUCCEEDED(texture->LockRect(level, &locked, partial ? &rect : nullptr, data.ConsumeIntegral<uint8_t>() & 0x10))) {
        Require(described, "a level that has no description was locked");
        Require(locked.pBits != nullptr, "LockRect succeeded without bits");
        const int rows = partial ? rect.bottom - rect.top : static_cast<int>(desc.Height);
        const int columns = partial ? rect.right - rect.left : static_cast<int>(desc.Width);
        // Has to come before Fill, which would turn a negative width into an enormous byte count.
        Require(rows >= 0 && columns >= 0, "a rectangle upside down was locked");
        int rowBytes = 0, lockedRows = 0;
        LockedExtent(desc.Format, columns, rows, &rowBytes, &lockedRows);
        Fill(static_cast<BYTE*>(locked.pBits), locked.Pitch, lockedRows, rowBytes, data.ConsumeIntegral<uint8_t>());
        // One byte value in sixteen leaves the level locked, so that later locks, draws, resets
        // and the final release meet a locked texture. Case 4 may unlock it later.
        if (data.ConsumeIntegral<uint8_t>() % 16 != 0) texture->UnlockRect(level);
      }
      break;
    }
    case 3: {  // lock a vertex buffer range and write all of it
      IDirect3DVertexBuffer8* buffer = Pick(data, Buffers);
      if (!buffer) break;
      D3DVERTEXBUFFER_DESC desc = {};
      Require(SUCCEEDED(buffer->GetDesc(&desc)), "GetDesc of a live buffer");
      // Both ranges go past the 20000 bytes a buffer can be created with, so locks that must be
      // refused are tried as well.
      const UINT offset = data.ConsumeIntegralInRange<UINT>(0, 21000), length = data.ConsumeIntegralInRange<UINT>(0, 21000);
      BYTE* bits = nullptr;
      if (SUCCEEDED(buffer->Lock(offset, length, &bits, data.ConsumeIntegral<uint32_t>() & 0x2810))) {
        Require(bits != nullptr, "Lock succeeded without bits");
        // Must precede the subtraction below, which is unsigned and would wrap if offset were
        // larger than the size.
        Require(offset <= desc.Size, "a lock beyond the buffer succeeded");
        // A length of 0 means everything from offset to the end: with a size of 100 and an offset
        // of 40, 60 bytes are written.
        const UINT bytes = length == 0 ? desc.Size - offset : length;
        Require(offset + static_cast<uint64_t>(bytes) <= desc.Size, "a lock longer than the buffer succeeded");
        std::memset(bits, data.ConsumeIntegral<uint8_t>(), bytes);
        if (data.ConsumeIntegral<uint8_t>() % 16 != 0) buffer->Unlock();
      }
      break;
    }
    case 4:
      // Nothing checks that the picked objects are locked, so this also tries an Unlock without a
      // Lock.
      if (IDirect3DVertexBuffer8* buffer = Pick(data, Buffers)) buffer->Unlock();
      if (IDirect3DTexture8* texture = Pick(data, Textures)) texture->UnlockRect(data.ConsumeIntegralInRange<UINT>(0, 3));
      break;
    case 5:
      d->SetTexture(data.ConsumeIntegralInRange<DWORD>(0, 9), Pick(data, Textures));
      break;
    case 6: {  // a render state; a refused one changes nothing
      const auto state = static_cast<D3DRENDERSTATETYPE>(data.ConsumeIntegralInRange<DWORD>(0, 260));
      const DWORD value = data.ConsumeBool() ? data.ConsumeIntegralInRange<DWORD>(0, 10) : data.ConsumeIntegral<uint32_t>();
      DWORD before = 0, after = 0;
      // While a block is being recorded, Set calls go into the block and not to the device, so the
      // comparison is skipped. It is also skipped for a state that cannot be read, as there is no
      // earlier value to hold it to.
      const bool readable = !Recording && SUCCEEDED(d->GetRenderState(state, &before));
      if (FAILED(d->SetRenderState(state, value)) && readable) {
        Require(SUCCEEDED(d->GetRenderState(state, &after)) && after == before, "a refused SetRenderState changed the state");
      }
      break;
    }
    case 7: {  // a stage state; a refused one changes nothing
      const DWORD stage = data.ConsumeIntegralInRange<DWORD>(0, 9);
      const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(data.ConsumeIntegralInRange<DWORD>(0, 34));
      const DWORD value = data.ConsumeBool() ? data.ConsumeIntegralInRange<DWORD>(0, 26) : data.ConsumeIntegral<uint32_t>();
      DWORD before = 0, after = 0;
      // The same rule as for render states: compare only outside a recording, and only when the
      // old value could be read.
      const bool readable = !Recording && SUCCEEDED(d->GetTextureStageState(stage, type, &before));
      if (FAILED(d->SetTextureStageState(stage, type, value)) && readable) {
        Require(SUCCEEDED(d->GetTextureStageState(stage, type, &after)) && after == before,
                "a refused SetTextureStageState changed the state");
      }
      break;
    }
    case 8:
      d->SetStreamSource(data.ConsumeIntegralInRange<UINT>(0, 2), Pick(data, Buffers), data.ConsumeIntegralInRange<UINT>(0, 64));
      break;
    case 9:
      d->SetVertexShader(data.ConsumeBool() ? data.PickValueInArray(Fvfs) : data.ConsumeIntegral<uint32_t>());
      break;
    case 10:
      d->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(data.ConsumeIntegralInRange(0, 7)),
                       data.ConsumeIntegralInRange<UINT>(0, 1000), data.ConsumeIntegralInRange<UINT>(0, 400));
      break;
    case 11: {  // vertices from memory: exactly as many as the count asks for, with random values
      const auto type = static_cast<D3DPRIMITIVETYPE>(data.ConsumeIntegralInRange(1, 6));
      const UINT count = data.ConsumeIntegralInRange<UINT>(0, 40);
      const UINT stride = data.PickValueInArray({28u, 20u, 24u, 32u});
      // A point list keeps this value, one vertex for each primitive. Five primitives need 10
      // vertices as a line list, 6 as a line strip, 15 as a triangle list and 7 as a strip or fan.
      UINT vertices = count;
      if (type == D3DPT_LINELIST) vertices = 2 * count;
      if (type == D3DPT_LINESTRIP) vertices = count + 1;
      if (type == D3DPT_TRIANGLELIST) vertices = 3 * count;
      if (type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN) vertices = count + 2;
      // Sized in floats, rounded up from bytes: 7 vertices of 28 bytes are 196 bytes, or 49
      // floats. The vector has no slack, so a draw that reads one vertex too many leaves the
      // allocation.
      std::vector<float> memory((static_cast<size_t>(vertices) * stride + 3) / 4);
      for (float& value : memory) value = data.ConsumeBool() ? RawFloat(data) : data.ConsumeFloatingPointInRange(-50.0f, 150.0f);
      d->DrawPrimitiveUP(type, count, memory.data(), stride);
      break;
    }
    case 12: {
      D3DRECT rects[3];
      for (D3DRECT& r : rects)
        r = {data.ConsumeIntegralInRange<LONG>(-100, 200), data.ConsumeIntegralInRange<LONG>(-100, 200),
             data.ConsumeIntegralInRange<LONG>(-100, 200), data.ConsumeIntegralInRange<LONG>(-100, 200)};
      const DWORD count = data.ConsumeIntegralInRange<DWORD>(0, 3);
      // A count above 0 always comes with the array, which holds as many rectangles as the largest
      // count. A count of 0 comes with either the array or null.
      d->Clear(count, count || data.ConsumeBool() ? rects : nullptr, data.ConsumeIntegralInRange<DWORD>(0, 8),
               data.ConsumeIntegral<uint32_t>(), RawFloat(data), data.ConsumeIntegral<uint32_t>());
      break;
    }
    case 13:
      if (SUCCEEDED(d->BeginScene())) InScene = true;
      break;
    case 14:
      if (SUCCEEDED(d->EndScene())) InScene = false;
      break;
    case 15:
      if (SUCCEEDED(d->BeginStateBlock())) Recording = true;
      break;
    case 16: {
      DWORD token = 0;
      if (SUCCEEDED(d->EndStateBlock(&token))) {
        Recording = false;
        if (Blocks.size() < MaxBlocks) Blocks.push_back(token); else d->DeleteStateBlock(token);
      }
      break;
    }
    // Three numbers lead here, so recorded blocks come up three times as often as a call with a
    // single number.
    case 17:
    case 18:
    case 19: {  // apply, capture or delete a recorded block, or a made-up handle
      DWORD token = data.ConsumeIntegral<uint32_t>();
      size_t index = 0;
      const bool known = !Blocks.empty() && data.ConsumeBool();
      if (known) {
        index = data.ConsumeIntegralInRange<size_t>(0, Blocks.size() - 1);
        token = Blocks[index];
      }
      const int what = data.ConsumeIntegralInRange(0, 2);
      if (what == 0) d->ApplyStateBlock(token);
      if (what == 1) d->CaptureStateBlock(token);
      if (what == 2 && SUCCEEDED(d->DeleteStateBlock(token))) {
        Require(known || std::find(Blocks.begin(), Blocks.end(), token) != Blocks.end() || token != 0,
                "DeleteStateBlock of handle 0 succeeded");
        // Removes by value and not by index, because a made-up handle can happen to equal a held
        // one. A token left behind would be deleted a second time by ReleaseAll.
        Blocks.erase(std::remove(Blocks.begin(), Blocks.end(), token), Blocks.end());
      }
      break;
    }
    case 20: {
      D3DPRESENT_PARAMETERS params = Params(&data);
      // Nothing is released or ended beforehand, so the reset meets whatever resources, locks,
      // open scene or recording the earlier calls left.
      d->Reset(&params);
      break;
    }
    case 21:
      d->Present(nullptr, nullptr, nullptr, nullptr);
      d->TestCooperativeLevel();
      break;
    case 22: {  // release one object the harness holds
      const int kind = data.ConsumeIntegralInRange(0, 2);
      // The entry is popped together with its release, so no later Pick can return it. The object
      // itself may live on while the device still has it bound.
      if (kind == 0 && !Textures.empty()) { Textures.back()->Release(); Textures.pop_back(); }
      if (kind == 1 && !Buffers.empty()) { Buffers.back()->Release(); Buffers.pop_back(); }
      if (kind == 2 && !Surfaces.empty()) { Surfaces.back()->Release(); Surfaces.pop_back(); }
      break;
    }
    case 23: {  // a surface: a texture level or the back buffer, locked in part and written
      IDirect3DSurface8* surface = nullptr;
      // Without a picked texture, or when the bool says so, the back buffer is used instead. Both
      // calls hand over a reference, which is stored or released at the end of the case.
      if (IDirect3DTexture8* texture = Pick(data, Textures); texture && data.ConsumeBool()) {
        texture->GetSurfaceLevel(data.ConsumeIntegralInRange<UINT>(0, 12), &surface);
      } else {
        d->GetBackBuffer(data.ConsumeIntegralInRange<UINT>(0, 2), D3DBACKBUFFER_TYPE_MONO, &surface);
      }
      // The pointer started as null, so it shows whether either call gave a surface, without
      // keeping their results.
      if (!surface) break;
      D3DSURFACE_DESC desc = {};
      surface->GetDesc(&desc);
      RECT rect = {data.ConsumeIntegralInRange<LONG>(-4, 100), data.ConsumeIntegralInRange<LONG>(-4, 100),
                   data.ConsumeIntegralInRange<LONG>(-4, 100), data.ConsumeIntegralInRange<LONG>(-4, 100)};
      D3DLOCKED_RECT locked = {};
      if (SUCCEEDED(surface->LockRect(&locked, &rect, 0))) {
        // Checked before writing, as the extent for Fill comes from this rectangle. Empty
        // rectangles pass, and then nothing is written.
        Require(rect.left >= 0 && rect.top >= 0 && rect.right <= static_cast<LONG>(desc.Width) &&
                    rect.bottom <= static_cast<LONG>(desc.Height) && rect.left <= rect.right && rect.top <= rect.bottom,
                "a rectangle outside the surface was locked");
        int rowBytes = 0, lockedRows = 0;
        LockedExtent(desc.Format, rect.right - rect.left, rect.bottom - rect.top, &rowBytes, &lockedRows);
        Fill(static_cast<BYTE*>(locked.pBits), locked.Pitch, lockedRows, rowBytes, 0x5A);
        surface->UnlockRect();
      }
      if (Surfaces.size() < MaxObjects) Surfaces.push_back(surface); else surface->Release();
      break;
    }
    case 24: {
      // The area can reach far beyond a back buffer, which Reset makes at most 96 x 96, and the
      // depth range can be NaN or reversed.
      D3DVIEWPORT8 viewport = {data.ConsumeIntegral<uint32_t>() % 200, data.ConsumeIntegral<uint32_t>() % 200,
                               data.ConsumeIntegral<uint32_t>() % 300, data.ConsumeIntegral<uint32_t>() % 300,
                               RawFloat(data), RawFloat(data)};
      d->SetViewport(&viewport);
      break;
    }
    case 25: {  // a fault for one of the next creations or resets, met by the calls that follow
      const HRESULT code = data.PickValueInArray<HRESULT>({E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY, D3DERR_INVALIDCALL});
      // Counting to the first, second or third creation lets a fault strike in the midst of later
      // work and not just at the next call. One that is never reached is cleared at the start of
      // the next input.
      const int nth = data.ConsumeIntegralInRange(1, 3);
      switch (data.ConsumeIntegralInRange(0, 2)) {
        case 0: qm::seams::FailCreateTexture(code, nth); break;
        case 1: qm::seams::FailCreateVertexBuffer(code, nth); break;
        default: qm::seams::FailReset(code, nth); break;
      }
      break;
    }
    case 26: {  // a render target, a depth-stencil surface or an image surface
      IDirect3DSurface8* surface = nullptr;
      const UINT w = data.ConsumeIntegralInRange<UINT>(0, 120), h = data.ConsumeIntegralInRange<UINT>(0, 120);
      const D3DFORMAT format = data.PickValueInArray(Formats);
      const auto samples = static_cast<D3DMULTISAMPLE_TYPE>(data.PickValueInArray({0, 2, 4, 3}));
      HRESULT hr = E_FAIL;
      switch (data.ConsumeIntegralInRange(0, 2)) {
        case 0: hr = d->CreateRenderTarget(w, h, format, samples, data.ConsumeBool(), &surface); break;
        case 1: hr = d->CreateDepthStencilSurface(w, h, format, samples, &surface); break;
        default: hr = d->CreateImageSurface(w, h, format, &surface); break;
      }
      if (SUCCEEDED(hr)) {
        Require(surface != nullptr, "a surface was made without a surface");
        if (Surfaces.size() < MaxObjects) Surfaces.push_back(surface); else surface->Release();
      }
      break;
    }
    case 27:
      // The two picks are independent, so either may be null, both may be the same surface, and a
      // colour surface may arrive as depth-stencil.
      d->SetRenderTarget(Pick(data, Surfaces), Pick(data, Surfaces));
      break;
    case 28: {  // rectangles of one surface into another
      RECT rects[2];
      POINT points[2];
      for (RECT& r : rects)
        r = {data.ConsumeIntegralInRange<LONG>(-4, 130), data.ConsumeIntegralInRange<LONG>(-4, 130),
             data.ConsumeIntegralInRange<LONG>(-4, 130), data.ConsumeIntegralInRange<LONG>(-4, 130)};
      for (POINT& p : points) p = {data.ConsumeIntegralInRange<LONG>(-4, 130), data.ConsumeIntegralInRange<LONG>(-4, 130)};
      // The count never exceeds the two entries of each array, so with an array given the call has
      // no reason to read past it. Source and destination may be the same surface.
      d->CopyRects(Pick(data, Surfaces), data.ConsumeBool() ? rects : nullptr, data.ConsumeIntegralInRange<UINT>(0, 2),
                   Pick(data, Surfaces), data.ConsumeBool() ? points : nullptr);
      break;
    }
    case 29:
      d->UpdateTexture(Pick(data, Textures), Pick(data, Textures));
      break;
    case 30: {  // palettes
      PALETTEENTRY entries[256];
      // Takes 256 values from the input even when only the palette number is used afterwards, so
      // this case shortens the rest of the sequence considerably.
      for (PALETTEENTRY& e : entries) e = {data.ConsumeIntegral<uint8_t>(), 0, 0, 0};
      const UINT number = data.ConsumeIntegralInRange<UINT>(0, 3);
      if (data.ConsumeBool()) d->SetPaletteEntries(number, entries);
      else d->SetCurrentTexturePalette(number);
      break;
    }
    default: {  // reference counting by hand: an AddRef is undone by one Release
      IUnknown* object = Pick(data, Textures);
      if (!object) object = Pick(data, Buffers);
      if (!object) break;
      const ULONG before = References(object);
      Require(object->AddRef() == before + 1 && object->Release() == before, "AddRef and Release do not pair");
      break;
    }
  }
}

// Gives back everything the harness holds, but leaves the device itself to the caller. It must run
// before the device is released, since it still calls it.
void Harness::ReleaseAll() {
  if (Recording) {
    DWORD token = 0;
    // Ending the recording yields one more block, which joins the list, even beyond MaxBlocks, so
    // that the loop below deletes it with the others.
    if (SUCCEEDED(Device->EndStateBlock(&token))) Blocks.push_back(token);
  }
  if (InScene) Device->EndScene();
  for (DWORD token : Blocks) Device->DeleteStateBlock(token);
  for (IDirect3DSurface8* s : Surfaces) s->Release();
  for (IDirect3DTexture8* t : Textures) t->Release();
  for (IDirect3DVertexBuffer8* b : Buffers) b->Release();
  Blocks.clear();
  Surfaces.clear();
  Textures.clear();
  Buffers.clear();
}

}  // namespace

// Called once by libFuzzer before the first input, so the headless setup holds for all the inputs
// that follow in the process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qm::fuzz::UseHeadlessWindowSystem();
  qm::bridge::OverrideWindowBridge(qm::bridge::HeadlessWindowBridge());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  // One process runs many inputs, and a fault armed by the previous one but never met would
  // otherwise hit the creations of this one.
  qm::seams::ClearFaults();
  // Counted before Direct3DCreate8, so the comparison at the end covers the Direct3D object and
  // the device as well as the resources.
  const int objectsBefore = qm::seams::LiveObjectCount();
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  Require(d3d != nullptr, "no Direct3D object");

  D3DPRESENT_PARAMETERS params = Params(nullptr);
  const D3DDEVTYPE type = data.ConsumeBool() ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
  Harness harness;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, type, Window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                               &harness.Device))) {
    qm::fuzz::Finding("CreateDevice failed with valid parameters");
  }
  // Stopping at the end of the input matters because an empty provider returns the lowest value of
  // each range: every further call would be case 0 with a texture of 0 x 0.
  for (int call = 0; call < MaxCalls && data.remaining_bytes() > 0; ++call) harness.Call(data);
  harness.ReleaseAll();

  // Whatever the sequence did, the device now holds only what it holds of itself.
  const std::string held = qm::seams::DescribeLiveResources(harness.Device);
  // The description was taken before this Release because the device can no longer be asked once
  // its last reference is gone.
  if (harness.Device->Release() != 0) qm::fuzz::Finding("the device kept references: " + held);
  // Comes after the device, which keeps a reference to the Direct3D object that made it, so this
  // count can reach 0 only now.
  Require(d3d->Release() == 0, "the Direct3D object kept references");
  Require(qm::seams::LiveObjectCount() == objectsBefore, "Direct3D objects are still alive");
  qm::seams::ResetHeadlessBridge();
  return 0;
}
