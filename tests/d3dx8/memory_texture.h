// A texture held in plain memory, for testing the D3DX routines on their own: level 0 only, rows
// padded beyond the texel data so that the routines must step by the pitch.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Stands in for a device texture by handing out a byte vector through LockRect, with one flag
// tracking whether it is locked. Tests fill and read texels directly through SetTexel and Texel,
// while the routine under test goes through GetLevelDesc, LockRect and UnlockRect. The remaining
// interface methods return fixed answers.
class MemoryTexture final : public IDirect3DTexture8 {
 public:
  // Four bytes a texel for the two 32-bit formats, two for others, plus 12 of padding: width 4
  // gives a pitch of 28 or 20. The 0xCD fill makes stray writes into the padding visible. Bytes is
  // sized from Pitch, so Pitch must stay declared before it.
  MemoryTexture(UINT width, UINT height, D3DFORMAT format)
      : Width(width), Height(height), Format(format),
        Pitch(int(width) * (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2) + 12),
        Bytes(size_t(Pitch) * height, 0xCD) {}

  // Assumes four-byte texels and coordinates in range; neither is checked.
  uint32_t Texel(UINT x, UINT y) const {
    uint32_t v;
    std::memcpy(&v, Bytes.data() + size_t(y) * Pitch + x * 4, 4);
    return v;
  }
  void SetTexel(UINT x, UINT y, uint32_t v) { std::memcpy(Bytes.data() + size_t(y) * Pitch + x * 4, &v, 4); }

  UINT Width, Height;
  D3DFORMAT Format;
  int Pitch;
  std::vector<uint8_t> Bytes;
  bool Locked = false;

  // IUnknown: the test owns the object; counting is not what is tested here.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  // Never deletes, so the object can live on the stack.
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // IDirect3DResource8
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, CONST void*, DWORD, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return D3DERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3DERR_INVALIDCALL; }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  // IDirect3DBaseTexture8
  DWORD STDMETHODCALLTYPE SetLOD(DWORD) override { return 0; }
  DWORD STDMETHODCALLTYPE GetLOD() override { return 0; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return 1; }
  // IDirect3DTexture8
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override {
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = Format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Pool = D3DPOOL_MANAGED;
    // Counts the row padding too.
    desc->Size = UINT(Bytes.size());
    desc->Width = Width;
    desc->Height = Height;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT, IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, CONST RECT*, DWORD) override {
    // A second lock before the unlock is refused, so a routine given one texture as both source
    // and destination cannot hold two locks on it. The rectangle and flags are ignored: pBits is
    // always the top-left texel.
    if (level != 0 || !locked || Locked) return D3DERR_INVALIDCALL;
    Locked = true;
    locked->Pitch = Pitch;
    locked->pBits = Bytes.data();
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override {
    if (level != 0 || !Locked) return D3DERR_INVALIDCALL;
    Locked = false;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE AddDirtyRect(CONST RECT*) override { return D3D_OK; }
};
