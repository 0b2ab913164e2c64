// Small scenes for the raster back ends: a target in plain memory, textures, and quads laid out
// the way the fonts lay them out.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/d3d8/raster/backend.h"
#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster::testing {

// A colour target (and optional depth buffer) whose rows are padded, so pitch errors show.
struct Canvas {
  Canvas(int width, int height, uint32_t format, int samples = 1, uint32_t depthFormat = 0) {
    const int bpp = BytesPerPixel(format);
    target.Color.Width = width;
    target.Color.Height = height;
    target.Color.Format = format;
    target.Color.Pitch = width * bpp + 8;
    target.Color.Samples = samples;
    target.Color.SampleStride = size_t(target.Color.Pitch) * height;
    color.assign(target.Color.SampleStride * samples, 0);
    target.Color.Pixels = color.data();
    if (depthFormat) {
      const int dbpp = BytesPerPixel(depthFormat);
      target.Depth = target.Color;
      target.Depth.Format = depthFormat;
      target.Depth.Pitch = width * dbpp + 4;
      target.Depth.SampleStride = size_t(target.Depth.Pitch) * height;
      depth.assign(target.Depth.SampleStride * samples, 0);
      target.Depth.Pixels = depth.data();
    }
  }

  // The raw stored value of a pixel (sample s): 32 or 16 bits.
  uint32_t Raw(int x, int y, int s = 0) const {
    const SurfaceView& c = target.Color;
    const uint8_t* p = c.Pixels + size_t(s) * c.SampleStride + size_t(y) * c.Pitch + size_t(x) * BytesPerPixel(c.Format);
    if (BytesPerPixel(c.Format) == 2) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  uint32_t Depth(int x, int y, int s = 0) const {
    const SurfaceView& d = target.Depth;
    return ReadDepth(d.Format, d.Pixels + size_t(s) * d.SampleStride + size_t(y) * d.Pitch +
                                   size_t(x) * BytesPerPixel(d.Format));
  }
  uint32_t RawDepth(int x, int y) const {
    const SurfaceView& d = target.Depth;
    const uint8_t* p = d.Pixels + size_t(y) * d.Pitch + size_t(x) * BytesPerPixel(d.Format);
    uint32_t v = 0;
    std::memcpy(&v, p, BytesPerPixel(d.Format));
    return v;
  }
  // Fills every pixel of every sample with one raw value.
  void Fill(uint32_t raw) {
    const SurfaceView& c = target.Color;
    const int bpp = BytesPerPixel(c.Format);
    for (int s = 0; s < c.Samples; ++s)
      for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
          std::memcpy(color.data() + size_t(s) * c.SampleStride + size_t(y) * c.Pitch + size_t(x) * bpp, &raw, bpp);
  }
  // How many pixels differ from a raw value.
  int CountNot(uint32_t raw) const {
    int n = 0;
    for (int y = 0; y < target.Color.Height; ++y)
      for (int x = 0; x < target.Color.Width; ++x) n += Raw(x, y) != raw;
    return n;
  }

  std::vector<uint8_t> color, depth;
  Target target;
};

// A texture in memory, rows padded; texels given row by row as raw 16- or 32-bit values.
struct Texture {
  Texture(int width, int height, uint32_t format, const std::vector<uint32_t>& texels) {
    const int bpp = BytesPerPixel(format);
    view.Width = width;
    view.Height = height;
    view.Format = format;
    view.Pitch = width * bpp + 12;
    bytes.assign(size_t(view.Pitch) * height, 0xEE);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        std::memcpy(bytes.data() + size_t(y) * view.Pitch + size_t(x) * bpp, &texels[size_t(y) * width + x], bpp);
    view.Pixels = bytes.data();
  }
  std::vector<uint8_t> bytes;
  TextureView view;
};

inline Vertex MakeVertex(float x, float y, uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0,
                         float z = 0.5f, float rhw = 1.0f) {
  Vertex out;
  out.X = x;
  out.Y = y;
  out.Z = z;
  out.Rhw = rhw;
  out.Diffuse = diffuse;
  out.Tex[0][0] = u;
  out.Tex[0][1] = v;
  return out;
}

// Two triangles, in the order and winding the fonts use, covering the pixel centres
// x..x+w-1, y..y+h-1 (the corners sit half a pixel outside), texture (l, t)..(r, b).
inline void AppendFontQuad(std::vector<Vertex>& out, float x, float y, float w, float h,
                           uint32_t diffuse = 0xFFFFFFFF, float l = 0, float t = 0, float r = 1,
                           float b = 1, float z = 0.5f) {
  out.push_back(MakeVertex(x - 0.5f, y + h - 0.5f, diffuse, l, b, z));
  out.push_back(MakeVertex(x - 0.5f, y - 0.5f, diffuse, l, t, z));
  out.push_back(MakeVertex(x + w - 0.5f, y + h - 0.5f, diffuse, r, b, z));
  out.push_back(MakeVertex(x + w - 0.5f, y - 0.5f, diffuse, r, t, z));
  out.push_back(MakeVertex(x + w - 0.5f, y + h - 0.5f, diffuse, r, b, z));
  out.push_back(MakeVertex(x - 0.5f, y - 0.5f, diffuse, l, t, z));
}

// A state that writes the diffuse colour unchanged: stage 0 SELECTARG1 DIFFUSE for colour and
// alpha, no culling.
inline DrawState DiffuseOnly() {
  DrawState s;
  s.CullMode = CullNone;
  s.Stages[0].ColorOp = TopSelectArg1;
  s.Stages[0].ColorArg1 = TaDiffuse;
  s.Stages[0].AlphaOp = TopSelectArg1;
  s.Stages[0].AlphaArg1 = TaDiffuse;
  return s;
}

// A state that writes stage 0's texel unchanged.
inline DrawState TextureOnly(const TextureView& texture) {
  DrawState s = DiffuseOnly();
  s.Stages[0].ColorArg1 = TaTexture;
  s.Stages[0].AlphaArg1 = TaTexture;
  s.Stages[0].Texture = texture;
  return s;
}

// Every test runs on each back end named here: both must give the same, hand-computed pixels.
#define QM_RASTER_BACKENDS ::testing::Values("REF", "HAL")

class BackendTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    backend = std::string(GetParam()) == "REF" ? CreateReferenceBackend() : CreateBackendFor(DeviceHal);
    ASSERT_TRUE(backend);
  }
  std::unique_ptr<Backend> backend;
};

inline void Draw(Backend& backend, Canvas& canvas, const DrawState& state, const std::vector<Vertex>& v) {
  backend.DrawTriangleList(canvas.target, state, v.data(), int(v.size()));
  backend.Finish();
}

}  // namespace qm::raster::testing
