// The shared triangle set-up's planes: whichever planes a caller asks for, each one evaluates at
// every visited pixel to exactly what the plane rule gives (made in double from the snapped
// positions, rounded to float once, saturating), and asking for fewer planes changes none of
// the others.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/d3d8/raster/triangle_setup.h"

namespace qm::raster {
namespace {

// Every triangle in kCases except "negative half steps" lies wholly inside this area.
constexpr int kWidth = 64, kHeight = 48;

// With the default z the depth plane is flat. The default second texture set is flat too, unless
// the rhw values differ: then it is multiplied by rhw and slopes with it.
Vertex At(float x, float y, float rhw, uint32_t diffuse, float u, float v, float u1 = 0.25f, float v1 = 0.75f,
          float z = 0.5f) {
  Vertex p;
  p.X = x;
  p.Y = y;
  p.Z = z;
  p.Rhw = rhw;
  p.Diffuse = diffuse;
  p.Tex[0][0] = u;
  p.Tex[0][1] = v;
  p.Tex[1][0] = u1;
  p.Tex[1][1] = v1;
  return p;
}

struct Case {
  const char* Name;
  Vertex V[3];
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Both plane tests run over this table, and the name identifies the case in a failure. A new
// triangle must have an area other than zero after snapping, since SetUpCase expects Ready and
// ReferenceSetup divides by the area. Either winding will do, because culling is off.
const Case kCases[] = {
    // A glyph quad's half: axis-aligned, one colour, rhw 1, texel centres on pixel centres.
    {"glyph", {At(2.5f, 30.5f, 1, 0xFFFFFF00, 0.1f, 0.4f), At(2.5f, 3.5f, 1, 0xFFFFFF00, 0.1f, 0.3f),
               At(20.5f, 30.5f, 1, 0xFFFFFF00, 0.2f, 0.4f)}},
    {"shaded perspective", {At(1.3f, 2.7f, 0.9f, 0x80FF2040, 0.0f, 1.0f, 3.0f, -2.0f, 0.1f),
                            At(60.2f, 9.1f, 0.3f, 0x10204080, 1.5f, 0.25f, -1.0f, 0.5f, 0.7f),
                            At(17.9f, 44.4f, 1.7f, 0xFFFFFFFF, -0.5f, 2.0f, 0.125f, 9.0f, 0.9f)}},
    {"one colour, perspective", {At(4, 4, 0.5f, 0x40C08020, 0, 0), At(50, 8, 1.0f, 0x40C08020, 1, 0),
                                 At(10, 40, 2.0f, 0x40C08020, 0, 1)}},
    {"colours differ, no perspective", {At(4, 4, 1, 0x00000000, 0, 0), At(50, 8, 1, 0xFF00FF00, 1, 0),
                                        At(10, 40, 1, 0x0000FFFF, 0, 1)}},
    {"counter-clockwise", {At(4, 4, 1, 0xFF102030, 0, 0), At(10, 40, 1, 0x20304050, 0, 1),
                           At(50, 8, 1, 0xFF102030, 1, 0)}},
    // Constant coordinates of both signed zeros, and black: planes of zeros.
    {"signed zeros", {At(3, 3, 1, 0, -0.0f, 0.0f, -0.0f, -0.0f, -0.0f), At(40, 5, 1, 0, -0.0f, 0.0f, 0.0f, -0.0f, 0.0f),
                      At(8, 45, 1, 0, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f)}},
    // Steep planes of huge values saturate at the largest float.
    {"saturating", {At(10, 10, 1, 0xFFFFFFFF, 3.0e38f, -3.0e38f), At(10.02f, 10, 1, 0xFFFFFFFF, -3.0e38f, 3.0e38f),
                    At(10, 10.03f, 1, 0xFFFFFFFF, 3.0e38f, 3.0e38f)}},
    {"not a number", {At(5, 5, 1, 0xFF00FF00, kNaN, 0.5f), At(30, 6, 1, 0xFF00FF00, 0.25f, 0.5f),
                      At(7, 30, 1, 0xFF00FF00, 0.75f, kNaN)}},
    // Negative positions on exact half steps of the 1/256 grid, partly outside the target.
    {"negative half steps", {At(-3.498046875f, -2.501953125f, 1, 0xFF808080, 0, 0),
                             At(20.001953125f, -1.5f, 1, 0xFF808080, 1, 0),
                             At(-7.998046875f, 25.498046875f, 1, 0xFF808080, 0, 1)}},
};

// The plane rule written out plainly, one plane at a time.
struct ReferenceSetup {
  // The origin is the whole pixel at or before the first snapped vertex. X and Y are measured from
  // it, which keeps the numbers small and makes A the plane's value at that pixel.
  int OriginX, OriginY;
  double X[3], Y[3], Area;

