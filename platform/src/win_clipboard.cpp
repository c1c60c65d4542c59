// The clipboard and the selection of the desktop, and the translation of code pages for text that
// leaves the program.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>

#include "codepage.h"
#include "pmwin.h"
#include "window_queue.h"

namespace {

// Maps a clipboard place to a Qt mode. Any other place fails, and so does the selection on a
// platform without one, so callers return failure rather than writing the wrong clipboard.
bool ModeOf(ULONG place, QClipboard::Mode* mode) {
  if (place == CLIPBRD_CLIPBOARD) {
    *mode = QClipboard::Clipboard;
    return true;
  }
  if (place == CLIPBRD_SELECTION && QGuiApplication::clipboard()->supportsSelection()) {
    *mode = QClipboard::Selection;
    return true;
  }
  return false;
}

}  // namespace

BOOL WinSetClipbrdText(HAB, ULONG place, const char* text, ULONG length) {
  if (!QueueOnMainThread() || qGuiApp == nullptr || text == nullptr) return FALSE;
  QClipboard::Mode mode;
  if (!ModeOf(place, &mode)) return FALSE;
  QGuiApplication::clipboard()->setText(QString::fromUtf8(text, static_cast<qsizetype>(length)), mode);
  return TRUE;
}

ULONG WinQueryClipbrdText(HAB, ULONG place, char* buffer, ULONG cbMax) {
  if (!QueueOnMainThread() || qGuiApp == nullptr) return 0;
  QClipboard::Mode mode;
  if (!ModeOf(place, &mode)) return 0;
  const QByteArray text = QGuiApplication::clipboard()->text(mode).toUtf8();
  // Copies at most cbMax bytes and adds no terminating zero; a null buffer only asks for the size.
  if (buffer != nullptr) std::memcpy(buffer, text.constData(), std::min<std::size_t>(cbMax, text.size()));
  // The full UTF-8 length is returned even when cut, so 10 bytes of text with cbMax 4 copies 4 and
  // returns 10.
  return static_cast<ULONG>(text.size());
}

LONG WinCpTranslateBytes(HAB, ULONG cpSource, const char* source, LONG length, ULONG cpTarget, char* target,
                         LONG targetMax) {
  // Only translation into UTF-8 is done, and only from a supported code page that fits in 16 bits.
  if (cpTarget != CP_UTF8 || cpSource > 0xFFFF || !CpIsSupported(static_cast<USHORT>(cpSource)) || length < 0 ||
      (length > 0 && source == nullptr))
    return -1;
  const QByteArray text = CpDecode(static_cast<USHORT>(cpSource), source, static_cast<int>(length)).toUtf8();
  // The whole result must fit in targetMax, or nothing is copied and the call returns -1.
  if (text.size() > targetMax || (text.size() > 0 && target == nullptr)) return -1;
  std::memcpy(target, text.constData(), static_cast<std::size_t>(text.size()));
  return static_cast<LONG>(text.size());
}
