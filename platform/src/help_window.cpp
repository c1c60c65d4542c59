// The help window on Qt: a row of buttons above a text browser that shows pages as HTML.
#include "help_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// "Using help" belongs to the help manager, not to any program's library, so it is kept here, in
// the library format.
constexpr char kUsingHelp[] = R"(.panel 1 Using help
This window shows help: one page at a time, each on one subject. Words in colour are links: click
one to see the page it names.

.h The buttons
.table
Back :: returns to the page shown before this one. Alt+Left does the same.
Forward :: goes to the page you came back from. Alt+Right does the same.
Contents :: lists every page in the order the help was written, from the general to the particular.
Index :: lists the subjects in alphabetical order, with the page on each.
Using help :: shows this page. F1 in the help window does the same.
.end

.h Getting help in a program
- F1 shows help for what you are working with: the window, or the field, list or button that has
  the keyboard focus in a dialog.
- The Help button of a dialog does the same for that dialog.
- The Help menu offers general help on the program, help on its keys and the index.

.h Closing
Esc or the window's close button hides the help window. It keeps its place: the next request for
help brings it back, and Back still leads through the pages shown before.
)";

// Converts the UTF-8 std::string to a QString and escapes &, <, > and quotes, so library text is
// shown as written and never read as markup.
QString Escaped(const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); }

// Links carry the panel number as the URL path, e.g. panel 42 becomes "help:42", which the
// anchorClicked handler parses back into 42.
QString LinkUrl(USHORT id) { return QStringLiteral("help:%1").arg(id); }

// One line of the index: a panel's title or one of its index terms, with the panel it leads to.
struct IndexEntry {
  QString term;
  USHORT panel;
};

}  // namespace

HelpWindow::HelpWindow(std::shared_ptr<const HelpLibrary> library, const QString& title, bool showPanelIds,
                       std::function<void(USHORT)> followLink)
    : QWidget(nullptr, Qt::Window),
      library_(std::move(library)),
      showPanelIds_(showPanelIds),
      followLink_(std::move(followLink)),
      browser_(new QTextBrowser(this)),
      back_(new QPushButton(QStringLiteral("&Back"), this)),
      forward_(new QPushButton(QStringLiteral("&Forward"), this)) {
  usingHelp_ = HelpParseLibrary(kUsingHelp, false, nullptr).value_or(HelpLibrary{});
  setWindowTitle(title);
  setObjectName(QStringLiteral("helpWindow"));
  resize(640, 560);

  auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
  auto* index = new QPushButton(QStringLiteral("&Index"), this);
  auto* usingHelp = new QPushButton(QStringLiteral("&Using help"), this);
  back_->setObjectName(QStringLiteral("back"));
  forward_->setObjectName(QStringLiteral("forward"));
  contents->setObjectName(QStringLiteral("contents"));
  index->setObjectName(QStringLiteral("index"));
  usingHelp->setObjectName(QStringLiteral("usingHelp"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {back_, forward_, contents, index, usingHelp}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);

  browser_->setObjectName(QStringLiteral("page"));
  // With both off, the browser never navigates by itself: every click arrives at anchorClicked, so
  // the history stays in backStack_ and forwardStack_, and followLink_ decides what a link shows.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);

  connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  connect(forward_, &QPushButton::clicked, this, [this] { Forward(); });
  connect(contents, &QPushButton::clicked, this, [this] { Show({Page::Contents, 0}); });
  connect(index, &QPushButton::clicked, this, [this] { Show({Page::Index, 0}); });
  connect(usingHelp, &QPushButton::clicked, this, [this] { Show({Page::UsingHelp, 0}); });
  // Only help: URLs whose path is a number from 1 to 65535 are passed on; "help:0", "help:70000",
  // "help:x" and any other scheme do nothing.
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    bool ok = false;
    const uint id = url.path().toUInt(&ok);
    if (url.scheme() == QLatin1String("help") && ok && id > 0 && id <= 0xFFFF) followLink_(static_cast<USHORT>(id));
  });
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Esc only hides the window, so current_ and both stacks survive until the next Show.
  connect(close, &QShortcut::activated, this, [this] { hide(); });
  auto* back = new QShortcut(QKeySequence::Back, this);
  connect(back, &QShortcut::activated, this, [this] { Back(); });
  auto* forward = new QShortcut(QKeySequence::Forward, this);
  connect(forward, &QShortcut::activated, this, [this] { Forward(); });
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { Show({Page::UsingHelp, 0}); });
  // Both stacks start empty, so Back and Forward start disabled.
  UpdateButtons();
}

