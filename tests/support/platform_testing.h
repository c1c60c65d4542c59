// What viewer tests may see of the platform's insides: the pixels a window painted, the modal
// window running, the controls of a box, and input given through the widgets as a person gives
// it. Viewer tests include this instead of reaching into platform/src or Qt themselves.
#pragma once

#include <platform.h>

#include <QImage>
#include <string>
#include <vector>

// Drag and drop delivered without a display, and the help window's state, as the platform's own
// tests use them; the paths are relative so that no viewer test has platform/src on its path.
#include "../../platform/src/drag.h"          // IWYU pragma: export
#include "../../platform/src/help_library.h"  // IWYU pragma: export
#include "../../platform/src/help_manager.h"  // IWYU pragma: export

// Functions of the platform's own, declared here as the platform declares them.
// A copy of the window's backing store, top row first (an empty image for an unknown window).
QImage WindowBackingStore(HWND hwnd);
// The innermost window whose modal loop is running (dialog, message box or standard dialog).
HWND DlgQueryModal();
// Dialog units across, in pixels.
LONG DlgToPixelsX(LONG units);
// Whether the window procedure running now got its message from the queue (posted) rather than by
// a send; for message tables (message_sequence.h).
bool WindowCallIsFromQueue();

// The tests' anchor block: the window system is set up once for the process.
inline HAB hab = NULLHANDLE;

// The rest is the tests' own, made of the platform's insides.

// A presentation space that draws into `image`, clipped to all of it; PsDestroy's counterpart.
HPS CreateImagePS(QImage* image);
void DestroyImagePS(HPS hps);

// The texts of a dialog's static controls in the dialog's order (a message box: its icon's name,
// then the message).
std::vector<std::string> StaticTexts(HWND dialog);
// The frame controls (FCF_*) a dialog was made with; all bits set for a window that is no dialog.
ULONG DialogFrameFlags(HWND dialog);

// A function key (VK_F1 to VK_F12) pressed and released on a window's widget, as the keyboard
// gives it, with Shift held when asked.
void PressFunctionKey(HWND hwnd, USHORT vk, bool shift = false);
// Keys typed into a control's widget, one ASCII character at a time, press and release.
void TypeKeys(HWND control, const char* text);
// Alt with a letter pressed and released on whatever widget has the keyboard focus, as a person's
// keys come: Qt's shortcuts are tried before the widget sees the key.
void PressAltLetter(char letter);
// A left click at (x, y) of a control's widget, in pixels from its top left (y < 0: the middle).
void ClickControl(HWND control, int x, int y = -1);
// A double click on a list box's item, through its widget.
void DoubleClickListItem(HWND listbox, int index);

// What a text control's widget shows now (elided or whole), UTF-8.
std::string ShownText(HWND control);
// The width in pixels of the text the control shows, in its font, and of the room it has.
int ShownTextWidth(HWND control);
int ContentsWidth(HWND control);
// Selects all of an entry field's text and returns what is selected.
std::string SelectAllText(HWND control);

// The family that the system's general font resolves to.
std::string SystemGeneralFontFamily();
