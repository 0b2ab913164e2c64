// Fonts: CreateFontA / CreateFontIndirectA on the installed fonts (the face table first, fontconfig
// only for other names), and the realized face with the integer metrics that measuring and
// drawing text share.
#include <QFontMetrics>
#include <QList>

#include <cmath>
#include <cstring>

#include "internal/face_table.h"
#include "internal/gdi_objects.h"
#include "internal/qt_app.h"

using namespace qm::win32::gdi;

namespace {

// Beyond this a single glyph image would be tens of megabytes; such a request is refused.
constexpr int64_t kMaxPixelHeight = 4096;
// A face name this long did not come from a LOGFONTA or a font list: refused, not guessed at.
constexpr size_t kMaxFaceName = 80;
// Height 0 asks for the default size: 12 points at 96 pixels per inch.
constexpr int kDefaultEmPixels = 16;

QString FamilyFor(const LOGFONTA& lf) {
  const QString face = QString::fromLatin1(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE)));
  return qm::win32::FamilyForFace(face, lf.lfPitchAndFamily);
}

int CellHeight(const QFont& font) {
  QFontMetrics metrics(font);
  return metrics.ascent() + metrics.descent();
}

// A positive height is the cell (ascent + descent): find the largest em size whose cell fits.
int EmForCell(QFont font, int cell) {
  font.setPixelSize(cell);
  QFontMetricsF metrics(font);
  const qreal natural = metrics.ascent() + metrics.descent();
  int em = natural > 0 ? int(std::lround(cell * cell / natural)) : cell;
  em = std::max(1, em);
  font.setPixelSize(em);
  while (em > 1 && CellHeight(font) > cell) font.setPixelSize(--em);
  while (true) {
    font.setPixelSize(em + 1);
    if (CellHeight(font) > cell) break;
    ++em;
  }
  return em;
}

// 8-bit text is in the Western ANSI code page (1252): Latin-1 except for 0x80 to 0x9F, where it
// has its own characters (the five unassigned codes stay control characters, as on Win32).
constexpr char16_t kAnsi80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void MeasureGlyphs(FontData& fd) {
  QChar codes[256];
  for (int c = 0; c < 256; ++c) codes[c] = c >= 0x80 && c < 0xA0 ? QChar(kAnsi80To9F[c - 0x80]) : QChar::fromLatin1(char(c));
  int count = 256;
  fd.raw.glyphIndexesForChars(codes, 256, fd.glyph.data(), &count);
  QList<quint32> glyphs(fd.glyph.begin(), fd.glyph.end());
  // Whole-pixel advances per character, as GDI lays text out: measuring and drawing agree.
  const QList<QPointF> advances = fd.raw.advancesForGlyphIndexes(glyphs);
  for (int c = 0; c < 256; ++c) fd.advance[size_t(c)] = c < advances.size() ? int(std::lround(advances[c].x())) : 0;
}

HFONT NewFont(const LOGFONTA& lf) {
  auto object = std::make_unique<Object>();
  object->kind = Kind::Font;
  object->font = std::make_unique<FontData>();
  object->font->logFont = lf;
  if (!RealizeFont(*object->font)) return nullptr;
  return static_cast<HFONT>(Add(std::move(object)));
}

}  // namespace

namespace qm::win32::gdi {

bool RealizeFont(FontData& fd) {
  if (fd.realized) return fd.usable;
  if (!qm::win32::EnsureApplication()) return false;  // may succeed later, once a display exists
  fd.realized = true;
  const LOGFONTA& lf = fd.logFont;
  const int64_t height = lf.lfHeight;
  if (std::llabs(height) > kMaxPixelHeight || std::llabs(int64_t(lf.lfWidth)) > kMaxPixelHeight) return false;

  QFont font(FamilyFor(lf));
  // Hinting fixed to none: the same request gives the same glyphs and metrics everywhere.
  font.setHintingPreference(QFont::PreferNoHinting);
  fd.antialias = lf.lfQuality != NONANTIALIASED_QUALITY;
  font.setStyleStrategy(QFont::StyleStrategy((fd.antialias ? QFont::PreferAntialias : QFont::NoAntialias) |
                                             QFont::NoSubpixelAntialias));
  const LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
  font.setWeight(QFont::Weight(weight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);

  int em = kDefaultEmPixels;
  if (height < 0) em = int(-height);
  else if (height > 0) em = EmForCell(font, int(height));
  font.setPixelSize(em);

  if (lf.lfWidth != 0) {
    // A width asks for that average character width: stretch the face to it.
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0) font.setStretch(std::clamp(int(std::lround(100.0 * std::abs(lf.lfWidth) / natural)), 1, 4000));
  }

  fd.raw = QRawFont::fromFont(font);
  if (!fd.raw.isValid()) return false;
  const QFontMetrics metrics(font);
  fd.font = font;
  fd.emPixels = em;
  fd.ascent = metrics.ascent();
  fd.descent = metrics.descent();
  fd.leading = metrics.leading();
  fd.averageWidth = metrics.averageCharWidth();
  fd.maxWidth = metrics.maxWidth();
  MeasureGlyphs(fd);
  fd.usable = true;
  return true;
}

FontData* RealizedFont(HGDIOBJ handle) {
  Object* object = FindSelected(handle);
  if (!object || object->kind != Kind::Font) return nullptr;
  return RealizeFont(*object->font) ? object->font.get() : nullptr;
}

}  // namespace qm::win32::gdi

HFONT CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) return nullptr;
  LOGFONTA lf = *lplf;
  lf.lfFaceName[LF_FACESIZE - 1] = 0;  // a full, unterminated name is cut to LF_FACESIZE - 1
  return NewFont(lf);
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONTA lf = {};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = BYTE(bItalic != 0);
  lf.lfUnderline = BYTE(bUnderline != 0);
  lf.lfStrikeOut = BYTE(bStrikeOut != 0);
  lf.lfCharSet = BYTE(iCharSet);
  lf.lfOutPrecision = BYTE(iOutPrecision);
  lf.lfClipPrecision = BYTE(iClipPrecision);
  lf.lfQuality = BYTE(iQuality);
  lf.lfPitchAndFamily = BYTE(iPitchAndFamily);
  if (pszFaceName) {
    const size_t length = strnlen(pszFaceName, kMaxFaceName);
    if (length >= kMaxFaceName) return nullptr;
    std::memcpy(lf.lfFaceName, pszFaceName, std::min<size_t>(length, LF_FACESIZE - 1));
  }
  return NewFont(lf);
}
