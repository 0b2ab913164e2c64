// CD3DFont's glyph atlas on a real device: sizes, the GDI font it asks for, the layout, the texels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <algorithm>

#include "platform/win32/gdi_seams.h"
#include "tests/text/font_device.h"
#include "text/atlas_texels.h"
#include "text/d3d_font.h"

namespace {

class FontAtlasTest : public FontDeviceTest {};

// The cells a GDI font of the given character height gives, measured independently.
struct ReferenceFont {
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  ReferenceFont(int height, int weight, const char* face, bool italic = false) {
    dc = CreateCompatibleDC(nullptr);
    // A negative height asks GDI for that character height without internal leading, while a
    // positive one would mean the whole cell height. The callers therefore pass values such as
    // -64.
    font = CreateFontA(height, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, face);
    previous = SelectObject(dc, font);
  }
  ~ReferenceFont() {
    // The font must be selected out of the DC before it is deleted, and the DC goes last because
    // both earlier steps depend on it.
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
  }
  SIZE Extent(char c) const {
    SIZE size = {};
    // A failed measurement is reported here and leaves the extent at zero, so the caller goes on
    // with an empty size.
    EXPECT_TRUE(GetTextExtentPoint32A(dc, &c, 1, &size));
    return size;
  }
};

// A cell of the font in atlas texels.
struct Cell {
  LONG left, top, right, bottom;
};
Cell CellOf(const CD3DFont& font, unsigned code) {
  // The table starts at code 32, so the space is entry 0 and 'A' (65) is entry 33. Each entry
  // holds left, top, right and bottom as fractions of the texture size.
  const float* c = font.GlyphCoords[code - 32];
  const float w = static_cast<float>(font.TextureWidth), h = static_cast<float>(font.TextureHeight);
  // Rounds because a fraction scaled back to texels may land just beside the whole number: 63.9999
  // has to become 64, where truncation would give 63.
  const auto texel = [](float v) { return static_cast<LONG>(std::lround(v)); };
  return Cell{texel(c[0] * w), texel(c[1] * h), texel(c[2] * w), texel(c[3] * h)};
}

// Whether every printable character's cell has the extent that the reference font measures.
bool CellsMatch(const CD3DFont& font, const ReferenceFont& reference) {
  for (unsigned k = 32; k <= 126; ++k) {
    const Cell cell = CellOf(font, k);
    const SIZE size = reference.Extent(static_cast<char>(k));
    // One differing width or height is enough for false, so a false result proves only that the
    // two fonts are not the same size throughout.
    if (cell.right - cell.left != size.cx || cell.bottom - cell.top != size.cy) return false;
  }
  return true;
}

TEST_F(FontAtlasTest, AtlasSizeFollowsThePointSize) {
  // The cases sit on both sides of each step: 20 points still gets 256 and 21 gets 512, 40 still
  // gets 512 and 41 gets 1024.
  const struct {
    DWORD points;
    UINT size;
  } cases[] = {{12, 256}, {20, 256}, {21, 512}, {40, 512}, {41, 1024}, {48, 1024}};
  for (const auto& c : cases) {
    CD3DFont font("Arial", c.points, 0);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK) << c.points;
    EXPECT_EQ(font.TextureWidth, c.size) << c.points;
    EXPECT_EQ(font.TextureHeight, c.size) << c.points;
    EXPECT_EQ(font.AtlasScale, 1.0f);
    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(font.Texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, c.size);
    EXPECT_EQ(desc.Height, c.size);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // A single level, so there is no mip chain below the glyphs.
    EXPECT_EQ(font.Texture->GetLevelCount(), 1u);
  }
}

