// Where a presented frame lands in a window's area, and points mapped through that placement.
#include "platform/bridge/window_bridge.h"

namespace qm::bridge {

namespace {

// Rounds towards minus infinity, so that points left of or above the frame stay outside it.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool Usable(const Placement& p, int frameWidth, int frameHeight) {
  return p.Width > 0 && p.Height > 0 && frameWidth > 0 && frameHeight > 0;
}

}  // namespace

Placement FramePlacement(int frameWidth, int frameHeight, int areaWidth, int areaHeight, bool letterbox) {
  Placement p{0, 0, areaWidth > 0 ? areaWidth : 0, areaHeight > 0 ? areaHeight : 0};
  if (!letterbox || frameWidth <= 0 || frameHeight <= 0 || p.Width == 0 || p.Height == 0) return p;
  // As wide as the area's height allows; where that is too wide, as high as its width allows.
  const int64_t byHeight = int64_t(p.Height) * frameWidth / frameHeight;
  if (byHeight <= p.Width) {
    p.Width = static_cast<int>(byHeight);
  } else {
    p.Height = static_cast<int>(int64_t(p.Width) * frameHeight / frameWidth);
  }
  p.X = (areaWidth - p.Width) / 2;
  p.Y = (areaHeight - p.Height) / 2;
  return p;
}

void AreaToFrame(const Placement& p, int frameWidth, int frameHeight, int* x, int* y) {
  if (!Usable(p, frameWidth, frameHeight)) return;
  if (x) *x = static_cast<int>(FloorDiv((int64_t(*x) - p.X) * frameWidth, p.Width));
  if (y) *y = static_cast<int>(FloorDiv((int64_t(*y) - p.Y) * frameHeight, p.Height));
}

void FrameToArea(const Placement& p, int frameWidth, int frameHeight, int* x, int* y) {
  if (!Usable(p, frameWidth, frameHeight)) return;
  // The area pixel under the centre of the frame pixel: mapping it back gives the same pixel.
  if (x) *x = p.X + static_cast<int>(FloorDiv((2 * int64_t(*x) + 1) * p.Width, 2 * int64_t(frameWidth)));
  if (y) *y = p.Y + static_cast<int>(FloorDiv((2 * int64_t(*y) + 1) * p.Height, 2 * int64_t(frameHeight)));
}

}  // namespace qm::bridge
