// The two light directions: the mapping from the cursor and from time, then the same through the
// running demo (cursor injected, frames stepped on the settable clock).
#include <cmath>

#include "tests/demo/demo_fixture.h"

namespace {

constexpr float Tolerance = 1e-5f;
constexpr float Pi = 3.14159265358979f;

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z, float tolerance, const char* what) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

struct MouseCase {
  const char* Where;
  LONG Px, Py;
  float X, Y, Z;
};

TEST(DemoLights, MouseLightFromTheCursor) {
  // A 760 x 264 buffer has a pixel exactly at its centre.
  const MouseCase cases[] = {
      {"centre", 380, 132, 0.0f, 0.0f, 1.0f},
      {"left edge, mid height", 0, 132, -1.0f, 0.0f, 0.0f},
      {"right edge, mid height", 760, 132, 1.0f, 0.0f, 0.0f},
      {"top-left corner: flat and long", 0, 0, -1.0f, -1.0f, 0.0f},
      {"bottom-right corner", 760, 264, 1.0f, 1.0f, 0.0f},
      {"halfway left", 190, 132, -0.5f, 0.0f, std::sqrt(0.75f)},
      {"below the window", 380, 396, 0.0f, 2.0f, 0.0f},
  };
  for (const MouseCase& c : cases) {
    ExpectVector(qm::demo::MouseLightFor(c.Px, c.Py, 760, 264), c.X, c.Y, c.Z, Tolerance, c.Where);
  }
  // The corner's vector is left for the font to normalise.
  const D3DXVECTOR3 corner = qm::demo::MouseLightFor(0, 0, 760, 264);
  EXPECT_NEAR(std::sqrt(corner.x * corner.x + corner.y * corner.y + corner.z * corner.z), std::sqrt(2.0f), Tolerance);
}

TEST(DemoLights, MouseLightIsFiniteAndUnitLengthEverywhere) {
  // Every cursor position of each client size, the edges and a margin around the window
  // included: the light the font uses (the normalised vector) is finite and of unit length, and
  // inside the circle the vector is on the unit hemisphere already.
  const struct {
    UINT W, H;
  } sizes[] = {{760, 265}, {640, 480}, {800, 600}, {1024, 768}, {1920, 1080}, {1, 1}, {333, 77}};
  for (const auto& size : sizes) {
    const LONG marginX = static_cast<LONG>(size.W / 4 + 2), marginY = static_cast<LONG>(size.H / 4 + 2);
    int failures = 0;
    for (LONG py = -marginY; py <= static_cast<LONG>(size.H) + marginY && failures < 5; ++py) {
      for (LONG px = -marginX; px <= static_cast<LONG>(size.W) + marginX && failures < 5; ++px) {
        const D3DXVECTOR3 v = qm::demo::MouseLightFor(px, py, size.W, size.H);
        D3DXVECTOR3 light;
        D3DXVec3Normalize(&light, &v);
        const float length = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
        const bool good = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.z >= 0.0f &&
                          std::fabs(length - 1.0f) <= 1e-5f;
        const float flat = std::sqrt(v.x * v.x + v.y * v.y);
        const bool onHemisphere = v.z == 0.0f || std::fabs(std::sqrt(flat * flat + v.z * v.z) - 1.0f) <= 1e-5f;
        if (!good || !onHemisphere) {
          ++failures;
          ADD_FAILURE() << size.W << "x" << size.H << " at " << px << "," << py << ": (" << v.x << ", " << v.y << ", "
                        << v.z << "), normalised length " << length;
        }
      }
    }
  }
}

struct OrbitCase {
  const char* What;
  float T;
  LONG Py;
  float X, Y, Z;  // before normalising
};

TEST(DemoLights, OrbitLightCirclesFourRadiansASecond) {
  const OrbitCase cases[] = {
      {"start, cursor at the top", 0.0f, 0, 1.0f, 0.0f, 1.0f},
      {"a quarter turn after pi/8 s", Pi / 8, 0, 0.0f, 1.0f, 1.0f},
      {"half a turn after pi/4 s", Pi / 4, 0, -1.0f, 0.0f, 1.0f},
      {"cursor at the bottom: flat", 0.0f, 264, 1.0f, 0.0f, 0.0f},
      {"cursor half way down", 0.0f, 132, 1.0f, 0.0f, 0.5f},
      {"cursor below the window: tilted away", 0.0f, 528, 1.0f, 0.0f, -1.0f},
  };
  for (const OrbitCase& c : cases) {
    const float length = std::sqrt(c.X * c.X + c.Y * c.Y + c.Z * c.Z);
    ExpectVector(qm::demo::OrbitLightFor(c.T, c.Py, 264), c.X / length, c.Y / length, c.Z / length, 1e-4f, c.What);
  }
}

// ---- In the running demo -----------------------------------------------------------------------

TEST_F(DemoTest, MouseLightFollowsTheCursorWhileFocused) {
  ASSERT_NE(GetFocus(), nullptr);
  struct Case {
    const char* Where;
    int X, Y;
    float Lx, Ly, Lz;
  };
  // 760 x 265: the middle row is 132.5, so "mid height" is a little above 0.
  const Case cases[] = {
      {"centre", 380, 132, 0.0f, 0.0f, 1.0f},
      {"left edge", 0, 132, -1.0f, 0.0f, 0.0f},
      {"top-left corner", 0, 0, -1.0f, -1.0f, 0.0f},
  };
  double t = 0.0;
  for (const Case& c : cases) {
    MoveCursor(c.X, c.Y);
    ASSERT_TRUE(Frame(t += 0.05)) << c.Where;
    ExpectVector(app->MouseLight, c.Lx, c.Ly, c.Lz, 0.01f, c.Where);
  }
}