  explicit ReferenceSetup(const Vertex* v) {
    int64_t sx[3], sy[3];
    for (int k = 0; k < 3; ++k) {
      // Snaps to 1/256 pixel with halves going up, also below zero: -3.498046875 * 256 is -895.5
      // and becomes -895, where rounding away from zero would give -896.
      sx[k] = int64_t(std::floor(double(v[k].X) * 256 + 0.5));
      sy[k] = int64_t(std::floor(double(v[k].Y) * 256 + 0.5));
    }
    // Needs floor, not integer division: -895 / 256 must give -4, not -3. The first vertex then
    // lies 129/256 to the right of the origin, and its offset is in [0, 1) for either sign.
    OriginX = int(std::floor(double(sx[0]) / 256));
    OriginY = int(std::floor(double(sy[0]) / 256));
    for (int k = 0; k < 3; ++k) {
      X[k] = double(sx[k] - int64_t(OriginX) * 256) / 256;
      Y[k] = double(sy[k] - int64_t(OriginY) * 256) / 256;
    }
    // Twice the signed area, computed exactly in integers and then scaled by 256 * 256. The
    // "glyph" case gives 18 * 27 = 486. The other winding flips the sign, which cancels in Make
    // because its numerators flip as well.
    Area = double((sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0])) / 65536.0;
  }

  // Clamps before the conversion, so that a finite value too large for a float becomes the largest
  // float. In "saturating" the first u slope is -6e38 / (5/256), about -3.07e40, and ends at minus
  // the largest float. NaN fails both comparisons and stays NaN.
  static float Round(double v) {
    const double kMax = double(std::numeric_limits<float>::max());
    if (v > kMax) return std::numeric_limits<float>::max();
    if (v < -kMax) return -std::numeric_limits<float>::max();
    return float(v);
  }

