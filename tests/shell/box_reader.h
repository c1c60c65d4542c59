// Answers message boxes in tests that run the viewer's window headless.
#pragma once

#include <platform.h>

#include "dlg_internal.h"
#include "shell/globals.h"

#include <string>

// Reads the next message box that opens while the window keeps its modal loop running, and answers
// it with OK: post before the action that may show one. Texts are those of the box's static
// controls, joined by "|".
class BoxReader {
 public:
  static void Arm() { WinPostMsg(Instance().Window(), WM_USER, MPVOID, MPVOID); }
  static std::string Seen() { return Instance().seen_; }
  static void Forget() { Instance().seen_.clear(); }

 private:
  static BoxReader& Instance() {
    static BoxReader reader;
    return reader;
  }

  HWND Window() {
    if (!hwnd_) {
      WinRegisterClass(hab, "BoxReader", Proc, 0, 0);
      hwnd_ = WinCreateWindow(HWND_OBJECT, "BoxReader", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    }
    return hwnd_;
  }

  static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_USER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND box = WinQueryFocus(HWND_DESKTOP);
    while (box && WinQueryWindow(box, QW_PARENT) != HWND_DESKTOP) box = WinQueryWindow(box, QW_PARENT);
    const DialogExtra* dialog = box ? DialogFromHandle(box) : nullptr;
    if (dialog == nullptr || !dialog->running) return 0;
    char text[512];
    for (HWND control : dialog->order) {
      if (CtlKindOf(control) != CtlKind::Static) continue;
      WinQueryWindowText(control, sizeof text, text);
      Instance().seen_ += (Instance().seen_.empty() ? "" : "|") + std::string(text);
    }
    WinSendMsg(box, WM_COMMAND, MPFROMSHORT(MBID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return 0;
  }

  HWND hwnd_ = NULLHANDLE;
  std::string seen_;
};
