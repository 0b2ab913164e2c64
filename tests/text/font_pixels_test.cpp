// The demo's text lines drawn by the reference device, checked pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/text/font_device.h"
#include "text/d3d_font.h"
#include "text/d3d_font_dot3.h"

namespace {

constexpr D3DCOLOR Green = 0x00008800;  // the demo's background

struct Rgb {
  int r, g, b;
};
Rgb Split(uint32_t p) { return Rgb{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

class FontPixelsTest : public FontDeviceTest {
 protected:
  // Clears to the background, runs draw inside a scene and returns the presented pixels.
  template <typename Draw>
  std::vector<uint32_t> Frame(Draw draw) {
    EXPECT_EQ(Real->Clear(0, nullptr, D3DCLEAR_TARGET, Green, 1.0f, 0), S_OK);
    EXPECT_EQ(Real->BeginScene(), S_OK);
    draw();
    EXPECT_EQ(Real->EndScene(), S_OK);
    return PresentedPixels();
  }
  // Pixels of the rectangle [x0, x1) x [y0, y1).
  template <typename Visit>
  static void ForEach(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1, Visit visit) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) visit(x, y, pixels[size_t(y) * BackBufferWidth + x] & 0xFFFFFF);
  }
};

TEST_F(FontPixelsTest, AtlasLineIsPureRedInsideTheGlyphsOnTheGreenBackground) {
  CD3DFont font("Arial", 48, 0);
  ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
  ASSERT_EQ(font.CreateResetResources(), S_OK);
  const auto pixels = Frame([&] { EXPECT_EQ(font.DrawText(20, 75, 0xFFFF0000, "CD3DFont.DrawText", 0), S_OK); });

  const int lineHeight = std::lround((font.GlyphCoords[0][3] - font.GlyphCoords[0][1]) * font.TextureHeight);
  int red = 0, blended = 0;
  ForEach(pixels, 0, 0, BackBufferWidth, BackBufferHeight, [&](int x, int y, uint32_t p) {
    const bool inLine = x >= 19 && y >= 74 && y < 75 + lineHeight;
    if (!inLine) {
      ASSERT_EQ(p, Green) << "outside the line at " << x << "," << y;
      return;
    }
    // Every pixel is the red text blended over the green by the glyph's 4-bit alpha.
    const Rgb c = Split(p);
    ASSERT_EQ(c.b, 0) << x << "," << y;
    if (p == 0xFF0000) ++red;
    else if (p != Green) ++blended;
    // Alpha a (a multiple of 17 above the alpha test's 8): red a, green 136 (255 - a) / 255.
    if (p != Green) {
      bool matches = false;
      for (int a = 17; a <= 255; a += 17) {
        const int r = a, g = (136 * (255 - a) + 127) / 255;
        if (std::abs(c.r - r) <= 1 && std::abs(c.g - g) <= 1) matches = true;
      }
      ASSERT_TRUE(matches) << std::hex << p << " at " << std::dec << x << "," << y;
    }
  });
  EXPECT_GT(red, 1000) << "glyph interiors are pure red";
  EXPECT_GT(blended, 100) << "glyph edges are anti-aliased";

  // Half-way down the line, the letters' stems cross the row in runs of pure red.
  int middleRowRed = 0;
  ForEach(pixels, 0, 75 + lineHeight / 2, BackBufferWidth, 76 + lineHeight / 2,
          [&](int, int, uint32_t p) { middleRowRed += p == 0xFF0000; });
  EXPECT_GE(middleRowRed, 20);
}

class Dot3PixelsTest : public FontPixelsTest {
 protected:
  void SetUp() override {
    FontPixelsTest::SetUp();
    if (HasFatalFailure()) return;
    Font = std::make_unique<TD3DFontDot3>("Arial", 48, 0);
    ASSERT_EQ(Font->CreateDeviceResources(Device), S_OK);
    ASSERT_EQ(Font->CreateResetResources(), S_OK);
  }
  void TearDown() override {
    Font.reset();
    FontPixelsTest::TearDown();
  }
  std::vector<uint32_t> Line(D3DXVECTOR3 light) {
    return Frame([&] {
      Font->SetLightDirection(light);
      EXPECT_EQ(Font->DrawText(20, 135, 0xFF0000FF, "TD3DFontDot3.DrawText", 0), S_OK);
    });
  }
  struct Census {
    int background = 0, pureBlue = 0, shadedBlue = 0, normalFlat = 0, black = 0, reddish = 0, other = 0;
  };
  Census Count(const std::vector<uint32_t>& pixels) {
    Census census;
    ForEach(pixels, 0, 0, BackBufferWidth, BackBufferHeight, [&](int, int, uint32_t p) {
      const Rgb c = Split(p);
      if (p == Green) ++census.background;
      else if (p == 0x0000FF) ++census.pureBlue;
      else if (p == 0x8080FF) ++census.normalFlat;
      else if (c.r == 0 && c.g <= 2 && c.b <= 4) ++census.black;
      else if (c.r == 0 && c.b > 4) ++census.shadedBlue;  // lit less, and so blended over the green
      else if (c.r != 0 && c.r != 0x80) ++census.reddish;
      else ++census.other;
    });
    return census;
  }
  std::unique_ptr<TD3DFontDot3> Font;
};

TEST_F(Dot3PixelsTest, LitHeadOnTheGlyphsShowTheirColourInsideAndShadedEdges) {
  const Census lit = Count(Line(D3DXVECTOR3(0, 0, 1)));
  // A flat interior faces the light: the dot product saturates and stage 1 passes the blue.
  EXPECT_GT(lit.pureBlue, 500);
  // Edges tilt away from the light and come out darker; stage 0's alpha is the dot product, so
  // they also let the background through.
  EXPECT_GT(lit.shadedBlue, 1000);
  EXPECT_EQ(lit.normalFlat, 0);
  EXPECT_EQ(lit.reddish, 0) << "the vertex colour has no red";
}

TEST_F(Dot3PixelsTest, ShowNormalMapDrawsTheRawNormals) {
  Font->ShowNormalMap = true;
  const auto pixels = Line(D3DXVECTOR3(0, 0, 1));
  const Census shown = Count(pixels);
  EXPECT_GT(shown.normalFlat, 500) << "flat interiors are the encoded normal (0, 0, 1)";
  EXPECT_EQ(shown.pureBlue, 0);
  // Tilted normals carry red and green away from 128.
  int tilted = 0;
  ForEach(pixels, 0, 0, BackBufferWidth, BackBufferHeight, [&](int, int, uint32_t p) {
    const Rgb c = Split(p);
    if (p != Green && p != 0x8080FF && (std::abs(c.r - 128) > 20 || std::abs(c.g - 128) > 20)) ++tilted;
  });
  EXPECT_GT(tilted, 50);
}

TEST_F(Dot3PixelsTest, TextureAlphaOnlyBlendsDarkAreasToBlackInsteadOfTheBackground) {
  // Lit from the side, the flat interiors get a dot product near 0, and so (stage 0's alpha being
  // the dot product) an alpha near 0 unless the alpha is the texture's alone.
  const Census toBackground = Count(Line(D3DXVECTOR3(1, 0, 0)));
  Font->TextureAlphaOnly = true;
  const Census toBlack = Count(Line(D3DXVECTOR3(1, 0, 0)));
  EXPECT_GT(toBlack.black, 500);
  EXPECT_LT(toBackground.black, toBlack.black / 10);
  EXPECT_GT(toBackground.background, toBlack.background + 500);
}

}  // namespace
