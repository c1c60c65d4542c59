// How the shown document is cut into rows: the code page's line ends and Options > Records.
#pragma once

#include <platform.h>

#include <cstddef>

#include "document.h"
#include "shell/viewer.h"
#include "view/view.h"

// The row format the settings ask for: line ends of the code page, records.
RowFormat RowFormatOf(const ViewSettings& settings);
// Cuts the shown document's rows as the settings now ask, indexing it again in the background when
// they change; the top row stays on the byte it showed (waiting, messages flowing, until the index
// has passed it), the hit is cleared and the window repainted.
void ApplyRowFormat(HWND hwnd);
// After an open: a document that starts with a UTF-16 byte-order mark is shown in UTF-16 of that
// order (indexed again at once); the next one without a mark goes back to the code page chosen
// before.
void FollowByteOrderMark(Viewer& viewer);
// The code page the user chose: the one chosen before a byte-order mark chose the page shown. This,
// not the mark's, is what the profile keeps for the next run.
USHORT ChosenCodePage(const Viewer& viewer);
// What the title adds for UTF-16 (" (UTF-16LE)", with ", byte-order mark" when it was found so)
// and for rows cut into records: " (Fixed length N)", " (Variable records)".
void AppendRowFormatToTitle(const Viewer& viewer, char* title, size_t size);
