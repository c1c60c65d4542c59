// The main window's client: its window procedure and the operations other folders call.
#pragma once

#include <platform.h>

#include <functional>
#include <string>

inline constexpr ULONG UM_SEARCHDONE = WM_USER + 1;
inline constexpr ULONG UM_OPENFILE = WM_USER + 10;  // mp1: a NUL-terminated full file name
inline constexpr ULONG UM_OPENDIR = WM_USER + 11;   // mp1: a NUL-terminated directory name
inline constexpr ULONG UM_FONTCHANGED = WM_USER + 12;

inline constexpr ULONG ID_LOADTIMER = 1;
inline constexpr ULONG LOAD_TIMER_MS = 1000;
// While a stream comes in, the load timer also shows what arrived: often enough to look immediate.
inline constexpr ULONG STREAM_TIMER_MS = 100;
inline constexpr ULONG LINES_BEYOND_TOP = 50;  // lines read at once beyond the first row shown

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The ways of obtaining the next file to show; each runs the same open sequence.
enum class Opener { Open, Pick, Previous, File, Directory };

// Opens `fileName` as the document, reading the lines up to `requestedTop` + 50 (50 for -1) at
// once; on success resets the position to the top left and clears the hit. TRUE when opened; when
// not, the store's return code goes to *error (when given).
BOOL OpenFileAndResetView(const char* fileName, LONG requestedTop, APIRET* error = nullptr);
// Opens the stream `fd` (taken over) as the document, reading only what has arrived, and resets the
// view as above. A stream is no file: the file name stays empty, so it never enters the history.
BOOL OpenStreamAndResetView(int fd, APIRET* error = nullptr);
// "cannot open 'NAME': REASON", the reason in words found by looking at the name again.
std::string OpenFailureLine(const char* name, APIRET rc);
// Tells the user that `name` could not be opened: a message box owned by `owner`, and the same line
// on standard error when the name came from the command line.
void ReportOpenFailure(HWND owner, const char* name, APIRET rc, BOOL onCommandLine);
// The same for any failure `line` (lower case, as on standard error; the box starts it upper case).
void ReportFailureLine(HWND owner, std::string line, BOOL onCommandLine);
// The open sequence. `name` is the file (File) or the directory (Directory); unused otherwise.
void OpenAndShowFile(HWND hwnd, Opener opener, const char* name = nullptr);

// Sets a scroll bar up for `total` units of `unit` pixels or rows of which `visible` are shown,
// clamps *position into the range and returns the range's upper end in *maximum.
void SetScrollBar(HWND hwndScroll, ULONG total, LONG unit, LONG visible, LONG* position, LONG* maximum);
void SyncScrollBars();
// Makes the submenu `submenuId` of `hwndMenu` a conditional cascade whose item runs `defaultId`.
void SetConditionalCascade(HWND hwndMenu, USHORT submenuId, USHORT defaultId);
// MM_SETITEMATTR with submenus included.
void SetMenuItemAttr(HWND hwndMenu, USHORT id, USHORT mask, USHORT value);
// Asks the document for its extent into the view state; keeps the old values when it cannot.
void QueryViewExtent();
void ShowWaitPointer(BOOL wait);

// Runs the window's messages with the wait pointer until `ready` holds: the window repaints, the
// load timer runs, F3 and a close still end the program. FALSE when the program is ending (the quit
// is posted again for the loops around). A wait asked for while one runs returns at once.
BOOL WaitForDocument(HWND hwnd, const std::function<bool()>& ready);
BOOL DocumentWaitRunning();
// Input that the client drops while a wait runs: scrolling, keys, commands other than Exit, opens.
BOOL IgnoredWhileWaiting(ULONG msg, MPARAM mp1);

// Message handlers of other files.
MRESULT OnCreate(HWND hwnd);
MRESULT OnCommand(HWND hwnd, MPARAM mp1, MPARAM mp2);
void OnInitMenu();
void OnButton2Down(HWND hwnd, MPARAM mp1);
void OnPaint(HWND hwnd);
MRESULT OnVScroll(HWND hwnd, MPARAM mp2);
MRESULT OnHScroll(HWND hwnd, MPARAM mp2);
MRESULT OnChar(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
