// The search object's making and ending, the request, and the "Text Search" dialog that fills it in.
#include <cstdio>
#include <string>

#include "resources/resources.h"
#include "search/needle.h"
#include "search/search.h"

Search::Search(const RowSet& rows) : rows_(rows) {}

Search::~Search() {
  stopRequested_ = TRUE;
  if (thread_.joinable()) thread_.join();
  StopHitCount();
  RegexFree(request.compiledRegex);
}

namespace {

void ShowRegexError(void* context, const char* message) {
  const Search* search = static_cast<const Search*>(context);
  WinMessageBox(HWND_DESKTOP, search->request.searchDialog, message, "Regular Expression", 0, MB_OK | MB_ERROR);
}

}  // namespace

Regex* Search::CompileRequest(const CodePage& page, BOOL hexMode, bool* unseen) {
  // The report is the library's, one for the process: it is ours only while we compile, so that it
  // never points at a search that is gone.
  RegexSetErrorReport(ShowRegexError, this);
  Regex* regex = CompileForCodePage(request.searchText, page, hexMode, request.matchBytes, unseen);
  RegexSetErrorReport(nullptr, nullptr);
  return regex;
}

namespace {

BOOL Checked(HWND hwnd, USHORT id) { return WinSendDlgItemMsg(hwnd, id, BM_QUERYCHECK, MPVOID, MPVOID) != nullptr; }

void Check(HWND hwnd, USHORT id, BOOL on) { WinSendDlgItemMsg(hwnd, id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), MPVOID); }

void InitSearchDialog(HWND hwnd, Search& search) {
  WinSetWindowPtr(hwnd, QWL_USER, &search);
  SearchRequest& request = search.request;
  request.searchDialog = hwnd;
  request.fromTop = FALSE;
  // The drop-down offers the texts searched for before, the last one first.
  for (const std::string& text : search.History())
    WinSendDlgItemMsg(hwnd, IDC_SEARCHTEXT, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
  WinSetDlgItemText(hwnd, IDC_SEARCHTEXT, request.searchText);
  Check(hwnd, request.reverse ? IDC_REVERSE : IDC_FORWARD, TRUE);
  Check(hwnd, IDC_FROMTOP, request.fromTop);
  Check(hwnd, IDC_CASESENSITIVE, request.caseSensitive);
  Check(hwnd, IDC_USEREGEX, request.useRegex);
  Check(hwnd, IDC_MATCHBYTES, request.matchBytes);
  Check(hwnd, IDC_WRAP, request.wrap);
  Check(hwnd, IDC_HEXBYTES, request.hexBytes);
  // Bytes across rows are what the hex dump shows; text lines are searched as text.
  WinEnableWindow(WinWindowFromID(hwnd, IDC_HEXBYTES), search.Source().QueryHexMode());
  CenterDialog(hwnd);
}

// Start: takes the dialog's text and options into the request. The text is taken even when it turns
// out empty or the expression invalid, and the dialog then stays open.
// The request from the dialog's fields, when it can be searched for; what is wrong with it is told.
bool TakeRequest(HWND hwnd) {
  Search& search = DialogData<Search>(hwnd);
  SearchRequest& request = search.request;
  WinQueryDlgItemText(hwnd, IDC_SEARCHTEXT, SEARCH_TEXT_SIZE, request.searchText);
  if (request.searchText[0] == '\0') {
    WinMessageBox(HWND_DESKTOP, hwnd, "You must specify a search text.", "Text Search", 0, MB_OK | MB_ERROR);
    return false;
  }
  // The place of the checked button in the direction group counts from 1: Forward, then Reverse.
  const USHORT place = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDC_FORWARD, BM_QUERYCHECKINDEX, MPVOID, MPVOID));
  request.reverse = place == 2 ? TRUE : FALSE;
  request.fromTop = Checked(hwnd, IDC_FROMTOP);
  request.caseSensitive = Checked(hwnd, IDC_CASESENSITIVE);
  request.useRegex = Checked(hwnd, IDC_USEREGEX);
  request.matchBytes = Checked(hwnd, IDC_MATCHBYTES);
  request.wrap = Checked(hwnd, IDC_WRAP);
  request.hexBytes = Checked(hwnd, IDC_HEXBYTES);
  const BOOL hexMode = search.Source().QueryHexMode();
  std::string bytes;
  if (request.hexBytes && hexMode && !ParseHexBytes(request.searchText, &bytes)) {
    ReportBadHex(hwnd);
    return false;
  }
  bool unseen = false;
  if (request.hexBytes && hexMode) {
    // Bytes, nothing to compile or translate.
  } else if (request.useRegex) {
    RegexFree(request.compiledRegex);
    // An invalid expression has been reported by the compiler; the user corrects it here.
    request.compiledRegex = search.CompileRequest(*request.codePage, hexMode, &unseen);
    request.compiledFor = RegexFlavour(*request.codePage, hexMode, request.matchBytes);
  } else {
    unseen = !ShownInCodePage(request.searchText, *request.codePage, hexMode, request.matchBytes);
  }
  if (unseen) ReportUnseen(hwnd, *request.codePage);
  if (unseen || (request.useRegex && !(request.hexBytes && hexMode) && request.compiledRegex == nullptr)) return false;
  search.RememberText(request.searchText);
  return true;
}

}  // namespace

void ReportUnseen(HWND owner, const CodePage& page) {
  char message[160];
  std::snprintf(message, sizeof message,
                "The text holds a character that code page %u does not have. Check \"Match bytes\" to "
                "look for the typed bytes themselves.",
                static_cast<unsigned>(page.Number()));
  WinMessageBox(HWND_DESKTOP, owner, message, "Text Search", 0, MB_OK | MB_ERROR);
}

void ReportBadHex(HWND owner) {
  WinMessageBox(HWND_DESKTOP, owner, "Hex bytes are pairs of hexadecimal digits, such as 0d 0a, 0d0a or \\x0d\\x0a.",
                "Text Search", 0, MB_OK | MB_ERROR);
}

MRESULT SrchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      InitSearchDialog(hwnd, *static_cast<Search*>(PVOIDFROMMP(mp2)));
      return MRFROMLONG(FALSE);
    default:
      return EndOnOkOrCancel(hwnd, msg, mp1, mp2, TakeRequest);
  }
}
