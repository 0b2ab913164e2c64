// The fast back end's calls: drawing at submission with one worker; with several, the queue of
// clears and triangles, the parallel set-up, binning into bands and the parallel walk over the
// bands at Finish().
#include "platform/d3d8/raster/hal/hal_backend.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster {

namespace hal {

namespace {

bool SameSurface(const SurfaceView& a, const SurfaceView& b) {
  return a.Pixels == b.Pixels && a.Width == b.Width && a.Height == b.Height && a.Pitch == b.Pitch &&
         a.Format == b.Format && a.Samples == b.Samples && a.SampleStride == b.SampleStride;
}

// Whether triangle b has two corners at the positions of two of a's (the cheap test for a
// quad's halves; the kernel decides whether they can be drawn together).
bool SharesTwoCorners(const Vertex* a, const Vertex* b) {
  int shared = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      if (a[i].X == b[k].X && a[i].Y == b[k].Y) {
        ++shared;
        break;
      }
    }
  }
  return shared >= 2;
}

}  // namespace

HalBackend::HalBackend(const HalOptions& options)
    : Immediate_(options.Immediate),
      Pool_(options.Immediate ? 1 : (options.Workers > 0 ? options.Workers : HardwareThreads())) {}

// Work still queued is dropped: its memory need only live until a Finish() that never came.
HalBackend::~HalBackend() {
  for (std::vector<uint32_t>& bin : Bins_) bin.clear();
  Order_.clear();
  Pending_.clear();
  TriangleCount_ = 0;
  PassOpen_ = false;
}

bool HalBackend::SupportsSamples(int count) const { return count == 1 || count == 2 || count == 4; }

void HalBackend::UseTarget(const Target& target) {
  if (PassOpen_ && SameSurface(PassTarget_.Color, target.Color) &&
      SameSurface(PassTarget_.Depth, target.Depth)) {
    return;
  }
  Flush();
  PassOpen_ = true;
  PassTarget_ = target;
  const SurfaceView& grid = ValidSurface(target.Color) ? target.Color : target.Depth;
  GridWidth_ = grid.Width;
  GridHeight_ = grid.Height;
  // Bands of whole rows: no row of a triangle is split between two tiles, which costs more
  // than the finer balance of square tiles gains (measured on the demo's frame with 1, 2 and 15
  // workers; 64 x 64 tiles were 10-20 % slower).
  TileW_ = std::max(GridWidth_, 1);
  TileH_ = kBandHeight;
  TilesX_ = (GridWidth_ + TileW_ - 1) / TileW_;
  TilesY_ = (GridHeight_ + TileH_ - 1) / TileH_;
  if (Bins_.size() < size_t(TilesX_) * TilesY_) Bins_.resize(size_t(TilesX_) * TilesY_);
}

void HalBackend::Clear(const Target& target, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil, const Rect* rects, int rectCount) {
  const SurfaceView& cs = target.Color;
  const SurfaceView& ds = target.Depth;
  const bool clearColor = (flags & ClearTarget) && ValidSurface(cs) && IsColorTargetFormat(cs.Format);
  const bool haveDepth = ValidSurface(ds) && IsDepthFormat(ds.Format);
  const bool clearDepth = (flags & ClearZBuffer) && haveDepth;
  const bool clearStencil = (flags & ClearStencil) && haveDepth && ds.Format == FormatD24S8;
  if (!clearColor && !clearDepth && !clearStencil) return;

  ClearRecord c;
  c.Target = target;
  c.Flags = (clearColor ? ClearTarget : 0u) | (clearDepth ? ClearZBuffer : 0u) |
            (clearStencil ? ClearStencil : 0u);
  c.Color = color;
  c.Z = z;
  c.Stencil = stencil;

  // A depth buffer of another size than the colour target lies partly outside the tile grid:
  // such a clear is carried out whole, after what came before it.
  const bool gridCovers = !(clearDepth || clearStencil) || !clearColor ||
                          (ds.Width == cs.Width && ds.Height == cs.Height);
  const Rect whole{0, 0, 1 << 30, 1 << 30};
  const int count = (rects && rectCount > 0) ? rectCount : 1;
  for (int i = 0; i < count; ++i) {
    const Rect& r = (rects && rectCount > 0) ? rects[i] : whole;
    if (!gridCovers || Immediate_) {
      Finish();
      c.Area = r;
      ClearInTile(c, whole);
      if (clearColor && cs.Format == FormatX8R8G8B8 && r.X1 <= 0 && r.Y1 <= 0 && r.X2 >= cs.Width &&
          r.Y2 >= cs.Height) {
        XOnesPixels_ = cs.Pixels;
      }
      continue;
    }
    UseTarget(target);
    if (Clears_.size() >= kMaxQueuedClears) {
      Flush();
      UseTarget(target);
    }
    c.Area = {std::max(r.X1, 0), std::max(r.Y1, 0), std::min(r.X2, GridWidth_), std::min(r.Y2, GridHeight_)};
    if (c.Area.X1 >= c.Area.X2 || c.Area.Y1 >= c.Area.Y2) continue;
    Order_.push_back(uint32_t(Clears_.size()) | kClearItem);
    Clears_.push_back(c);
  }
}

