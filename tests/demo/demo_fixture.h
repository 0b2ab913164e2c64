// A running demo for the tests: the real application object started on the offscreen window
// system with the settable clock, driven frame by frame as the program's loop drives it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "demo/my_d3d_app.h"
#include "platform/win32/test_seams.h"

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The message half of the loop: accelerators, translation, dispatch, until the queue is empty.
  void Pump();
  // Dispatch without the accelerator table, for messages that the table would turn into commands.
  void PumpWithoutAccelerators();
  // Sets the clock to t seconds after the start, pumps, and steps one frame. False when the frame
  // failed or the application was not ready to draw.
  bool Frame(double t);
  // A key pressed and released, as a user types it (autoRepeat: a repeat of a held key).
  void Key(int virtualKey, unsigned modifiers = 0, bool autoRepeat = false);
  // Cursor at client (x, y).
  void MoveCursor(int x, int y);
  // The last frame presented into the window.
  std::vector<uint32_t> LastFrame(int* width, int* height);

  CMyD3DApplication* app = nullptr;
  HWND window = nullptr;
  HACCEL accelerators = nullptr;
};

// Client pixel (x, y) of a presented frame, as 0xRRGGBB.
inline uint32_t PixelAt(const std::vector<uint32_t>& frame, int width, int x, int y) {
  return frame[static_cast<size_t>(y) * width + x] & 0xFFFFFFu;
}

// How many pixels of the rectangle [x0, x1) x [y0, y1) pass the test.
template <typename Test>
int CountPixels(const std::vector<uint32_t>& frame, int width, int x0, int y0, int x1, int y1, Test test) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count += test(PixelAt(frame, width, x, y)) ? 1 : 0;
  return count;
}
