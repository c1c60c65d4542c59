// Help and product information: the requests of the Help menu, the main window's answers to the
// help manager, and the product information dialog.
#pragma once

#include <platform.h>

#include <cstddef>

inline constexpr USHORT ID_HELPTABLE = 1;        // help table resource of the program
inline constexpr USHORT IDD_PRODUCTINFO = 4500;  // the product information dialog
inline constexpr USHORT IDT_PRODUCTNAME = 4501;  // its product name line
inline constexpr USHORT PANEL_KEYSHELP = 30003;  // the keys-help panel

// The texts of the help manager's boxes.
inline constexpr const char* kHelpNotAvailableText = "Sorry, Help not yet available for this section of the program.";
inline constexpr const char* kHelpErrorFormat = "Help Manager Error 0x%08x, please inform Tamrel Software.";
inline constexpr const char* kHelpBoxTitle = "Help Manager";

// Commands 30001 to 30004: sends the help instance the request of that Help menu item. The command
// then goes on to the default window procedure.
void SendHelpRequest(HWND helpInstance, USHORT command);

// Command 9006: the product information dialog, owned by `hwnd`.
void ShowProductInformation(HWND hwnd);

// HM_ERROR at the main window: tells the user in a box owned by `hwnd`; returns 0.
MRESULT OnHelpError(HWND hwnd, ULONG code);

// The text of the error box for `code` (at most `size` bytes with the NUL).
void FormatHelpError(ULONG code, char* buffer, std::size_t size);

MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Registers the product information dialog's template.
void RegisterHelpDialogs();