void HalBackend::DrawTriangleList(const Target& target, const DrawState& state,
                                  const Vertex* vertices, int vertexCount) {
  const SurfaceView& cs = target.Color;
  if (!vertices || vertexCount < 3 || !ValidSurface(cs) || !IsColorTargetFormat(cs.Format)) return;
  if (!Immediate_) {
    UseTarget(target);
    if (DrawCount_ >= kMaxQueuedDraws || TriangleCount_ + size_t(vertexCount / 3) > kMaxQueuedTriangles) {
      Flush();
      UseTarget(target);
    }
  }

  if (size_t(DrawCount_) == Draws_.size()) Draws_.push_back(std::make_unique<DrawRecord>());
  DrawRecord& d = *Draws_[size_t(DrawCount_)];
  const int drawIndex = DrawCount_++;
  d.Target = target;
  // A depth buffer that does not match the colour target is ignored rather than overrun.
  if (!ValidSurface(d.Target.Depth) || !IsDepthFormat(d.Target.Depth.Format) ||
      d.Target.Depth.Width < cs.Width || d.Target.Depth.Height < cs.Height ||
      d.Target.Depth.Samples != cs.Samples) {
    d.Target.Depth = SurfaceView{};
  }
  d.State = state;
  ResolveDraw(&d);

  if (Immediate_) {
    const Rect whole{0, 0, cs.Width, cs.Height};
    const bool xOnes = XOnesPixels_ == cs.Pixels;
    TriangleRecord tri, next;
    for (int i = 0; i + 2 < vertexCount; i += 3) {
      if (!PrepareTriangle(d, vertices[i], vertices[i + 1], vertices[i + 2], &tri)) continue;
      tri.Draw = drawIndex;
      // A glyph quad's second half shares the diagonal: both halves in one pass when they can.
      if (d.FastKernel != Kernel::None && i + 5 < vertexCount && SharesTwoCorners(&vertices[i], &vertices[i + 3])) {
        if (PrepareTriangle(d, vertices[i + 3], vertices[i + 4], vertices[i + 5], &next)) {
          next.Draw = drawIndex;
          if (!DrawQuadKernel(d, tri, next, whole, xOnes)) {
            DrawTriangleInTile(d, tri, whole, xOnes);
            DrawTriangleInTile(d, next, whole, xOnes);
          }
        } else {
          DrawTriangleInTile(d, tri, whole, xOnes);
        }
        i += 3;
        continue;
      }
      DrawTriangleInTile(d, tri, whole, xOnes);
    }
    DrawCount_ = 0;
    return;
  }

  // The vertices are copied now; set-up and binning wait for Flush().
  const size_t triangles = size_t(vertexCount / 3);
  if (RunFirst_.size() <= size_t(drawIndex)) {
    RunFirst_.resize(size_t(drawIndex) + 1);
    RunCount_.resize(size_t(drawIndex) + 1);
  }
  RunFirst_[size_t(drawIndex)] = uint32_t(TriangleCount_);
  RunCount_[size_t(drawIndex)] = uint32_t(triangles);
  Pending_.insert(Pending_.end(), vertices, vertices + 3 * triangles);
  TriangleCount_ += triangles;
  Order_.push_back(uint32_t(drawIndex));
}

void HalBackend::RunTile(int tileIndex) {
  const int tx = tileIndex % TilesX_, ty = tileIndex / TilesX_;
  const Rect tile{tx * TileW_, ty * TileH_, std::min((tx + 1) * TileW_, GridWidth_),
                  std::min((ty + 1) * TileH_, GridHeight_)};
  bool xOnes = false;  // a clear of the whole tile has stored the X bits as ones
  for (uint32_t item : Bins_[size_t(tileIndex)]) {
    if (item & kClearItem) {
      const ClearRecord& c = Clears_[item & ~kClearItem];
      ClearInTile(c, tile);
      xOnes |= (c.Flags & ClearTarget) && c.Target.Color.Format == FormatX8R8G8B8 && c.Area.X1 <= tile.X1 &&
               c.Area.Y1 <= tile.Y1 && c.Area.X2 >= tile.X2 && c.Area.Y2 >= tile.Y2;
    } else {
      const TriangleRecord& tri = Triangles_[item];
      DrawTriangleInTile(*Draws_[size_t(tri.Draw)], tri, tile, xOnes);
    }
  }
}

