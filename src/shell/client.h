// The main window's client: its window procedure and the operations other folders call.
#pragma once

#include <platform.h>

#include <string>

#include "shell/viewer.h"
#include "view/view.h"

inline constexpr ULONG ID_LOADTIMER = 1;
inline constexpr ULONG LOAD_TIMER_MS = 1000;
// While a stream comes in, the load timer also shows what arrived: often enough to look immediate.
inline constexpr ULONG STREAM_TIMER_MS = 100;
inline constexpr ULONG LINES_BEYOND_TOP = 50;  // lines read at once beyond the first row shown
// Follow: the watch's message, and the timer that gathers a burst of changes into one look.
inline constexpr ULONG UM_FILECHANGED = WM_USER + 40;
inline constexpr ULONG ID_FOLLOWTIMER = 3;
inline constexpr ULONG FOLLOW_DELAY_MS = 100;

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The ways of obtaining the next file to show; each runs the same open sequence.
enum class Opener { Open, Pick, Previous, File, Directory };

// Opens `fileName` as the document, reading the lines up to `requestedTop` + 50 at once; on success
// resets the position to the top left and clears the hit. TRUE when opened; when not, the store's
// return code goes to *error (when given).
// The first history entry's record setting becomes the view's (before that entry's file is opened),
// when the entry has one.
void TakeHistoryHeadRecords(Viewer& viewer);
BOOL OpenFileAndResetView(Viewer& viewer, const char* fileName, RowNumber requestedTop, APIRET* error = nullptr);
// Opens the stream `fd` (taken over) as the document, reading only what has arrived, and resets the
// view as above. A stream is no file: the file name stays empty, so it never enters the history.
BOOL OpenStreamAndResetView(Viewer& viewer, int fd, APIRET* error = nullptr);
// "cannot open 'NAME': REASON", the reason in words found by looking at the name again.
std::string OpenFailureLine(const char* name, APIRET rc);
// Tells the user that `name` could not be opened: a message box owned by `owner`, and the same line
// on standard error when the name came from the command line.
void ReportOpenFailure(HWND owner, const char* name, APIRET rc, BOOL onCommandLine);
// The same for any failure `line` (lower case, as on standard error; the box starts it upper case).
void ReportFailureLine(HWND owner, std::string line, BOOL onCommandLine);
// The frame's title for what is shown (the file, standard input or nothing), and the load timer
// started for a file or a stream.
void ShowDocument(HWND hwnd, HWND frame);
// The open sequence. `name` is the file (File) or the directory (Directory); unused otherwise.
void OpenAndShowFile(HWND hwnd, Opener opener, const char* name = nullptr);
// Reads the file shown again, from its name, at the same place (the last page when the file has
// become shorter than that); not a new file, so the history is left alone.
void ReloadFile(HWND hwnd);

// Follow: the command; the watch set up for the file now shown (or dropped); a change the watch
// told of; its timer; and the load timer's news that what was added has been read.
void FollowCommand(HWND hwnd);
void ArmFollow(HWND hwnd);
void OnFileChanged(HWND hwnd, MPARAM mp1);
void OnFollowTimer(HWND hwnd);
void FollowLoaded(HWND hwnd);

// Message handlers of other files.
MRESULT OnCreate(HWND hwnd);
MRESULT OnCommand(HWND hwnd, MPARAM mp1, MPARAM mp2);
void OnInitMenu(HWND hwnd);
void OnButton2Down(HWND hwnd, MPARAM mp1);