// History grows only when a page was already shown and the new place differs, so showing the same
// place twice adds nothing. A new request also clears the forward stack: after A, B, Back, C the
// back stack is [A] and B can no longer be reached.
void HelpWindow::Show(Place place) {
  if (place.page == Page::None) return;
  if (current_.page != Page::None && !(place == current_)) {
    backStack_.push_back(current_);
    forwardStack_.clear();
  }
  current_ = place;
  Render();
  show();
  // The headless platform of the tests knows no stacking and says so on every raise.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
  activateWindow();
}

// Back and Forward mirror each other: the current place goes onto the opposite stack and the top
// of this stack becomes current. Unlike Show, neither brings the window up.
void HelpWindow::Back() {
  if (backStack_.empty()) return;
  forwardStack_.push_back(current_);
  current_ = backStack_.back();
  backStack_.pop_back();
  Render();
}

void HelpWindow::Forward() {
  if (forwardStack_.empty()) return;
  backStack_.push_back(current_);
  current_ = forwardStack_.back();
  forwardStack_.pop_back();
  Render();
}

void HelpWindow::PlaceBeside(const QRect& app) {
  // The screen is the one under the program's centre, or the primary screen when that point lies
  // on none.
  const QScreen* screen = QGuiApplication::screenAt(app.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || app.isEmpty()) return;
  const QRect room = screen->availableGeometry();
  // The frame size is used because it includes the title bar and borders; expanding it to the
  // client size covers a window whose frame is not known yet.
  const QSize size = frameGeometry().size().expandedTo(this->size());
  // QRect::right() is left + width - 1, hence the +1s. With a screen 0..1919 and a window 640
  // wide: a program ending at 999 gets x = 1000, to its right. One spanning 100..1500 fits neither
  // side, so x = 1920 - 640 = 1280, flush with the screen's right edge.
  int x = room.right() + 1 - size.width();
  if (app.right() + 1 + size.width() <= room.right() + 1)
    x = app.right() + 1;
  else if (app.left() - size.width() >= room.left())
    x = app.left() - size.width();
  // The max keeps the upper bound from falling below room.top() when the window is taller than the
  // screen, which std::clamp requires; the top edge then stays on screen.
  const int y = std::clamp(app.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
  // A window wider than the screen is kept from starting left of it.
  move(std::max(x, room.left()), y);
}

QString HelpWindow::PlainText() const { return browser_->toPlainText(); }

void HelpWindow::UpdateButtons() {
  back_->setEnabled(!backStack_.empty());
  forward_->setEnabled(!forwardStack_.empty());
}

// A panel missing from the library renders as an empty page. UpdateButtons runs here because every
// change of current_ passes through Render.
void HelpWindow::Render() {
  QString html;
  switch (current_.page) {
    case Page::Panel:
      if (const HelpPanel* p = library_->Find(current_.panel)) html = PanelHtml(*p);
      break;
    case Page::Contents:
      html = ContentsHtml();
      break;
    case Page::Index:
      html = IndexHtml();
      break;
    case Page::UsingHelp:
      if (!usingHelp_.panels.empty()) html = PanelHtml(usingHelp_.panels.front());
      break;
    case Page::None:
      break;
  }
  browser_->setHtml(html);
  UpdateButtons();
}

QString HelpWindow::InlineHtml(const std::vector<HelpInline>& pieces) const {
  QString out;
  for (const HelpInline& in : pieces) {
    switch (in.kind) {
      case HelpInline::Kind::Text:
        out += Escaped(in.text);
        break;
      case HelpInline::Kind::Code:
        out += QStringLiteral("<code>%1</code>").arg(Escaped(in.text));
        break;
      case HelpInline::Kind::Link: {
        // A link without its own text shows the target's title, or "panel 99" when panel 99 is
        // missing. The link is still written, so following it reaches followLink_.
        std::string shown = in.text;
        if (shown.empty()) {
          const HelpPanel* target = library_->Find(in.target);
          shown = target != nullptr ? target->title : "panel " + std::to_string(in.target);
        }
        out += QStringLiteral("<a href=\"%1\">%2</a>").arg(LinkUrl(in.target), Escaped(shown));
        break;
      }
    }
  }
  return out;
}

QString HelpWindow::PanelHtml(const HelpPanel& panel) const {
  QString html = QStringLiteral("<h2>%1").arg(Escaped(panel.title));
  // The number is shown only on library panels, never on the "Using help" page that shares this
  // method.
  if (showPanelIds_ && current_.page == Page::Panel) html += QStringLiteral(" <small>[%1]</small>").arg(panel.id);
  html += QStringLiteral("</h2>");
  using Kind = HelpBlock::Kind;
  // Consecutive list items or table rows share one <ul> or <table>, closed when the kind changes.
  // ListItem, ListItem, Paragraph gives <ul><li/><li/></ul><p/>; a list followed directly by a
  // table closes the list first. The starting value of previous is not read while open is false.
  Kind previous = Kind::Heading;
  bool open = false;  // a list or table is open
  for (const HelpBlock& b : panel.blocks) {
    if (open && b.kind != previous) {
      html += previous == Kind::ListItem ? QStringLiteral("</ul>") : QStringLiteral("</table>");
      open = false;
    }
    switch (b.kind) {
      case Kind::Heading:
        html += QStringLiteral("<h3>%1</h3>").arg(InlineHtml(b.text));
        break;
      case Kind::Paragraph:
        html += QStringLiteral("<p>%1</p>").arg(InlineHtml(b.text));
        break;
      case Kind::Preformatted:
        html += QStringLiteral("<pre>%1</pre>").arg(Escaped(b.literal));
        break;
      case Kind::ListItem:
        if (!open) html += QStringLiteral("<ul>");
        open = true;
        html += QStringLiteral("<li>%1</li>").arg(InlineHtml(b.text));
        break;
      case Kind::TableRow:
        if (!open) html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
        open = true;
        html += QStringLiteral("<tr><td valign=\"top\"><b>%1</b></td><td valign=\"top\">%2</td></tr>")
                    .arg(InlineHtml(b.text), InlineHtml(b.right));
        break;
    }
    previous = b.kind;
  }
  // Closes a list or table that runs to the end of the panel.
  if (open) html += previous == Kind::ListItem ? QStringLiteral("</ul>") : QStringLiteral("</table>");
  return html;
}

QString HelpWindow::ContentsHtml() const {
  QString html = QStringLiteral("<h2>Contents</h2><ul>");
  // Entries follow the panels' order in the library.
  for (const HelpPanel& p : library_->panels)
    html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(LinkUrl(p.id), Escaped(p.title));
  return html + QStringLiteral("</ul>");
}

QString HelpWindow::IndexHtml() const {
  std::vector<IndexEntry> entries;
  for (const HelpPanel& p : library_->panels) {
    entries.push_back({QString::fromStdString(p.title), p.id});
    for (const std::string& t : p.indexTerms) entries.push_back({QString::fromStdString(t), p.id});
  }
  // The stable sort keeps terms that compare equal ignoring case in the order they were gathered,
  // that is in panel order with each title before its terms.
  std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return QString::compare(a.term, b.term, Qt::CaseInsensitive) < 0;
  });
  QString html = QStringLiteral("<h2>Index</h2>");
  QChar letter;
  for (const IndexEntry& e : entries) {
    // A heading starts whenever the upper-cased first character changes, so "apple" and "Bear"
    // fall under A and B, and a term starting with "(" gets its own heading. An empty term matches
    // the initial null letter, so leading empty terms get no heading.
    const QChar first = e.term.isEmpty() ? QChar() : e.term.front().toUpper();
    if (first != letter) {
      letter = first;
      html += QStringLiteral("<h3>%1</h3>").arg(QString(letter).toHtmlEscaped());
    }
    html += QStringLiteral("<a href=\"%1\">%2</a><br>").arg(LinkUrl(e.panel), e.term.toHtmlEscaped());
  }
  return html;
}
