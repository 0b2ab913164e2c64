// The program's window icon as pixels: the icon Startup gives the window class (icon group 101
// of the program's resources), read back through GetIconInfo and GetDIBits as any Win32 code
// reads an icon.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::capture {

// A8R8G8B8 rows top-down, straight alpha: the image's own alpha, or, for an image without one,
// opaque wherever the mask lets it through. False (with the reason in error) without an icon.
bool ReadProgramIcon(int* width, int* height, std::vector<uint32_t>* argb, std::string* error);

}  // namespace qm::capture
