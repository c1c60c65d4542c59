// A sample program that shows one dialog of each kind on a real desktop, for screenshots:
//   dlgdemo search|colors|about|info|msgbox|file|font [start text]
// It opens a main window and runs the chosen dialog over it; closing the dialog ends the program.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform.h"

namespace {

constexpr ULONG kShown = WS_VISIBLE;
constexpr ULONG kTitled = FCF_TITLEBAR | FCF_SYSMENU;
constexpr USHORT kNoId = 0xFFFF;
// Raises the entry field's text limit to 1023 characters. The entry field item below points at
// this through its last field.
constexpr ENTRYFDATA kSearchLimit{sizeof(ENTRYFDATA), 1023, 0, 0};

// The search dialog of the viewer, its text limit raised so that a long search text fits.
const DLGTEMPLATEITEM kSearch[] = {
    {WC_FRAME, "Text Search", FS_DLGBORDER, kTitled, 0, 0, 266, 101, 5000, nullptr},
    {WC_STATIC, "Search for:", SS_TEXT | DT_LEFT | kShown, 0, 8, 88, 72, 8, kNoId, nullptr},
    {WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | kShown, 0, 10, 77, 239, 8, 5001, &kSearchLimit},
    {WC_STATIC, "Flags", SS_GROUPBOX | kShown, 0, 8, 27, 108, 43, kNoId, nullptr},
    {WC_BUTTON, "Search from ~top", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | kShown, 0, 14, 50, 98, 10, 5002, nullptr},
    {WC_BUTTON, "~Case sensitive", BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 14, 40, 98, 10, 5003, nullptr},
    {WC_BUTTON, "Re~gular expression", BS_AUTOCHECKBOX | WS_TABSTOP | kShown, 0, 14, 30, 98, 10, 5004, nullptr},
    {WC_STATIC, "Direction", SS_GROUPBOX | kShown, 0, 142, 27, 108, 43, kNoId, nullptr},
    {WC_BUTTON, "~Forward", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | kShown, 0, 162, 48, 82, 10, 5005, nullptr},
    {WC_BUTTON, "~Reverse", BS_AUTORADIOBUTTON | kShown, 0, 162, 38, 82, 10, 5006, nullptr},
    {WC_BUTTON, "Start", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | kShown, 0, 57, 5, 44, 14, DID_OK,
     nullptr},
    {WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | kShown, 0, 150, 5, 44, 14, DID_CANCEL, nullptr},
};

// The Set Colors dialog: two list boxes, filled at WM_INITDLG, and Set and Cancel buttons.
const DLGTEMPLATEITEM kColors[] = {
    {WC_FRAME, "Set Colors", FS_DLGBORDER, kTitled, 0, 0, 250, 114, 2000, nullptr},
    {WC_STATIC, "Foreground", SS_TEXT | DT_LEFT | kShown, 0, 17, 103, 94, 8, kNoId, nullptr},
    {WC_LISTBOX, "", LS_HORZSCROLL | WS_TABSTOP | WS_GROUP | kShown, 0, 17, 41, 96, 60, 2001, nullptr},
    {WC_STATIC, "Background", SS_TEXT | DT_LEFT | kShown, 0, 139, 103, 94, 8, kNoId, nullptr},
    {WC_LISTBOX, "", LS_HORZSCROLL | WS_TABSTOP | WS_GROUP | kShown, 0, 139, 41, 96, 60, 2002, nullptr},
    {WC_BUTTON, "Set", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | kShown, 0, 41, 11, 48, 13, DID_OK, nullptr},
    {WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | kShown, 0, 150, 11, 48, 13, DID_CANCEL, nullptr},
};

constexpr ULONG kCentred = SS_TEXT | DT_CENTER | DT_VCENTER | kShown;
// The About dialog's frame item has no title bar or system menu flags, so it shows as a bare
// bordered box.
const DLGTEMPLATEITEM kAbout[] = {
    {WC_FRAME, "", FS_DLGBORDER, 0, 0, 0, 221, 134, 4500, nullptr},
    {WC_STATIC, "A read-only file viewer", kCentred, 0, 4, 120, 212, 8, 4501, nullptr},
    {WC_STATIC, "", SS_ICON | kShown, 0, 100, 98, 22, 21, kNoId, nullptr},
    {WC_STATIC, "Shows one file at a time,", kCentred, 0, 4, 85, 212, 8, kNoId, nullptr},
    {WC_STATIC, "as text or as a hex dump,", kCentred, 0, 4, 76, 212, 8, kNoId, nullptr},
    {WC_STATIC, "in the font, colours and code page", kCentred, 0, 4, 65, 212, 8, kNoId, nullptr},
    {WC_STATIC, "of your choice.", kCentred, 0, 4, 56, 212, 8, kNoId, nullptr},
    {WC_STATIC, "", kCentred, 0, 4, 47, 212, 8, kNoId, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | kShown, 0, 92, 27, 38, 13, DID_OK, nullptr},
    {WC_STATIC, "Regular expressions by PCRE2", kCentred, 0, 4, 12, 212, 8, kNoId, nullptr},
    {WC_STATIC, "", kCentred, 0, 4, 3, 212, 8, kNoId, nullptr},
};

constexpr ULONG kLabel = SS_TEXT | DT_RIGHT | kShown;
constexpr ULONG kValue = SS_TEXT | DT_LEFT | kShown;
constexpr ULONG kBox = BS_CHECKBOX | BS_NOPOINTERFOCUS | kShown;
// The file information dialog shows fixed sample values; only the name, path and check marks are
// filled in at WM_INITDLG.
const DLGTEMPLATEITEM kInfo[] = {
    {WC_FRAME, "File Information", FS_DLGBORDER, kTitled, 0, 0, 398, 156, 4000, nullptr},
    {WC_STATIC, "Name:", kLabel, 0, 8, 139, 32, 8, kNoId, nullptr},
    {WC_STATIC, "Path:", kLabel, 0, 8, 129, 32, 8, kNoId, nullptr},
    {WC_STATIC, "fname", kValue, 0, 48, 139, 340, 8, 4001, nullptr},
    {WC_STATIC, "fpath", kValue, 0, 48, 129, 340, 8, 4002, nullptr},
    {WC_STATIC, "File Dates", SS_GROUPBOX | kShown, 0, 8, 74, 182, 49, kNoId, nullptr},
    {WC_STATIC, "Creation:", kLabel, 0, 17, 103, 56, 8, kNoId, nullptr},
    {WC_STATIC, "Modification:", kLabel, 0, 17, 93, 56, 8, kNoId, nullptr},
    {WC_STATIC, "Access:", kLabel, 0, 17, 83, 56, 8, kNoId, nullptr},
    {WC_STATIC, "12.12.2026 16:31:17", kValue, 0, 83, 103, 96, 8, 4003, nullptr},
    {WC_STATIC, "12.12.2026 16:31:17", kValue, 0, 83, 93, 96, 8, 4004, nullptr},
    {WC_STATIC, "12.12.2026 16:49:02", kValue, 0, 83, 83, 96, 8, 4005, nullptr},
    {WC_STATIC, "File Sizes", SS_GROUPBOX | kShown, 0, 205, 74, 182, 49, kNoId, nullptr},
    {WC_STATIC, "File:", kLabel, 0, 214, 103, 56, 8, kNoId, nullptr},
    {WC_STATIC, "Allocated:", kLabel, 0, 214, 93, 56, 8, kNoId, nullptr},
    {WC_STATIC, "EAs:", kLabel, 0, 214, 83, 56, 8, kNoId, nullptr},
    {WC_STATIC, "13280 bytes", kValue, 0, 280, 103, 97, 8, 4006, nullptr},
    {WC_STATIC, "16384 bytes", kValue, 0, 280, 93, 97, 8, 4007, nullptr},
    {WC_STATIC, "0 bytes", kValue, 0, 280, 83, 97, 8, 4008, nullptr},
    {WC_STATIC, "File Attributes", SS_GROUPBOX | kShown, 0, 9, 26, 182, 43, kNoId, nullptr},
    {WC_BUTTON, "Read Only", kBox, 0, 22, 47, 59, 10, 4009, nullptr},
    {WC_BUTTON, "Archive", kBox, 0, 22, 35, 59, 10, 4010, nullptr},
    {WC_BUTTON, "Hidden", kBox, 0, 100, 47, 59, 10, 4011, nullptr},
    {WC_BUTTON, "System", kBox, 0, 100, 35, 59, 10, 4012, nullptr},
    {WC_STATIC, "Exe File Flags", SS_GROUPBOX | kShown, 0, 205, 26, 182, 43, 4018, nullptr},
    {WC_BUTTON, "PM", kBox, 0, 215, 47, 32, 10, 4013, nullptr},
    {WC_BUTTON, "Window Compat", kBox, 0, 262, 47, 91, 10, 4014, nullptr},
    {WC_BUTTON, "DLL", kBox, 0, 215, 35, 32, 10, 4015, nullptr},
    {WC_BUTTON, "DOS", kBox, 0, 262, 35, 32, 10, 4016, nullptr},
    {WC_BUTTON, "Dual Mode", kBox, 0, 310, 35, 63, 10, 4017, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | kShown, 0, 179, 5, 38, 14, DID_OK, nullptr},
};

// Registers each template under the same number as its frame item's id. main passes these numbers
// to WinDlgBox, and DemoDlgProc tells the dialogs apart by the same numbers in QWS_ID.
const RESOURCE kResources[] = {
    {RT_DIALOG, 5000, kSearch, static_cast<ULONG>(std::size(kSearch))},
    {RT_DIALOG, 2000, kColors, static_cast<ULONG>(std::size(kColors))},
    {RT_DIALOG, 4500, kAbout, static_cast<ULONG>(std::size(kAbout))},
    {RT_DIALOG, 4000, kInfo, static_cast<ULONG>(std::size(kInfo))},
};

// Inserted with LIT_SORTASCENDING, so the lists show these names in alphabetical order, not in the
// order of this array.
const char* const kColorNames[] = {"White",    "Black",     "Background", "Blue",    "Red",      "Pink",     "Green",
                                   "Cyan",     "Yellow",    "Neutral",    "Default", "Darkgray", "Darkblue", "Darkred",
                                   "Darkpink", "Darkgreen", "Darkcyan",   "Brown",   "Palegray"};

// Centres a dialog over the client, as the viewer's dialogs do.
void CenterOverOwner(HWND dlg) {
  // The owner is the client window. Its SWP position is relative to its own parent, so only its
  // size is used. Its origin is mapped to desktop coordinates separately.
  SWP owner{}, self{};
  WinQueryWindowPos(WinQueryWindow(dlg, QW_OWNER), &owner);
  WinQueryWindowPos(dlg, &self);
  POINTL origin{0, 0};
  WinMapWindowPoints(WinQueryWindow(dlg, QW_OWNER), HWND_DESKTOP, &origin, 1);
  // The dialog is centred within the owner's area. For example, an owner 800 wide and a dialog 300
  // wide put the dialog 250 to the right of the owner's origin. Only SWP_MOVE is given, so the
  // size stays.
  WinSetWindowPos(dlg, NULLHANDLE, origin.x + (owner.cx - self.cx) / 2, origin.y + (owner.cy - self.cy) / 2, 0, 0,
                  SWP_MOVE);
}

MRESULT DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Only WM_INITDLG is handled, to fill each demo dialog. Every other message goes to the default
  // dialog procedure.
  if (msg != WM_INITDLG) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (WinQueryWindowUShort(hwnd, QWS_ID)) {
    case 5000:
      // A long sample regular expression, which fits because of the raised text limit, with
      // "Regular expression" and "Forward" checked.
      WinSetDlgItemText(hwnd, 5001, "^(ERROR|WARN)\\b.*disk (full|quota)");
      WinSendDlgItemMsg(hwnd, 5004, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      WinSendDlgItemMsg(hwnd, 5005, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      break;
    case 2000:
      for (USHORT list : {2001, 2002}) {
        for (const char* name : kColorNames)
          WinSendDlgItemMsg(hwnd, list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_SORTASCENDING)),
                            MPFROMP(name));
        // Preselects the same colours the font dialog below uses, CLR_PALEGRAY on CLR_BLACK.
        const PCSZ chosen = list == 2001 ? "Palegray" : "Black";
        const MRESULT at =
            WinSendDlgItemMsg(hwnd, list, LM_SEARCHSTRING,
                              MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(chosen));
        // The index returned by LM_SEARCHSTRING is passed on unchanged as the item to select.
        WinSendDlgItemMsg(hwnd, list, LM_SELECTITEM, MPFROMSHORT(SHORT1FROMMR(at)), MPFROMLONG(TRUE));
      }
      break;
    case 4000:
      WinSetDlgItemText(hwnd, 4001, "prompt-dlg.txt");
      WinSetDlgItemText(hwnd, 4002, "/tmp");
      // Greys out the executable flags group box and all of its check boxes.
      for (USHORT id : {4018, 4013, 4014, 4015, 4016, 4017}) WinEnableWindow(WinWindowFromID(hwnd, id), FALSE);
      WinSendDlgItemMsg(hwnd, 4009, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
      CenterOverOwner(hwnd);
      // Returning TRUE from WM_INITDLG tells the dialog manager that focus has already been set,
      // so the focus given to OK is kept.
      return MRFROMLONG(TRUE);
    default:
      break;
  }
  CenterOverOwner(hwnd);
  // In the other dialogs, FALSE lets the dialog manager give focus to the first tab stop.
  return MRFROMLONG(FALSE);
}

// The client only serves as an owner for the dialogs, so every message goes to the default window
// procedure.
MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

}  // namespace