TEST_F(FontAtlasTest, FontHeightComesFromThePointSizeAtTheScreenDpi) {
  // A memory DC made from a null handle is compatible with the screen, so it reports the screen's
  // logical DPI.
  HDC screen = CreateCompatibleDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  if (dpi != 96) GTEST_SKIP() << "logical DPI is " << dpi << ", the cases are for 96";

  // The expected heights are points * 96 / 72, negated: 48 points give -64 and 12 give -16. They
  // are written out as literals, which is why the test skips at any other DPI.
  const struct {
    DWORD points;
    DWORD flags;
    int height;
    int weight;
  } cases[] = {{48, 0, -64, FW_NORMAL}, {12, FontFlagBold, -16, FW_BOLD}};
  for (const auto& c : cases) {
    CD3DFont font("Arial", c.points, c.flags);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    EXPECT_TRUE(CellsMatch(font, ReferenceFont(c.height, c.weight, "Arial"))) << c.points;
    // The measurement tells the neighbouring sizes and the other weight apart.
    EXPECT_FALSE(CellsMatch(font, ReferenceFont(c.height - 1, c.weight, "Arial"))) << c.points;
    EXPECT_FALSE(CellsMatch(font, ReferenceFont(c.height + 1, c.weight, "Arial"))) << c.points;
    EXPECT_FALSE(CellsMatch(font, ReferenceFont(c.height, c.weight == FW_BOLD ? FW_NORMAL : FW_BOLD, "Arial")))
        << c.points;
  }
}

TEST_F(FontAtlasTest, SmallTexturesScaleTheGlyphsDown) {
  // The limit has to be lowered before the resources are created, as the atlas size is chosen
  // there. 48 points would take a 1024 atlas; at 512 the scale becomes 512 / 1024 = 0.5.
  Device->MaxTextureWidth = 512;
  CD3DFont font("Arial", 48, 0);
  ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
  EXPECT_EQ(font.AtlasScale, 0.5f);
  EXPECT_EQ(font.TextureWidth, 512u);
  EXPECT_EQ(font.TextureHeight, 512u);
  D3DSURFACE_DESC desc = {};
  ASSERT_EQ(font.Texture->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Width, 512u);

  HDC screen = CreateCompatibleDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  // Only this last check depends on the DPI, so it is guarded by itself and the size checks above
  // run everywhere. Half of the 64-pixel height at 96 DPI is 32.
  if (dpi == 96) {
    EXPECT_TRUE(CellsMatch(font, ReferenceFont(-32, FW_NORMAL, "Arial")));
  }
}

TEST_F(FontAtlasTest, CellsAreLaidOutInRowsOneTexelApart) {
  CD3DFont font("Arial", 48, 0);
  ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
  ReferenceFont reference(-64, FW_NORMAL, "Arial");
  // The walk compares each cell with the one before it, starting from the space, which must sit in
  // the top left corner.
  Cell previous = CellOf(font, 32);
  EXPECT_EQ(previous.left, 0);
  EXPECT_EQ(previous.top, 0);
  int rows = 1;
  for (unsigned k = 33; k <= 126; ++k) {
    const Cell cell = CellOf(font, k);
    if (cell.top == previous.top) {
      // An unchanged top means the same row. The right edge is exclusive, so a cell ending at 18
      // leaves texel 18 empty and the next one starts at 19.
      EXPECT_EQ(cell.left, previous.right + 1) << "code " << k;
    } else {
      ++rows;
      EXPECT_EQ(cell.left, 0) << "code " << k;
      // The character that opens the row decides how far down the row starts.
      EXPECT_EQ(cell.top, previous.top + reference.Extent(static_cast<char>(k)).cy + 1) << "code " << k;
      // It moved down only because it did not fit after the previous cell, gap included.
      EXPECT_GT(previous.right + 1 + (cell.right - cell.left) + 1, static_cast<LONG>(font.TextureWidth));
    }
    EXPECT_LE(cell.right, static_cast<LONG>(font.TextureWidth));
    EXPECT_LE(cell.bottom, static_cast<LONG>(font.TextureHeight));
    previous = cell;
  }
  // With a single row the wrapping branch would never have run, and its checks would have passed
  // unseen.
  EXPECT_GT(rows, 1);
  for (float value : font.GlyphCoords[127 - 32]) EXPECT_EQ(value, 0.0f) << "code 127 is never laid out";
}

