// Random scenes for the differential test of the raster back ends: a target (any colour format,
// optional depth, 1, 2 or 4 samples, random initial contents), textures of every format, and a
// list of clears and draws with random states and triangles or lines (ordinary, font quads, sub-pixel,
// degenerate, huge, off-screen, non-finite). A scene is plain data so that it can be shrunk and
// printed; RunScene() draws it with any back end and returns the bytes of the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/raster/backend.h"

namespace qm::raster::diff {

struct TextureData {
  int Width = 0, Height = 0, Pitch = 0;
  uint32_t Format = 0;
  std::vector<uint8_t> Bytes;     // level 0
  // A mipmapped texture's levels after 0, each max(1, size >> l) with packed rows.
  std::vector<std::vector<uint8_t>> Mips;
  int MinLevel = 0;               // the most detailed level it lets a stage sample (SetLOD)
};

struct Command {
  bool IsClear = false;
  // Clear
  uint32_t Flags = 0, Color = 0, Stencil = 0;
  float Z = 0;
  std::vector<Rect> Rects;
  // Draw: the state, with each stage's texture given by index (-1: none).
  DrawState State;
  int TextureIndex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<Vertex> Vertices;
  // 0: a triangle list; 1: the same vertices as a line list; 2: a line list with end pixels.
  int Lines = 0;
};

struct Scene {
  int Width = 1, Height = 1, Samples = 1;
  uint32_t ColorFormat = FormatX8R8G8B8, DepthFormat = 0;
  uint64_t FillSeed = 0;  // initial contents of colour and depth
  std::vector<TextureData> Textures;
  std::vector<Command> Commands;
};

// The bytes a back end left in the target (colour planes, then depth planes).
struct Result {
  std::vector<uint8_t> Color, Depth;
  int ColorPitch = 0, DepthPitch = 0;
  size_t ColorPlane = 0, DepthPlane = 0;
};

// A scene from a seed. Samples above 1 only when multisample is true.
Scene MakeScene(uint64_t seed, bool multisample);

// The atlas font's glyph state: texture times diffuse, alpha test and blending (the other fonts'
// states follow it in the random scenes, so that the cases the demo draws are well covered).
void AtlasFontState(DrawState& s);

// Draws the scene (Finish() included).
Result RunScene(const Scene& scene, Backend& backend);

// A readable description of the scene (floats printed so that they read back exactly).
std::string Describe(const Scene& scene);

// The first difference of two results, as text; empty when they are equal.
std::string FirstDifference(const Scene& scene, const Result& a, const Result& b);

}  // namespace qm::raster::diff
