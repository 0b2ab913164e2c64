// Reading, writing and resampling A8R8G8B8 texel images for the texture routines.
#include "platform/d3dx8/texel_image.h"

#include "platform/d3d8/formats.h"
#include "platform/d3d8/texel_decode.h"
#include "platform/d3dx8/d3dx8tex.h"

#include <algorithm>
#include <cmath>

namespace qm::d3dx8 {

namespace {

// Converts rectangles of surfaces or memory to A8R8G8B8 images and back, and resizes such images.
// Reading decodes texel by texel; writing encodes single texels, or whole 4x4 blocks for block
// formats. Resample picks one of four routines by the filter, and these work on the integer
// channels of the packed colours. Rectangles are half-open, and image coordinates start at the
// rectangle's top left corner. ReadSurface and WriteSurface each hold the surface lock only around
// their own conversion loop.
int ChannelOf(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// The average of texels, each channel rounded to nearest.
uint32_t Average(const uint32_t* texels, int n) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += ChannelOf(texels[i], shift);
    // Adding n / 2 before the division rounds to nearest: a sum of 3 over 2 texels gives 2. n must
    // be at least 1.
    out |= static_cast<uint32_t>((sum + n / 2) / n) << shift;
  }
  return out;
}

// The source texel index whose centre is nearest the centre of destination texel d.
int Nearest(int d, int dstSize, int srcSize) {
  // This is (d + 0.5) * srcSize / dstSize rounded down, kept in integers. From 4 texels to 2, d =
  // 0 takes texel 1 and d = 1 takes texel 3.
  const int i = static_cast<int>((static_cast<int64_t>(2 * d + 1) * srcSize) / (2 * static_cast<int64_t>(dstSize)));
  return std::min(i, srcSize - 1);
}

void ResamplePoint(const TexelImage& src, TexelImage* out) {
  for (int y = 0; y < out->Height; ++y)
    for (int x = 0; x < out->Width; ++x)
      out->At(x, y) = src.At(Nearest(x, out->Width, src.Width), Nearest(y, out->Height, src.Height));
}

// Copies without scaling: only the area common to both sizes is written, aligned at the top left.
void ResampleNone(const TexelImage& src, TexelImage* out) {
  for (int y = 0; y < std::min(src.Height, out->Height); ++y)
    for (int x = 0; x < std::min(src.Width, out->Width); ++x) out->At(x, y) = src.At(x, y);
}

void ResampleLinear(const TexelImage& src, TexelImage* out) {
  for (int y = 0; y < out->Height; ++y) {
    // Maps texel centre to texel centre. From 2 rows to 4, y = 1 gives sy = 0.25, so wy = 64:
    // three quarters of row 0 and one quarter of row 1.
    const double sy = (y + 0.5) * src.Height / out->Height - 0.5;
    // sy can be negative at the edge, where a plain cast would round towards zero and make the
    // weight negative. For sy = -0.25 floor gives -1, and the clamps below then use row 0 twice.
    const int y0 = static_cast<int>(std::floor(sy));
    const int wy = static_cast<int>((sy - y0) * 256.0);
    const int ya = std::clamp(y0, 0, src.Height - 1), yb = std::clamp(y0 + 1, 0, src.Height - 1);
    for (int x = 0; x < out->Width; ++x) {
      const double sx = (x + 0.5) * src.Width / out->Width - 0.5;
      const int x0 = static_cast<int>(std::floor(sx));
      const int wx = static_cast<int>((sx - x0) * 256.0);
      const int xa = std::clamp(x0, 0, src.Width - 1), xb = std::clamp(x0 + 1, 0, src.Width - 1);
      uint32_t v = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const int top = ChannelOf(src.At(xa, ya), shift) * (256 - wx) + ChannelOf(src.At(xb, ya), shift) * wx;
        const int bottom = ChannelOf(src.At(xa, yb), shift) * (256 - wx) + ChannelOf(src.At(xb, yb), shift) * wx;
        // The four weights add up to 256 * 256 = 65536, so the shift by 16 divides them out and
        // 32768 rounds to nearest. The largest sum, 255 * 65536 + 32768, fits in an int.
        v |= static_cast<uint32_t>((top * (256 - wy) + bottom * wy + 32768) >> 16) << shift;
      }
      out->At(x, y) = v;
    }
  }
}

