/*
 * Holds the single display state and derives the visible rows and columns from it.
 */
#include "shell/viewstate.h"

ViewState viewState;

// Truncates, so a 100-pixel client with 16-pixel lines shows 6 rows.
LONG VisibleRows() { return viewState.lineHeight > 0 ? viewState.clientHeight / viewState.lineHeight : 0; }

LONG VisibleColumns() { return viewState.cellWidth > 0 ? viewState.clientWidth / viewState.cellWidth : 0; }
