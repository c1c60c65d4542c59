// A small program on the window system, to look at under a real display: a frame with a menu
// bar and both scroll bars whose client draws code page 437 box drawing and a line of EBCDIC
// (code page 037). The scroll bars, PgUp/PgDn and the arrow keys scroll it the way the viewer
// does: the pixels move and only the uncovered strip is painted. F3 or File > Exit ends it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"

namespace {

// The frame is created with this id, and the menu, accelerator table and icon in kResources are
// all registered under it, so FCF_STANDARD gives the frame all three.
constexpr USHORT kId = 1;
constexpr USHORT CMD_EXIT = 100, CMD_TOP = 101;

// Only CMD_EXIT and CMD_TOP are handled in ClientProc's WM_COMMAND. The separator and the checked
// code-page entry are disabled, and the ids 10, 20 and 21 are not handled anywhere.
const MENUTEMPLATEITEM kMenu[] = {
    {1, 10, MIS_SUBMENU | MIS_TEXT, 0, "~File"},      {2, CMD_EXIT, MIS_TEXT, 0, "E~xit\tF3"},
    {1, 20, MIS_SUBMENU | MIS_TEXT, 0, "~View"},      {2, CMD_TOP, MIS_TEXT, 0, "~Top"},
    {2, 65535, MIS_SEPARATOR, MIA_DISABLED, nullptr}, {2, 21, MIS_TEXT, MIA_CHECKED | MIA_DISABLED, "Code page 437"},
};
// F3 produces the same CMD_EXIT command as File > Exit, whose menu text shows the key after the
// tab.
const ACCEL kAccel[] = {{AF_VIRTUALKEY, VK_F3, CMD_EXIT}};
// A 16 by 16, two-colour XPM image in text form. Its resource size is sizeof minus one, so the
// terminating NUL is not counted.
const char kIcon[] =
    "/* XPM */\nstatic char *icon[] = {\"16 16 2 1\", \". c #000080\", \"# c #FFFF00\",\n"
    "\"................\", \".##############.\", \".#............#.\", \".#.##########.#.\",\n"
    "\".#.#........#.#.\", \".#.#.######.#.#.\", \".#.#.#....#.#.#.\", \".#.#.#.##.#.#.#.\",\n"
    "\".#.#.#.##.#.#.#.\", \".#.#.#....#.#.#.\", \".#.#.######.#.#.\", \".#.#........#.#.\",\n"
    "\".#.##########.#.\", \".#............#.\", \".##############.\", \"................\"};\n";
const RESOURCE kResources[] = {{RT_MENU, kId, kMenu, std::size(kMenu)},
                               {RT_ACCELTABLE, kId, kAccel, std::size(kAccel)},
                               {RT_POINTER, kId, kIcon, sizeof kIcon - 1}};

// rows and ebcdic are parallel: index i of ebcdic says how rows[i] is encoded. topRow is the row
// drawn at the top of the client and stays within 0..maxTopRow. lineHeight starts at 16 until
// WM_CREATE measures the font. clientHeight is set by WM_SIZE.
HAB hab;
std::vector<std::string> rows;  // bytes in code page 437, or 037 where `ebcdic` says so
std::vector<bool> ebcdic;
LONG topRow = 0, maxTopRow = 0, lineHeight = 16, clientHeight = 0;
HWND hwndVert = NULLHANDLE;

// Builds 12 blocks of four rows (48 rows). main calls this before the window exists, so the first
// WM_SIZE already sizes the scroll bar for every row.
void MakeRows() {
  const std::string across(40, '\xCD');
  for (int block = 0; block < 12; ++block) {
    rows.push_back("\xC9" + across + "\xBB");
    char line[64];
    std::snprintf(line, sizeof line,
                  "\xBA Block %2d \xB3 \xB0\xB1\xB2\xDB \x01\x02\x03\x04\x05\x06 \xE1\xE0\xEA             \xBA", block);
    rows.push_back(line);
    rows.push_back("\xC8" + across + "\xBC");
    // "Hello, EBCDIC world!" in code page 037.
    rows.push_back("\xC8\x85\x93\x93\x96\x6B\x40\xC5\xC2\xC3\xC4\xC9\xC3\x40\xA6\x96\x99\x93\x84\x5A");
  }
  // The bottom edge of a box starts with the same byte as the EBCDIC line, so the second byte is
  // what tells them apart.
  for (const std::string& r : rows) ebcdic.push_back(!r.empty() && r[0] == '\xC8' && r[1] == '\x85');
}

// Never less than 1, so paging always moves and a client shorter than one line still counts one
// row. For example, 380 pixels at 16 a line gives 23 rows.
LONG VisibleRows() { return std::max<LONG>(1, clientHeight / lineHeight); }

// Called on every resize. With 48 rows and 23 visible, maxTopRow is 25. If the client grows,
// topRow is pulled back so that the last page stays full. The thumb covers 23 of 48, and the bar
// is disabled when every row fits.
void SyncScrollBar() {
  maxTopRow = std::max<LONG>(0, static_cast<LONG>(rows.size()) - VisibleRows());
  topRow = std::min(topRow, maxTopRow);
  WinSendMsg(hwndVert, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>(topRow)),
             MPFROM2SHORT(0, static_cast<USHORT>(maxTopRow)));
  WinSendMsg(hwndVert, SBM_SETTHUMBSIZE,
             MPFROM2SHORT(static_cast<USHORT>(VisibleRows()), static_cast<USHORT>(rows.size())), MPVOID);
  WinEnableWindow(hwndVert, maxTopRow != 0);
}

