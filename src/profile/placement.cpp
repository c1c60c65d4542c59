// The main frame's placement between runs.
#include "records.h"

namespace {

constexpr ULONG STATE_MASK = SWP_MINIMIZE | SWP_MAXIMIZE;

// A rectangle of no width or height would bring back a window nobody can see or grab.
bool Usable(const WindowRecord& r) { return r.cx > 0 && r.cy > 0 && PlacementFitsScreen(r); }

}  // namespace

bool PlacementFitsScreen(const WindowRecord& record) {
  return PlacementFitsScreen(record, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                             WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN),
                             WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
}

std::optional<WindowRecord> QueryWindowPlacement(HWND frame) {
  SWP swp{};
  if (!WinQueryWindowPos(frame, &swp)) return std::nullopt;
  WindowRecord r;
  r.fl = swp.fl & STATE_MASK;
  r.yMinimize = WinQueryWindowUShort(frame, QWS_YMINIMIZE);
  r.xMinimize = WinQueryWindowUShort(frame, QWS_XMINIMIZE);
  if (r.fl != 0) {
    // The restore rectangle is kept in 16-bit words; a negative coordinate is stored as 65,536 plus
    // its value, which the fit test then refuses.
    r.cy = WinQueryWindowUShort(frame, QWS_CYRESTORE);
    r.cx = WinQueryWindowUShort(frame, QWS_CXRESTORE);
    r.y = WinQueryWindowUShort(frame, QWS_YRESTORE);
    r.x = WinQueryWindowUShort(frame, QWS_XRESTORE);
  } else {
    r.cy = swp.cy;
    r.cx = swp.cx;
    r.y = swp.y;
    r.x = swp.x;
  }
  return r;
}

void SaveWindowPlacement(HWND frame) {
  if (std::optional<WindowRecord> r = QueryWindowPlacement(frame)) WriteWindowRecord(*r);
}

bool RestoreWindowPlacement(HWND frame) {
  std::optional<WindowRecord> stored = ReadWindowRecord();
  if (!stored) {
    WinShowWindow(frame, TRUE);
    return false;
  }
  const WindowRecord& r = *stored;
  WinSetWindowUShort(frame, QWS_YMINIMIZE, static_cast<USHORT>(r.yMinimize));
  WinSetWindowUShort(frame, QWS_XMINIMIZE, static_cast<USHORT>(r.xMinimize));
  const bool fits = Usable(r);
  // Only the state bits are honoured: a damaged record must not hide the frame or reorder others.
  const ULONG state = r.fl & STATE_MASK;
  if (state != 0) {
    if (fits) {
      WinSetWindowUShort(frame, QWS_CYRESTORE, static_cast<USHORT>(r.cy));
      WinSetWindowUShort(frame, QWS_CXRESTORE, static_cast<USHORT>(r.cx));
      WinSetWindowUShort(frame, QWS_YRESTORE, static_cast<USHORT>(r.y));
      WinSetWindowUShort(frame, QWS_XRESTORE, static_cast<USHORT>(r.x));
    }
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, state | SWP_SHOW | SWP_ACTIVATE);
  } else if (fits) {
    WinSetWindowPos(frame, HWND_TOP, r.x, r.y, r.cx, r.cy, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  } else {
    WinShowWindow(frame, TRUE);
  }
  return true;
}
