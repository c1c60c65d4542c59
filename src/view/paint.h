// Painting the client: the rows the update rectangle touches, tabs expanded, in the view's font,
// code page and colours, and the search's hit lit.
#pragma once

#include <platform.h>

#include "view/view.h"

inline constexpr USHORT ROW_BUFFER_SIZE = 2048;
inline constexpr LONG DRAW_PIECE = 512;  // characters handed to the graphics per call

// What a paint found out: the font's cell and the widest row it drew (characters, tabs expanded).
struct PaintedRows {
  FontCell cell;
  ULONG widestRow = 0;
};

// Draws rows topRow + (clientHeight - yTop) / rowHeight up to the row below yBottom (and, unless
// exactRange, the row above, whose descenders reach into the range), in the settings' font (or the
// presentation space's own when none is in use), code page and tab width. Rows the loader has not
// reached stay blank: painting never waits.
// With a shown hit that has a marker, each row drawn gets its marks: the hit's text in swapped
// colours, other hits (when the settings ask for them) on the marking colour.
PaintedRows PaintRows(HPS hps, const RowSet& rows, const ViewSettings& settings, const Viewport& viewport,
                      const Extent& extent, const RECTL& update, BOOL exactRange, const Hit* hit = nullptr);
// Draws the hit's row again in swapped colours, when it is shown, on screen and has no marker.
void PaintHit(HPS hps, const View& view);
// The colours of the other hits on screen: text and background.
inline constexpr LONG HIT_MARK_TEXT = CLR_BLACK;
inline constexpr LONG HIT_MARK_BACK = CLR_YELLOW;
// Replaces every TAB of the row by tabWidth blanks, as long as the row stays below 2,048 characters.
void ExpandTabs(char* row, USHORT* length, USHORT tabWidth);
// Where byte `place` of a row of `length` bytes lands once ExpandTabs has widened its TABs.
USHORT ExpandedPlace(const char* row, USHORT length, USHORT place, USHORT tabWidth);
