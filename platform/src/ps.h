// The window system's side of presentation spaces: how a paint or a window's drawing gets an HPS on
// a backing store, and gives it back. Internal to the platform.
#pragma once

#include <QImage>
#include <QRegion>

#include "pmbase.h"

// A presentation space drawing into `target`, clipped to `clip`. Both the target and the clip are in
// Qt's top-left coordinates; the presentation space's bottom-left origin lies at the target's height.
// An empty clip draws nothing. `hwnd` is the window it belongs to (may be NULLHANDLE). The target
// must outlive the presentation space, or be detached first with PsDetachImage. Returns NULLHANDLE
// for a null target.
HPS PsCreateForImage(QImage* target, const QRegion& clip, HWND hwnd);

// Releases a presentation space; an unknown handle is ignored.
void PsDestroy(HPS hps);

// The window a presentation space belongs to, NULLHANDLE for an unknown handle.
HWND PsQueryWindow(HPS hps);

// Every presentation space still drawing into `target` stops drawing (its drawing calls then fail)
// but keeps its attributes. The window system calls this before it frees or reallocates a backing
// store that a presentation space may still be using, e.g. when a window is resized or destroyed.
void PsDetachImage(const QImage* target);
