// A stream as the document: standard input or any descriptor whose length is known only at its end,
// shown as it arrives.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "document_internal.h"

namespace {

// A stream's buffer is reserved whole at open, as address space only: pages cost memory once data
// lands in them. Where the system will not reserve that much (a strict overcommit policy, an
// address-space limit) a smaller reservation still shows a shorter stream.
constexpr std::size_t STREAM_RESERVATION = std::size_t{MAX_STREAM_BYTES} + 1;
constexpr std::size_t SMALLEST_STREAM_RESERVATION = std::size_t{64} * 1024 * 1024;

std::shared_ptr<DocumentData> AllocateStreamData() {
  for (std::size_t length = STREAM_RESERVATION; length >= SMALLEST_STREAM_RESERVATION; length /= 2) {
    if (std::shared_ptr<DocumentData> data = AllocateDocumentData(length)) return data;
  }
  return nullptr;
}

void EndStream(Document& doc) {
  if (doc.fileHandle == NO_FILE) return;
  close(doc.fileHandle);
  doc.fileHandle = NO_FILE;
}

}  // namespace

StreamStep ReadStreamStep(Document& doc, ULONG maxBytes, int waitMs) {
  if (doc.fileHandle == NO_FILE) return StreamStep::ended;
  const ULONG room = doc.streamCapacity - doc.bytesRead;
  if (room == 0) {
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
  BYTE* place = doc.data->buffer + doc.bytesRead;
  const ssize_t n = read(doc.fileHandle, place, std::min(std::max<ULONG>(maxBytes, 1), room));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return StreamStep::idle;
  if (n <= 0) {
    EndStream(doc);
    return StreamStep::ended;
  }
  const ULONG length = static_cast<ULONG>(n);
  IndexChunk(doc, place, length, doc.bytesRead);
  doc.bytesRead += length;
  doc.fileSize = doc.bytesRead;
  // Past a full line table and the last hex row nothing more could be shown: the rest is left to
  // the writer rather than kept in memory (`yes | vidud` stops taking memory there).
  const bool nothingMoreShown = doc.lineCount >= MAX_LINES && doc.bytesRead >= MAX_HEX_ROWS * 16;
  if (doc.bytesRead == doc.streamCapacity || nothingMoreShown) EndStream(doc);
  return StreamStep::read;
}

APIRET OpenDocumentStream(int fd, ULONG wantedLines, ULONG* linesAvailable) {
  MarkStoreInUse();
  CloseDocument();
  if (fd < 0) return ERROR_OPEN_FAILED;

  Document fresh;
  fresh.fileHandle = fd;
  fresh.stream = true;
  fresh.data = AllocateStreamData();
  if (fresh.data == nullptr) {
    close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  fresh.streamCapacity = static_cast<ULONG>(std::min<std::size_t>(fresh.data->bufferLength, MAX_STREAM_BYTES));
  fresh.lineCount = 1;

  // Only what has already arrived: the first screen must not wait for a writer that may be slow.
  if (wantedLines > 1) {
    const ULONG target = std::min(wantedLines, MAX_LINES);
    while (fresh.lineCount < target && fresh.bytesRead < FIRST_SCREEN_BUDGET) {
      if (ReadStreamStep(fresh, FIRST_SCREEN_BUDGET - fresh.bytesRead, 0) != StreamStep::read) break;
    }
  }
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
