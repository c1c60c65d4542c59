// The highlight of the found row, drawn by every paint while a hit is shown.
#include "search/search.h"
#include "shell/viewstate.h"
#include "view/paint.h"

void PaintSearchHighlight(HPS hps) {
  // hitShown first: while a pass runs it is clear, and foundRow belongs to the search thread.
  if (!viewState.hitShown) return;
  const LONG found = searchResult.foundRow;
  const LONG offset = found - viewState.topRow;
  if (offset < 0 || offset >= viewState.visibleRows) return;
  GpiSetColor(hps, viewState.backColor);
  GpiSetBackColor(hps, viewState.foreColor);
  GpiSetBackMix(hps, BM_OVERPAINT);
  // A band one pixel high along the top edge of the found row's band selects that row alone. It is
  // measured from the client's top, where the rows start: measured from the last whole row's bottom
  // instead, a client that leaves lineHeight - 1 pixels below that row would select the next row too.
  const LONG yTop = viewState.clientHeight - offset * viewState.lineHeight;
  const RECTL band{0, yTop - 1, viewState.clientWidth, yTop};
  FontCell cell{};
  PaintRows(hps, viewState.clientHeight, &band, viewState.fontInUse ? &viewState.fontAttrs : nullptr,
            viewState.pointSize, viewState.codePage, &cell, TRUE);
}
