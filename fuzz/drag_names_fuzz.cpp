// The names a drag from another program brings, from arbitrary text/uri-list bytes: every name
// accepted is a full local name, splits into container and source names that rebuild it, and
// comes back whole through string handles into a name buffer of CCHMAXPATH bytes, as a drop target
// reads it.
#include <QByteArray>
#include <QMimeData>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drag.h"
#include "platform.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_drag_names: %s\n", what);
    std::abort();
  }
}

std::string NameOf(HSTR handle) {
  char buffer[CCHMAXPATH];
  const ULONG length = DrgQueryStrName(handle, sizeof buffer, buffer);
  Require(length == DrgQueryStrNameLen(handle), "a name does not fit its buffer");
  return std::string(buffer, length);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // String handles belong to the thread of the message queue.
  static HAB hab = WinInitialize(0);
  static HMQ hmq = WinCreateMsgQueue(hab, 0);
  Require(hmq != NULLHANDLE, "no message queue");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"),
               QByteArray(reinterpret_cast<const char*>(input), static_cast<qsizetype>(size)));
  std::optional<std::vector<std::string>> paths = DragPathsFromMime(data);
  if (!paths) return 0;
  Require(!paths->empty(), "an accepted drag without names");
  for (const std::string& path : *paths) {
    Require(!path.empty() && path.front() == '/' && path.size() < CCHMAXPATH,
            "accepted name is not a full name that fits");
    std::string container, source;
    DragSplitPath(path, &container, &source);
    Require(container.empty() || container.back() == '/', "container without its slash");
    Require(source.find('/') == std::string::npos, "source name with a slash");
    HSTR hContainer = DrgAddStrHandle(container.c_str());
    HSTR hSource = DrgAddStrHandle(source.c_str());
    Require(hContainer && hSource, "no string handle");
    const std::string rebuilt = NameOf(hContainer) + NameOf(hSource);
    Require(rebuilt.size() < CCHMAXPATH, "a rebuilt name does not fit a name buffer");
    // A directory's trailing slashes are dropped, so the rebuilt name is the path without them.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    Require(rebuilt == trimmed, "the rebuilt name differs from the dropped one");
    DrgDeleteStrHandle(hContainer);
    DrgDeleteStrHandle(hSource);
  }
  return 0;
}
