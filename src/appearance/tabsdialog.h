// The tab width: the "Set Tabs" dialog, whose field takes decimal digits only, and its command.
#pragma once

#include <platform.h>

inline constexpr ULONG IDD_TABS = 6000;
inline constexpr USHORT IDC_TABWIDTH = 6001;

// Dialog 6000: edits viewState.tabWidthEdit.
MRESULT TabsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The tab command of the main window.
void ChooseTabWidth(HWND hwndClient);
