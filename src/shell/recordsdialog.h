// Options > Records: line ends, fixed-length records (their length asked in the "Fixed Length"
// dialog) or variable records with descriptors; and what the window says of them.
#pragma once

#include <platform.h>

#include "shell/viewer.h"

inline constexpr ULONG IDD_FIXEDLENGTH = 5200;
inline constexpr USHORT IDC_FIXEDLENGTH = 5201;
inline constexpr USHORT IDC_FIXEDLENGTHMESSAGE = 5202;  // why a length was refused

// Dialog 5200 (creation data: the ULONG length edited, FIXED_LENGTH_MIN to FIXED_LENGTH_MAX). A
// length out of range is refused with a beep and the dialog stays.
MRESULT FixedLengthDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void RegisterRecordsDialogs();

// The three commands of Options > Records.
void RecordsCommand(HWND hwnd, USHORT command);
// Checks the item of the record setting and names the fixed length in its item.
void SetRecordsMenuState(const Viewer& viewer, HWND hwndMenu);
// Once per document, when its variable records have ended at a damaged descriptor: a message box.
void ReportRecordDamage(HWND hwnd);
