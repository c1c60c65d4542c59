// The platform's own window classes and what they offer the rest of the window system. Internal.
#pragma once

#include <vector>

#include "pmwin.h"

// Registered by WinInitialize.
void FrameRegisterClass();
void MenuRegisterClass();
void ScrollBarRegisterClass();

// The accelerator table attached to a frame; nullptr when it has none or is no frame.
const std::vector<ACCEL>* FrameAccelTable(HWND frame);
// Whether the item `id` of `menu` (or of its submenus) is disabled, after the menu's owner has set
// up the submenu holding it with WM_INITMENU as if it opened; false when the menu has no such item.
bool MenuItemDisabledNow(HWND menu, USHORT id);

// Builds a menu window (and its submenu windows) from menu template idMenu of a module.
// NULLHANDLE when there is no such template.
HWND MenuCreateFromResource(HWND parent, HWND owner, HMODULE hmod, ULONG idMenu, ULONG style, USHORT id);

// Posts `lines` line notifications (negative: up or left) from a scroll bar to its owner.
void ScrollBarPostLines(HWND scrollBar, int lines);

struct Window;

// Position of a top-level window (parent HWND_DESKTOP), with its decorations, in desktop coordinates.
BOOL TopLevelQueryPos(const Window& w, SWP* pswp);
BOOL TopLevelSetPos(Window& w, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// Called when a top-level widget is shown, moved or resized: once the desktop has told the
// decorations, the interior is fitted so that the outer size is the one asked for.
void TopLevelFitDecorations(Window& w);

// The frame's 16-bit window words (restore rectangle, minimized position); false for other indexes.
bool FrameQueryWord(const Window& w, LONG index, USHORT* value);
bool FrameSetWord(Window& w, LONG index, USHORT value);
