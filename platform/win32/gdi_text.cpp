// Text: colours, background mode and alignment of a device context, measuring (extent and
// metrics) and drawing (ExtTextOutA, TextOutA) into the bitmap selected into a memory DC.
#include <QGlyphRun>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstring>

#include "internal/gdi_objects.h"

using namespace qm::win32::gdi;

namespace {

DcData* FindDc(HDC hdc) {
  Object* object = Find(hdc, Kind::Dc);
  return object ? object->dc.get() : nullptr;
}

// A count must not run past the text: a terminator inside the counted range means the caller
// claimed more characters than it has.
bool TextValid(LPCSTR text, int64_t count) {
  if (count < 0 || count > INT_MAX) return false;
  if (count == 0) return true;
  return text && strnlen(text, size_t(count)) == size_t(count);
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A rectangle of a bitmap that is not 32-bit top-down, as a 32-bit top-down image to paint on
// and write back (bottom-up DIB sections, monochrome bitmaps).
class Scratch {
 public:
  Scratch(BitmapData& bitmap, const QRect& area) : bitmap_(bitmap), area_(area), image_(area.size(), QImage::Format_RGB32) {
    for (int y = 0; y < area_.height(); ++y) {
      const uint8_t* src = bitmap_.Row(area_.y() + y);
      auto* dst = reinterpret_cast<uint32_t*>(image_.scanLine(y));
      for (int x = 0; x < area_.width(); ++x) {
        const int bx = area_.x() + x;
        if (bitmap_.bitsPixel == 32) std::memcpy(&dst[x], src + size_t(bx) * 4, 4);
        else dst[x] = (src[bx >> 3] & (0x80 >> (bx & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
      }
    }
  }
  ~Scratch() {
    for (int y = 0; y < area_.height(); ++y) {
      uint8_t* dst = bitmap_.Row(area_.y() + y);
      const auto* src = reinterpret_cast<const uint32_t*>(image_.constScanLine(y));
      for (int x = 0; x < area_.width(); ++x) {
        const int bx = area_.x() + x;
        if (bitmap_.bitsPixel == 32) {
          std::memcpy(dst + size_t(bx) * 4, &src[x], 4);
        } else {
          // Monochrome: light pixels become 1 (white), dark ones 0.
          const uint32_t p = src[x];
          const int luma = (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
          const uint8_t bit = uint8_t(0x80 >> (bx & 7));
          if (luma >= 128) dst[bx >> 3] |= bit;
          else dst[bx >> 3] &= uint8_t(~bit);
        }
      }
    }
  }
  QImage& image() { return image_; }

 private:
  BitmapData& bitmap_;
  QRect area_;
  QImage image_;
};

// Coordinates beyond this lie far outside any bitmap (16384 at most); clamping to it keeps the
// arithmetic of absurd positions and spacings in range without changing what is visible.
constexpr int64_t kFar = int64_t(1) << 28;
int Clamp(int64_t v) { return int(std::clamp(v, -kFar, kFar)); }

struct TextLayout {
  int64_t width = 0;
  std::vector<int64_t> pens;  // pen position before each character, from the cell's left
};

TextLayout Layout(const FontData& font, LPCSTR text, int count, const INT* dx) {
  TextLayout layout;
  layout.pens.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    layout.pens[size_t(i)] = layout.width;
    layout.width += dx ? dx[i] : font.advance[uint8_t(text[i])];
  }
  return layout;
}

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DcData* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF previous = dc->textColor;
  dc->textColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF GetTextColor(HDC hdc) {
  DcData* dc = FindDc(hdc);
  return dc ? dc->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DcData* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF previous = dc->bkColor;
  dc->bkColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF GetBkColor(HDC hdc) {
  DcData* dc = FindDc(hdc);
  return dc ? dc->bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  DcData* dc = FindDc(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

UINT SetTextAlign(HDC hdc, UINT align) {
  DcData* dc = FindDc(hdc);
  if (!dc) return GDI_ERROR;
  const UINT previous = dc->textAlign;
  dc->textAlign = align;
  return previous;
}

UINT GetTextAlign(HDC hdc) {
  DcData* dc = FindDc(hdc);
  return dc ? dc->textAlign : GDI_ERROR;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  DcData* dc = FindDc(hdc);
  if (!dc || !psizl || !TextValid(lpString, c)) return FALSE;
  const FontData* font = RealizedFont(dc->font);
  if (!font) return FALSE;
  psizl->cx = LONG(std::min<int64_t>(Layout(*font, lpString, c, nullptr).width, INT32_MAX));
  psizl->cy = font->ascent + font->descent;
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
  DcData* dc = FindDc(hdc);
  if (!dc || !lptm) return FALSE;
  const FontData* font = RealizedFont(dc->font);
  if (!font) return FALSE;
  const LOGFONTA& lf = font->logFont;
  TEXTMETRICA tm = {};
  tm.tmAscent = font->ascent;
  tm.tmDescent = font->descent;
  tm.tmHeight = font->ascent + font->descent;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - font->emPixels);
  tm.tmExternalLeading = std::max(0, font->leading);
  tm.tmAveCharWidth = font->averageWidth;
  tm.tmMaxCharWidth = font->maxWidth;
  tm.tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 32;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 31;
  tm.tmBreakChar = 32;
  tm.tmItalic = lf.lfItalic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  // Low bit set means variable pitch in this field (the published inversion); TrueType faces.
  tm.tmPitchAndFamily = BYTE((font->font.fixedPitch() ? 0 : 0x01) | 0x04 | (lf.lfPitchAndFamily & 0xF0));
  tm.tmCharSet = lf.lfCharSet;
  *lptm = tm;
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                 const INT* lpDx) {
  DcData* dc = FindDc(hdc);
  if (!dc || !TextValid(lpString, int64_t(c))) return FALSE;
  const int count = int(c);
  const FontData* font = RealizedFont(dc->font);
  if (count > 0 && !font) return FALSE;

  // The text's cell: its advance by ascent + descent, placed by the alignment.
  QRect cell;
  TextLayout layout;
  int64_t left = x;
  int64_t top = y;
  if (count > 0) {
    layout = Layout(*font, lpString, count, lpDx);
    const int height = font->ascent + font->descent;
    if ((dc->textAlign & TA_CENTER) == TA_CENTER) left -= layout.width / 2;
    else if (dc->textAlign & TA_RIGHT) left -= layout.width;
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE) top -= font->ascent;
    else if (dc->textAlign & TA_BOTTOM) top -= height;
    const int l = Clamp(left), r = Clamp(left + std::max<int64_t>(0, layout.width));
    const int t = Clamp(top), b = Clamp(top + height);
    cell = QRect(l, t, r - l, b - t);
  }
  QRect given;
  if (lprect) {
    const int l = Clamp(lprect->left), r = Clamp(lprect->right), t = Clamp(lprect->top), b = Clamp(lprect->bottom);
    given = QRect(std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t));
  }
  const bool fillGiven = (options & ETO_OPAQUE) && lprect;
  const bool fillCell = count > 0 && (dc->bkMode == OPAQUE || (options & ETO_OPAQUE));
  const bool clip = (options & ETO_CLIPPED) && lprect;

  // A window or screen DC has no bitmap of its own here: what a window shows is what the
  // renderer presents to it, so the call succeeds with nothing to paint into.
  Object* target = FindSelected(dc->bitmap);
  if (!target || !target->bitmap) return TRUE;
  BitmapData& bitmap = *target->bitmap;
  const QRect bounds(0, 0, bitmap.width, bitmap.height);

  // What the call may touch: the filled rectangles and the glyphs, which may overhang their cell.
  QRect area = fillGiven ? given : QRect();
  if (count > 0) {
    const int margin = font->emPixels + 2;
    area |= cell.adjusted(-margin, -margin, margin, margin);
  }
  if (clip) area &= given;
  area &= bounds;
  if (area.isEmpty()) return TRUE;

  std::unique_ptr<Scratch> scratch;
  QImage direct;
  QImage* image = nullptr;
  QPoint origin(0, 0);
  if (bitmap.bitsPixel == 32 && !bitmap.bottomUp) {
    // The common case paints straight into the caller's memory (B, G, R, X bytes per pixel).
    direct = QImage(bitmap.storage.get(), bitmap.width, bitmap.height, bitmap.stride, QImage::Format_RGB32);
    image = &direct;
  } else {
    scratch = std::make_unique<Scratch>(bitmap, area);
    image = &scratch->image();
    origin = area.topLeft();
  }

  {
    QPainter painter(image);
    painter.translate(-origin);
    painter.setClipRect(area);
    if (fillGiven) painter.fillRect(given, ToQColor(dc->bkColor));
    if (fillCell) painter.fillRect(cell, ToQColor(dc->bkColor));
    if (count > 0) {
      QList<quint32> glyphs(count);
      QList<QPointF> positions(count);
      for (int i = 0; i < count; ++i) {
        glyphs[i] = font->glyph[uint8_t(lpString[i])];
        positions[i] = QPointF(qreal(layout.pens[size_t(i)]), 0);
      }
      QGlyphRun run;
      run.setRawFont(font->raw);
      run.setGlyphIndexes(glyphs);
      run.setPositions(positions);
      run.setUnderline(font->logFont.lfUnderline != 0);
      run.setStrikeOut(font->logFont.lfStrikeOut != 0);
      painter.setRenderHint(QPainter::TextAntialiasing, font->antialias);
      painter.setPen(ToQColor(dc->textColor));
      painter.drawGlyphRun(QPointF(qreal(left), qreal(top + font->ascent)), run);
    }
  }
  return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  if (c < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
}
