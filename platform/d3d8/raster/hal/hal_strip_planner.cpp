// The strip planner: the work estimate, the cut of the target into strips and the learnt
// weights of the participants.
#include "platform/d3d8/raster/hal/hal_strip_planner.h"

#include <algorithm>
#include <cmath>

namespace qm::raster::hal {

namespace {

// Weights are learnt from passes whose strips all took at least this long (shorter times say more
// about the clock than about the workers), a part of the way each time and by at most a factor of
// kMaxStep (a worker that lost its processor for a moment is not taken for a slow one), and kept
// within a factor of kMaxWeight of the mean.
constexpr double kLearnMicros = 30.0;
constexpr double kLearnRate = 0.5;
constexpr double kMaxStep = 1.25;
constexpr double kMaxWeight = 2.0;

// The work estimate, in units of about 10 ns (measured on a frame of a few hundred small textured
// rectangles, most of whose rows the rectangle kernels cut down to a few texels): a triangle costs
// its set-up, each of its rows, and its box's pixels; a clear its pixels, five times as much in
// part rows (the C library fills whole runs of rows faster). An edge between strips of columns
// cuts a triangle's rows in two, one of rows only its start-up. Only the strip edges depend on
// these. One strip per worker: every edge costs the set-up of the triangles it cuts twice, and an
// edge between columns their rows too (more strips for a finer balance, or for taking over from a
// slow worker, were measured slower on that frame).
constexpr float kTriangleCost = 25.0f;
constexpr float kRowCost = 4.0f;
constexpr float kPixelCost = 0.03f;
constexpr float kClearPixelCost = 0.01f;
constexpr float kPartClearPixelCost = 0.05f;

// Cuts 0..size-1 into `count` strips, strip k's share of the work in proportion to weights[k]:
// edges[0..count], each edge a multiple of `align` near where the work before it reaches its
// share, where the imbalance and half of what it cuts through (each side does its part) add up
// to the least; with no work, equal sizes. Returns the estimated time of the slowest strip (work
// over weight). Turns the differences into sums: work[x] the work before line x, cross[x] what an
// edge there adds.
double CutAxis(std::vector<float>& work, std::vector<float>& cross, int size, int align, const double* weights,
               int count, int* edges) {
  float density = 0, crossing = 0;
  double sum = 0;
  for (int x = 0; x < size; ++x) {
    density += work[size_t(x)];
    work[size_t(x)] = float(sum);
    sum += std::max(density, 0.0f);
    crossing += cross[size_t(x)];
    cross[size_t(x)] = std::max(crossing, 0.0f);
  }
  work[size_t(size)] = float(sum);
  cross[0] = cross[size_t(size)] = 0.0f;
  const double total = sum;
  double allWeights = 0;
  for (int k = 0; k < count; ++k) allWeights += weights[k];
  const double slack = total / count / 4;
  edges[0] = 0;
  double before = 0;  // the weights of the strips before the edge
  for (int k = 1; k < count; ++k) {
    before += weights[k - 1];
    const int lo = edges[k - 1] + align, hi = (size - align * (count - k)) / align * align;
    int cut = (size * k / count) / align * align;
    if (total > 0) {
      const double share = total * before / allWeights;
      int mid = edges[k - 1];
      while (mid < size && work[size_t(mid)] < share) ++mid;
      mid = std::clamp(mid / align * align, lo, hi);
      cut = mid;
      double best = -1;
      auto consider = [&](int c) {
        const double score = std::abs(work[size_t(c)] - share) + 0.5 * cross[size_t(c)];
        if (best < 0 || score < best) {
          best = score;
          cut = c;
        }
      };
      for (int c = mid; c >= lo && share - work[size_t(c)] <= slack; c -= align) consider(c);
      for (int c = mid + align; c <= hi && work[size_t(c)] - share <= slack; c += align) consider(c);
    }
    edges[k] = std::clamp(cut, lo, hi);
  }
  edges[count] = size;
  double slowest = 0;
  for (int k = 0; k < count; ++k) {
    const double w = work[size_t(edges[k + 1])] - work[size_t(edges[k])] +
                     0.5 * (cross[size_t(edges[k])] + cross[size_t(edges[k + 1])]);
    slowest = std::max(slowest, w * allWeights / count / weights[k]);
  }
  return slowest;
}

}  // namespace

StripPlanner::StripPlanner(int participants, StripAxis axis, int minStripPixels)
    : Axis_(axis),
      Participants_(std::max(participants, 1)),
      MinStripPixels_(minStripPixels),
      Weight_(size_t(std::max(participants, 1)), 1.0) {
  Columns_.Edges.resize(size_t(Participants_) + 1);
  Rows_.Edges.resize(size_t(Participants_) + 1);
}

void StripPlanner::AxisCost::Reset(int size) {
  Work.assign(size_t(std::max(size, 0)) + 1, 0.0f);
  Cross.assign(size_t(std::max(size, 0)) + 1, 0.0f);
}

void StripPlanner::AxisCost::Add(int a0, int a1, float work, float crossing) {
  const float perLine = work / float(a1 - a0 + 1);
  Work[size_t(a0)] += perLine;
  Work[size_t(a1) + 1] -= perLine;
  if (a0 < a1) {
    Cross[size_t(a0) + 1] += crossing;
    Cross[size_t(a1) + 1] -= crossing;
  }
}

void StripPlanner::Reset(int width, int height) {
  Width_ = std::max(width, 0);
  Height_ = std::max(height, 0);
  Columns_.Reset(Width_);
  Rows_.Reset(Height_);
}

void StripPlanner::AddClear(const Rect& area) {
  const float pixels = float(area.X2 - area.X1) * float(area.Y2 - area.Y1);
  Columns_.Add(area.X1, area.X2 - 1, pixels * kPartClearPixelCost, 0.0f);
  Rows_.Add(area.Y1, area.Y2 - 1, pixels * kClearPixelCost, 0.0f);
}

void StripPlanner::AddTriangles(int x0, int y0, int x1, int y1, int count) {
  if (count <= 0 || x0 > x1 || y0 > y1) return;
  const float w = float(x1 - x0 + 1), h = float(y1 - y0 + 1), n = float(count);
  const float work = n * (kTriangleCost + h * (kRowCost + kPixelCost * w));
  Columns_.Add(x0, x1, work, n * (kTriangleCost + h * kRowCost));
  Rows_.Add(y0, y1, work, n * kTriangleCost);
}

const std::vector<Rect>& StripPlanner::Plan() {
  Strips_.clear();
  const int width = Width_, height = Height_;
  const int participants =
      MinStripPixels_ > 0 ? std::clamp(int(int64_t(width) * height / MinStripPixels_), 1, Participants_)
                          : Participants_;
  const int columns = Axis_ == StripAxis::Rows ? 1 : std::min(participants, width / kStripAlign);
  const int rows = Axis_ == StripAxis::Columns ? 1 : std::min(participants, height);
  if (std::max(columns, rows) <= 1) {
    Strips_.push_back({0, 0, width, height});
    return Strips_;
  }
  int* columnEdges = Columns_.Edges.data();
  int* rowEdges = Rows_.Edges.data();
  const double byColumns =
      columns > 1 ? CutAxis(Columns_.Work, Columns_.Cross, width, kStripAlign, Weight_.data(), columns, columnEdges) : -1;
  const double byRows = rows > 1 ? CutAxis(Rows_.Work, Rows_.Cross, height, 1, Weight_.data(), rows, rowEdges) : -1;
  if (byRows >= 0 && (byColumns < 0 || byRows <= byColumns)) {
    for (int k = 0; k < rows; ++k) Strips_.push_back({0, rowEdges[k], width, rowEdges[k + 1]});
  } else {
    for (int k = 0; k < columns; ++k) Strips_.push_back({columnEdges[k], 0, columnEdges[k + 1], height});
  }
  return Strips_;
}

void StripPlanner::Learn(const std::vector<int>& runner, const std::vector<double>& micros) {
  const size_t n = Strips_.size();
  if (n != Weight_.size() || runner.size() != n || micros.size() != n) return;
  double mean = 0;
  for (size_t k = 0; k < n; ++k) {
    if (runner[k] != int(k) || micros[k] < kLearnMicros) return;  // taken over, or short
    mean += micros[k] / double(n);
  }
  double sum = 0;
  for (size_t k = 0; k < n; ++k) {
    Weight_[k] *= std::clamp(std::pow(mean / micros[k], kLearnRate), 1.0 / kMaxStep, kMaxStep);
    sum += Weight_[k];
  }
  for (double& w : Weight_) w = std::clamp(w * double(n) / sum, 1.0 / kMaxWeight, kMaxWeight);
}

}  // namespace qm::raster::hal