TEST_F(DemoTest, TheMouseLitLineIsDrawnWhereTheCircleTestRoundsInward) {
  // At (76, 53) of 760 x 265 the cursor is a rounding error inside the unit circle: the length
  // test passes while 1 - x² - y² is slightly negative in single precision.
  MoveCursor(76, 53);
  ASSERT_TRUE(Frame(0.1));
  EXPECT_TRUE(std::isfinite(app->MouseLight.z)) << app->MouseLight.z;
  int width = 0, height = 0;
  const std::vector<uint32_t> frame = LastFrame(&width, &height);
  ASSERT_EQ(height, 265);
  // The lit line is blue; with a broken light only a dark shade of the glyphs is left.
  const auto isBlue = [](uint32_t p) { return (p & 0xFFu) >= 0x40u; };
  EXPECT_GE(CountPixels(frame, width, 20, 135, 740, 190, isBlue), 1000) << "TD3DFontDot3.DrawText is drawn lit";
}

TEST_F(DemoTest, OrbitLightTurnsWithSceneTime) {
  MoveCursor(380, 0);  // top edge: z is 1 before normalising
  for (double t : {0.1, 0.25, 0.5, 1.0}) {
    ASSERT_TRUE(Frame(t));
    EXPECT_NEAR(app->AppTime, t, 1e-3);
    const float angle = std::atan2(app->OrbitLight.y, app->OrbitLight.x);
    const float expected = std::remainder(4.0f * app->AppTime, 2 * Pi);
    EXPECT_NEAR(std::remainder(angle - expected, 2 * Pi), 0.0f, 1e-3f) << "t " << t;
    EXPECT_NEAR(app->OrbitLight.z, 1.0f / std::sqrt(2.0f), 1e-3f);
  }
}

TEST_F(DemoTest, WithoutFocusTheMouseLightStaysAndTheOrbitGoesOn) {
  MoveCursor(190, 132);
  ASSERT_TRUE(Frame(0.1));
  const D3DXVECTOR3 mouse = app->MouseLight;
  const D3DXVECTOR3 orbit = app->OrbitLight;

  qm::seams::InjectApplicationActive(false);
  Pump();
  ASSERT_EQ(GetFocus(), nullptr) << "another application has the keyboard focus";
  MoveCursor(700, 10);
  ASSERT_TRUE(Frame(0.3)) << "a windowed demo keeps drawing without the focus";
  ExpectVector(app->MouseLight, mouse.x, mouse.y, mouse.z, 0.0f, "mouse light");
  EXPECT_GT(std::fabs(app->OrbitLight.x - orbit.x) + std::fabs(app->OrbitLight.y - orbit.y), 0.1f);
  // The tilt still comes from the last cursor position read (half way down: z 0.5 before
  // normalising, so 0.5 / sqrt(1.25) after).
  EXPECT_NEAR(app->OrbitLight.z, 0.5f / std::sqrt(1.25f), 0.01f);
}

TEST_F(DemoTest, WithTimeStoppedNeitherLightMoves) {
  MoveCursor(190, 132);
  ASSERT_TRUE(Frame(0.1));
  Key(VK_RETURN);  // go / stop
  ASSERT_FALSE(app->IsFrameMoving);
  const D3DXVECTOR3 mouse = app->MouseLight;
  const D3DXVECTOR3 orbit = app->OrbitLight;

  MoveCursor(700, 10);
  for (double t : {0.2, 0.5, 1.5}) ASSERT_TRUE(Frame(t));
  ExpectVector(app->MouseLight, mouse.x, mouse.y, mouse.z, 0.0f, "mouse light");
  ExpectVector(app->OrbitLight, orbit.x, orbit.y, orbit.z, 0.0f, "orbit light");
}

}  // namespace

namespace {

TEST_F(DemoTest, ASingleStepMovesBothLightsOnce) {
  MoveCursor(190, 132);
  ASSERT_TRUE(Frame(0.1));
  Key(VK_RETURN);  // stop
  ASSERT_TRUE(Frame(0.2));
  MoveCursor(600, 60);
  const D3DXVECTOR3 orbit = app->OrbitLight;
  const float stoppedAt = app->AppTime;

  Key(VK_SPACE);  // the stopped clock moves on by a tenth of a second, once
  ASSERT_TRUE(Frame(0.3));
  EXPECT_NEAR(app->AppTime, stoppedAt + 0.1f, 1e-4f);
  const D3DXVECTOR3 expected = qm::demo::MouseLightFor(600, 60, 760, 265);
  ExpectVector(app->MouseLight, expected.x, expected.y, expected.z, 1e-5f, "the mouse light after the step");
  EXPECT_GT(std::fabs(app->OrbitLight.x - orbit.x) + std::fabs(app->OrbitLight.y - orbit.y), 0.1f);

  const D3DXVECTOR3 mouse = app->MouseLight, stepped = app->OrbitLight;
  MoveCursor(100, 200);
  ASSERT_TRUE(Frame(0.6));
  ExpectVector(app->MouseLight, mouse.x, mouse.y, mouse.z, 0.0f, "no second step");
  ExpectVector(app->OrbitLight, stepped.x, stepped.y, stepped.z, 0.0f, "no second step");
}

}  // namespace
