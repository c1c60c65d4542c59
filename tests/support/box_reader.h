// Answers message boxes in tests that run the viewer's window headless.
#pragma once

#include <platform.h>

#include <string>

#include "dialog_script.h"
#include "platform_testing.h"

// Reads the next message box that opens while the window keeps its modal loop running, and answers
// it with OK: arm before the action that may show one. Texts are those of the box's static
// controls, joined by "|"; nothing is read when no box comes.
class BoxReader {
 public:
  static void Arm() {
    DialogScript::Expect({{kMessageBox, [](HWND box) { ReadAndAnswer(box); }, DialogStep::Times::Optional}});
  }
  static std::string Seen() { return seen_; }
  static void Forget() { seen_.clear(); }

 private:
  static void ReadAndAnswer(HWND box) {
    for (const std::string& text : StaticTexts(box)) seen_ += (seen_.empty() ? "" : "|") + text;
    Press(box, MBID_OK);
  }

  static inline std::string seen_;
};
