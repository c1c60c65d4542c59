// Answers message boxes in tests that run the viewer's window headless.
#pragma once

#include <platform.h>

#include <string>

#include "dlg_internal.h"
#include "probe.h"

// Reads the next message box that opens while the window keeps its modal loop running, and answers
// it with OK: post before the action that may show one. Texts are those of the box's static
// controls, joined by "|".
class BoxReader {
 public:
  static void Arm() { Probe::Post(ReadAndAnswer); }
  static std::string Seen() { return seen_; }
  static void Forget() { seen_.clear(); }

 private:
  static void ReadAndAnswer() {
    HWND box = WinQueryFocus(HWND_DESKTOP);
    while (box && WinQueryWindow(box, QW_PARENT) != HWND_DESKTOP) box = WinQueryWindow(box, QW_PARENT);
    const DialogExtra* dialog = box ? DialogFromHandle(box) : nullptr;
    if (dialog == nullptr || !dialog->running) return;
    char text[512];
    for (HWND control : dialog->order) {
      if (CtlKindOf(control) != CtlKind::Static) continue;
      WinQueryWindowText(control, sizeof text, text);
      seen_ += (seen_.empty() ? "" : "|") + std::string(text);
    }
    WinSendMsg(box, WM_COMMAND, MPFROMSHORT(MBID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  }

  static inline std::string seen_;
};
