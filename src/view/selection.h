// Selecting what the view shows (press and drag, Shift+click, a double click for a word, a triple
// click for a line, Shift with the navigation keys), drawing it in the desktop's highlight colours,
// and copying it as text: the characters as shown, in UTF-8, or in hex mode the bytes' hex digits or
// their characters, whichever column the selection began in.
#pragma once

#include <platform.h>

#include <string>

#include "view/view.h"

// What one copy takes at most: beyond it a copy is refused, so that the window never stops for long.
inline constexpr ULONG COPY_LIMIT = 16u << 20;

// The columns [*from, *to) of `row` that the selection covers, where `rowText` is the row as shown
// (`length` characters), and whether its line end is selected too. FALSE when none of the row is.
BOOL SelectedSpan(const View& view, RowNumber row, const char* rowText, ULONG length, ULONG* from, ULONG* to,
                  BOOL* lineEnd);

// The selection as text (empty for an empty selection); FALSE, with `text` empty, when it would
// exceed `limit` bytes.
BOOL SelectedText(const View& view, std::string* text, ULONG limit = COPY_LIMIT);

// Draws the selected parts of the rows on screen over what PaintRows drew.
void PaintSelection(HPS hps, const View& view);

// The client's first button and the pointer's moves while it is down.
MRESULT OnButton1(HWND hwnd, View& view, ULONG msg, MPARAM mp1, MPARAM mp2);
// Shift with an arrow, PgUp, PgDn, Home or End moves the caret; TRUE when the key was taken.
BOOL OnSelectionKey(HWND hwnd, View& view, USHORT flags, USHORT key);
// Forgets the selection (a new document, another mode).
void ClearSelection(View& view);

// The Edit commands: the whole document selected; the selection to the clipboard (and the desktop's
// selection), or a message when it is too large.
void SelectAllCommand(HWND hwnd, View& view);
void CopyCommand(HWND hwnd, View& view);
