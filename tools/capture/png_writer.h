// The capture tool's pictures as PNG files, through Qt's image writer: frames as 8-bit RGB, icons
// as 8-bit RGBA. The tool links Qt's image classes itself: writing image files is no part of the
// window system and Direct3D that the platform gives programs, and a tool stands beside the
// program's layers, not above them.
#pragma once

#include <cstdint>
#include <string>

namespace qm::capture {

// X8R8G8B8 pixels (rows top-down, width * height of them); the X bits are ignored. False (with
// the reason in error) when the size is not a picture's or the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error);

// A8R8G8B8 pixels, straight (not premultiplied) alpha, written with their alpha channel.
bool WritePngWithAlpha(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error);

}  // namespace qm::capture
