// The one way tests answer modal windows (dialogs, message boxes, standard dialogs): a queue of
// steps, each run from inside whatever modal loop is running once the innermost modal window is the
// one the step waits for. A step never asserts (a failure inside a modal loop would leave the
// window open and the test hanging): it records, and the test checks once the loop has returned.
#pragma once

#include <platform.h>

#include <concepts>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The id a step waits for when any modal window will do.
inline constexpr USHORT kAnyModal = 0xFFFF;
// Message boxes carry the window id they were given: 0 for every box of the viewer.
inline constexpr USHORT kMessageBox = 0;

struct DialogStep {
  enum class Times {
    Once,      // must come, once
    Optional,  // at most once: passed over when the next step's window comes first
    Repeated,  // any number of times, none included, until the next step's window comes
  };

  template <typename F>
  requires std::invocable<F&, HWND> DialogStep(F act) : act(std::move(act)) {}
  template <typename F>
  requires std::invocable<F&, HWND> DialogStep(USHORT id, F act, Times times = Times::Once)
      : id(id), act(std::move(act)), times(times) {}

  USHORT id = kAnyModal;
  std::function<void(HWND)> act;
  Times times = Times::Once;
};

class DialogScript {
 public:
  // Queues steps behind any still pending; they run from the next modal loop on.
  static void Expect(std::vector<DialogStep> steps);
  // Expect(steps), run `action` (which opens the windows), then Finish().
  [[nodiscard]] static bool Run(std::vector<DialogStep> steps, const std::function<void()>& action);
  // Stops the script and drops what is left of it. True when every step that must come did, and
  // nothing was stuck.
  [[nodiscard]] static bool Finish();
  // Drops everything, quietly (between tests).
  static void Reset();
  // Whether a modal window stood unanswered until the script gave up and closed it.
  static bool TimedOut();
  // Steps of the next Expect wait while `hwnd` still has something to paint, so that every paint
  // a step causes has happened before the next step looks (NULLHANDLE: no such wait).
  static void PaintsFirst(HWND hwnd);
};

// Reading and setting a dialog's items.
std::string ItemText(HWND dialog, ULONG id);
bool IsChecked(HWND dialog, USHORT id);
void SetCheck(HWND dialog, USHORT id, bool on);
std::vector<std::string> ListItems(HWND dialog, USHORT id);
// The selected item's text of a list box ("" for none).
std::string SelectedItem(HWND dialog, USHORT id);
// Selects the first item of a list box whose text starts with `prefix`.
void SelectItem(HWND dialog, USHORT id, const char* prefix);
// A push button pressed, handled before the call returns.
void Press(HWND dialog, USHORT id);
// A push button pressed by a message posted to the dialog: a window it opens runs its loop after
// the step has returned, where the next step can answer it.
void PostPress(HWND dialog, USHORT id);
