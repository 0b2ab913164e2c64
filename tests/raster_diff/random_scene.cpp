// The random scene generator, the runner and the printer of the differential test.
#include "tests/raster_diff/random_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/d3d8/raster/pixel_math.h"

namespace qm::raster::diff {

// Turns a seed into a scene, plays the scene on a back end into memory of its own, and reports
// where two such runs differ. MakeScene takes its choices from one Rng, so adding, removing or
// moving a random call changes what existing seeds produce. It mixes the two font setups with free
// random states, because the font setups are the ones the fast paths aim at. RunScene fills the
// target from the scene's FillSeed, so that two back ends start from equal bytes, then plays the
// commands in order. FirstDifference compares the two results and Describe prints the scene for a
// failure message.
void AtlasFontState(DrawState& s) {
  s.AlphaBlendEnable = true;
  s.SrcBlend = BlendSrcAlpha;
  s.DestBlend = BlendInvSrcAlpha;
  s.AlphaTestEnable = true;
  s.AlphaRef = 8;
  s.AlphaFunc = CmpGreaterEqual;
  s.Stages[0].ColorOp = TopModulate;
  s.Stages[0].ColorArg1 = TaTexture;
  s.Stages[0].ColorArg2 = TaDiffuse;
  s.Stages[0].AlphaOp = TopModulate;
  s.Stages[0].AlphaArg1 = TaTexture;
  s.Stages[0].AlphaArg2 = TaDiffuse;
  s.Stages[1].ColorOp = s.Stages[1].AlphaOp = TopDisable;
}

namespace {

// splitmix64: small, fast, and the same sequence on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : State_(seed) {}
  // The state only steps by an odd constant, so it passes through all 2^64 values before it
  // repeats, and a seed of zero works like any other. The mixing below changes the output, not the
  // state.
  uint64_t Next() {
    uint64_t z = (State_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Needs lo <= hi: with hi = lo - 1 the divisor would be zero. One value is consumed even when lo
  // equals hi, so the sequence moves on by the same step whatever the range.
  int Int(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }  // inclusive
  bool Chance(int percent) { return Int(0, 99) < percent; }
  // The top 53 bits divided by 2^53 give a double in [0, 1). Rounding to float can bring that up
  // to 1, so hi itself may come out.
  float Float(float lo, float hi) { return lo + (hi - lo) * float(double(Next() >> 11) / 9007199254740992.0); }
  uint32_t U32() { return uint32_t(Next()); }
  template <typename T, size_t N>
  T Pick(const T (&values)[N]) { return values[Next() % N]; }

 private:
  uint64_t State_;
};

constexpr uint32_t kColorFormats[] = {FormatX8R8G8B8, FormatA8R8G8B8, FormatR5G6B5, FormatX1R5G5B5};
constexpr uint32_t kTextureFormats[] = {FormatA8R8G8B8, FormatX8R8G8B8, FormatR5G6B5, FormatX1R5G5B5,
                                        FormatA1R5G5B5, FormatA4R4G4B4};
constexpr uint32_t kDepthFormats[] = {FormatD16, FormatD24X8, FormatD24S8, FormatD32};
// Repeated entries are weights: MODULATE and SELECTARG1 each hold 2 of the 22 places. 99 is an
// unknown operation, which both back ends have to treat alike.
constexpr uint32_t kOps[] = {TopDisable,    TopSelectArg1, TopSelectArg2, TopModulate,
                             TopModulate2X, TopModulate4X, TopAdd,        TopDotProduct3,
                             TopModulate,   TopSelectArg1, 99,            TopAddSigned,
                             TopAddSigned2X, TopSubtract,  TopAddSmooth,  TopBlendDiffuseAlpha,
                             TopBlendTextureAlpha, TopBlendFactorAlpha, TopBlendTextureAlphaPM,
                             TopBlendCurrentAlpha, TopMultiplyAdd, TopLerp};
constexpr uint32_t kArgSelectors[] = {TaDiffuse, TaCurrent, TaTexture, TaTFactor, TaSpecular, TaTemp,
                                      TaTexture, TaDiffuse, TaCurrent};

// Any operation value, known or not (bump mapping and values past LERP are not carried out).
uint32_t RandomOp(Rng& r) { return r.Chance(75) ? r.Pick(kOps) : uint32_t(r.Int(0, 28)); }

// The two modifiers are chosen independently, so about 2 in 100 arguments carry both.
uint32_t RandomArg(Rng& r) {
  uint32_t a = r.Pick(kArgSelectors);
  if (r.Chance(15)) a |= TaComplement;
  if (r.Chance(15)) a |= TaAlphaReplicate;
  return a;
}

// glyphs: a power-of-two atlas in a format the glyph kernels read.
TextureData MakeTexture(Rng& r, bool glyphs) {
  TextureData t;
  static constexpr int kSizes[] = {1, 2, 4, 8, 16, 32, 64, 3, 5, 12};
  static constexpr int kAtlasSizes[] = {1, 2, 4, 8, 16, 32, 64, 128};
  static constexpr uint32_t kAtlasFormats[] = {FormatA8R8G8B8, FormatX8R8G8B8, FormatA4R4G4B4, FormatA4R4G4B4};
  t.Width = glyphs ? r.Pick(kAtlasSizes) : r.Pick(kSizes);
  t.Height = glyphs ? r.Pick(kAtlasSizes) : r.Pick(kSizes);
  t.Format = glyphs ? r.Pick(kAtlasFormats) : r.Pick(kTextureFormats);
  const int bpp = BytesPerPixel(t.Format);
  // Rows get 0, 4, 8 or 12 bytes of padding, so a reader that takes the pitch for width times
  // pixel size fetches wrong texels.
  t.Pitch = t.Width * bpp + 4 * r.Int(0, 3);
  t.Bytes.resize(size_t(t.Pitch) * t.Height);
  // Style 0 is noise, style 1 clears the last byte of many texels, and style 2 uses only bytes 0
  // and 0xFF. The last byte holds the alpha of A8R8G8B8, and alpha with red in A4R4G4B4. The
  // running index finds it in every row because the pitch is a multiple of the pixel size.
  const int style = r.Int(0, 2);
  for (size_t i = 0; i < t.Bytes.size(); ++i) {
    uint8_t b = uint8_t(r.U32());
    // Glyph-like textures: many texels fully transparent, so the shortcuts for empty texels run.
    if (style == 1 && (i % size_t(bpp)) == size_t(bpp - 1) && r.Chance(60)) b = 0;
    if (style == 2) b = r.Chance(50) ? 0 : 0xFF;
    t.Bytes[i] = b;
  }
  if (!glyphs && r.Chance(40)) {  // a mip chain, whole or cut short
    int levels = 1;
    // Counts the levels down to 1 x 1, halving each side and stopping it at 1: 12 x 5, 6 x 2, 3 x
    // 1, 1 x 1 makes four.
    for (int w = t.Width, h = t.Height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++levels;
    levels = r.Chance(70) ? levels : r.Int(1, levels);
    for (int l = 1; l < levels; ++l) {
      // Level sizes must follow the same formula as in RunScene, which works them out again and
      // reads these rows without padding.
      const int w = std::max(1, t.Width >> l), h = std::max(1, t.Height >> l);
      std::vector<uint8_t> bytes(size_t(w) * h * bpp);
      for (uint8_t& b : bytes) b = style == 2 ? (r.Chance(50) ? 0 : 0xFF) : uint8_t(r.U32());
      t.Mips.push_back(std::move(bytes));
    }
    // Not bounded by the chain's length, so the first level allowed may lie past the last one
    // present.
    t.MinLevel = r.Chance(85) ? 0 : r.Int(1, 3);
  }
  return t;
}


// Stage 0 takes the dot product of the texel and the factor and passes the texel's alpha on; stage
// 1 multiplies by the diffuse colour; stage 2 ends the chain. The random branches vary stage 1
// within this shape, and the last one turns it off so that the texel itself comes out.
void Dot3FontState(DrawState& s, Rng& r) {
  s.AlphaBlendEnable = true;
  s.SrcBlend = BlendSrcAlpha;
  s.DestBlend = BlendInvSrcAlpha;
  s.AlphaTestEnable = false;
  s.TextureFactor = r.U32();
  s.Stages[0].ColorOp = TopDotProduct3;
  s.Stages[0].ColorArg1 = TaTexture;
  s.Stages[0].ColorArg2 = TaTFactor;
  s.Stages[0].AlphaOp = TopSelectArg1;
  s.Stages[0].AlphaArg1 = TaTexture;
  StageState& s1 = s.Stages[1];
  s1.ColorOp = r.Chance(50) ? TopModulate : TopModulate2X;
  s1.ColorArg1 = TaDiffuse;
  s1.ColorArg2 = TaCurrent;
  s1.AlphaOp = s1.ColorOp;
  s1.AlphaArg1 = TaTexture;
  s1.AlphaArg2 = r.Chance(50) ? TaCurrent : TaTexture;
  if (r.Chance(25)) s1.AlphaOp = TopSelectArg1;
  if (r.Chance(20)) {  // the normal-map view
    s.Stages[0].ColorOp = TopSelectArg1;
    s.Stages[0].AlphaOp = TopSelectArg1;
    s1.ColorOp = s1.AlphaOp = TopDisable;
  }
  s1.TexCoordIndex = 0;
  s.Stages[2].ColorOp = s.Stages[2].AlphaOp = TopDisable;
}

// Picks the stage setup first, then lays output, depth, clip and sampler states over it whatever
// the setup was. Glyph scenes use the two font setups alone, half each; other scenes use them in 6
// of 10 draws and a free setup in the rest. The glyph block has to come last, since it overrides
// values set before it.
void RandomState(Rng& r, Scene& scene, Command& c, bool glyphs) {
  DrawState& s = c.State;
  static constexpr uint32_t kCull[] = {CullNone, CullCW, CullCCW, CullNone};
  s.CullMode = r.Pick(kCull);
  const int kind = glyphs ? r.Int(0, 5) : r.Int(0, 9);
  if (kind < 3) {
    AtlasFontState(s);
  } else if (kind < 6) {
    Dot3FontState(s, r);
  } else {
    const int stages = r.Chance(85) ? r.Int(1, 3) : r.Int(4, 8);
    for (int k = 0; k < stages; ++k) {
      StageState& st = s.Stages[k];
      st.ColorOp = RandomOp(r);
      // A disabled first stage ends the chain at once, so most of these are changed to keep the
      // later stages in play.
      if (k == 0 && st.ColorOp == TopDisable && r.Chance(70)) st.ColorOp = TopModulate;
      st.ColorArg1 = RandomArg(r);
      st.ColorArg2 = RandomArg(r);
      st.ColorArg0 = RandomArg(r);
      st.AlphaOp = RandomOp(r);
      st.AlphaArg1 = RandomArg(r);
      st.AlphaArg2 = RandomArg(r);
      st.AlphaArg0 = RandomArg(r);
      if (r.Chance(20)) st.ResultArg = r.Chance(80) ? TaTemp : RandomArg(r);
    }
    // With all eight stages in use there is no ninth entry to write.
    if (stages < 8) s.Stages[stages].ColorOp = TopDisable;
    s.AlphaTestEnable = r.Chance(40);
    // The free setup's ranges run one past the Direct3D 8 values at both ends: comparisons are 1
    // to 8, blend factors 1 to 13 and blend operations 1 to 5. Such values test that both back
    // ends fall back the same way.
    s.AlphaFunc = uint32_t(r.Int(0, 9));
    s.AlphaRef = r.Chance(80) ? uint32_t(r.Int(0, 255)) : r.U32();
    s.AlphaBlendEnable = r.Chance(60);
    s.SrcBlend = uint32_t(r.Int(0, 14));
    s.DestBlend = uint32_t(r.Int(0, 14));
    s.TextureFactor = r.U32();
    if (r.Chance(30)) s.BlendOperation = uint32_t(r.Int(0, 6));
    if (r.Chance(20)) s.ColorWriteEnable = r.Chance(80) ? uint32_t(r.Int(0, 15)) : r.U32();
  }
  // The output states every kind of draw may meet (in a third of the draws, so that most still
  // reach the fast paths' own rules).
  const bool outputStates = r.Chance(35);
  // The chance is drawn only when outputStates holds, so the two outcomes consume different
  // amounts of the sequence.
  if (outputStates && r.Chance(50)) {
    s.StencilEnable = true;
    s.StencilFail = uint32_t(r.Int(0, 9));
    s.StencilZFail = uint32_t(r.Int(0, 9));
    s.StencilPass = uint32_t(r.Int(0, 9));
    s.StencilFunc = uint32_t(r.Int(0, 9));
    s.StencilRef = r.Chance(70) ? uint32_t(r.Int(0, 255)) : r.U32();
    s.StencilMask = r.Chance(60) ? 0xFFFFFFFF : r.U32();
    s.StencilWriteMask = r.Chance(60) ? 0xFFFFFFFF : r.U32();
  }
  if (outputStates && r.Chance(30)) s.ZBias = uint32_t(r.Chance(80) ? r.Int(0, 16) : r.Int(0, 1000));
  s.SpecularEnable = outputStates && r.Chance(40);
  if (outputStates && r.Chance(40)) {
    s.FogEnable = true;
    s.FogColor = r.U32();
    s.FogTableMode = uint32_t(r.Int(0, 4));
    s.FogUsesW = r.Chance(50);
    s.FogStart = r.Float(-1.0f, 2.0f);
    // One fog in ten has its end equal to its start, which makes the divisor of the linear fog
    // formula zero. The other ranges may also run backwards, with the end below the start.
    s.FogEnd = r.Chance(10) ? s.FogStart : r.Float(-1.0f, 4.0f);
    s.FogDensity = r.Float(0.0f, 3.0f);
  }
  s.DitherEnable = r.Chance(50);
  s.ZEnable = r.Chance(50);
  s.ZFunc = uint32_t(r.Int(1, 8));
  s.ZWriteEnable = r.Chance(70);
  if (r.Chance(20)) {
    s.ClipX0 = r.Int(-5, scene.Width);
    s.ClipY0 = r.Int(-5, scene.Height);
    // The far edges are drawn from the near ones upwards, so the rectangle may be empty but is not
    // inverted. It can reach five pixels past the target on each side.
    s.ClipX1 = r.Int(s.ClipX0, scene.Width + 5);
    s.ClipY1 = r.Int(s.ClipY0, scene.Height + 5);
  }
  for (int k = 0; k < 8; ++k) {
    StageState& st = s.Stages[k];
    // Stages 0 to 2 get sampler states in any case. From stage 3 on, the loop stops after a
    // disabled stage, so that stage itself is still filled in.
    if (k >= 3 && s.Stages[k - 1].ColorOp == TopDisable) break;
    if (!scene.Textures.empty() && r.Chance(90)) {
      c.TextureIndex[k] = r.Int(0, int(scene.Textures.size()) - 1);
    }
    // Stage 1 also loses its texture here when stage 0 has none.
    if (k == 1 && r.Chance(60)) c.TextureIndex[1] = c.TextureIndex[0];  // the Dot3 pair
    st.TexCoordIndex = r.Chance(85) ? 0u : uint32_t(r.Int(1, 3));
    static constexpr uint32_t kFilters[] = {FilterPoint, FilterPoint, FilterPoint, FilterLinear, FilterNone, 3};
    st.MinFilter = r.Pick(kFilters);
    st.MagFilter = r.Chance(70) ? st.MinFilter : r.Pick(kFilters);
    static constexpr uint32_t kAddress[] = {AddressWrap, AddressWrap, AddressWrap, AddressMirror,
                                            AddressClamp, AddressBorder, AddressMirrorOnce, 0};
    st.AddressU = r.Pick(kAddress);
    st.AddressV = r.Chance(70) ? st.AddressU : r.Pick(kAddress);
    st.BorderColor = r.U32();
    static constexpr uint32_t kMipFilters[] = {FilterNone, FilterPoint, FilterLinear, FilterLinear, 3};
    static constexpr float kBiases[] = {0.0f, 0.0f, -1.0f, 0.5f, 1.25f, -0.3f};
    // 9 is past the longest chain MakeTexture builds, seven levels for a side of 64.
    static constexpr uint32_t kMaxMipLevels[] = {0, 0, 0, 1, 2, 9};
    st.MipFilter = r.Pick(kMipFilters);
    st.MipLodBias = r.Chance(80) ? r.Pick(kBiases) : float(r.Int(-3000, 3000)) / 1000.0f;
    st.MaxMipLevel = r.Pick(kMaxMipLevels);
  }
  // Each override leaves a few draws out, so that states just beside the glyph kernels' conditions
  // are drawn too.
  if (glyphs) {  // mostly the states the glyph kernels draw
    if (r.Chance(90)) s.ZEnable = false;
    for (int k = 0; k < 2; ++k) {
      StageState& st = s.Stages[k];
      if (r.Chance(90)) st.MinFilter = st.MagFilter = FilterPoint;
      if (r.Chance(90)) st.AddressU = st.AddressV = AddressWrap;
      if (r.Chance(90)) st.TexCoordIndex = 0;
    }
    if (!scene.Textures.empty() && r.Chance(95)) {
      c.TextureIndex[0] = r.Int(0, int(scene.Textures.size()) - 1);
      if (r.Chance(80)) c.TextureIndex[1] = c.TextureIndex[0];
    }
  }
}

// Non-finite values, and numbers on, just past and far past 32768. AppendTriangles puts one into a
// single field of a triangle, so the other fields stay ordinary.
float SpecialFloat(Rng& r) {
  static constexpr float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       1e9f, -1e9f, 32768.0f, -32768.0f, 32768.5f, 40000.0f, 0.0f};
  return r.Pick(kSpecial);
}

// Rhw stays 1 here; AppendTriangles replaces it when the draw is to have perspective.
Vertex RandomVertex(Rng& r, const Scene& scene, float cx, float cy, float spread) {
  Vertex v;
  v.X = cx + r.Float(-spread, spread);
  v.Y = cy + r.Float(-spread, spread);
  v.Z = r.Chance(90) ? r.Float(0.0f, 1.0f) : r.Float(-0.5f, 1.5f);
  v.Rhw = 1.0f;
  v.Diffuse = r.U32();
  v.Specular = r.U32();
  for (int set = 0; set < 2; ++set) {
    v.Tex[set][0] = r.Float(-2.0f, 3.0f);
    v.Tex[set][1] = r.Float(-2.0f, 3.0f);
  }
  return v;
}

void AppendTriangles(Rng& r, const Scene& scene, Command& c, bool glyphs) {
  const int count = r.Int(1, 12);
  // Decided once for the whole draw: in 7 of 10 draws the vertices keep one rhw, and otherwise
  // each triangle corner gets its own.
  const bool sharedRhw = r.Chance(70);
  const bool flatColor = r.Chance(40);
  const uint32_t color = r.U32();
  const float W = float(scene.Width), H = float(scene.Height);
  for (int k = 0; k < count; ++k) {
    // Below 6 is a quad, 6 and 7 are tiny triangles, 8 is huge, 9 to 13 are the special cases
    // below, and 14 to 19 are plain triangles. Glyph draws choose quads nine times in ten, and
    // even the tenth may give one.
    const int kind = glyphs && r.Chance(90) ? r.Int(0, 5) : r.Int(0, 19);
    Vertex v[3];
    if (kind < 6) {  // a font quad: two triangles, corners mostly half a pixel out
      // Pixel centres lie on whole coordinates, so a quad from x - 0.5 to x + w - 0.5 covers
      // exactly w columns and its texels can land one to a pixel.
      const float off = r.Chance(75) ? -0.5f : 0.0f;
      float x = float(r.Int(-4, scene.Width)), y = float(r.Int(-4, scene.Height));
      if (r.Chance(20)) {  // sub-pixel positions
        x += r.Float(0.0f, 1.0f);
        y += r.Float(0.0f, 1.0f);
      }
      float w = float(r.Chance(5) ? r.Int(1, 1200) : r.Int(1, 40)), h = float(r.Int(1, 40));
      if (r.Chance(8)) {  // degenerate: no width or no height, or under a pixel
        (r.Chance(50) ? w : h) = r.Chance(50) ? 0.0f : r.Float(0.0f, 1.0f);
      }
      if (r.Chance(10)) {  // a quad across a boundary of the 16-row bands
        // Puts the top edge up to h above a multiple of 16. With h = 20 and the boundary at 16, a
        // top at 10 gives a quad from 10 to 30, with rows in both bands.
        y = float(16 * r.Int(0, std::max(1, scene.Height / 16))) - r.Float(0.0f, h);
      }
      float l, t, rr, b;
      const int uvKind = r.Int(0, 2);
      if (uvKind == 0) {  // anywhere, 64 texels to the unit
        l = r.Float(0.0f, 1.0f);
        t = r.Float(0.0f, 1.0f);
        rr = l + w / 64.0f;
        b = t + h / 64.0f;
      } else {  // on the texel grid of a power-of-two atlas, one texel a pixel or scaled
        // The grid is 4 to 1024 texels wide, whatever the size of the bound texture. At scale 1
        // and size 256, a quad 10 pixels wide spans 10/256 in u. Coordinates may pass 1, so
        // addressing takes part.
        const int size = 1 << r.Int(2, 10);
        const float texels = float(size);
        const float scale = uvKind == 1 ? 1.0f : r.Float(0.2f, 3.0f);
        l = float(r.Int(0, size)) / texels;
        t = float(r.Int(0, size)) / texels;
        rr = l + w * scale / texels;
        b = t + h * scale / texels;
      }
      if (r.Chance(15)) std::swap(l, rr);  // mirrored atlas cells
      if (r.Chance(15)) std::swap(t, b);
      const uint32_t col = flatColor ? color : r.U32();
      // Both coordinate sets are equal, so choosing set 0 or 1 gives the same texels. The specular
      // colour is derived from the diffuse one, which keeps it constant over a quad without
      // another random call.
      auto mk = [&](float vx, float vy, float u, float vv) {
        Vertex out;
        out.X = vx;
        out.Y = vy;
        out.Z = 0.9f;
        out.Diffuse = col;
        out.Specular = col ^ 0x5A3C961Eu;
        out.Tex[0][0] = out.Tex[1][0] = u;
        out.Tex[0][1] = out.Tex[1][1] = vv;
        return out;
      };
      const float X0 = x + off, X1 = x + w + off, Y0 = y + off, Y1 = y + h + off;
      // The halves share the diagonal from top left to bottom right, and both run clockwise on the
      // screen. The first is bottom left, top left, bottom right; the second is top right, bottom
      // right, top left.
      Vertex q[6] = {mk(X0, Y1, l, b), mk(X0, Y0, l, t), mk(X1, Y1, rr, b),
                     mk(X1, Y0, rr, t), mk(X1, Y1, rr, b), mk(X0, Y0, l, t)};
      // Values 1 to 7 alter the quad below; 0, 8 and 9 leave it as built.
      const int variant = r.Int(0, 9);
      if (variant == 1) {  // the other diagonal
        const Vertex o[6] = {mk(X0, Y0, l, t), mk(X1, Y0, rr, t), mk(X0, Y1, l, b),
                             mk(X1, Y1, rr, b), mk(X0, Y1, l, b), mk(X1, Y0, rr, t)};
        std::copy(o, o + 6, q);
      } else if (variant == 2) {  // the second half's corners in another order
        // The swap also reverses the second half's winding, so with culling on only one half of
        // the quad is drawn.
        std::swap(q[3], q[4]);
      } else if (variant == 3) {  // the halves in the other order
        for (int k = 0; k < 3; ++k) std::swap(q[k], q[k + 3]);
      } else if (variant == 4) {  // a second half that does not quite match
        const int k = r.Int(3, 5);
        switch (r.Int(0, 3)) {
          // One step of float precision: the halves look equal but are not, which catches a
          // pairing test that compares too loosely.
          case 0: q[k].Tex[0][0] = q[k].Tex[1][0] = std::nextafter(q[k].Tex[0][0], 10.0f); break;
          case 1: q[k].Tex[0][1] = q[k].Tex[1][1] = q[k].Tex[0][1] + r.Float(-0.1f, 0.1f); break;
          case 2: q[k].Diffuse = r.U32(); break;
          default: q[k].X += r.Float(-1.0f, 1.0f); break;
        }
      } else if (variant == 6 || variant == 7) {  // a second half still axis-aligned, its texels shifted
        const int axis = r.Int(0, 1);
        // The smallest denormal times 1 to 64 disappears when added to an ordinary coordinate such
        // as 0.5, so that branch changes only coordinates at or extremely near zero. The other
        // branch shifts by up to 0.05.
        const float shift = r.Chance(50) ? std::nextafter(0.0f, 1.0f) * float(r.Int(1, 64)) : r.Float(-0.05f, 0.05f);
        for (int k = 3; k < 6; ++k) q[k].Tex[0][axis] = q[k].Tex[1][axis] = q[k].Tex[0][axis] + shift;
      } else if (variant == 5) {  // another colour for the second half
        // Each corner gets a colour of its own, so the half is shaded rather than flat. The
        // specular colours stay as they were.
        for (int k = 3; k < 6; ++k) q[k].Diffuse = r.U32();
      }
      c.Vertices.insert(c.Vertices.end(), q, q + 6);
      continue;
    }
    // Centres may lie a fifth of the target's size outside it, so many triangles are cut by its
    // edges.
    const float cx = r.Float(-0.2f * W, 1.2f * W), cy = r.Float(-0.2f * H, 1.2f * H);
    float spread = std::max(W, H) * 0.6f;
    if (kind < 8) spread = r.Float(0.0f, 1.5f);                   // sub-pixel and tiny
    if (kind == 8) spread = r.Float(500.0f, 40000.0f);            // huge, often past the guard band
    for (Vertex& vert : v) vert = RandomVertex(r, scene, cx, cy, spread);
    if (kind == 9) v[2] = v[r.Int(0, 1)];                          // degenerate: repeated vertex
    if (kind == 10) {                                              // degenerate: collinear
      // The third corner is the first plus twice the first edge: 1 and 3 give 5. Rounding may
      // still leave a sliver with a little area.
      v[2].X = v[0].X + 2.0f * (v[1].X - v[0].X);
      v[2].Y = v[0].Y + 2.0f * (v[1].Y - v[0].Y);
    }
    if (kind == 11) {  // a non-finite or far-away coordinate
      float* fields[] = {&v[0].X, &v[1].Y, &v[2].Z, &v[0].Rhw, &v[1].Tex[0][0], &v[2].Tex[0][1]};
      *fields[r.Int(0, 5)] = SpecialFloat(r);
    }
    if (kind == 12) {  // off-screen
      // Every corner picks its side on its own, so one triangle may reach from far left to far
      // right across the target.
      for (Vertex& vert : v) vert.X += (r.Chance(50) ? -1.0f : 1.0f) * (W + 50.0f);
    }
    if (kind == 13) {  // on the pixel grid and on half pixels: fill-rule cases
      for (Vertex& vert : v) {
        vert.X = float(r.Int(-2, scene.Width + 2)) + (r.Chance(50) ? 0.5f : 0.0f);
        vert.Y = float(r.Int(-2, scene.Height + 2)) + (r.Chance(50) ? 0.5f : 0.0f);
      }
    }
    for (Vertex& vert : v) {
      if (flatColor) vert.Diffuse = color;
      // Kind 11 is left out because its special value may sit in an rhw, which this would
      // overwrite.
      if (!sharedRhw && kind != 11) vert.Rhw = r.Float(0.05f, 4.0f);
    }
    c.Vertices.insert(c.Vertices.end(), v, v + 3);
  }
  // One vertex more than whole triangles need, so the count is no longer a multiple of three.
  if (r.Chance(10)) c.Vertices.push_back(RandomVertex(r, scene, 0, 0, 10));  // a remainder
}

}  // namespace

// The glyph choice comes first because the sample count, the number and kind of textures, and
// every draw depend on it. Three targets in four are at most 40 pixels a side, which keeps runs
// short and edges frequent.
Scene MakeScene(uint64_t seed, bool multisample) {
  Rng r(seed);
  Scene scene;
  // A line of glyphs: mostly quads in the fonts' states on atlases the glyph kernels read.
  const bool glyphs = r.Chance(30);
  if (r.Chance(75)) {
    scene.Width = r.Int(1, 40);
    scene.Height = r.Int(1, 40);
  } else {
    scene.Width = r.Int(60, 200);
    scene.Height = r.Int(60, 140);
  }
  scene.ColorFormat = r.Pick(kColorFormats);
  scene.DepthFormat = r.Chance(35) ? r.Pick(kDepthFormats) : 0;
  // Without multisample the chance is not drawn, so the same seed gives a different scene from
  // here on depending on that argument.
  scene.Samples = multisample && r.Chance(15) && !glyphs ? (r.Chance(50) ? 2 : 4) : 1;
  scene.FillSeed = r.Next();
  const int textures = r.Int(glyphs ? 1 : 0, 3);
  for (int k = 0; k < textures; ++k) scene.Textures.push_back(MakeTexture(r, glyphs));

  const int commands = r.Int(1, 6);
  for (int k = 0; k < commands; ++k) {
    Command c;
    if (r.Chance(20)) {
      c.IsClear = true;
      c.Flags = uint32_t(r.Int(0, 7));
      c.Color = r.U32();
      c.Z = r.Float(-0.2f, 1.2f);
      c.Stencil = r.U32();
      const int rects = r.Chance(60) ? 0 : r.Int(1, 3);
      for (int i = 0; i < rects; ++i) {
        const int x1 = r.Int(-5, scene.Width), y1 = r.Int(-5, scene.Height);
        // The far edge may be up to two less than the near one, so empty and inverted rectangles
        // occur as well as ones partly outside the target.
        c.Rects.push_back({x1, y1, r.Int(x1 - 2, scene.Width + 5), r.Int(y1 - 2, scene.Height + 5)});
      }
    } else {
      RandomState(r, scene, c, glyphs);
      AppendTriangles(r, scene, c, glyphs);
      // The same random vertices, taken two at a time as lines.
      if (!glyphs && r.Chance(15)) c.Lines = r.Chance(50) ? 2 : 1;
    }
    scene.Commands.push_back(std::move(c));
  }
  return scene;
}

// The target's views point into the vectors of the result, so these must not be resized once the
// views are set.
Result RunScene(const Scene& scene, Backend& backend) {
  Result res;
  const int bpp = BytesPerPixel(scene.ColorFormat);
  res.ColorPitch = scene.Width * bpp + 8;  // padding, so that writes past a row end show
  // Samples are stored as whole planes one after another; the plane size is the distance from one
  // sample of a pixel to the next.
  res.ColorPlane = size_t(res.ColorPitch) * scene.Height;
  res.Color.resize(res.ColorPlane * scene.Samples);
  // Colour is filled first and depth continues the same sequence. A scene need not begin with a
  // clear, so the starting bytes, padding included, must be equal in both runs.
  Rng fill(scene.FillSeed);
  for (uint8_t& b : res.Color) b = uint8_t(fill.U32());
  Target target;
  target.Color = {res.Color.data(), scene.Width, scene.Height, res.ColorPitch, scene.ColorFormat,
                  scene.Samples, res.ColorPlane};
  if (scene.DepthFormat) {
    const int dbpp = BytesPerPixel(scene.DepthFormat);
    res.DepthPitch = scene.Width * dbpp + 4;
    res.DepthPlane = size_t(res.DepthPitch) * scene.Height;
    res.Depth.resize(res.DepthPlane * scene.Samples);
    for (uint8_t& b : res.Depth) b = uint8_t(fill.U32());
    target.Depth = {res.Depth.data(), scene.Width, scene.Height, res.DepthPitch, scene.DepthFormat,
                    scene.Samples, res.DepthPlane};
  }
  // Each texture's chain as the back ends read it.
  std::vector<std::vector<TextureLevel>> chains(scene.Textures.size());
  // All chains are complete before the first command, because the stages take pointers into them
  // and a later push_back could move the levels.
  for (size_t i = 0; i < scene.Textures.size(); ++i) {
    const TextureData& t = scene.Textures[i];
    const int bpp = BytesPerPixel(t.Format);
    chains[i].push_back({t.Bytes.data(), t.Width, t.Height, t.Pitch});
    for (size_t l = 1; l <= t.Mips.size(); ++l) {
      const int w = std::max(1, t.Width >> l), h = std::max(1, t.Height >> l);
      chains[i].push_back({t.Mips[l - 1].data(), w, h, w * bpp});
    }
  }
  for (const Command& c : scene.Commands) {
    if (c.IsClear) {
      backend.Clear(target, c.Flags, c.Color, c.Z, c.Stencil, c.Rects.empty() ? nullptr : c.Rects.data(),
                    int(c.Rects.size()));
      continue;
    }
    // A copy, since the scene is const and holds only texture indices: the pointers are filled in
    // per run. A negative index means no texture, and the stage keeps the view it has.
    DrawState state = c.State;
    for (int k = 0; k < 8; ++k) {
      if (c.TextureIndex[k] < 0) continue;
      const TextureData& t = scene.Textures[size_t(c.TextureIndex[k])];
      const std::vector<TextureLevel>& chain = chains[size_t(c.TextureIndex[k])];
      state.Stages[k].Texture = {t.Bytes.data(), t.Width, t.Height, t.Pitch, t.Format, chain.data(),
                                 int(chain.size()), t.MinLevel};
    }
    if (c.Lines) backend.DrawLineList(target, state, c.Vertices.data(), int(c.Vertices.size()), c.Lines == 2);
    else backend.DrawTriangleList(target, state, c.Vertices.data(), int(c.Vertices.size()));
  }
  // Has to come before the return: the texture chains die there, so no draw may still be waiting
  // to read them.
  backend.Finish();
  return res;
}

namespace {

// The attribute lets the compiler check the arguments against the format, which is parameter 2,
// with its values starting at 3.
void Append(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& s, const char* fmt, ...) {
  // Text beyond 511 characters is cut, so long descriptions are built from several calls.
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  s += buf;
}

}  // namespace

// Nine significant digits are enough to restore a float exactly, so states and vertices can be
// copied back from the text. Texture bytes are not printed; they come back from the scene's seed.
std::string Describe(const Scene& scene) {
  std::string s;
  Append(s, "target %dx%d format %u samples %d depth %u fill-seed 0x%llx\n", scene.Width, scene.Height,
         scene.ColorFormat, scene.Samples, scene.DepthFormat, (unsigned long long)scene.FillSeed);
  for (size_t i = 0; i < scene.Textures.size(); ++i) {
    const TextureData& t = scene.Textures[i];
    Append(s, "texture %zu: %dx%d format %u pitch %d levels %zu min-level %d\n", i, t.Width, t.Height, t.Format,
           t.Pitch, t.Mips.size() + 1, t.MinLevel);
  }
  for (const Command& c : scene.Commands) {
    if (c.IsClear) {
      Append(s, "clear flags %u color 0x%08x z %.9g stencil 0x%x rects %zu\n", c.Flags, c.Color, double(c.Z),
             c.Stencil, c.Rects.size());
      for (const Rect& r : c.Rects) Append(s, "  rect %d %d %d %d\n", r.X1, r.Y1, r.X2, r.Y2);
      continue;
    }
    const DrawState& st = c.State;
    Append(s, "draw: cull %u atest %d func %u ref 0x%x blend %d src %u dest %u z %d zfunc %u zwrite %d "
              "dither %d tfactor 0x%08x clip %d %d %d %d\n",
           st.CullMode, st.AlphaTestEnable, st.AlphaFunc, st.AlphaRef, st.AlphaBlendEnable, st.SrcBlend,
           st.DestBlend, st.ZEnable, st.ZFunc, st.ZWriteEnable, st.DitherEnable, st.TextureFactor, st.ClipX0,
           st.ClipY0, st.ClipX1, st.ClipY1);
    Append(s, "  blendop %u colorwrite %#x zbias %u stencil %d fail %u zfail %u pass %u func %u ref %#x mask %#x "
              "writemask %#x specular %d fog %d color 0x%08x table %u w %d start %.9g end %.9g density %.9g\n",
           st.BlendOperation, st.ColorWriteEnable, st.ZBias, st.StencilEnable, st.StencilFail, st.StencilZFail,
           st.StencilPass, st.StencilFunc, st.StencilRef, st.StencilMask, st.StencilWriteMask, st.SpecularEnable,
           st.FogEnable, st.FogColor, st.FogTableMode, st.FogUsesW, double(st.FogStart), double(st.FogEnd),
           double(st.FogDensity));
    for (int k = 0; k < 8; ++k) {
      const StageState& g = st.Stages[k];
      // Stage 0 is printed even when disabled. A later disabled stage is printed only if it has a
      // texture, and the chain ends after it.
      if (g.ColorOp == TopDisable && k > 0 && c.TextureIndex[k] < 0) break;
      Append(s, "  stage %d: color %u(%#x, %#x, %#x) alpha %u(%#x, %#x, %#x) result %#x tex %d set %u filter %u/%u "
                "address %u/%u border 0x%08x mip %u bias %.9g max-level %u\n",
             k, g.ColorOp, g.ColorArg1, g.ColorArg2, g.ColorArg0, g.AlphaOp, g.AlphaArg1, g.AlphaArg2, g.AlphaArg0,
             g.ResultArg, c.TextureIndex[k], g.TexCoordIndex, g.MinFilter, g.MagFilter, g.AddressU, g.AddressV,
             g.BorderColor, g.MipFilter, double(g.MipLodBias), g.MaxMipLevel);
      if (g.ColorOp == TopDisable) break;
    }
    if (c.Lines) Append(s, "  as lines%s\n", c.Lines == 2 ? " with end pixels" : "");
    for (size_t i = 0; i < c.Vertices.size(); ++i) {
      const Vertex& v = c.Vertices[i];
      Append(s, "  v%zu: %.9g %.9g %.9g rhw %.9g color 0x%08x specular 0x%08x tex %.9g %.9g / %.9g %.9g\n", i,
             double(v.X), double(v.Y), double(v.Z), double(v.Rhw), v.Diffuse, v.Specular, double(v.Tex[0][0]),
             double(v.Tex[0][1]), double(v.Tex[1][0]), double(v.Tex[1][1]));
    }
  }
  return s;
}

// Returns an empty string when the results are equal. Both must come from the same scene, because
// a's pitch and plane size serve for both, and the reference result goes first, as the message
// labels a REF and b HAL.
std::string FirstDifference(const Scene& scene, const Result& a, const Result& b) {
  std::string s;
  auto find = [&](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y, int pitch, size_t plane,
                  uint32_t format, const char* what) {
    // Also covers a scene without depth: both vectors are empty, so the division by a plane size
    // of zero is not reached.
    if (x == y) return false;
    const int bpp = BytesPerPixel(format);
    for (size_t i = 0; i < x.size(); ++i) {
      if (x[i] == y[i]) continue;
      const int sample = int(i / plane);
      const size_t inPlane = i % plane;
      // Example with 2 bytes a pixel, width 10 and height 5: the pitch is 28 and the plane 140.
      // Byte 177 is then sample 1, byte 37 of its plane, row 1, byte 9 of the row, and so column
      // 4.
      const int row = int(inPlane / size_t(pitch)), col = int(inPlane % size_t(pitch)) / bpp;
      uint32_t va = 0, vb = 0;
      // Steps back to the start of the pixel so that its whole value is shown. In the padding this
      // stays within the row, since 8 and 4 bytes are whole numbers of 2- or 4-byte pixels.
      const size_t at = size_t(sample) * plane + size_t(row) * pitch + size_t(col) * bpp;
      std::memcpy(&va, x.data() + at, size_t(bpp));
      std::memcpy(&vb, y.data() + at, size_t(bpp));
      Append(s, "first difference in %s at pixel (%d, %d) sample %d%s: REF 0x%08x, HAL 0x%08x\n", what, col,
             row, sample, col >= scene.Width ? " (row padding)" : "", va, vb);
      return true;
    }
    return false;
  };
  // Depth is looked at only when the colours agree, so one difference at most is reported.
  if (!find(a.Color, b.Color, a.ColorPitch, a.ColorPlane, scene.ColorFormat, "colour")) {
    find(a.Depth, b.Depth, a.DepthPitch, a.DepthPlane, scene.DepthFormat, "depth");
  }
  return s;
}

}  // namespace qm::raster::diff
