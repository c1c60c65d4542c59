/*
 * Builds the Fixed Length dialog from a template in code, registers it, and runs the Options >
 * Records commands that set the record format and then cut the rows again. FixedLengthDlgProc
 * keeps the ULONG passed at creation as its dialog data, shows it when it starts, strips the field
 * down to digits as it is typed, and stores a new length only through TakeLength. The menu state
 * and the damage warning read the same viewer settings that the commands change.
 */
#include "shell/recordsdialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "document.h"
#include "resources/resources.h"
#include "shell/rowformat.h"
#include "shell/viewer.h"

namespace {

constexpr USHORT kNoId = 0xFFFF;
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kDefaultButton = BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The first item is the dialog frame and the rest are its controls; the message label starts empty
// and gets text only when a length is refused.
const DLGTEMPLATEITEM kFixedLengthDialog[] = {
    {WC_FRAME, "Fixed Length", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 183, 61, IDD_FIXEDLENGTH, nullptr},
    {WC_STATIC, "Record length:", kLabel, 0, 8, 44, 65, 8, kNoId, nullptr},
    {WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 77, 44, 91, 8, IDC_FIXEDLENGTH, nullptr},
    {WC_STATIC, "", kLabel, 0, 8, 28, 167, 8, IDC_FIXEDLENGTHMESSAGE, nullptr},
    {WC_BUTTON, "OK", kDefaultButton, 0, 28, 8, 38, 13, DID_OK, nullptr},
    {WC_BUTTON, "Cancel", kButton, 0, 106, 8, 38, 13, DID_CANCEL, nullptr},
};

const RESOURCE kRecordsDialogs[] = {
    {RT_DIALOG, IDD_FIXEDLENGTH, kFixedLengthDialog, static_cast<ULONG>(std::size(kFixedLengthDialog))},
};

constexpr LONG FIELD_BUFFER_SIZE = 32;

static_assert(FIXED_LENGTH_MIN == 1 && FIXED_LENGTH_MAX == 32760, "the refusal below names the range");
constexpr const char* kOutOfRange = "A record is 1 to 32,760 bytes long.";

// The length typed, when it is one a record can have; any other is refused with a beep, and the
// dialog says why, since a beep alone leaves the user guessing.
bool TakeLength(HWND hwnd) {
  char text[FIELD_BUFFER_SIZE] = {};
  WinQueryDlgItemText(hwnd, IDC_FIXEDLENGTH, FIELD_BUFFER_SIZE, text);
  // The field holds digits only, and 32,760 has five of them, so the length test turns away longer
  // input before its value counts; "0" fails the minimum, "40000" fails the maximum and "80" is
  // taken.
  const ULONG length = static_cast<ULONG>(std::strtoul(text, nullptr, 10));
  if (text[0] == '\0' || std::strlen(text) > 5 || length < FIXED_LENGTH_MIN || length > FIXED_LENGTH_MAX) {
    WinSetDlgItemText(hwnd, IDC_FIXEDLENGTHMESSAGE, kOutOfRange);
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDC_FIXEDLENGTH));
    return false;
  }
  // The length is stored only when it is accepted, so a refused entry leaves the dialog data as it
  // was.
  DialogData<ULONG>(hwnd) = length;
  return true;
}

}  // namespace

MRESULT FixedLengthDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      // mp2 is the creation data, the length given to WinDlgBox; it must be kept before DialogData
      // is read on the lines below.
      KeepDialogData(hwnd, mp2);
      char text[FIELD_BUFFER_SIZE];
      std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(DialogData<ULONG>(hwnd)));
      WinSetDlgItemText(hwnd, IDC_FIXEDLENGTH, text);
      CenterDialog(hwnd);
      return 0;
    }
    case WM_CONTROL:
      // Only change notifications from the length field are filtered; every other control message
      // goes to the default procedure.
      if (SHORT1FROMMP(mp1) != IDC_FIXEDLENGTH || SHORT2FROMMP(mp1) != EN_CHANGE)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      KeepDigitsOnly(hwnd, IDC_FIXEDLENGTH);
      return 0;
    default:
      return EndOnOkOrCancel(hwnd, msg, mp1, mp2, TakeLength);
  }
}

void RegisterRecordsDialogs() {
  WinRegisterResources(NULLHANDLE, kRecordsDialogs, static_cast<ULONG>(std::size(kRecordsDialogs)));
}

void RecordsCommand(HWND hwnd, USHORT command) {
  Viewer& viewer = *ViewerOf(hwnd);
  ViewSettings& settings = viewer.settings;
  switch (command) {
    case IDM_RECORDS_FIXED: {
      // The dialog starts from the current length; on Cancel or failure the settings stay
      // unchanged and no new row format is applied.
      ULONG length = settings.fixedLength;
      // A dialog that could not be made answers DID_ERROR, which must not count as OK.
      if (WinDlgBox(HWND_DESKTOP, hwnd, FixedLengthDlgProc, NULLHANDLE, IDD_FIXEDLENGTH, &length) != TRUE) return;
      settings.fixedLength = length;
      settings.records = RECORDS_FIXED;
      break;
    }
    case IDM_RECORDS_VARIABLE:
      settings.records = RECORDS_VARIABLE;
      break;
    // Any other command, line ends among them, selects line ends.
    default:
      settings.records = RECORDS_LINE_ENDS;
      break;
  }
  // ApplyRowFormat returns at once when the format is unchanged, so choosing the checked item
  // again causes no new indexing.
  ApplyRowFormat(hwnd);
}

void SetRecordsMenuState(const Viewer& viewer, HWND hwndMenu) {
  const USHORT records = viewer.settings.records;
  SetMenuItemAttr(hwndMenu, IDM_RECORDS_LINEENDS, MIA_CHECKED, records == RECORDS_LINE_ENDS ? MIA_CHECKED : 0);
  SetMenuItemAttr(hwndMenu, IDM_RECORDS_FIXED, MIA_CHECKED, records == RECORDS_FIXED ? MIA_CHECKED : 0);
  SetMenuItemAttr(hwndMenu, IDM_RECORDS_VARIABLE, MIA_CHECKED, records == RECORDS_VARIABLE ? MIA_CHECKED : 0);
  char text[64];
  // With fixed records the item reads, for example, "~Fixed length 80 ...".
  if (records == RECORDS_FIXED)
    std::snprintf(text, sizeof text, "~Fixed length %lu ...", static_cast<unsigned long>(viewer.settings.fixedLength));
  else
    std::snprintf(text, sizeof text, "~Fixed length ...");
  WinSendMsg(hwndMenu, MM_SETITEMTEXT, MPFROMSHORT(IDM_RECORDS_FIXED), MPFROMP(text));
}

void ReportRecordDamage(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  // Opening a file and ApplyRowFormat both clear damageReported, so the box appears at most once
  // for each document and format.
  if (viewer.shown.damageReported || viewer.settings.records != RECORDS_VARIABLE) return;
  const ByteOffset damage = viewer.document.QueryRecordDamage();
  if (damage == NO_RECORD_DAMAGE) return;
  // Before the box: the load timer goes on ticking in its modal loop.
  viewer.shown.damageReported = TRUE;
  char text[256];
  // The damage value is the byte offset at which the variable records stopped.
  std::snprintf(text, sizeof text, recordDamageFormat, static_cast<unsigned long long>(damage));
  WinMessageBox(HWND_DESKTOP, hwnd, text, productTitle, 0, MB_OK | MB_WARNING);
}
