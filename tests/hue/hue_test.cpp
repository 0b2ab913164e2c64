/*
 * Checks the colour conversion of demo/hue.h against fixed values. The cases reach HsbToRgb
 * through Convert, which packs three components with MakeHsb and splits the result into channels,
 * or call it directly where the packed layout itself is tested. ApplyBrightness is tested alone,
 * and components above 240 are expected to end the process.
 */
#include <gtest/gtest.h>

#include <set>

#include "demo/hue.h"

namespace {

struct Rgb {
  int r, g, b;
};

// Each argument must fit in 0 to 255, since the casts to uint8_t would wrap a larger one. Red is
// taken from bits 16 to 23 of the result, green from 8 to 15, blue from 0 to 7.
Rgb Convert(int hue, int saturation, int brightness) {
  const uint32_t rgb = HsbToRgb(MakeHsb(static_cast<uint8_t>(hue), static_cast<uint8_t>(saturation),
                                        static_cast<uint8_t>(brightness)));
  return {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)};
}

struct HueCase {
  int hue, saturation, brightness;
  Rgb expected;
};

class HsbToRgbTable : public ::testing::TestWithParam<HueCase> {};

TEST_P(HsbToRgbTable, ConvertsExactly) {
  const HueCase& c = GetParam();
  const Rgb got = Convert(c.hue, c.saturation, c.brightness);
  EXPECT_EQ(got.r, c.expected.r);
  EXPECT_EQ(got.g, c.expected.g);
  EXPECT_EQ(got.b, c.expected.b);
}

INSTANTIATE_TEST_SUITE_P(Cases, HsbToRgbTable,
                         ::testing::Values(HueCase{50, 240, 100, {160, 213, 0}},   // the demo's start value
                                           HueCase{0, 240, 100, {213, 0, 0}},
                                           HueCase{120, 240, 100, {0, 213, 213}},
                                           HueCase{235, 240, 100, {213, 0, 26}},
                                           HueCase{0, 240, 120, {255, 0, 0}},
                                           HueCase{0, 240, 240, {255, 255, 255}},
                                           HueCase{0, 240, 0, {0, 0, 0}},
                                           HueCase{0, 0, 120, {127, 127, 127}},
                                           HueCase{20, 120, 120, {191, 127, 63}},
                                           HueCase{0, 239, 120, {255, 0, 0}},     // -128 * 1 / 240 truncates to 0
                                           HueCase{240, 240, 120, {255, 0, 0}}));  // the circle's end is its start

TEST(HsbToRgb, PacksBlueGreenRedWithZeroTopByte) {
  const uint32_t rgb = HsbToRgb(MakeHsb(50, 240, 100));
  // 0xA0 is 160 and 0xD5 is 213, the same channels as the table's first row, with red in the
  // higher byte.
  EXPECT_EQ(rgb, 0x00A0D500u);
}

TEST(MakeHsb, PacksHueSaturationBrightness) { EXPECT_EQ(MakeHsb(1, 2, 3), 0x00030201u); }

TEST(HsbToRgb, DemoHueStepsUseOnlyTheNineChannelValues) {
  const std::set<int> allowed{0, 26, 53, 80, 106, 133, 160, 186, 213};
  for (int hue = 0; hue <= 235; hue += 5) {
    const Rgb c = Convert(hue, 240, 100);
    for (int channel : {c.r, c.g, c.b}) EXPECT_TRUE(allowed.count(channel)) << "hue " << hue << " gives " << channel;
  }
}

TEST(ApplyBrightness, EndsAndMiddle) {
  // Brightness 120 keeps a channel, 0 takes it to 0, and 240 takes it to 255 even from 0.
  struct Case {
    int channel, brightness, expected;
  } cases[] = {{200, 120, 200}, {200, 0, 0}, {200, 240, 255}, {0, 240, 255}, {255, 60, 128}, {100, 180, 177}};
  for (const Case& c : cases) {
    uint8_t ch = static_cast<uint8_t>(c.channel);
    ApplyBrightness(ch, static_cast<uint8_t>(c.brightness));
    EXPECT_EQ(ch, c.expected) << c.channel << " at " << c.brightness;
  }
}

using HsbToRgbDeathTest = ::testing::TestWithParam<uint32_t>;

TEST_P(HsbToRgbDeathTest, ComponentAbove240FailsTheAssertion) {
  const uint32_t hsb = GetParam();
  EXPECT_DEATH(HsbToRgb(hsb), "HSB value out of range");
}

// 241 is the first value out of range: the conversion table above uses 240 as a valid value for
// each component.
INSTANTIATE_TEST_SUITE_P(Components, HsbToRgbDeathTest,
                         ::testing::Values(MakeHsb(241, 0, 0), MakeHsb(0, 241, 0), MakeHsb(0, 0, 241),
                                           MakeHsb(255, 255, 255)));

}  // namespace
