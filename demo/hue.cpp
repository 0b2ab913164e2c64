#include "demo/hue.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int FullScale = 240;       // full circle, full saturation, full brightness
constexpr int SectorLength = 40;  // six sectors around the circle

// A caller passed a component above the scale: a programming error, not a user condition.
[[noreturn]] void HsbAssertionFailed() {
  std::fputs("HSB value out of range\n", stderr);
  std::abort();
}

}  // namespace

uint32_t MakeHsb(uint8_t hue, uint8_t saturation, uint8_t brightness) {
  return uint32_t{hue} | uint32_t{saturation} << 8 | uint32_t{brightness} << 16;
}

void ApplyBrightness(uint8_t& channel, uint8_t brightness) {
  const int32_t ch = channel;
  const int32_t b = brightness;
  if (b <= 120)
    channel = static_cast<uint8_t>(ch - ((120 - b) * ch) / 120);
  else
    channel = static_cast<uint8_t>(ch + ((b - 120) * (255 - ch)) / 120);
}

uint32_t HsbToRgb(uint32_t hsb) {
  const uint32_t hue = hsb & 0xFF;
  const uint32_t saturation = (hsb >> 8) & 0xFF;
  const uint8_t brightness = static_cast<uint8_t>((hsb >> 16) & 0xFF);
  if (hue > FullScale || saturation > FullScale || brightness > FullScale) HsbAssertionFailed();

  // Hue 240 is the end of the circle, which is its start: pure red.
  const uint32_t sector = (hue / SectorLength) % 6;
  const int32_t p = static_cast<int32_t>(hue % SectorLength);
  const int32_t rising = p * 255 / SectorLength;
  const int32_t falling = (SectorLength - p) * 255 / SectorLength;

  int32_t rgb[3];
  switch (sector) {
    case 0: rgb[0] = 255; rgb[1] = rising; rgb[2] = 0; break;
    case 1: rgb[0] = falling; rgb[1] = 255; rgb[2] = 0; break;
    case 2: rgb[0] = 0; rgb[1] = 255; rgb[2] = rising; break;
    case 3: rgb[0] = 0; rgb[1] = falling; rgb[2] = 255; break;
    case 4: rgb[0] = rising; rgb[1] = 0; rgb[2] = 255; break;
    default: rgb[0] = 255; rgb[1] = 0; rgb[2] = falling; break;
  }

  // Saturation pulls each channel towards grey 127; the quotient truncates toward zero.
  const int32_t k = FullScale - static_cast<int32_t>(saturation);
  uint8_t channels[3];
  for (int i = 0; i < 3; ++i) {
    channels[i] = static_cast<uint8_t>(rgb[i] + ((127 - rgb[i]) * k) / FullScale);
    ApplyBrightness(channels[i], brightness);
  }
  return uint32_t{channels[2]} | uint32_t{channels[1]} << 8 | uint32_t{channels[0]} << 16;
}