// Repaints only the rows that the invalid rectangle touches. y counts up from the bottom, so a
// row's index comes from the distance below the top edge. For a strip from y 0 to 16 in a
// 380-pixel client with 16-pixel lines, first is 364/16 = 22 and last rounds (380+15)/16 up to 24,
// so rows 22 and 23 are drawn.
void Paint(HWND hwnd) {
  RECTL r;
  const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
  WinFillRect(hps, &r, CLR_DARKBLUE);
  GpiSetColor(hps, CLR_YELLOW);
  const LONG first = (clientHeight - r.yTop) / lineHeight;
  const LONG last = (clientHeight - r.yBottom + lineHeight - 1) / lineHeight;
  for (LONG i = std::max<LONG>(0, first); i < last; ++i) {
    const size_t row = static_cast<size_t>(topRow + i);
    if (row >= rows.size()) break;
    // The code page is set per row, so the EBCDIC line and the 437 box rows can come from the same
    // presentation space.
    GpiSetCp(hps, ebcdic[row] ? 37 : 437);
    GpiSetColor(hps, ebcdic[row] ? CLR_CYAN : CLR_YELLOW);
    // The baseline sits a quarter line above the bottom of the i-th line, counted down from the
    // top.
    const POINTL at{8, clientHeight - (i + 1) * lineHeight + lineHeight / 4};
    GpiCharStringAt(hps, &at, static_cast<LONG>(rows[row].size()), rows[row].data());
  }
  WinEndPaint(hps);
}

// delta is clamped so topRow stays in 0..maxTopRow. For example, at topRow 3 a delta of -5 becomes
// -3. topRow changes before the pixels move, so the Paint that follows draws the uncovered strip
// from the new position. WinUpdateWindow paints that strip now rather than when the queue empties.
void ScrollBy(HWND hwnd, LONG delta) {
  delta = std::clamp(delta, -topRow, maxTopRow - topRow);
  if (delta == 0) return;
  topRow += delta;
  WinScrollWindow(hwnd, 0, delta * lineHeight, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
  WinSendMsg(hwndVert, SBM_SETPOS, MPFROMSHORT(static_cast<USHORT>(topRow)), MPVOID);
  WinUpdateWindow(hwnd);
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      const HPS hps = WinGetPS(hwnd);
      FONTMETRICS fm{};
      GpiQueryFontMetrics(hps, sizeof fm, &fm);
      WinReleasePS(hps);
      // Never below 1, because both VisibleRows and Paint divide by it.
      lineHeight = std::max<LONG>(1, fm.lMaxBaselineExt + fm.lExternalLeading);
      const HWND frame = WinQueryWindow(hwnd, QW_PARENT);
      // hwndVert has to be set here, because SyncScrollBar and ScrollBy send to it on every size
      // and scroll.
      hwndVert = WinWindowFromID(frame, FID_VERTSCROLL);
      WinEnableWindow(WinWindowFromID(frame, FID_HORZSCROLL), FALSE);  // every row fits across
      WinSetWindowText(frame, "Window system demonstration");
      return nullptr;
    }
    case WM_SIZE:
      // The new height is in the high word of mp2.
      clientHeight = SHORT2FROMMP(mp2);
      SyncScrollBar();
      return nullptr;
    case WM_PAINT:
      Paint(hwnd);
      return nullptr;
    case WM_VSCROLL: {
      // The scroll command is in the high word of mp2, and for SB_SLIDERTRACK the low word holds
      // the thumb position, which becomes a delta from topRow. Any other command leaves delta at
      // 0, and ScrollBy returns without doing anything.
      const USHORT cmd = SHORT2FROMMP(mp2);
      LONG delta = 0;
      if (cmd == SB_LINEUP) delta = -1;
      if (cmd == SB_LINEDOWN) delta = 1;
      if (cmd == SB_PAGEUP) delta = -VisibleRows();
      if (cmd == SB_PAGEDOWN) delta = VisibleRows();
      if (cmd == SB_SLIDERTRACK) delta = static_cast<LONG>(SHORT1FROMMP(mp2)) - topRow;
      ScrollBy(hwnd, delta);
      return nullptr;
    }
    case WM_CHAR: {
      const USHORT vk = SHORT2FROMMP(mp2);
      // Only the virtual up, down and page keys are passed to the vertical scroll bar. Every other
      // key goes to the default procedure.
      if ((SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && (vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN))
        return WinSendMsg(hwndVert, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND:
      // The close goes through the default procedure, which ends the WinGetMsg loop in main.
      if (SHORT1FROMMP(mp1) == CMD_EXIT) WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      if (SHORT1FROMMP(mp1) == CMD_TOP) ScrollBy(hwnd, -topRow);
      return nullptr;
    case WM_SAVEAPPLICATION:
      std::puts("saving");
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

int main() {
  MakeRows();
  WinRegisterResources(NULLHANDLE, kResources, std::size(kResources));
  hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  // CS_SIZEREDRAW invalidates the whole client on every resize, so a size change repaints
  // everything even though scrolling only paints strips.
  WinRegisterClass(hab, "Demo.Client", ClientProc, CS_SIZEREDRAW | CS_SYNCPAINT | CS_CLIPCHILDREN, 0);
  // flags is passed by address because WinCreateStdWindow reads it and can update it.
  ULONG flags = FCF_STANDARD;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Demo.Client", nullptr, 0, NULLHANDLE, kId, &client);
  WinSetWindowPos(frame, HWND_TOP, 100, 200, 560, 420, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  QMSG q;
  while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &q);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