  // Solves for the plane through the three vertex values. For u in "glyph", dx is 0.1 * 27 / 486 =
  // 0.1 / 18, dy is 0, and A is 0.1 less half a dx, as the first vertex lies half a pixel from the
  // origin. A is made from the unrounded slopes; using the rounded ones would round twice and
  // could change its last bits.
  Plane Make(double a0, double a1, double a2) const {
    const double dx = ((a1 - a0) * (Y[2] - Y[0]) - (a2 - a0) * (Y[1] - Y[0])) / Area;
    const double dy = ((a2 - a0) * (X[1] - X[0]) - (a1 - a0) * (X[2] - X[0])) / Area;
    return {Round(a0 - dx * X[0] - dy * Y[0]), Round(dx), Round(dy)};
  }
};

bool SameValue(float a, float b) {
  // Any NaN matches any other, whatever its bits. All other values must agree bit for bit, so 0.0
  // and -0.0 differ, which a plain == would miss in the "signed zeros" case.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every visited pixel evaluates the plane to the same bits.
void ExpectSameEverywhere(const TriangleSetup& t, const Plane& got, const Plane& want, const std::string& what) {
  // The bounds are inclusive. Both planes are evaluated at offsets from the set-up's own origin,
  // so the comparison also relies on the reference having the same one. Only the first differing
  // pixel is reported, to keep one wrong plane from flooding the output.
  for (int j = t.MinY; j <= t.MaxY; ++j) {
    for (int i = t.MinX; i <= t.MaxX; ++i) {
      const float fx = float(i - t.OriginX), fy = float(j - t.OriginY);
      const float g = EvalPlane(got, fx, fy), w = EvalPlane(want, fx, fy);
      if (!SameValue(g, w)) {
        ADD_FAILURE() << what << " at (" << i << ", " << j << "): " << g << " instead of " << w;
        return;
      }
    }
  }
}

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value; after a failure
// the caller therefore goes on with whatever t holds.
TriangleSetup SetUpCase(const Case& c, uint32_t planes) {
  TriangleSetup t;
  // Stale values from an earlier triangle must not survive into planes left out.
  std::memset(static_cast<void*>(&t), 0x5A, sizeof t);
  EXPECT_EQ(SetupTriangle(c.V[0], c.V[1], c.V[2], CullNone, 1, kWidth, kHeight, 0, 0, kWidth, kHeight, &t, planes),
            SetupResult::Ready)
      << c.Name;
  return t;
}

TEST(SetupPlanes, EveryPlaneFollowsThePlaneRule) {
  for (const Case& c : kCases) {
    const TriangleSetup t = SetUpCase(c, PlanesAll);
    const ReferenceSetup ref(c.V);
    EXPECT_EQ(t.OriginX, ref.OriginX) << c.Name;
    EXPECT_EQ(t.OriginY, ref.OriginY) << c.Name;
    // Equal rhw values mean no perspective even when they are not 1; the weights below are then 1
    // and the attributes go in undivided and unscaled.
    const bool perspective = !(c.V[0].Rhw == c.V[1].Rhw && c.V[1].Rhw == c.V[2].Rhw);
    EXPECT_EQ(t.Perspective, perspective) << c.Name;
    double w[3];
    // Under perspective an attribute is not linear across the screen, but its product with rhw is,
    // so the planes are made from the products.
    for (int k = 0; k < 3; ++k) w[k] = perspective ? double(c.V[k].Rhw) : 1.0;
    const std::string name = c.Name;
    if (perspective) ExpectSameEverywhere(t, t.Rhw, ref.Make(w[0], w[1], w[2]), name + ": rhw");
    // Colour planes are in the order red, green, blue, alpha: 0x80FF2040 gives 255, 32, 64 and
    // 128.
    const int shifts[4] = {16, 8, 0, 24};
    for (int ch = 0; ch < 4; ++ch) {
      double a[3];
      for (int k = 0; k < 3; ++k) a[k] = double((c.V[k].Diffuse >> shifts[ch]) & 0xFF) * w[k];
      ExpectSameEverywhere(t, t.Color[ch], ref.Make(a[0], a[1], a[2]), name + ": colour " + std::to_string(ch));
    }
    for (int set = 0; set < 2; ++set) {
      for (int axis = 0; axis < 2; ++axis) {
        double a[3];
        for (int k = 0; k < 3; ++k) a[k] = double(c.V[k].Tex[set][axis]) * w[k];
        ExpectSameEverywhere(t, t.Tex[set][axis], ref.Make(a[0], a[1], a[2]),
                             name + ": texture " + std::to_string(set) + "/" + std::to_string(axis));
      }
    }
    // Depth is already linear in screen space and takes no weight, even under perspective.
    ExpectSameEverywhere(t, t.Z, ref.Make(c.V[0].Z, c.V[1].Z, c.V[2].Z), name + ": z");
  }
}

// Compares the coefficients themselves, which is stricter than comparing the evaluated pixels.
bool SamePlane(const Plane& a, const Plane& b) {
  return SameValue(a.A, b.A) && SameValue(a.Dx, b.Dx) && SameValue(a.Dy, b.Dy);
}

TEST(SetupPlanes, LeavingPlanesOutChangesNoneOfTheOthers) {
  // No planes, each group alone, two mixtures, and all but the colours.
  const uint32_t masks[] = {0, PlaneRhw, PlaneColor, PlaneTex0, PlaneTex1, PlaneZ, PlaneRhw | PlaneColor | PlaneTex0,
                            PlaneTex1 | PlaneZ, PlanesAll & ~PlaneColor};
  // What a plane left out must hold, although SetUpCase filled the structure with other bytes
  // beforehand.
  const Plane zero{};
  for (const Case& c : kCases) {
    const TriangleSetup all = SetUpCase(c, PlanesAll);
    for (uint32_t mask : masks) {
      const TriangleSetup t = SetUpCase(c, mask);
      const std::string what = std::string(c.Name) + ", planes " + std::to_string(mask);
      for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(t.Edges[e].Dx, all.Edges[e].Dx) << what;
        EXPECT_EQ(t.Edges[e].Dy, all.Edges[e].Dy) << what;
        EXPECT_EQ(t.Edges[e].C, all.Edges[e].C) << what;
      }
      EXPECT_EQ(t.MinX, all.MinX) << what;
      EXPECT_EQ(t.MaxX, all.MaxX) << what;
      EXPECT_EQ(t.MinY, all.MinY) << what;
      EXPECT_EQ(t.MaxY, all.MaxY) << what;
      EXPECT_EQ(t.Perspective, all.Perspective) << what;
      EXPECT_EQ(t.ScreenArea, all.ScreenArea) << what;
      // SameValue rather than EXPECT_EQ, since NaN never equals itself and one case has NaN
      // texture coordinates.
      EXPECT_TRUE(SameValue(float(t.TexArea[0]), float(all.TexArea[0])) && SameValue(float(t.TexArea[1]), float(all.TexArea[1])))
          << what;
      auto check = [&](bool asked, const Plane& got, const Plane& full, const char* plane) {
        EXPECT_TRUE(SamePlane(got, asked ? full : zero)) << what << ": " << plane;
      };
      check(mask & PlaneRhw, t.Rhw, all.Rhw, "rhw");
      for (int ch = 0; ch < 4; ++ch) check(mask & PlaneColor, t.Color[ch], all.Color[ch], "colour");
      for (int set = 0; set < 2; ++set) {
        // The shift relies on PlaneTex1 being the bit right after PlaneTex0.
        for (int axis = 0; axis < 2; ++axis) check(mask & (PlaneTex0 << set), t.Tex[set][axis], all.Tex[set][axis], "texture");
      }
      check(mask & PlaneZ, t.Z, all.Z, "z");
    }
  }
}

TEST(SetupVertices, UnusableVerticesRejectTheTriangle) {
  const float inf = std::numeric_limits<float>::infinity();
  const float maxFloat = std::numeric_limits<float>::max();
  struct VertexCase {
    const char* Name;
    float X, Y, Z, Rhw;
    bool Usable;
  };
  // Values on both sides of each limit. A position may be exactly 32768 from zero but no further;
  // 32768.01 as a float is still above it, as floats there are 1/256 apart. Any finite z passes,
  // while rhw must be finite and greater than zero, down to the smallest denormal.
  const VertexCase cases[] = {
      {"plain", 5, 5, 0.5f, 1, true},
      {"x at the guard band", 32768.0f, 5, 0.5f, 1, true},
      {"y at minus the guard band", 5, -32768.0f, 0.5f, 1, true},
      {"largest z", 5, 5, maxFloat, 1, true},
      {"smallest rhw", 5, 5, 0.5f, std::numeric_limits<float>::denorm_min(), true},
      {"largest rhw", 5, 5, -maxFloat, maxFloat, true},
      {"x beyond the guard band", 32768.01f, 5, 0.5f, 1, false},
      {"y beyond minus the guard band", 5, -32769.0f, 0.5f, 1, false},
      {"x not a number", kNaN, 5, 0.5f, 1, false},
      {"y infinite", 5, -inf, 0.5f, 1, false},
      {"z not a number", 5, 5, kNaN, 1, false},
      {"z infinite", 5, 5, inf, 1, false},
      {"rhw zero", 5, 5, 0.5f, 0.0f, false},
      {"rhw negative zero", 5, 5, 0.5f, -0.0f, false},
      {"rhw negative", 5, 5, 0.5f, -1.0f, false},
      {"rhw not a number", 5, 5, 0.5f, kNaN, false},
      {"rhw infinite", 5, 5, 0.5f, inf, false},
  };
  // Three usable vertices, so that a rejection can come only from the one put in their place.
  const Vertex a = At(1, 1, 1, 0, 0, 0), b = At(60, 2, 1, 0, 0, 0), c = At(3, 40, 1, 0, 0, 0);
  for (const VertexCase& vc : cases) {
    Vertex v = a;
    v.X = vc.X;
    v.Y = vc.Y;
    v.Z = vc.Z;
    v.Rhw = vc.Rhw;
    // In each of the three places: any one unusable vertex rejects the triangle.
    const Vertex orders[3][3] = {{v, b, c}, {a, v, c}, {a, b, v}};
    for (const auto& o : orders) {
      TriangleSetup t;
      const SetupResult r = SetupTriangle(o[0], o[1], o[2], CullNone, 1, kWidth, kHeight, 0, 0, kWidth, kHeight, &t);
      // Asks only whether the triangle was rejected, not whether it is Ready, because a usable
      // vertex may still move it far outside the target.
      EXPECT_EQ(r == SetupResult::Rejected, !vc.Usable) << vc.Name;
    }
  }
}

}  // namespace
}  // namespace qm::raster
