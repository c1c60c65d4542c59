// The help window: a Qt window that shows one page at a time (a panel of the library, the
// contents, the index or "Using help"), follows links between panels and goes back and forward
// through the pages shown. Internal to the platform.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "help_library.h"
#include "help_manager.h"

class QPushButton;
class QTextBrowser;

class HelpWindow : public QWidget {
 public:
  using Page = HelpView::Page;
  struct Place {
    Page page = Page::None;
    USHORT panel = 0;
    bool operator==(const Place&) const = default;
  };

  // `followLink` is asked for every link the user follows, so that a link to a missing panel is
  // reported like any other request for it.
  HelpWindow(std::shared_ptr<const HelpLibrary> library, const QString& title, bool showPanelIds,
             std::function<void(USHORT)> followLink);

  // Shows a page (the panel must exist), remembering the page shown before for Back, and brings
  // the window up.
  void Show(Place place);
  void Back();
  void Forward();
  // Puts the window beside `app` (Qt's global coordinates) where the screen has room, else at the
  // screen's right edge, so that it covers as little of the program as it can.
  void PlaceBeside(const QRect& app);

  Place Current() const { return current_; }
  QString PlainText() const;

 private:
  void Render();
  void UpdateButtons();
  QString PanelHtml(const HelpPanel& panel) const;
  QString ContentsHtml() const;
  QString IndexHtml() const;
  QString InlineHtml(const std::vector<HelpInline>& pieces) const;

  std::shared_ptr<const HelpLibrary> library_;
  HelpLibrary usingHelp_;
  bool showPanelIds_;
  std::function<void(USHORT)> followLink_;
  QTextBrowser* browser_;
  QPushButton* back_;
  QPushButton* forward_;
  Place current_;
  std::vector<Place> backStack_;
  std::vector<Place> forwardStack_;
};