int main(int argc, char** argv) {
  // With no argument, the search dialog is shown. A name that matches none of the branches shows
  // no dialog and prints result 0.
  const std::string what = argc > 1 ? argv[1] : "search";
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  // The resources are registered under module NULLHANDLE, the same module every WinDlgBox call
  // below loads from.
  WinRegisterResources(NULLHANDLE, kResources, static_cast<ULONG>(std::size(kResources)));
  WinRegisterClass(hab, "DlgDemo", ClientProc, CS_SIZEREDRAW, 0);
  ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "DlgDemo", "Dialog demo", 0, NULLHANDLE, 1, &client);
  // Sized and shown before any dialog runs, so that the dialogs have a visible owner to centre
  // over.
  WinSetWindowPos(frame, HWND_TOP, 40, 60, 900, 640, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);

  ULONG result = 0;
  // Each branch runs its dialog's modal loop to the end. The value returned is the id of the
  // button that dismissed it.
  if (what == "search") result = WinDlgBox(HWND_DESKTOP, client, DemoDlgProc, NULLHANDLE, 5000, nullptr);
  if (what == "colors") result = WinDlgBox(HWND_DESKTOP, client, DemoDlgProc, NULLHANDLE, 2000, nullptr);
  if (what == "about") result = WinDlgBox(HWND_DESKTOP, client, DemoDlgProc, NULLHANDLE, 4500, nullptr);
  if (what == "info") result = WinDlgBox(HWND_DESKTOP, client, DemoDlgProc, NULLHANDLE, 4000, nullptr);
  if (what == "msgbox")
    result = WinMessageBox(HWND_DESKTOP, client, "You must specify a search text.", "Text Search", 0, MB_OK | MB_ERROR);
  if (what == "file") {
    FILEDLG fd{};
    fd.cbSize = sizeof fd;
    fd.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_OPEN_DIALOG;
    fd.pszTitle = "Open File";
    // The start may be a file, pattern or directory, given as the second argument. The copy stops
    // one byte short of the buffer, so the zeroed block keeps it terminated.
    std::strncpy(fd.szFullFile, argc > 2 ? argv[2] : "/usr/share/doc/*", sizeof fd.szFullFile - 1);
    WinFileDlg(HWND_DESKTOP, client, &fd);
    result = static_cast<ULONG>(fd.lReturn);
    // Printed even after Cancel, when szFullFile still holds the start string.
    std::printf("%s\n", fd.szFullFile);
  }
  if (what == "font") {
    // The family buffer is 33 bytes, and its size goes into usFamilyBufLen so the dialog knows how
    // much it may write.
    char family[33] = "DejaVu Sans Mono";
    FONTDLG fd{};
    fd.cbSize = sizeof fd;
    fd.pszTitle = "Select Font";
    fd.pszPreview = "AaBbCc 1234";
    fd.pszFamilyname = family;
    fd.usFamilyBufLen = sizeof family;
    fd.fl = FNTS_CENTER | FNTS_HELPBUTTON | FNTS_APPLYBUTTON | FNTS_RESETBUTTON;
    fd.fxPointSize = MAKEFIXED(12, 0);
    fd.clrFore = CLR_PALEGRAY;
    fd.clrBack = CLR_BLACK;
    WinFontDlg(HWND_DESKTOP, client, &fd);
    result = static_cast<ULONG>(fd.lReturn);
    // FIXEDINT keeps only the integer part of the point size, so 10.5 prints as 10.
    std::printf("%s %d\n", fd.fAttrs.szFacename, FIXEDINT(fd.fxPointSize));
  }
  std::printf("result %u\n", result);
  // Destroys the window before the message queue and the queue before the anchor block, the
  // reverse of their creation.
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
