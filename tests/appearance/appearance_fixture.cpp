/*
 * Counts warning beeps, records what the client window is asked to do, and reads the client's
 * pixels. ClientLog::Start puts LoggingClientProc in front of the client's own procedure, and from
 * then on each UM_FONTCHANGED and WM_PAINT adds an entry. The log and row heights are file-level
 * state shared by all ClientLog calls, so Clear is what keeps one case's entries apart from the
 * next.
 */
#include "appearance_fixture.h"

extern "C" BOOL __real__Z8WinAlarm6HandleI16WindowHandleKindEj(HWND hwndDesktop, ULONG rgfType);
// With the linker's wrap option, every WinAlarm call lands here; the __real_ name reaches the
// original.
extern "C" BOOL __wrap__Z8WinAlarm6HandleI16WindowHandleKindEj(HWND hwndDesktop, ULONG rgfType) {
  if (rgfType == WA_WARNING) ++BeepCount();
  return __real__Z8WinAlarm6HandleI16WindowHandleKindEj(hwndDesktop, rgfType);
}

int& BeepCount() {
  static int beeps = 0;
  return beeps;
}

namespace {

std::vector<std::string> logEntries;
std::vector<SHORT> lineHeights;
PFNWP clientProc = nullptr;

std::string FontInUse(const Viewer& viewer) {
  if (!viewer.settings.fontInUse) return "default";
  // strnlen stops at FACESIZE in case the name fills the field without a terminator.
  std::string face(viewer.settings.fontAttrs.szFacename, strnlen(viewer.settings.fontAttrs.szFacename, FACESIZE));
  return (face.empty() ? "(no face)" : face) + " " + std::to_string(viewer.settings.pointSize);
}

MRESULT LoggingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_FONTCHANGED) logEntries.push_back("font changed");
  MRESULT result = clientProc(hwnd, msg, mp1, mp2);
  const Viewer* viewer = ViewerOf(hwnd);
  // Logged after the client's procedure has run, so the row height is the one this paint just
  // measured.
  if (msg == WM_PAINT && viewer != nullptr) {
    logEntries.push_back("paint " + FontInUse(*viewer));
    lineHeights.push_back(viewer->cell.lineHeight);
  }
  return result;
}

}  // namespace

void ClientLog::Start(HWND client) {
  PFNWP previous = WinSubclassWindow(client, LoggingClientProc);
  // A second Start on the same client gets LoggingClientProc back; keeping that would make it call
  // itself endlessly.
  if (previous != LoggingClientProc) clientProc = previous;
  Clear();
}

void ClientLog::Clear() {
  logEntries.clear();
  lineHeights.clear();
}

const std::vector<std::string>& ClientLog::Entries() { return logEntries; }
std::vector<SHORT>& ClientLog::LineHeights() { return lineHeights; }

QImage AppearanceTest::ClientPixels() const { return WindowBackingStore(viewer().windows.client); }
