// Drawing through a presentation space: rectangles and text, on the target image.
#include "codepage.h"
#include "colors.h"
#include "gpi_state.h"

#include <QPainter>

namespace {

// Qt's y of a bottom-left y on the target.
double FlipY(const QImage& target, double y) { return target.deviceIndependentSize().height() - y; }

LONG DrawString(HPS hps, LONG count, const char* bytes) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || count < 0 || (count > 0 && bytes == nullptr)) return GPI_ERROR;
  if (count == 0) return GPI_OK;
  if (ps->target == nullptr) return GPI_ERROR;
  const RealizedFont* font = GpiCurrentFont(*ps);
  if (font == nullptr) return GPI_ERROR;

  const QString text = CpDecode(ps->codePage, bytes, static_cast<int>(count));
  const double width = font->fm.horizontalAdvance(text);
  if (!ps->clip.isEmpty()) {
    QPainter painter(ps->target);
    painter.setClipRegion(ps->clip);
    const double baseline = FlipY(*ps->target, ps->y);
    if (ps->backMix == BM_OVERPAINT)
      painter.fillRect(QRectF(ps->x, baseline - font->ascent, width, font->ascent + font->descent),
                       PsBackColorFromIndex(ps->backColor));
    painter.setFont(font->font);
    painter.setPen(PsColorFromIndex(ps->color));
    painter.drawText(QPointF(ps->x, baseline), text);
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
