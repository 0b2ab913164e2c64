// The strip planner of the fast back end: while a pass is queued it adds up an estimate of the
// work along both axes of the target; at the end of the pass it cuts the target into at most one
// strip per participant (of whole rows or of whole columns, whichever the estimate says is
// faster), each participant's share of the work in proportion to its weight, each edge where it
// cuts through little; and after the pass it moves the weights towards strips that take the same
// time (a worker slowed by other load on the machine gets less).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/raster/backend.h"

namespace qm::raster::hal {

// How the target is cut between the workers: whichever the estimate finds faster, or always
// one way (for tests that must reach both).
enum class StripAxis : uint8_t { Either, Rows, Columns };

// Edges between strips of columns fall on multiples of this many pixels, between the SIMD paths'
// groups (which read and write a group whole, the pixels of it that they do not draw included).
inline constexpr int kStripAlign = 8;
// With the worker count left to the back end, a strip of fewer pixels than this costs more in
// waking, waiting and processor time than the frame gains: a 760 x 265 target is drawn by one
// participant alone, a full-HD target by seven.
inline constexpr int kAutomaticStripPixels = 1 << 18;

class StripPlanner {
 public:
  // minStripPixels > 0: a target gets at most one strip per that many pixels.
  StripPlanner(int participants, StripAxis axis, int minStripPixels = 0);

  // Starts the estimate of a pass over a target of this size.
  void Reset(int width, int height);
  // A clear of `area` (already clipped to the target, not empty).
  void AddClear(const Rect& area);
  // `count` triangles whose pixels lie in the box x0..x1, y0..y1 (inclusive, inside the target).
  void AddTriangles(int x0, int y0, int x1, int y1, int count);

  // The strips for the pass estimated since Reset(): they cover the target without overlap.
  // Call once per pass (it consumes the estimate).
  const std::vector<Rect>& Plan();
  // After the pass: who ran strip k of the plan (-1: nobody) and for how long, in microseconds.
  void Learn(const std::vector<int>& runner, const std::vector<double>& micros);

  const std::vector<double>& Weights() const { return Weight_; }

 private:
  // The work estimate along one axis: per column (or row), as differences from the one before,
  // so that an item costs four additions; and likewise what an edge between column x - 1 and x
  // would add (the items it cuts through, done on both sides).
  struct AxisCost {
    std::vector<float> Work, Cross;
    std::vector<int> Edges;  // the strips' edges along this axis: participants + 1 of them
    void Reset(int size);
    void Add(int a0, int a1, float work, float crossing);
  };

  StripAxis Axis_;
  int Participants_;
  int MinStripPixels_;
  int Width_ = 0, Height_ = 0;
  AxisCost Columns_, Rows_;  // for strips of whole columns and of whole rows
  std::vector<Rect> Strips_;
  std::vector<double> Weight_;  // per participant: its share of the work
};

}  // namespace qm::raster::hal
