// Watching a file with inotify: one descriptor per watch, read by a socket notifier of the message
// loop, so that a change becomes a posted message as soon as the loop runs, without a thread.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <map>
#include <memory>
#include <string>

#include "pmwin.h"
#include "window_queue.h"

namespace {

constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// The folder's events for the name: a file made, moved there, removed or moved away.
constexpr uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

struct FileWatch {
  ULONG id = 0;
  HWND hwnd = NULLHANDLE;
  ULONG msg = 0;
  std::string path, folder, name;
  int fd = -1;
  int fileWd = -1;
  std::unique_ptr<QSocketNotifier> notifier;

  ~FileWatch() {
    notifier.reset();
    if (fd >= 0) close(fd);
  }

  // The file's own watch follows whatever file the name holds now.
  void WatchFile() {
    if (fileWd >= 0) inotify_rm_watch(fd, fileWd);
    fileWd = inotify_add_watch(fd, path.c_str(), kFileEvents);
  }

  void Read() {
    alignas(inotify_event) char buffer[16 * 1024];
    ULONG kinds = 0;
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->wd == fileWd) {
          if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
            kinds |= FW_REPLACED;
          } else {
            kinds |= FW_CHANGED;
          }
        } else if (event->len > 0 && name == event->name) {
          kinds |= FW_REPLACED;
        }
      }
    }
    if (kinds & FW_REPLACED) WatchFile();
    if (kinds != 0) QueuePost(hwnd, msg, MPFROMLONG(kinds), MPFROMLONG(id));
  }
};

std::map<ULONG, std::unique_ptr<FileWatch>>& Watches() {
  static std::map<ULONG, std::unique_ptr<FileWatch>> watches;
  return watches;
}
ULONG lastWatchId = 0;

}  // namespace

ULONG WinStartFileWatch(HWND hwnd, PCSZ fileName, ULONG msg) {
  if (!QueueOnMainThread() || fileName == nullptr || fileName[0] == '\0') return 0;
  auto watch = std::make_unique<FileWatch>();
  watch->hwnd = hwnd;
  watch->msg = msg;
  watch->path = fileName;
  const std::string::size_type slash = watch->path.rfind('/');
  watch->folder = slash == std::string::npos ? "." : slash == 0 ? "/" : watch->path.substr(0, slash);
  watch->name = slash == std::string::npos ? watch->path : watch->path.substr(slash + 1);
  watch->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch->fd < 0) return 0;
  if (inotify_add_watch(watch->fd, watch->folder.c_str(), kFolderEvents | IN_ONLYDIR) < 0) return 0;
  watch->WatchFile();
  if (watch->fileWd < 0) return 0;
  watch->id = ++lastWatchId;
  watch->notifier = std::make_unique<QSocketNotifier>(watch->fd, QSocketNotifier::Read);
  FileWatch* raw = watch.get();
  QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, [raw] { raw->Read(); });
  const ULONG id = watch->id;
  Watches()[id] = std::move(watch);
  return id;
}

BOOL WinStopFileWatch(ULONG idWatch) {
  if (!QueueOnMainThread()) return FALSE;
  return Watches().erase(idWatch) != 0 ? TRUE : FALSE;
}