// Locks the atlas and reads texel (x, y).
struct AtlasTexels {
  D3DLOCKED_RECT locked = {};
  IDirect3DTexture8* texture;
  // The texture stays locked for as long as this object lives, so it has to go out of scope before
  // anything else locks the same level.
  explicit AtlasTexels(IDirect3DTexture8* t) : texture(t) { EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK); }
  ~AtlasTexels() { texture->UnlockRect(0); }
  uint16_t operator()(LONG x, LONG y) const {
    // Pitch counts bytes and may exceed the visible width, so the row is stepped on a byte pointer
    // before the cast to 16-bit texels.
    return reinterpret_cast<const uint16_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
  }
};

TEST_F(FontAtlasTest, TexelsAreTheConvertedGdiCoverage) {
  CD3DFont font("Arial", 48, 0);
  ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
  AtlasTexels texels(font.Texture);

  // Only transparent black and white with a 4-bit alpha ever appear.
  for (LONG y = 0; y < static_cast<LONG>(font.TextureHeight); ++y) {
    for (LONG x = 0; x < static_cast<LONG>(font.TextureWidth); ++x) {
      const uint16_t t = texels(x, y);
      // The top four bits are alpha and the low twelve are colour. 0x8FFF, half-covered white,
      // passes; 0x8888 fails because its colour is not full white.
      ASSERT_TRUE(t == 0 || (t & 0x0FFF) == 0x0FFF) << std::hex << t << " at " << std::dec << x << "," << y;
    }
  }

  // The space's cell has its measured extent and no coverage.
  const Cell space = CellOf(font, ' ');
  // An empty cell would let the loop below pass without reading a texel.
  EXPECT_GT(space.right - space.left, 0);
  for (LONG y = space.top; y < space.bottom; ++y)
    for (LONG x = space.left; x < space.right; ++x) EXPECT_EQ(texels(x, y), 0) << x << "," << y;

  // A character's cell holds what GDI draws for it alone, converted by the table.
  ReferenceFont reference(-64, FW_NORMAL, "Arial");
  for (char c : std::string("W@g.")) {
    const Cell cell = CellOf(font, static_cast<unsigned char>(c));
    const LONG w = cell.right - cell.left, h = cell.bottom - cell.top;
    BITMAPINFO info = {};
    // The negative height makes the bitmap top-down, so row 0 is the top one as in the atlas. At
    // 32 bits a pixel the rows need no padding, and y * w + x finds a pixel directly.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(reference.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(reference.dc, bitmap);
    // White text on black turns each pixel's brightness into the glyph's coverage, which is what
    // CoverageToTexel takes.
    SetTextColor(reference.dc, RGB(255, 255, 255));
    SetBkColor(reference.dc, 0);
    ExtTextOutA(reference.dc, 0, 0, ETO_OPAQUE, nullptr, &c, 1, nullptr);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    int covered = 0;
    for (LONG y = 0; y < h; ++y) {
      for (LONG x = 0; x < w; ++x) {
        const uint16_t expected = CoverageToTexel(pixels[y * w + x]);
        // 0xFFFF is opaque white, meaning full coverage. Counting these texels keeps a blank
        // rendering from matching an equally blank atlas cell.
        covered += expected == 0xFFFF;
        ASSERT_EQ(texels(cell.left + x, cell.top + y), expected) << c << " at " << x << "," << y;
      }
    }
    EXPECT_GT(covered, 0) << c << " has fully covered texels";
    // A bitmap cannot be deleted while it is selected into a DC, and the same DC is used again for
    // the next character.
    SelectObject(reference.dc, old);
    DeleteObject(bitmap);
  }
}