// The source indices whose centres lie in destination texel d: [first, last]; the nearest one
// when no centre does (magnification).
void Footprint(int d, int dstSize, int srcSize, int* first, int* last) {
  // Centre of source texel i at (i + 0.5) / srcSize; destination texel d spans
  // [d / dstSize, (d + 1) / dstSize). In integers: d * srcSize <= (2i + 1) * dstSize / 2 < ...
  const int64_t lo = static_cast<int64_t>(d) * srcSize * 2, hi = static_cast<int64_t>(d + 1) * srcSize * 2;
  // An empty range to start with; b stays -1 if no centre is found.
  int a = srcSize, b = -1;
  // The bounds are rounded estimates widened by one texel on each side; the exact test is the one
  // on centre.
  for (int i = static_cast<int>(lo / (2 * dstSize)) - 1; i <= static_cast<int>(hi / (2 * dstSize)) + 1; ++i) {
    if (i < 0 || i >= srcSize) continue;
    const int64_t centre = static_cast<int64_t>(2 * i + 1) * dstSize;
    // The half-open test gives a centre on a border to one destination texel only. From 3 texels
    // to 2 the centres are 2, 6 and 10: d = 0 covers 0..6 and takes texel 0, d = 1 covers 6..12
    // and takes texels 1 and 2.
    if (centre >= lo && centre < hi) {
      a = std::min(a, i);
      b = std::max(b, i);
    }
  }
  if (b < 0) a = b = Nearest(d, dstSize, srcSize);
  *first = a;
  *last = b;
}

void ResampleBox(const TexelImage& src, TexelImage* out) {
  std::vector<uint32_t> taps;
  for (int y = 0; y < out->Height; ++y) {
    int y0, y1;
    Footprint(y, out->Height, src.Height, &y0, &y1);
    for (int x = 0; x < out->Width; ++x) {
      int x0, x1;
      Footprint(x, out->Width, src.Width, &x0, &x1);
      // Clearing keeps the capacity, so the buffer is reused from texel to texel. Footprint yields
      // at least one index per axis, so Average is not called with n = 0.
      taps.clear();
      for (int sy = y0; sy <= y1; ++sy)
        for (int sx = x0; sx <= x1; ++sx) taps.push_back(src.At(sx, sy));
      out->At(x, y) = Average(taps.data(), static_cast<int>(taps.size()));
    }
  }
}

}  // namespace

bool CanRead(D3DFORMAT format) { return qm::d3d8::IsTextureFormat(format); }

bool CanWrite(D3DFORMAT format) {
  // Block formats are accepted separately because WriteSurface encodes them by the block, not by
  // the texel.
  return qm::d3d8::CanEncodeTexel(format) || qm::d3d8::IsBlockFormat(format);
}

// bits is the start of the whole image, not of the rectangle: r.left and r.top are added to each
// coordinate, and the texel there lands at (0, 0) of out.
void ReadTexels(D3DFORMAT format, const uint8_t* bits, int pitch, const RECT& r,
                const PALETTEENTRY* palette, TexelImage* out) {
  out->Resize(r.right - r.left, r.bottom - r.top);
  for (int y = 0; y < out->Height; ++y)
    for (int x = 0; x < out->Width; ++x)
      out->At(x, y) = qm::d3d8::DecodeTexel(format, bits, pitch, r.left + x, r.top + y, palette);
}

bool SurfaceRect(const D3DSURFACE_DESC& desc, const RECT* r, RECT* out) {
  if (!r) {
    *out = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    return true;
  }
  // The signs are tested first, because the casts to UINT would turn a negative edge into a huge
  // number. right may equal Width, as it is exclusive; an empty rectangle is refused.
  if (r->left < 0 || r->top < 0 || r->left >= r->right || r->top >= r->bottom ||
      static_cast<UINT>(r->right) > desc.Width || static_cast<UINT>(r->bottom) > desc.Height)
    return false;
  *out = *r;
  return true;
}

