// The shrinker: greedy passes until none of them makes the scene smaller.
#include "tests/raster_diff/scene_shrink.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qm::raster::diff {

namespace {

// Tries to drop triangles of one draw: chunks of halving size, down to single triangles.
bool DropTriangles(Scene& scene, size_t command, const std::function<bool(const Scene&)>& fails) {
  // Becomes true as soon as one cut is accepted; Shrink then runs another round, because fewer
  // triangles can make other steps possible.
  bool progress = false;
  std::vector<Vertex>& v = scene.Commands[command].Vertices;
  // A tail that is no whole triangle is offered for removal first: 7 vertices become 6. If the
  // failure needs the tail it stays, and the chunks below must cope with a size that is no
  // multiple of 3.
  if (v.size() % 3 != 0) {
    Scene trial = scene;
    trial.Commands[command].Vertices.resize(v.size() - v.size() % 3);
    if (fails(trial)) {
      scene = trial;
      progress = true;
    }
  }
  // Starts at half the triangles, but at least 1, so 5 triangles are tried in chunks of 2 and then
  // 1. Large cuts come first because each try costs a call of fails.
  for (size_t chunk = std::max<size_t>(v.size() / 3 / 2, 1); chunk >= 1; chunk /= 2) {
    for (size_t start = 0; start * 3 < scene.Commands[command].Vertices.size();) {
      Scene trial = scene;
      std::vector<Vertex>& tv = trial.Commands[command].Vertices;
      // The last chunk may be short: with 15 vertices, chunk 2 and start 4, the range is 12 to
      // min(15, 18) = 15.
      const size_t first = start * 3, last = std::min(tv.size(), (start + chunk) * 3);
      tv.erase(tv.begin() + long(first), tv.begin() + long(last));
      // An empty draw is never tried here, since removing the whole command is the first pass of
      // Shrink. After an accepted cut start stays put, because the following triangles have moved
      // into the gap.
      if (!tv.empty() && fails(trial)) {
        scene = trial;
        progress = true;
      } else {
        start += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return progress;
}

// Simplifications of one draw's state, tried one by one.
const std::vector<std::function<void(Command&)>>& StateSimplifications() {
  // Each entry must leave an already simple command unchanged, as Shrink recognises a useless step
  // by comparing before and after.
  static const std::vector<std::function<void(Command&)>> list = {
      [](Command& c) { c.State.AlphaBlendEnable = false; },
      [](Command& c) { c.State.AlphaTestEnable = false; },
      [](Command& c) { c.State.DitherEnable = false; },
      [](Command& c) { c.State.ZEnable = false; },
      [](Command& c) { c.State.ZWriteEnable = false; },
      [](Command& c) { c.State.CullMode = CullNone; },
      [](Command& c) {
        c.State.ClipX0 = c.State.ClipY0 = 0;
        c.State.ClipX1 = c.State.ClipY1 = 1 << 30;
      },
      [](Command& c) { c.State.TextureFactor = 0xFFFFFFFF; },
      [](Command& c) { c.State.StencilEnable = false; },
      [](Command& c) { c.State.FogEnable = false; },
      [](Command& c) { c.State.SpecularEnable = false; },
      [](Command& c) { c.State.ZBias = 0; },
      [](Command& c) { c.State.BlendOperation = BlendOpAdd; },
      [](Command& c) { c.State.ColorWriteEnable = 0xF; },
      [](Command& c) {
        for (StageState& s : c.State.Stages) s.ResultArg = TaCurrent;
      },
      [](Command& c) {  // one live stage fewer
        int live = 0;
        while (live < 8 && c.State.Stages[live].ColorOp != TopDisable) ++live;
        // Takes off only the last live stage and keeps at least one. With stages 0 to 2 live, live
        // is 3 and stage 2 is disabled; stage 1 has its turn in the next round.
        if (live > 1) c.State.Stages[live - 1].ColorOp = TopDisable;
      },
      [](Command& c) {
        // The indices lie outside State, so Shrink has to compare them separately.
        for (int k = 0; k < 8; ++k) c.TextureIndex[k] = -1;
      },
      [](Command& c) {
        for (StageState& s : c.State.Stages) s.MinFilter = s.MagFilter = FilterPoint;
      },
      [](Command& c) {
        for (StageState& s : c.State.Stages) s.AddressU = s.AddressV = AddressWrap;
      },
      [](Command& c) {
        for (int k = 0; k < 8; ++k) c.State.Stages[k].TexCoordIndex = 0;
      },
  };
  return list;
}

}  // namespace

// Works on a copy and replaces it only by a trial for which fails returned true. A scene in which
// nothing can be simplified comes back as it was given.
Scene Shrink(const Scene& failing, const std::function<bool(const Scene&)>& fails) {
  Scene scene = failing;
  // A later pass can open the way for an earlier one, hence the rounds. The limit of 10 bounds the
  // work, so the result may still be reducible when it is reached.
  for (int round = 0; round < 10; ++round) {
    bool progress = false;
    // Fewer commands.
    for (size_t i = 0; i < scene.Commands.size() && scene.Commands.size() > 1;) {
      Scene trial = scene;
      trial.Commands.erase(trial.Commands.begin() + long(i));
      if (fails(trial)) {
        scene = trial;
        progress = true;
      } else {
        ++i;
      }
    }
    // Fewer triangles.
    for (size_t i = 0; i < scene.Commands.size(); ++i) {
      if (!scene.Commands[i].IsClear) progress |= DropTriangles(scene, i, fails);
    }
    // Simpler target and states.
    auto tryScene = [&](const std::function<void(Scene&)>& change) {
      Scene trial = scene;
      change(trial);
      if (fails(trial)) {
        scene = trial;
        progress = true;
      }
    };
    // The conditions matter: tryScene does not notice a change that changes nothing, and such a
    // trial would fail again and count as progress in every round.
    if (scene.Samples > 1) tryScene([](Scene& s) { s.Samples = 1; });
    if (scene.DepthFormat) tryScene([](Scene& s) { s.DepthFormat = 0; });
    for (size_t i = 0; i < scene.Commands.size(); ++i) {
      if (scene.Commands[i].IsClear) continue;
      for (const auto& simplify : StateSimplifications()) {
        Scene trial = scene;
        simplify(trial.Commands[i]);
        // An unchanged trial still fails, so without this test it would count as progress and keep
        // the rounds going up to the limit.
        if (std::memcmp(&trial.Commands[i].State, &scene.Commands[i].State, sizeof(DrawState)) == 0 &&
            std::equal(std::begin(trial.Commands[i].TextureIndex), std::end(trial.Commands[i].TextureIndex),
                       std::begin(scene.Commands[i].TextureIndex))) {
          continue;  // nothing to simplify
        }
        if (fails(trial)) {
          scene = trial;
          progress = true;
        }
      }
    }
    if (!progress) break;
  }
  return scene;
}

}  // namespace qm::raster::diff
