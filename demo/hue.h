// Hue, saturation and brightness on a 0 to 240 scale, converted to 8-bit red, green and blue
// with integer arithmetic only. The demo tints its lowest line with it.
#pragma once

#include <cstdint>

// Hue in bits 0-7, saturation in bits 8-15, brightness in bits 16-23.
uint32_t MakeHsb(uint8_t hue, uint8_t saturation, uint8_t brightness);

// Blue in bits 0-7, green in 8-15, red in 16-23 (a D3DCOLOR without alpha); bits 24-31 are 0.
// Every component must be at most 240: a larger one fails the assertion
// "HSB value out of range".
uint32_t HsbToRgb(uint32_t hsb);

// Brightness 120 leaves the channel alone, 0 makes it black, 240 white.
void ApplyBrightness(uint8_t& channel, uint8_t brightness);
