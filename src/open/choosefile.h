// The file dialog as the viewer uses it, and the rules that turn names into what is opened.
#pragma once

#include <platform.h>

inline constexpr USHORT ID_OPENDIALOG = 7000;  // the file dialog's id, under which its help is found

// Runs the modal file dialog owned by `owner`. It starts from `nameBuffer` when that is not empty,
// else from `startText`, else from "*". TRUE with the chosen full name in nameBuffer (260 bytes);
// FALSE on cancel with nameBuffer untouched.
BOOL ChooseFile(HWND owner, const char* title, const char* startText, char* nameBuffer);
MRESULT TmOpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// TRUE when `path` names an existing directory.
BOOL IsDirectory(const char* path);
// TRUE when the name has a wild card ("*" or "?").
BOOL HasWildCard(const char* name);

// Makes `name` absolute without resolving links ("." and ".." are removed lexically) into `out`
// (CCHMAXPATH bytes). FALSE, with `out` untouched, when the result does not fit.
BOOL MakeAbsoluteName(const char* name, char* out);
// Appends the pattern that lists a directory ("/*", or "*" after a trailing "/"). FALSE, with the
// name untouched, when it would not fit CCHMAXPATH bytes.
BOOL AppendDirectoryPattern(char* name);
// Tells the user that `name` is too long to be opened.
void ShowNameTooLong(HWND owner, const char* name);

enum class StartChoice { Chosen, Cancelled, Refused };
// The first file from a command-line argument: a file name is taken as it is (made absolute); a
// pattern or a directory opens the file dialog, and a directory chosen there opens it again on that
// directory. Chosen: the name is in `filePath`. Refused: the name is too long (the user was told).
StartChoice ResolveStartName(HWND owner, const char* argument, char* filePath);
