// Painting the client: the rows the update rectangle touches, tabs expanded, in the view's font,
// code page and colours.
#pragma once

#include <platform.h>

inline constexpr USHORT ROW_BUFFER_SIZE = 2048;
inline constexpr LONG DRAW_PIECE = 512;  // characters handed to the graphics per call

struct FontCell {
  SHORT aveCharWidth;
  SHORT rowHeight;
  SHORT emIncrement;
  SHORT maxCharInc;
};

// Draws rows topRow + (clientHeight - yTop) / rowHeight up to the row below yBottom (and, unless
// exactRange, the row above, whose descenders reach into the range). `font` may be null for the
// presentation space's default font. Waits, with the clock pointer, for rows still loading.
BOOL PaintRows(HPS hps, LONG clientHeight, const RECTL* update, const FATTRS* font, USHORT pointSize, USHORT codePage,
               FontCell* cell, BOOL exactRange);
// Replaces every TAB of the row by tabWidth blanks, as long as the row stays below 2,048 characters.
void ExpandTabs(char* row, USHORT* length);