HRESULT ReadSurface(IDirect3DSurface8* surface, const RECT* r, const PALETTEENTRY* palette,
                    TexelImage* out) {
  if (!surface) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  RECT rect;
  if (!CanRead(desc.Format) || !SurfaceRect(desc, r, &rect)) return D3DERR_INVALIDCALL;
  // Sized before the lock, so that running out of memory leaves no lock behind.
  out->Resize(rect.right - rect.left, rect.bottom - rect.top);
  D3DLOCKED_RECT lr;
  // The whole surface is locked, since rect holds surface coordinates and ReadTexels adds them
  // itself.
  hr = surface->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  ReadTexels(desc.Format, static_cast<const uint8_t*>(lr.pBits), lr.Pitch, rect, palette, out);
  surface->UnlockRect();
  return D3D_OK;
}

// r must already lie inside the surface, as SurfaceRect ensures, and image must be at least as
// large as r; neither is checked again here.
HRESULT WriteSurface(IDirect3DSurface8* surface, const RECT& r, const PALETTEENTRY* palette,
                     const TexelImage& image) {
  D3DSURFACE_DESC desc;
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  if (!CanWrite(desc.Format)) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT lr;
  hr = surface->LockRect(&lr, nullptr, 0);
  if (FAILED(hr)) return hr;
  uint8_t* bits = static_cast<uint8_t*>(lr.pBits);
  if (qm::d3d8::IsBlockFormat(desc.Format)) {
    // For a block format this field is used as the bytes of one 4x4 block, and Pitch spans one row
    // of blocks.
    const int blockBytes = qm::d3d8::FindFormat(desc.Format)->BytesPerPixel;
    // Rounds down to the block that holds the edge: a top of 6 starts at row 4.
    for (LONG by = r.top / 4 * 4; by < r.bottom; by += 4) {
      for (LONG bx = r.left / 4 * 4; bx < r.right; bx += 4) {
        uint8_t* block = bits + static_cast<size_t>(by / 4) * lr.Pitch + static_cast<size_t>(bx / 4) * blockBytes;
        uint32_t texels[16];
        // The old block is decoded first, so that texels outside r keep their colours when the
        // rectangle covers only part of the block.
        qm::d3d8::DecodeBlock(desc.Format, block, texels);
        for (int k = 0; k < 16; ++k) {
          // k runs row by row through the block: k = 6 is column 2 of row 1.
          const LONG x = bx + k % 4, y = by + k / 4;
          if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            texels[k] = image.At(x - r.left, y - r.top);
        }
        qm::d3d8::EncodeBlock(desc.Format, texels, block);
      }
    }
  } else {
    const int bytes = qm::d3d8::FindFormat(desc.Format)->BytesPerPixel;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        qm::d3d8::EncodeTexel(desc.Format, image.At(x - r.left, y - r.top), palette,
                              bits + static_cast<size_t>(y) * lr.Pitch + static_cast<size_t>(x) * bytes);
  }
  surface->UnlockRect();
  return D3D_OK;
}

void Resample(const TexelImage& src, int w, int h, DWORD filter, TexelImage* out) {
  // out is resized before src is read, so the two must be different images.
  out->Resize(w, h);
  // At equal size the texels are copied exactly, whatever the filter.
  if (w == src.Width && h == src.Height) {
    out->Texels = src.Texels;
    return;
  }
  // The low byte selects the routine; flag bits above it play no part in the choice.
  switch (filter & 0xFF) {
    case D3DX_FILTER_NONE: ResampleNone(src, out); return;
    case D3DX_FILTER_POINT: ResamplePoint(src, out); return;
    case D3DX_FILTER_LINEAR: ResampleLinear(src, out); return;
    default: ResampleBox(src, out); return;  // TRIANGLE, BOX and the default
  }
}

}  // namespace qm::d3dx8
