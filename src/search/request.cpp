// The search request and the "Text Search" dialog that fills it in.
#include <cstdio>
#include <string>

#include "resources/resources.h"
#include "search/needle.h"
#include "search/search.h"

SearchRequest searchRequest;
SearchResult searchResult;

namespace {

void ShowRegexError(void*, const char* message) {
  WinMessageBox(HWND_DESKTOP, searchRequest.searchDialog, message, "Regular Expression", 0, MB_OK | MB_ERROR);
}

BOOL Checked(HWND hwnd, USHORT id) { return WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, MPVOID, MPVOID) != nullptr; }

void Check(HWND hwnd, USHORT id, BOOL on) { WinSendDlgItemMsg(hwnd, id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), MPVOID); }

void InitSearchDialog(HWND hwnd) {
  InstallRegexErrorReport();
  searchRequest.searchDialog = hwnd;
  searchRequest.fromTop = FALSE;
  // The drop-down offers the texts searched for before, the last one first.
  for (const std::string& text : SearchHistory())
    WinSendDlgItemMsg(hwnd, IDC_SEARCHTEXT, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
  WinSetDlgItemText(hwnd, IDC_SEARCHTEXT, searchRequest.searchText);
  Check(hwnd, searchRequest.reverse ? IDC_REVERSE : IDC_FORWARD, TRUE);
  Check(hwnd, IDC_FROMTOP, searchRequest.fromTop);
  Check(hwnd, IDC_CASESENSITIVE, searchRequest.caseSensitive);
  Check(hwnd, IDC_USEREGEX, searchRequest.useRegex);
  Check(hwnd, IDC_MATCHBYTES, searchRequest.matchBytes);
  Check(hwnd, IDC_WRAP, searchRequest.wrap);
  Check(hwnd, IDC_HEXBYTES, searchRequest.hexBytes);
  // Bytes across rows are what the hex dump shows; text lines are searched as text.
  WinEnableWindow(WinWindowFromID(hwnd, IDC_HEXBYTES), QueryHexMode());
  CenterDialog(hwnd);
}

// Start: takes the dialog's text and options into the request. The text is taken even when it turns
// out empty or the expression invalid, and the dialog then stays open.
void StartSearch(HWND hwnd) {
  WinQueryDlgItemText(hwnd, IDC_SEARCHTEXT, SEARCH_TEXT_SIZE, searchRequest.searchText);
  if (searchRequest.searchText[0] == '\0') {
    WinMessageBox(HWND_DESKTOP, hwnd, "You must specify a search text.", "Text Search", 0, MB_OK | MB_ERROR);
    return;
  }
  // The place of the checked button in the direction group counts from 1: Forward, then Reverse.
  const USHORT place = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDC_FORWARD, BM_QUERYCHECKINDEX, MPVOID, MPVOID));
  searchRequest.reverse = place == 2 ? TRUE : FALSE;
  searchRequest.fromTop = Checked(hwnd, IDC_FROMTOP);
  searchRequest.caseSensitive = Checked(hwnd, IDC_CASESENSITIVE);
  searchRequest.useRegex = Checked(hwnd, IDC_USEREGEX);
  searchRequest.matchBytes = Checked(hwnd, IDC_MATCHBYTES);
  searchRequest.wrap = Checked(hwnd, IDC_WRAP);
  searchRequest.hexBytes = Checked(hwnd, IDC_HEXBYTES);
  std::string bytes;
  if (searchRequest.hexBytes && QueryHexMode() && !ParseHexBytes(searchRequest.searchText, &bytes)) {
    ReportBadHex(hwnd);
    return;
  }
  bool unseen = false;
  if (searchRequest.hexBytes && QueryHexMode()) {
    // Bytes, nothing to compile or translate.
  } else if (searchRequest.useRegex) {
    RegexFree(searchRequest.compiledRegex);
    // An invalid expression has been reported by the compiler; the user corrects it here.
    searchRequest.compiledRegex = CompileForCodePage(searchRequest.searchText, searchRequest.codePage, QueryHexMode(),
                                                     searchRequest.matchBytes, &unseen);
    searchRequest.compiledFor = RegexFlavour(searchRequest.codePage, QueryHexMode(), searchRequest.matchBytes);
  } else {
    unseen =
        !ShownInCodePage(searchRequest.searchText, searchRequest.codePage, QueryHexMode(), searchRequest.matchBytes);
  }
  if (unseen) ReportUnseen(hwnd, searchRequest.codePage);
  if (unseen ||
      (searchRequest.useRegex && !(searchRequest.hexBytes && QueryHexMode()) && searchRequest.compiledRegex == nullptr))
    return;
  RememberSearchText(searchRequest.searchText);
  WinDismissDlg(hwnd, TRUE);
}

}  // namespace

void ReportUnseen(HWND owner, USHORT codePage) {
  char message[160];
  std::snprintf(message, sizeof message,
                "The text holds a character that code page %u does not have. Check \"Match bytes\" to "
                "look for the typed bytes themselves.",
                codePage == 0 ? 1208u : static_cast<unsigned>(codePage));
  WinMessageBox(HWND_DESKTOP, owner, message, "Text Search", 0, MB_OK | MB_ERROR);
}

void ReportBadHex(HWND owner) {
  WinMessageBox(HWND_DESKTOP, owner, "Hex bytes are pairs of hexadecimal digits, such as 0d 0a, 0d0a or \\x0d\\x0a.",
                "Text Search", 0, MB_OK | MB_ERROR);
}

void InstallRegexErrorReport() {
  static const bool installed = (RegexSetErrorReport(ShowRegexError, nullptr), true);
  (void)installed;
}

MRESULT SrchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      InitSearchDialog(hwnd);
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          StartSearch(hwnd);
          return 0;
        case DID_CANCEL:
          WinDismissDlg(hwnd, FALSE);
          return 0;
        default:
          return WinDefDlgProc(hwnd, msg, mp1, mp2);
      }
    case WM_CLOSE:
      WinDismissDlg(hwnd, FALSE);
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}
