// A drag source for the end-to-end tests: a small window that, when the pointer drags from it,
// starts a drag of the files named on its command line (text/uri-list), as a file manager does,
// and prints what the target did with it ("drop: copy", "drop: none", ...).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle("dragsource");
    resize(160, 120);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 230, 160));
    painter.drawText(rect(), Qt::AlignCenter, QString("drag me\n%1 file(s)").arg(urls_.size()));
  }

  void mousePressEvent(QMouseEvent* e) override { pressedAt_ = e->position().toPoint(); }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    if ((e->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(urls_);
    drag->setMimeData(data);
    // File managers offer a move as well; the target is to choose the copy.
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    const char* name = done == Qt::CopyAction   ? "copy"
                       : done == Qt::MoveAction ? "move"
                       : done == Qt::LinkAction ? "link"
                                                : "none";
    std::printf("drop: %s\n", name);
    std::fflush(stdout);
    dragging_ = false;
  }

 private:
  QList<QUrl> urls_;
  QPoint pressedAt_;
  bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
  DragSource source(urls);
  source.show();
  return app.exec();
}
