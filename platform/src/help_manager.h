// The help manager's side that the rest of the window system and the tests need. Internal to the
// platform.
#pragma once

#include <string>

#include "pmhelp.h"

class QWidget;

// WM_HELP that reached the default window procedure: it goes on to the window's parent, and at a
// top-level window the associated help instance shows the panel the help tables give for it and
// its focused control. Answers 0.
MRESULT HelpDefaultProcessing(HWND hwnd, MPARAM mp1, MPARAM mp2);

// What the help window of an instance shows, for tests.
struct HelpView {
  enum class Page { None, Panel, Contents, Index, UsingHelp };
  bool visible = false;
  Page page = Page::None;
  USHORT panel = 0;  // for Page::Panel
  std::string windowTitle;
  std::string text;  // the page as plain text
};
HelpView HelpQueryView(HWND hwndHelpInstance);

// The help window's widget, nullptr before the first request shows it.
QWidget* HelpWindowWidget(HWND hwndHelpInstance);