// The cells of one character, rendered alone with the reference font, against the atlas.
bool CellHoldsGdiGlyph(const CD3DFont& font, const ReferenceFont& reference, char c) {
  const Cell cell = CellOf(font, static_cast<unsigned char>(c));
  const LONG w = cell.right - cell.left, h = cell.bottom - cell.top;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(reference.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Without a bitmap there is nothing to compare, so the glyph counts as not matching and callers
  // that expect a match fail.
  if (!bitmap) return false;
  HGDIOBJ old = SelectObject(reference.dc, bitmap);
  SetTextColor(reference.dc, RGB(255, 255, 255));
  SetBkColor(reference.dc, 0);
  ExtTextOutA(reference.dc, 0, 0, ETO_OPAQUE, nullptr, &c, 1, nullptr);
  // Both loops test this flag, so the comparison ends at the first differing texel. The result is
  // returned rather than asserted because some callers expect a difference.
  bool same = true;
  {
    // The lock lasts only for this block: callers check many characters in a row, and one of them
    // locks the atlas itself afterwards.
    AtlasTexels texels(font.Texture);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (LONG y = 0; y < h && same; ++y)
      for (LONG x = 0; x < w && same; ++x) same = texels(cell.left + x, cell.top + y) == CoverageToTexel(pixels[y * w + x]);
  }
  SelectObject(reference.dc, old);
  DeleteObject(bitmap);
  return same;
}

TEST_F(FontAtlasTest, BoldAndItalicFlagsReachTheGdiFont) {
  HDC screen = CreateCompatibleDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  if (dpi != 96) GTEST_SKIP() << "logical DPI is " << dpi << ", the cases are for 96";
  // The last case adds the depth test flag and the bit 0x100 to bold and italic; the glyphs must
  // still be those of plain bold italic.
  const struct {
    DWORD flags;
    int weight;
    bool italic;
  } cases[] = {{0, FW_NORMAL, false}, {FontFlagBold, FW_BOLD, false}, {FontFlagItalic, FW_NORMAL, true},
               {FontFlagBold | FontFlagItalic | FontFlagDepthTest | 0x100, FW_BOLD, true}};
  for (const auto& c : cases) {
    CD3DFont font("Arial", 48, c.flags);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    // Each font is held against all four references, its own included, and may match only the one
    // with equal weight and slant. Of the 16 comparisons 4 must be true, so a flag that was
    // ignored shows up as a wrong match.
    for (const auto& other : cases) {
      const bool same = other.weight == c.weight && other.italic == c.italic;
      EXPECT_EQ(CellHoldsGdiGlyph(font, ReferenceFont(-64, other.weight, "Arial", other.italic), 'k'), same)
          << "flags " << c.flags << " against weight " << other.weight << " italic " << other.italic;
    }
  }
}

TEST_F(FontAtlasTest, FaceNameIsCopiedAndCutTo79Characters) {
  char name[] = "Arial";
  CD3DFont font(name, 12, 0);
  // Changing the caller's buffer after construction shows that the font holds its own copy of the
  // name.
  name[0] = 'X';
  EXPECT_STREQ(font.FaceName, "Arial");

  const std::string longName(100, 'q');
  CD3DFont longFont(longName.c_str(), 12, 0);
  // strlen stopping at 79 shows that the cut name is still terminated.
  EXPECT_EQ(std::strlen(longFont.FaceName), 79u);
  EXPECT_EQ(std::string(longFont.FaceName), longName.substr(0, 79));

  // A null face name is accepted and becomes an empty string.
  CD3DFont noName(nullptr, 12, 0);
  EXPECT_STREQ(noName.FaceName, "");
}

TEST_F(FontAtlasTest, ConstructionHoldsNothingAndDestructionIsSafeWithoutADevice) {
  // Both live counts are taken before the font exists, so the later checks compare against
  // whatever the fixture already holds.
  const size_t gdiBefore = qm::seams::LiveGdiObjectCount();
  const int d3dBefore = qm::seams::LiveObjectCount();
  auto font = std::make_unique<CD3DFont>("Arial", 48, FontFlagBold | FontFlagItalic);
  EXPECT_EQ(font->PointSize, 48u);
  EXPECT_EQ(font->CreationFlags, FontFlagBold | FontFlagItalic);
  EXPECT_EQ(font->Device, nullptr);
  EXPECT_EQ(font->Texture, nullptr);
  EXPECT_EQ(font->VertexBuffer, nullptr);
  EXPECT_EQ(font->AtlasScale, 0.0f);
  EXPECT_EQ(font->RestoreStateBlock, 0u);
  EXPECT_EQ(font->FontStateBlock, 0u);
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), gdiBefore);
  // Releasing and destroying must succeed on a font that was never given a device, and the
  // destructor then runs on that same empty state.
  EXPECT_EQ(font->ReleaseResetResources(), S_OK);
  EXPECT_EQ(font->DestroyDeviceResources(), S_OK);
  // Destroyed here rather than at the end of the scope, so that the count below includes the
  // destructor's effect.
  font.reset();
  EXPECT_EQ(qm::seams::LiveObjectCount(), d3dBefore);
}

