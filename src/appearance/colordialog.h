// The view's colours: the table of named colours, the "Set Colors" dialog and its command.
#pragma once

#include <platform.h>

#include "view/view.h"

inline constexpr ULONG IDD_COLORS = 2000;
inline constexpr USHORT IDC_FOREGROUND = 2001;
inline constexpr USHORT IDC_BACKGROUND = 2002;

struct ColorEntry {
  const char* name;
  LONG color;  // an index of the default logical colour table
};

// Every colour index appears once, so an index names its entry.
inline constexpr ColorEntry ColorTable[19] = {
    {"White", CLR_WHITE},       {"Black", CLR_BLACK},     {"Background", CLR_BACKGROUND}, {"Blue", CLR_BLUE},
    {"Red", CLR_RED},           {"Pink", CLR_PINK},       {"Green", CLR_GREEN},           {"Cyan", CLR_CYAN},
    {"Yellow", CLR_YELLOW},     {"Neutral", CLR_NEUTRAL}, {"Default", CLR_DEFAULT},       {"Darkgray", CLR_DARKGRAY},
    {"Darkblue", CLR_DARKBLUE}, {"Darkred", CLR_DARKRED}, {"Darkpink", CLR_DARKPINK},     {"Darkgreen", CLR_DARKGREEN},
    {"Darkcyan", CLR_DARKCYAN}, {"Brown", CLR_BROWN},     {"Palegray", CLR_PALEGRAY},
};

// Dialog 2000 (creation data: the ViewSettings edited): the foreground and background lists; Set
// writes both colours into the settings.
MRESULT ColrDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The colour command of the window `hwnd` showing with `settings`.
void ChooseViewColors(HWND hwnd, ViewSettings& settings);
// Registers the templates of the colour and tab dialogs.
void RegisterAppearanceDialogs();
