// Triangle setup, shared by both back ends so that they start every triangle from the same
// numbers: snapped positions, rejection and culling, the three integer edge functions with the
// fill rule folded in, the visited pixel range, and the attribute planes. What a back end does
// per pixel with these numbers is written down at the top of ref/ref_rasterizer.cpp.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/backend.h"

namespace qm::raster {

// Positions are snapped to 1/256 pixel: X = floor(x * 256 + 0.5), computed in double.
inline constexpr int kSubpixelBits = 8;
inline constexpr int kSubpixel = 1 << kSubpixelBits;

// Vertices with |x| or |y| above this many pixels (or any non-finite x, y, z, rhw, or rhw <= 0)
// make the triangle rejected whole: the limit keeps every edge product inside 64 bits. (The
// device clips to its guard band, guard_band.h, well inside it.)
inline constexpr double kPositionLimit = 32768.0;

// Sample positions relative to the pixel centre, in 1/256 pixel.
struct SampleOffset {
  int X, Y;
};
// The offsets for 1, 2 or 4 samples (anything else: the single centre sample).
const SampleOffset* SampleOffsets(int samples);
int SampleCount(int samples);

// An edge function in 1/256-pixel fixed point: for a sample at fixed-point position (PX, PY),
// E = Dx * PY - Dy * PX + C, and the sample is inside the edge when E >= 0. C already holds the
// top-left rule (a bias of -1 on edges that are neither top nor left), so E >= 0 is the whole
// test. For pixel (i, j) and sample offset o: PX = 256 i + o.X, PY = 256 j + o.Y.
struct EdgeFunction {
  int64_t Dx, Dy, C;
  int64_t At(int64_t px, int64_t py) const { return Dx * py - Dy * px + C; }
};

// An attribute as a plane over pixel positions relative to the origin pixel:
// value(fx, fy) = (A + Dx * fx) + Dy * fy, in float, in exactly this order, no fused
// multiply-add, with fx = float(i - OriginX), fy = float(j - OriginY) for pixel (i, j).
struct Plane {
  float A = 0, Dx = 0, Dy = 0;
};
inline float EvalPlane(const Plane& p, float fx, float fy) { return (p.A + p.Dx * fx) + p.Dy * fy; }

struct TriangleSetup {
  EdgeFunction Edges[3];
  // Inclusive range of pixels to visit: the bounding box of the triangle widened by the sample
  // offsets, clipped to the target and the clip rectangle. Never empty when setup succeeds.
  int MinX, MinY, MaxX, MaxY;
  int OriginX, OriginY;  // the pixel whose centre is (0, 0) for the planes: vertex 0's pixel
  // True unless all three rhw are bitwise equal. Perspective planes hold attribute * rhw, and a
  // pixel's value is EvalPlane(attribute) * (1.0f / EvalPlane(Rhw)).
  bool Perspective;
  Plane Rhw;
  Plane Color[4];   // diffuse r, g, b, a in 0..255 units
  Plane Specular[4];  // specular r, g, b, a (the fog factor) in 0..255 units
  float Rhw0;       // vertex 0's rhw: the rhw everywhere when not Perspective
  Plane Tex[2][2];  // u and v of coordinate sets 0 and 1
  Plane Z;          // depth, linear in screen space in every case (never divided by rhw)
  // For choosing between the minification and the magnification filter (per triangle): the
  // triangle's area in pixels and in (u, v) units of each set; a stage minifies when
  // TexArea[set] * width * height > ScreenArea (in double).
  double ScreenArea;
  double TexArea[2];
};

enum class SetupResult { Ready, Culled, Rejected, Outside };

// The planes a caller reads. A plane left out is stored as (0, 0, 0) and must not be read; the
// ones asked for are the same whatever else is asked for. Edges, range, origin, Perspective and
// the areas are always filled. Without perspective, the colour planes of a triangle of one
// colour are stored as (channel, 0, 0) and the rhw plane as (1, 0, 0): what the computed planes
// (with gradients of +0 or -0) evaluate to at every pixel.
enum SetupPlanes : uint32_t {
  PlaneRhw = 1,     // read only when Perspective
  PlaneColor = 2,   // all four channels
  PlaneTex0 = 4,
  PlaneTex1 = 8,
  PlaneZ = 16,
  PlaneSpecular = 32,  // all four channels
  PlanesAll = 63,
};

// Everything above for one triangle. Only Ready fills a setup that a back end may walk.
SetupResult SetupTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2,
                          uint32_t cullMode, int samples, int targetWidth, int targetHeight,
                          int clipX0, int clipY0, int clipX1, int clipY1, TriangleSetup* out,
                          uint32_t planes = PlanesAll);

}  // namespace qm::raster
