// The "File Information" dialog: where the viewed file lives, its time stamps, sizes and
// attributes, and what kind of program it is. It only displays.
#pragma once

#include <platform.h>

#include <string>

inline constexpr ULONG IDD_FILEINFO = 4000;
inline constexpr USHORT IDC_FI_NAME = 4001;
inline constexpr USHORT IDC_FI_PATH = 4002;
inline constexpr USHORT IDC_FI_CREATION = 4003;
inline constexpr USHORT IDC_FI_LASTWRITE = 4004;
inline constexpr USHORT IDC_FI_LASTACCESS = 4005;
inline constexpr USHORT IDC_FI_SIZE = 4006;
inline constexpr USHORT IDC_FI_ALLOCATED = 4007;
inline constexpr USHORT IDC_FI_EASIZE = 4008;
inline constexpr USHORT IDC_FI_READONLY = 4009;
inline constexpr USHORT IDC_FI_ARCHIVED = 4010;
inline constexpr USHORT IDC_FI_HIDDEN = 4011;
inline constexpr USHORT IDC_FI_SYSTEM = 4012;
inline constexpr USHORT IDC_FI_PM = 4013;
inline constexpr USHORT IDC_FI_WINDOWCOMPAT = 4014;
inline constexpr USHORT IDC_FI_DLL = 4015;
inline constexpr USHORT IDC_FI_DOS = 4016;
inline constexpr USHORT IDC_FI_BOUND = 4017;
inline constexpr USHORT IDC_FI_EXEGROUP = 4018;

inline constexpr ULONG IDS_BADEXEMARK = 19;
inline constexpr ULONG IDS_APPTYPEACCESS = 20;
inline constexpr ULONG IDS_APPTYPEERROR = 21;

// Command 9004: runs the dialog for the file being viewed.
void ShowFileInfo(HWND hwnd, const char* path);
// Registers the dialog's template.
void RegisterFileInfoDialogs();

// The dialog procedure; mp2 of WM_INITDLG is the file's path.
MRESULT FileInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Fills every field of the dialog for `path`; warnings it shows are owned by the dialog.
void FillFileInfo(HWND hwndDlg, const char* path);

// The size of the file's extended attributes to show: 0 when it has none or cannot be searched.
ULONG QueryEaSize(const char* path);

// Splits a full name at its last "/": the name after it and the directory before it, the root
// directory being "/".
void SplitFullName(const std::string& fullName, std::string& name, std::string& directory);
