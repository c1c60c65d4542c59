// "Go to ...": a line number in text mode, a byte offset (decimal or 0x hex) in hex mode, whose row
// then stands at the top of the view. Bad input is told in the dialog, which stays open for another.
#pragma once

#include <platform.h>

#include <cstdint>
#include <string>

#include "view/view.h"

inline constexpr ULONG IDD_GOTO = 5100;
inline constexpr USHORT IDC_GOTOPROMPT = 5101;
inline constexpr USHORT IDC_GOTOVALUE = 5102;
inline constexpr USHORT IDC_GOTOMESSAGE = 5103;

// What the dialog makes of its input: the row to show, or the message that says why there is none.
struct GotoAnswer {
  BOOL valid = FALSE;
  RowNumber row = 0;
  std::string message;
};

// Reads `text` as a line number (1 to `rows`) or, in hex mode, as a byte offset (0 to `size` - 1),
// blanks around it allowed. `rows` and `size` are what the document holds: in text mode all its
// lines once loading has ended, else a bound that may still grow (the caller waits first).
GotoAnswer ParseGotoInput(const char* text, BOOL hexMode, RowNumber rows, std::uint64_t size);

// The dialog (creation data: the View shown).
MRESULT GotoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void RegisterViewDialogs();

// The command: the dialog, then the row at the top of the window `hwnd`.
void GoToCommand(HWND hwnd, View& view);
