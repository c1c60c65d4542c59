// Qt's drag events on a window's widget turned into DM_* messages to the window's procedure.
//
// Qt delivers a drag's moves and its drop only to a widget that took the drag's entry, so the
// entry of every drag of local files is taken and each move asks the window (DM_DRAGOVER); the
// move's answer is what the source sees. Disabled windows (a main window behind a modal dialog)
// never get drag events from Qt, so they refuse every drop.
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "drag.h"
#include "window.h"

namespace {

// file://host/path names a local file only when the host is this machine.
bool IsThisHost(const QString& host) {
  if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return false;
  return host.compare(QString::fromLocal8Bit(name), Qt::CaseInsensitive) == 0;
}

POINTL DesktopPoint(const QWidget& widget, QPointF position) {
  const QPoint global = widget.mapToGlobal(position.toPoint());
  const QRect desk = WindowDesktopRect();
  return {global.x() - desk.left(), desk.top() + desk.height() - 1 - global.y()};
}

USHORT SupportedOps(Qt::DropActions actions) {
  USHORT ops = 0;
  if (actions & Qt::CopyAction) ops |= DO_COPYABLE;
  if (actions & Qt::MoveAction) ops |= DO_MOVEABLE;
  if (actions & Qt::LinkAction) ops |= DO_LINKABLE;
  return ops;
}

// What the source is told for a DOR_DROP answer. Reading a file is a copy; a source that offers
// no copy may take a link, but never a move, which would let it delete the file it gave us.
Qt::DropAction ActionFor(USHORT operation, Qt::DropActions possible) {
  Qt::DropAction wanted = Qt::CopyAction;
  if (operation == DO_MOVE) wanted = Qt::MoveAction;
  if (operation == DO_LINK) wanted = Qt::LinkAction;
  if (possible & wanted) return wanted;
  if (wanted == Qt::CopyAction && (possible & Qt::LinkAction)) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

class DropFilter : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
        return OnEnter(static_cast<QDragEnterEvent*>(event));
      case QEvent::DragMove:
        return OnMove(object, static_cast<QDragMoveEvent*>(event));
      case QEvent::DragLeave:
        return OnLeave();
      case QEvent::Drop:
        return OnDrop(object, static_cast<QDropEvent*>(event));
      default:
        return false;
    }
  }

 private:
  // The drag over one of our windows, between its entry and its leave or drop.
  struct Current {
    HWND hwnd = NULLHANDLE;
    DragOffer offer;
    Qt::DropAction action = Qt::IgnoreAction;  // what the last DM_DRAGOVER answer allows
  };

  static std::optional<DragOffer> OfferOf(QObject* object, const QDropEvent& event) {
    const auto* widget = dynamic_cast<QWidget*>(object);
    if (widget == nullptr || event.mimeData() == nullptr) return std::nullopt;
    std::optional<std::vector<std::string>> paths = DragPathsFromMime(*event.mimeData());
    if (!paths) return std::nullopt;
    DragOffer offer;
    offer.paths = std::move(*paths);
    offer.operation = DragOperationFromKeys(static_cast<int>(event.modifiers()));
    offer.supportedOps = SupportedOps(event.possibleActions());
    offer.pointer = DesktopPoint(*widget, event.position());
    return offer;
  }

  static HWND WindowOf(QObject* object) {
    const auto* widget = dynamic_cast<QWidget*>(object);
    return widget != nullptr ? WindowFromWidget(widget) : NULLHANDLE;
  }

  bool OnEnter(QDragEnterEvent* event) {
    // Whether a drop is taken is the window's answer to the move that Qt sends right after.
    if (event->mimeData() == nullptr || !DragPathsFromMime(*event->mimeData())) {
      event->ignore();
      return true;
    }
    event->acceptProposedAction();
    return true;
  }

  bool OnMove(QObject* object, QDragMoveEvent* event) {
    const HWND hwnd = WindowOf(object);
    std::optional<DragOffer> offer = OfferOf(object, *event);
    if (hwnd == NULLHANDLE || !offer) {
      event->ignore();
      return true;
    }
    if (current_.hwnd != NULLHANDLE && current_.hwnd != hwnd) DragSendLeave(current_.hwnd, current_.offer);
    current_.hwnd = hwnd;
    current_.offer = *offer;
    const ULONG answer = DragSendOver(hwnd, *offer);
    current_.action =
        LOUSHORT(answer) == DOR_DROP ? ActionFor(HIUSHORT(answer), event->possibleActions()) : Qt::IgnoreAction;
    if (current_.action == Qt::IgnoreAction) {
      event->ignore();
    } else {
      event->setDropAction(current_.action);
      event->accept();
    }
    return true;
  }

  bool OnLeave() {
    if (current_.hwnd != NULLHANDLE) DragSendLeave(current_.hwnd, current_.offer);
    current_ = Current{};
    return true;
  }

  bool OnDrop(QObject* object, QDropEvent* event) {
    const HWND hwnd = WindowOf(object);
    const Current last = current_;
    current_ = Current{};
    // A drop comes only after the window said it would take it. The files are those of the last
    // move: between two programs the drag's data may not be had a second time at the drop.
    if (hwnd == NULLHANDLE || last.hwnd != hwnd || last.action == Qt::IgnoreAction) {
      event->ignore();
      return true;
    }
    DragOffer offer = last.offer;
    if (const auto* widget = dynamic_cast<QWidget*>(object)) offer.pointer = DesktopPoint(*widget, event->position());
    offer.operation = DragOperationFromKeys(static_cast<int>(event->modifiers()));
    const Qt::DropAction action = last.action;
    if (!DragSendDrop(hwnd, offer)) {
      event->ignore();
      return true;
    }
    event->setDropAction(action);
    event->accept();
    return true;
  }

  Current current_;
};

DropFilter& Filter() {
  // Lives as long as the process: widgets may still be about when statics are destroyed.
  static DropFilter* filter = new DropFilter;
  return *filter;
}

}  // namespace

std::optional<std::vector<std::string>> DragPathsFromMime(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile() || !IsThisHost(url.host())) return std::nullopt;
    // The file system's bytes, also for names that are not valid UTF-8.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    std::string path(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    std::string container, source;
    DragSplitPath(path, &container, &source);
    if (container.size() + source.size() >= static_cast<size_t>(CCHMAXPATH)) return std::nullopt;
    paths.push_back(container + source);
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

USHORT DragOperationFromKeys(int modifiers) {
  const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  if (ctrl && shift) return DO_LINK;
  if (ctrl) return DO_COPY;
  if (shift) return DO_MOVE;
  return DO_DEFAULT;
}

void DragAcceptDrops(QWidget* widget) {
  if (widget == nullptr) return;
  widget->setAcceptDrops(true);
  widget->installEventFilter(&Filter());
  // A scrolled control gets its drag events on its viewport.
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(widget)) area->viewport()->installEventFilter(&Filter());
}
