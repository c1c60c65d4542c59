// A stream as the document: standard input or any descriptor whose length is known only at its end,
// shown as it arrives.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "document_internal.h"

namespace {

// What arrives is kept in a file that no name reaches, so that it goes with the descriptor: the
// stream costs disk (or the temporary file system's pages) rather than the process's memory, and
// is read back like a file.
int MakeStreamStore() {
  const char* dir = getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
#if defined(O_TMPFILE)
  const int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = std::string(dir) + "/vidud-stream-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

// A stream that never ends (`yes | vidud`) must not fill the file system it is kept on: it ends
// while a tenth of that file system, or 1 GiB where that is less, is still free.
constexpr ByteOffset kMostReserve = ByteOffset{1} << 30;
// How often the free space is looked at.
constexpr ByteOffset kReserveCheckBytes = 64 << 20;
std::atomic<ByteOffset> reserveOverride{0};  // test hook; 0: the rule above

bool RoomLeft(int fd) {
  struct statvfs space {};
  if (fstatvfs(fd, &space) != 0) return true;  // nothing known: the write's own failure will tell
  const ByteOffset total = static_cast<ByteOffset>(space.f_blocks) * space.f_frsize;
  const ByteOffset free = static_cast<ByteOffset>(space.f_bavail) * space.f_frsize;
  const ByteOffset set = reserveOverride.load(std::memory_order_relaxed);
  const ByteOffset reserve = set != 0 ? set : std::min(kMostReserve, total / 10);
  return free > reserve;
}

void EndStream(Document& doc) {
  if (doc.fileHandle == NO_FILE) return;
  close(doc.fileHandle);
  doc.fileHandle = NO_FILE;
}

bool WriteAll(int fd, const BYTE* bytes, ULONG length, ByteOffset offset) {
  ULONG done = 0;
  while (done < length) {
    const ssize_t n = pwrite(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<ULONG>(n);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

StreamStep ReadStreamStep(Document& doc, ULONG maxBytes, int waitMs) {
  if (doc.fileHandle == NO_FILE) return StreamStep::ended;
  const ByteOffset room = doc.streamCapacity - doc.bytesRead;
  BYTE* scratch = StepScratch();
  if (doc.bytesRead < doc.storedBytes && scratch != nullptr) {
    // Indexed again: what the temporary file holds comes first.
    const ULONG wanted = static_cast<ULONG>(std::min<ByteOffset>(
        std::clamp<ULONG>(maxBytes, 1, LOADER_STEP_CHUNKS * CHUNK_SIZE), doc.storedBytes - doc.bytesRead));
    const ssize_t n = pread(doc.data->readHandle, scratch, wanted, static_cast<off_t>(doc.bytesRead));
    if (n <= 0) {
      doc.storedBytes = doc.bytesRead;  // the temporary file failed: what was indexed stays
      return StreamStep::idle;
    }
    IndexChunk(doc, scratch, static_cast<ULONG>(n), doc.bytesRead);
    doc.bytesRead += static_cast<ULONG>(n);
    return StreamStep::read;
  }
  if (room == 0 || scratch == nullptr) {
    EndStream(doc);
    return StreamStep::ended;
  }
  // Waiting in poll rather than in read keeps the descriptor's blocking mode as the writer's side
  // of a shared pipe expects it, and bounds the wait.
  pollfd ready{doc.fileHandle, POLLIN, 0};
  const int polled = poll(&ready, 1, waitMs);
  if (polled == 0 || (polled < 0 && errno == EINTR)) return StreamStep::idle;
  if (polled < 0) {
    EndStream(doc);
    return StreamStep::ended;
  }
  // Readable, at its end, or failed: a read that cannot block tells which.
  const ULONG wanted =
      static_cast<ULONG>(std::min<ByteOffset>(std::clamp<ULONG>(maxBytes, 1, LOADER_STEP_CHUNKS * CHUNK_SIZE), room));
  const ssize_t n = read(doc.fileHandle, scratch, wanted);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return StreamStep::idle;
  if (n <= 0) {
    EndStream(doc);
    return StreamStep::ended;
  }
  const ULONG length = static_cast<ULONG>(n);
  // A full temporary file system ends the stream with what it took.
  if (!WriteAll(doc.data->readHandle, scratch, length, doc.bytesRead)) {
    EndStream(doc);
    return StreamStep::ended;
  }
  IndexChunk(doc, scratch, length, doc.bytesRead);
  const bool checkRoom =
      doc.bytesRead / kReserveCheckBytes != (doc.bytesRead + length) / kReserveCheckBytes || doc.bytesRead == 0;
  doc.bytesRead += length;
  doc.fileSize = doc.bytesRead;
  if (doc.bytesRead == doc.streamCapacity || (checkRoom && !RoomLeft(doc.data->readHandle))) EndStream(doc);
  return StreamStep::read;
}

void SetStreamReserve(ByteOffset bytes) { reserveOverride.store(bytes, std::memory_order_relaxed); }

APIRET OpenDocumentStream(int fd, RowNumber wantedLines, RowNumber* linesAvailable) {
  MarkStoreInUse();
  CloseDocument();
  if (fd < 0) return ERROR_OPEN_FAILED;

  Document fresh;
  fresh.fileHandle = fd;
  fresh.stream = true;
  fresh.format = QueryRowFormat();
  fresh.data = AllocateDocumentData();
  if (fresh.data != nullptr) fresh.data->readHandle = MakeStreamStore();
  if (fresh.data == nullptr || fresh.data->readHandle == NO_FILE) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  fresh.lineCount = 1;

  // Only what has already arrived: the first screen must not wait for a writer that may be slow.
  if (wantedLines > 1) {
    while (fresh.lineCount < wantedLines && fresh.bytesRead < FIRST_SCREEN_BUDGET) {
      const ULONG budget = static_cast<ULONG>(FIRST_SCREEN_BUDGET - fresh.bytesRead);
      if (ReadStreamStep(fresh, budget, 0) != StreamStep::read) break;
    }
  }
  CommitCheckpoints(fresh);
  const bool open = fresh.fileHandle != NO_FILE;
  {
    std::lock_guard lock(LoaderMutex());
    theDocument = std::move(fresh);
  }
  if (open && !StartLoader()) {
    // Without a loader, reading on would block the caller for as long as the writer likes: the
    // stream ends with what has arrived.
    std::lock_guard lock(LoaderMutex());
    EndStream(theDocument);
  }
  if (linesAvailable != nullptr) {
    std::lock_guard lock(LoaderMutex());
    *linesAvailable = theDocument.lineCount;
  }
  return NO_ERROR;
}
