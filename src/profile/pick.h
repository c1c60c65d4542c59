// The "Select Previous File" dialog: the history of viewed files as a list to reopen from, delete
// from, or drop files on.
#pragma once

#include <platform.h>

inline constexpr ULONG IDD_PICK = 3000;
inline constexpr USHORT IDC_PICKLIST = 3001;
inline constexpr USHORT IDC_PICKDELETE = 3002;

// The dialog procedure of template IDD_PICK. Its creation parameter points to the view's hex mode
// flag, with which files dropped on the list enter the history. Ends with TRUE when the user chose
// an entry, which is then the first of the history; FALSE otherwise.
MRESULT PickDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Subclasses the dialog's list so that it takes files dropped on it.
MRESULT ListSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Registers the dialog's template.
void RegisterPickDialogs();
