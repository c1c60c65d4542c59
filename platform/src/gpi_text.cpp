// Drawing through a presentation space: rectangles and text, on the target image.
#include <QGlyphRun>
#include <QPainter>

#include "codepage.h"
#include "colors.h"
#include "gpi_state.h"

namespace {

// Qt's y of a bottom-left y on the target.
double FlipY(const QImage& target, double y) { return target.deviceIndependentSize().height() - y; }

const GlyphTable& GlyphsFor(const RealizedFont& font, USHORT cp) {
  auto it = font.glyphTables.find(cp);
  if (it != font.glyphTables.end()) return it->second;
  GlyphTable table;
  // In UTF-8 only the single bytes below 80 stand for one character each; they show what the PC
  // pages show there.
  const USHORT charsFrom = cp == CP_UTF8 ? USHORT{437} : cp;
  // In UTF-16 no single byte is a character: such text always goes through the layout.
  const int singles = cp == CP_UTF8 ? 0x80 : CpIsUtf16(cp) ? 0 : 0x100;
  QString chars;
  for (int b = 0; b < singles; ++b) chars.append(QChar(CpCharOf(charsFrom, static_cast<unsigned char>(b))));
  const QList<quint32> glyphs = font.raw.glyphIndexesForString(chars);
  for (int b = 0; b < 0x100; ++b) {
    table.glyph[b] = b < glyphs.size() ? glyphs[b] : 0;
    table.missing[b] = table.glyph[b] == 0;
  }
  return font.glyphTables.emplace(cp, table).first->second;
}

// Fixed-pitch text whose every byte has its own glyph in the font is drawn as one glyph run on the
// cell grid: no shaping, which is most of the cost of a row. Everything else (proportional fonts,
// bytes of UTF-8 sequences, characters the font lacks) goes through Qt's text layout.
bool CanDrawAsGlyphs(const RealizedFont& font, USHORT cp, const unsigned char* bytes, int count) {
  if (!font.raw.isValid()) return false;
  const GlyphTable& table = GlyphsFor(font, cp);
  for (int i = 0; i < count; ++i)
    if (table.missing[bytes[i]]) return false;
  return true;
}

void DrawGlyphRun(QPainter& painter, const RealizedFont& font, USHORT cp, const unsigned char* bytes, int count,
                  QPointF origin) {
  const GlyphTable& table = GlyphsFor(font, cp);
  QList<quint32> glyphs(count);
  QList<QPointF> positions(count);
  for (int i = 0; i < count; ++i) {
    glyphs[i] = table.glyph[bytes[i]];
    positions[i] = QPointF(origin.x() + double(i) * font.cell, origin.y());
  }
  QGlyphRun run;
  run.setRawFont(font.raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  painter.drawGlyphRun(QPointF(0, 0), run);
}

LONG DrawString(HPS hps, LONG count, const char* bytes) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || count < 0 || (count > 0 && bytes == nullptr)) return GPI_ERROR;
  if (count == 0) return GPI_OK;
  if (ps->target == nullptr) return GPI_ERROR;
  const RealizedFont* font = GpiCurrentFont(*ps);
  if (font == nullptr) return GPI_ERROR;

  const auto* data = reinterpret_cast<const unsigned char*>(bytes);
  const int n = static_cast<int>(count);
  const bool asGlyphs = CanDrawAsGlyphs(*font, ps->codePage, data, n);
  QString text;
  double width;
  if (asGlyphs) {
    width = double(n) * font->cell;
  } else {
    text = CpDecode(ps->codePage, bytes, n);
    width = font->fm.horizontalAdvance(text);
  }
  // With the foreground mix "leave alone" and no background, text only moves the position on: the
  // width of a run is measured exactly as drawing it would.
  const bool draws = ps->mix != FM_LEAVEALONE || ps->backMix == BM_OVERPAINT;
  if (!ps->clip.isEmpty() && draws) {
    QPainter painter(ps->target);
    painter.setClipRegion(ps->clip);
    const double baseline = FlipY(*ps->target, ps->y);
    if (ps->backMix == BM_OVERPAINT)
      painter.fillRect(QRectF(ps->x, baseline - font->ascent, width, font->ascent + font->descent),
                       PsBackColorFromIndex(ps->backColor));
    painter.setPen(PsColorFromIndex(ps->color));
    if (ps->mix == FM_LEAVEALONE) {
    } else if (asGlyphs) {
      DrawGlyphRun(painter, *font, ps->codePage, data, n, QPointF(ps->x, baseline));
    } else {
      painter.setFont(font->font);
      painter.drawText(QPointF(ps->x, baseline), text);
    }
  }
  ps->x += width;
  return GPI_OK;
}

}  // namespace

BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || rect == nullptr || ps->target == nullptr) return FALSE;
  const QColor fill = PsBackColorFromIndex(color);
  if (!fill.isValid()) return FALSE;
  if (rect->xRight <= rect->xLeft || rect->yTop <= rect->yBottom || ps->clip.isEmpty()) return TRUE;
  QPainter painter(ps->target);
  painter.setClipRegion(ps->clip);
  const double top = FlipY(*ps->target, rect->yTop);
  painter.fillRect(QRectF(rect->xLeft, top, double(rect->xRight) - rect->xLeft, double(rect->yTop) - rect->yBottom),
                   fill);
  return TRUE;
}

LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG count, const char* bytes) {
  if (point == nullptr || count < 0 || !GpiMove(hps, point)) return GPI_ERROR;
  return DrawString(hps, count, bytes);
}

LONG GpiCharString(HPS hps, LONG count, const char* bytes) { return DrawString(hps, count, bytes); }
