// The tab width: the "Set Tabs" dialog, whose field takes decimal digits only, and its command.
#pragma once

#include <platform.h>

#include "view/view.h"

inline constexpr ULONG IDD_TABS = 6000;
inline constexpr USHORT IDC_TABWIDTH = 6001;

// Dialog 6000 (creation data: the USHORT width edited).
MRESULT TabsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The tab command of the window `hwnd` showing with `settings`.
void ChooseTabWidth(HWND hwnd, ViewSettings& settings);