void HalBackend::Flush() {
  if (!PassOpen_) return;

  // Set-up on the workers, a chunk of triangles at a time.
  if (Triangles_.size() < TriangleCount_) {
    Triangles_.resize(TriangleCount_);
    TriangleDrawn_.resize(TriangleCount_);
  }
  constexpr int kChunk = 64;
  for (int draw = 0; draw < DrawCount_; ++draw) {
    for (uint32_t k = 0; k < RunCount_[size_t(draw)]; ++k) Triangles_[RunFirst_[size_t(draw)] + k].Draw = draw;
  }
  const int chunks = int((TriangleCount_ + kChunk - 1) / kChunk);
  Pool_.ParallelFor(chunks, [this](int chunk, int) {
    const size_t end = std::min(TriangleCount_, size_t(chunk + 1) * kChunk);
    for (size_t i = size_t(chunk) * kChunk; i < end; ++i) {
      TriangleRecord& tri = Triangles_[i];
      const Vertex* v = &Pending_[3 * i];
      TriangleDrawn_[i] = PrepareTriangle(*Draws_[size_t(tri.Draw)], v[0], v[1], v[2], &tri) ? 1 : 0;
    }
  });

  // Binning, in submission order.
  for (uint32_t item : Order_) {
    if (item & kClearItem) {
      const ClearRecord& c = Clears_[item & ~kClearItem];
      for (int ty = c.Area.Y1 / TileH_; ty <= (c.Area.Y2 - 1) / TileH_; ++ty) {
        for (int tx = c.Area.X1 / TileW_; tx <= (c.Area.X2 - 1) / TileW_; ++tx) {
          Bins_[size_t(ty) * TilesX_ + tx].push_back(item);
        }
      }
      continue;
    }
    const uint32_t first = RunFirst_[item], end = first + RunCount_[item];
    for (uint32_t index = first; index < end; ++index) {
      if (!TriangleDrawn_[index]) continue;
      const TriangleSetup& t = Triangles_[index].Setup;
      for (int ty = t.MinY / TileH_; ty <= t.MaxY / TileH_; ++ty) {
        for (int tx = t.MinX / TileW_; tx <= t.MaxX / TileW_; ++tx) {
          Bins_[size_t(ty) * TilesX_ + tx].push_back(index);
        }
      }
    }
  }

  BusyTiles_.clear();
  const int tiles = TilesX_ * TilesY_;
  for (int i = 0; i < tiles; ++i) {
    if (!Bins_[size_t(i)].empty()) BusyTiles_.push_back(i);
  }
  // The busiest tiles first, so that no worker picks up a long one at the end.
  if (Pool_.Participants() > 1) {
    // (std::sort: stable_sort would allocate a buffer every frame.)
    std::sort(BusyTiles_.begin(), BusyTiles_.end(), [this](int a, int b) {
      const size_t na = Bins_[size_t(a)].size(), nb = Bins_[size_t(b)].size();
      return na != nb ? na > nb : a < b;
    });
  }
  Pool_.ParallelFor(int(BusyTiles_.size()), [this](int k, int) { RunTile(BusyTiles_[size_t(k)]); });
  for (int i = 0; i < tiles; ++i) Bins_[size_t(i)].clear();
  Order_.clear();
  Pending_.clear();
  TriangleCount_ = 0;
  Clears_.clear();
  DrawCount_ = 0;
  PassOpen_ = false;
}

void HalBackend::Finish() {
  Flush();
  XOnesPixels_ = nullptr;  // the caller may now write the target itself
}

}  // namespace hal

namespace {
std::atomic<int> defaultHalWorkers{0};
}  // namespace

int DefaultHalWorkers() { return defaultHalWorkers.load(); }

void SetDefaultHalWorkers(int workers) { defaultHalWorkers.store(workers < 0 || workers > 256 ? 0 : workers); }

std::unique_ptr<Backend> CreateHalBackend(int workers) {
  hal::HalOptions options;
  options.Workers = workers;
  // Measured on the demo's frame through the device (about ten draws of at most 100 triangles):
  // with one thread, drawing each triangle at submission is about 15 % faster than binning until
  // Finish() (the same on the synthetic back-end frame); with more threads the bins are what
  // lets the workers share the frame.
  options.Immediate = (workers > 0 ? workers : hal::HardwareThreads()) == 1;
  return std::make_unique<hal::HalBackend>(options);
}

}  // namespace qm::raster