TEST_F(FontAtlasTest, BuildingLeavesNoGdiObjectsAndReleasesEverything) {
  const size_t gdiBefore = qm::seams::LiveGdiObjectCount();
  const int d3dBefore = qm::seams::LiveObjectCount();
  {
    CD3DFont font("Arial", 48, FontFlagItalic);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    // GDI is needed only while the atlas is being drawn: its objects are gone by the time the call
    // returns, not when the font is destroyed.
    EXPECT_EQ(qm::seams::LiveGdiObjectCount(), gdiBefore);
    // A second build replaces the texture rather than adding one.
    const int held = qm::seams::LiveObjectCount();
    // Built again without a destroy in between, so the call itself has to let go of the first
    // texture.
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    EXPECT_EQ(qm::seams::LiveObjectCount(), held);
    // Destroying clears the pointers, and the destructor at the end of this block then meets a
    // font that is already empty.
    EXPECT_EQ(font.DestroyDeviceResources(), S_OK);
    EXPECT_EQ(font.Texture, nullptr);
    EXPECT_EQ(font.Device, nullptr);
  }
  EXPECT_EQ(qm::seams::LiveObjectCount(), d3dBefore);
  EXPECT_EQ(qm::seams::LiveGdiObjectCount(), gdiBefore);
}

TEST_F(FontAtlasTest, FailedTextureCreationIsReturnedAndLeavesTheTableAlone) {
  CD3DFont font("Arial", 48, 0);
  // An error other than E_FAIL, so that the next check can tell a code handed through from a
  // general failure.
  qm::seams::FailCreateTexture(E_OUTOFMEMORY);
  EXPECT_EQ(font.CreateDeviceResources(Device), E_OUTOFMEMORY);
  // The device is remembered even though the build failed; only the texture is missing.
  EXPECT_EQ(font.Device, Device);
  EXPECT_EQ(font.Texture, nullptr);
  // The table is still all zeros, so no cell was laid out for a texture that does not exist.
  for (const auto& cell : font.GlyphCoords)
    for (float value : cell) EXPECT_EQ(value, 0.0f);
  // Drawing without an atlas reports failure instead of going on with a null texture.
  EXPECT_EQ(font.DrawText(0, 0, 0xFFFFFFFF, "x", 0), E_FAIL);
}

TEST_F(FontAtlasTest, EveryCellHoldsOnlyItsOwnGlyph) {
  // 'j' hooks left under the 'i' before it and italics lean into the next cell: no cell may hold
  // ink of another glyph, and the gaps between cells stay empty.
  const struct {
    DWORD points;
    DWORD flags;
    int height;
    int weight;
  } cases[] = {{48, 0, -64, FW_NORMAL}, {48, FontFlagItalic, -64, FW_NORMAL}, {12, FontFlagBold, -16, FW_BOLD}};
  HDC screen = CreateCompatibleDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  if (dpi != 96) GTEST_SKIP() << "logical DPI is " << dpi << ", the cases are for 96";
  for (const auto& c : cases) {
    CD3DFont font("Arial", c.points, c.flags);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK);
    const ReferenceFont reference(c.height, c.weight, "Arial", (c.flags & FontFlagItalic) != 0);
    // One flag for each texel, row by row, marking those that belong to some cell. Whatever stays
    // false is a gap or unused space.
    std::vector<bool> inCell(size_t(font.TextureWidth) * font.TextureHeight, false);
    for (unsigned k = 32; k <= 126; ++k) {
      // The reference draws the character alone into a bitmap of exactly the cell's size, so ink
      // from a neighbour appears as a mismatch.
      EXPECT_TRUE(CellHoldsGdiGlyph(font, reference, static_cast<char>(k)))
          << "cell of '" << static_cast<char>(k) << "' at " << c.points << " points, flags " << c.flags;
      const Cell cell = CellOf(font, k);
      for (LONG y = cell.top; y < cell.bottom; ++y)
        for (LONG x = cell.left; x < cell.right; ++x) inCell[size_t(y) * font.TextureWidth + size_t(x)] = true;
    }
    AtlasTexels texels(font.Texture);
    // Stray texels are summed and checked once, so a bad atlas gives a single message with a count
    // instead of one for every texel.
    int stray = 0;
    for (LONG y = 0; y < static_cast<LONG>(font.TextureHeight); ++y)
      for (LONG x = 0; x < static_cast<LONG>(font.TextureWidth); ++x)
        stray += !inCell[size_t(y) * font.TextureWidth + size_t(x)] && texels(x, y) != 0;
    EXPECT_EQ(stray, 0) << "ink outside every cell at " << c.points << " points, flags " << c.flags;
  }
}

