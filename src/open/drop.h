// Files dropped on the viewer: the answer to a drag passing over a window, and the drop itself.
#pragma once

#include <platform.h>

// Messages a window that takes files is sent; mp1 is a NUL-terminated full name.
inline constexpr ULONG UM_OPENFILE = WM_USER + 10;
inline constexpr ULONG UM_OPENDIR = WM_USER + 11;

// The DM_DRAGOVER answer for the drag information of the message: DOR_DROP with DO_COPY when
// every item is an existing file (or, on the main window only, when the one item is an existing
// directory), else DOR_NEVERDROP. `toPickList` marks the pick dialog's list as the target.
MRESULT DragOverFiles(PDRAGINFO pdinfo, BOOL toPickList);

// Sends `receiver` UM_OPENFILE for each dropped file and UM_OPENDIR for each directory, one after
// the other, each with the item's full name; tells the source each item is done. Returns 0.
MRESULT DropFiles(HWND receiver, PDRAGINFO pdinfo);
