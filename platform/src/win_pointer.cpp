// System pointers and alarms.
#include <QApplication>
#include <QCursor>

#include "window_queue.h"

namespace {

// System pointer handles are fixed numbers above this base, one per SPTR_* value.
constexpr ULONG kSysPointerBase = 0x7000;

bool ShapeOf(LONG iptr, Qt::CursorShape* shape) {
  switch (iptr) {
    case SPTR_ARROW:
      *shape = Qt::ArrowCursor;
      return true;
    case SPTR_TEXT:
      *shape = Qt::IBeamCursor;
      return true;
    case SPTR_WAIT:
      *shape = Qt::WaitCursor;
      return true;
    case SPTR_SIZE:
      *shape = Qt::SizeAllCursor;
      return true;
    case SPTR_MOVE:
      *shape = Qt::SizeAllCursor;
      return true;
    case SPTR_ILLEGAL:
      *shape = Qt::ForbiddenCursor;
      return true;
    default:
      return false;
  }
}

}  // namespace

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  Qt::CursorShape shape;
  if (!ShapeOf(iptr, &shape)) return NULLHANDLE;
  return HPOINTER{kSysPointerBase + static_cast<ULONG>(iptr)};
}

BOOL WinSetPointer(HWND, HPOINTER hptr) {
  if (!QueueOnMainThread() || hptr.number() <= kSysPointerBase) return FALSE;
  Qt::CursorShape shape;
  if (!ShapeOf(static_cast<LONG>(hptr.number() - kSysPointerBase), &shape)) return FALSE;
  // The arrow is every window's own pointer; any other shape overrides it for the application.
  if (shape == Qt::ArrowCursor) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  } else if (QApplication::overrideCursor() != nullptr) {
    QApplication::changeOverrideCursor(QCursor(shape));
  } else {
    QApplication::setOverrideCursor(QCursor(shape));
  }
  // The caller often blocks right after asking for the wait pointer, so the display gets the
  // change now rather than at the next pass of the event loop.
  QGuiApplication::sync();
  return TRUE;
}

BOOL WinAlarm(HWND, ULONG rgfType) {
  if (rgfType != WA_WARNING && rgfType != WA_NOTE && rgfType != WA_ERROR) return FALSE;
  if (!QueueOnMainThread()) return FALSE;
  QApplication::beep();
  return TRUE;
}