TEST_F(FontAtlasTest, FontTooLargeForItsAtlasIsRenderedSmallerToFit) {
  HDC screen = CreateCompatibleDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  DeleteDC(screen);
  // 200 points are 267-pixel glyphs, far more than a 1024 atlas holds; 100 is just too large;
  // with small textures the two reductions combine.
  const struct {
    DWORD points;
    UINT maxTexture;
  } cases[] = {{200, 4096}, {100, 4096}, {200, 512}};
  for (const auto& c : cases) {
    // Set on every pass, because the fixture's device keeps the limit from the case before.
    Device->MaxTextureWidth = c.maxTexture;
    CD3DFont font("Arial", c.points, 0);
    ASSERT_EQ(font.CreateDeviceResources(Device), S_OK) << c.points;
    EXPECT_LT(font.AtlasScale, 1.0f) << c.points;
    EXPECT_GT(font.AtlasScale, 0.1f) << c.points;
    // The glyphs are the font at the reduced logical pixels per inch.
    const int reducedDpi = static_cast<int>(std::lround(font.AtlasScale * static_cast<float>(dpi)));
    const ReferenceFont reduced(-MulDiv(static_cast<int>(c.points), reducedDpi, 72), FW_NORMAL, "Arial");
    EXPECT_TRUE(CellsMatch(font, reduced)) << c.points;
    // Every character has its cell inside the atlas, and drawn back at full size it advances by
    // about the width the font has at the chosen size.
    const ReferenceFont full(-MulDiv(static_cast<int>(c.points), dpi, 72), FW_NORMAL, "Arial");
    for (unsigned k = 32; k <= 126; ++k) {
      const Cell cell = CellOf(font, k);
      EXPECT_GT(cell.right, cell.left) << k;
      EXPECT_LE(cell.right, static_cast<LONG>(font.TextureWidth)) << k;
      EXPECT_LE(cell.bottom, static_cast<LONG>(font.TextureHeight)) << k;
      const float drawnWidth = static_cast<float>(cell.right - cell.left) / font.AtlasScale;
      // Widths are whole texels in the atlas, so a small rounding difference grows when scaled
      // back. The four-texel allowance grows with it: at a scale of 0.25 it is 16 pixels.
      EXPECT_NEAR(drawnWidth, static_cast<float>(full.Extent(static_cast<char>(k)).cx), 4.0f / font.AtlasScale) << k;
    }
    // A size just fitting is kept: one step larger would not have fitted.
    const ReferenceFont larger(-MulDiv(static_cast<int>(c.points), reducedDpi + 1, 72), FW_NORMAL, "Arial");
    // Lays out the font one DPI step larger by the atlas's own rule, one empty texel after each
    // cell and each row, to see where its last row would end.
    LONG x = 0, y = 0, bottom = 0;
    for (unsigned k = 32; k <= 126; ++k) {
      const SIZE size = larger.Extent(static_cast<char>(k));
      // The gap counts towards the width. In a 1024 atlas at x = 1000, a 23-wide cell needs
      // exactly 1024 and stays, while a 24-wide one opens a new row.
      if (x + size.cx + 1 > static_cast<LONG>(font.TextureWidth)) {
        x = 0;
        y += size.cy + 1;
      }
      bottom = std::max(bottom, y + size.cy);
      x += size.cx + 1;
    }
    // Ending below the texture shows that the larger size does not fit, so the scale chosen was
    // not smaller than it had to be.
    EXPECT_GT(bottom, static_cast<LONG>(font.TextureHeight)) << c.points;
  }
}

}  // namespace
