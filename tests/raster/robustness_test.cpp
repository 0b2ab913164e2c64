// Whatever the vertices and states, the back end draws only inside the target and the clip
// rectangle and never crashes: seeded random triangles with extreme values and odd states.
#include <cmath>
#include <limits>
#include <random>

#include "tests/raster/raster_fixture.h"

namespace qm::raster::testing {
namespace {

// Each of 300 rounds draws one batch of triangles on a small canvas, then compares the colour
// memory byte by byte with a copy taken before the draw. ExtremeFloat feeds the vertices and
// OddValue most state fields, both from one generator, so adding or removing a random call changes
// the rounds after it. A changed byte outside the clip rectangle ends the test. Rounds that
// changed any byte are counted, so that a back end which draws nothing does not pass.
class RobustnessTest : public BackendTest {};

// One call in four takes an entry of the table; the others fall between -40 and 60, a range around
// the 13 x 9 canvas, so that triangles can still touch it.
float ExtremeFloat(std::mt19937& rng) {
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, -1e-30f, 1e9f, -1e9f, 32768.0f,
                            -32768.0f, 32767.99f, 3e38f, -3e38f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min()};
  std::uniform_int_distribution<int> pick(0, 3);
  if (pick(rng) == 0) return specials[std::uniform_int_distribution<size_t>(0, std::size(specials) - 1)(rng)];
  return std::uniform_real_distribution<float>(-40.0f, 60.0f)(rng);
}

// Half the calls stay within 0 to usualMax. The other half splits evenly between 0, all bits set,
// and 0 to 1000, which is often past usualMax.
uint32_t OddValue(std::mt19937& rng, uint32_t usualMax) {
  std::uniform_int_distribution<int> pick(0, 5);
  switch (pick(rng)) {
    case 0: return 0;
    case 1: return 0xFFFFFFFF;
    case 2: return std::uniform_int_distribution<uint32_t>(0, 1000)(rng);
    default: return std::uniform_int_distribution<uint32_t>(0, usualMax)(rng);
  }
}

TEST_P(RobustnessTest, ExtremeVerticesAndOddStatesStayInsideTheClip) {
  std::mt19937 rng(20261222);
  const uint32_t formats[] = {FormatA8R8G8B8, FormatX8R8G8B8, FormatR5G6B5, FormatX1R5G5B5};
  const uint32_t textureFormats[] = {FormatA8R8G8B8, FormatX8R8G8B8, FormatR5G6B5, FormatX1R5G5B5,
                                     FormatA1R5G5B5, FormatA4R4G4B4, 0, 99};
  const int sampleCounts[] = {1, 2, 4};
  int roundsThatDrew = 0;
  for (int round = 0; round < 300; ++round) {
    // The format changes every round, the sample count every fourth, and a depth buffer comes
    // every fifth, so each of the 12 pairs of format and sample count meets a depth buffer once in
    // 60 rounds.
    const uint32_t format = formats[round % 4];
    const int samples = sampleCounts[(round / 4) % 3];
    Canvas canvas(13, 9, format, samples, round % 5 == 0 ? uint32_t(FormatD24S8) : 0u);
    canvas.Fill(0);
    const std::vector<uint8_t> untouched = canvas.color;

    Texture tex(5, 3, FormatA8R8G8B8, std::vector<uint32_t>(15, 0xFF8040C0));
    DrawState s;
    s.CullMode = OddValue(rng, 3);
    s.AlphaTestEnable = rng() & 1;
    s.AlphaFunc = OddValue(rng, 8);
    s.AlphaRef = OddValue(rng, 255);
    s.AlphaBlendEnable = rng() & 1;
    s.SrcBlend = OddValue(rng, 13);
    s.DestBlend = OddValue(rng, 13);
    s.ZEnable = rng() & 1;
    s.ZFunc = OddValue(rng, 8);
    s.DitherEnable = rng() & 1;
    s.TextureFactor = rng();
    s.ClipX0 = 2;
    s.ClipY0 = 1;
    s.ClipX1 = 11;
    s.ClipY1 = 8;
    for (StageState& st : s.Stages) {
      st.ColorOp = OddValue(rng, 26);
      st.AlphaOp = OddValue(rng, 26);
      st.ColorArg1 = OddValue(rng, 0x3F);
      st.ColorArg2 = OddValue(rng, 0x3F);
      st.AlphaArg1 = OddValue(rng, 0x3F);
      st.AlphaArg2 = OddValue(rng, 0x3F);
      st.TexCoordIndex = OddValue(rng, 2);
      st.MinFilter = OddValue(rng, 3);
      st.MagFilter = OddValue(rng, 3);
      st.AddressU = OddValue(rng, 5);
      st.AddressV = OddValue(rng, 5);
      if (rng() & 1) {
        st.Texture = tex.view;
        // Relabels the 32-bit texels for this stage: a 16-bit format reads less of each row than
        // is there, and 0 and 99 are outside the six formats.
        st.Texture.Format = textureFormats[rng() % 8];
      }
    }
    // 12 to 14 vertices: four whole triangles and up to two vertices left over.
    std::vector<Vertex> v(3 * 4 + round % 3);
    for (Vertex& vert : v) {
      vert.X = ExtremeFloat(rng);
      vert.Y = ExtremeFloat(rng);
      vert.Z = ExtremeFloat(rng);
      vert.Rhw = (rng() & 3) ? std::uniform_real_distribution<float>(0.01f, 2.0f)(rng) : ExtremeFloat(rng);
      vert.Diffuse = rng();
      for (auto& set : vert.Tex) {
        set[0] = ExtremeFloat(rng);
        set[1] = ExtremeFloat(rng);
      }
    }
    Draw(*backend, canvas, s, v);

    roundsThatDrew += canvas.color != untouched;
    // Outside the clip rectangle (and in the row padding) nothing changed.
    const SurfaceView& c = canvas.target.Color;
    const int bpp = BytesPerPixel(format);
    for (int sample = 0; sample < samples; ++sample) {
      for (int y = 0; y < c.Height; ++y) {
        for (int b = 0; b < c.Pitch; ++b) {
          // At two bytes a pixel, byte 4 of a row gives x = 2, the first column inside, and byte
          // 22 gives x = 11, the first one past it. Padding starts at x = 13 and so counts as
          // outside.
          const int x = b / bpp;
          const bool inside = y >= 1 && y < 8 && x >= 2 && x < 11;
          const size_t at = size_t(sample) * c.SampleStride + size_t(y) * c.Pitch + size_t(b);
          if (!inside) {
            ASSERT_EQ(canvas.color[at], untouched[at]) << "round " << round << " at " << x << "," << y;
          }
        }
      }
    }
  }
  // The scenes are not all rejected: the states and vertices are odd, not hopeless.
  EXPECT_GT(roundsThatDrew, 50);
}

INSTANTIATE_TEST_SUITE_P(Backends, RobustnessTest, QM_RASTER_BACKENDS);

}  // namespace
}  // namespace qm::raster::testing
