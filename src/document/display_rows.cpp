// Display rows (text lines and hex rows) and the document's extent, read while the loader runs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "document_internal.h"

namespace {

constexpr ULONG BYTES_PER_HEX_ROW = 16;
constexpr char HEX_DIGITS[] = "0123456789abcdef";

std::atomic<bool> hexMode{false};
std::atomic<long long> readerWaitLimitMs{20000};

// A deadline on the system clock makes the library wait with pthread_mutex_timedlock, which thread
// sanitizers understand; a steady-clock wait uses a call they do not see and reports false races. A
// clock change during the wait can only move a limit that is meant as a last resort anyway.
bool LockForReader(std::unique_lock<std::timed_mutex>& lock) {
  if (lock.try_lock()) return true;
  auto limit = std::chrono::milliseconds(readerWaitLimitMs.load(std::memory_order_relaxed));
  return lock.try_lock_until(std::chrono::system_clock::now() + limit);
}

// What a reader notes under the lock. `data` pins the buffer and the line table for as long as the
// reader copies from them.
struct ReaderView {
  ULONG lineCount;
  ULONG bytesRead;
  std::shared_ptr<const DocumentData> data;
};

// Rows that can be read now without waiting; under the lock. While a file loads, bytesRead is a
// whole number of chunks, so hex rows below it are complete; a stream's last hex row, like the last
// text line of anything still loading, may still grow.
ULONG ReadyRows(const Document& doc) {
  if (!hexMode.load(std::memory_order_relaxed)) return doc.lineCount;
  const ULONG rows = doc.bytesRead / BYTES_PER_HEX_ROW + (doc.bytesRead % BYTES_PER_HEX_ROW != 0);
  return std::min(rows, MAX_HEX_ROWS);
}

// Takes the lock with the reader's limit, waits (the lock released meanwhile) while `needsMore`
// holds and the loader is still reading, and notes the counts. False when the lock could not be had.
template <typename NeedsMore>
bool WaitForLoaded(NeedsMore needsMore, ReaderView& view) {
  std::unique_lock lock(LoaderMutex(), std::defer_lock);
  if (!LockForReader(lock)) return false;
  while (needsMore(theDocument) && theDocument.fileHandle != NO_FILE) {
    // The loader signals every step; the time limit only bounds a wake-up that was missed.
    LoaderProgress().wait_for(lock, std::chrono::milliseconds(100));
  }
  view.lineCount = theDocument.lineCount;
  view.bytesRead = theDocument.bytesRead;
  view.data = theDocument.data;
  return true;
}

// Copies the `length` bytes at `offset` into `place`: from the block's buffer, or read from its file.
// Returns how many the file still holds (it may have shrunk since it was opened); the rest of
// `place` is zero.
ULONG CopyBytes(const DocumentData& data, ULONG offset, BYTE* place, ULONG length) {
  if (data.buffer != nullptr) {
    std::memcpy(place, data.buffer + offset, length);
    return length;
  }
  ULONG done = 0;
  while (done < length) {
    const ssize_t n = pread(data.readHandle, place + done, length - done, static_cast<off_t>(offset) + done);
    if (n > 0) {
      done += static_cast<ULONG>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  std::memset(place + done, 0, length - done);
  return done;
}

USHORT GetTextLine(USHORT row, char* buffer, USHORT maxLength, USHORT* length) {
  ReaderView view;
  if (!WaitForLoaded([row](const Document& doc) { return row >= doc.lineCount; }, view)) return DOCUMENT_FAILED;
  if (row >= view.lineCount) return DOCUMENT_FAILED;

  ULONG start = (*view.data->lineTable)[row];
  ULONG copied = 0;
  if (start < view.bytesRead) {
    // In pieces, so that nothing past the line's end is written to the caller's buffer.
    const ULONG wanted = std::min<ULONG>(view.bytesRead - start, maxLength);
    BYTE piece[4096];
    while (copied < wanted) {
      // A line the file no longer holds whole ends where the file now ends.
      const ULONG length = CopyBytes(*view.data, start + copied, piece, std::min<ULONG>(wanted - copied, sizeof piece));
      const ULONG kept = static_cast<ULONG>(FindLineBreak(piece, piece + length) - piece);
      std::memcpy(buffer + copied, piece, kept);
      copied += kept;
      if (kept < length || length == 0) break;
    }
  }
  *length = static_cast<USHORT>(copied);
  return DOCUMENT_OK;
}

void PutHex(char* at, ULONG value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = HEX_DIGITS[value & 0xF];
    value >>= 4;
  }
}

USHORT GetHexRow(USHORT row, char* buffer, USHORT maxLength, USHORT* length) {
  if (maxLength < HEX_ROW_LENGTH) return DOCUMENT_FAILED;
  const ULONG offset = static_cast<ULONG>(row) * BYTES_PER_HEX_ROW;
  ReaderView view;
  if (!WaitForLoaded([offset](const Document& doc) { return offset >= doc.bytesRead; }, view)) {
    return DOCUMENT_FAILED;
  }
  if (offset >= view.bytesRead) {
    *length = HEX_ROW_LENGTH;
    return DOCUMENT_FAILED;
  }

  // " hhhh:llll  " then the bytes as "xx " (with "-" after the eighth), then "*chars*".
  std::memset(buffer, ' ', HEX_ROW_LENGTH);
  buffer[HEX_ROW_LENGTH] = '\0';
  PutHex(buffer + 1, offset >> 16, 4);
  buffer[5] = ':';
  PutHex(buffer + 6, offset & 0xFFFF, 4);
  buffer[61] = '*';
  buffer[78] = '*';
  // A file's row never straddles a chunk, so once its first byte is read, all of its bytes up to the
  // end of the file are; a stream's last row shows what has arrived.
  const ULONG count = std::min(BYTES_PER_HEX_ROW, view.bytesRead - offset);
  BYTE bytes[BYTES_PER_HEX_ROW];
  CopyBytes(*view.data, offset, bytes, count);
  for (ULONG i = 0; i < count; ++i) {
    BYTE b = bytes[i];
    PutHex(buffer + 12 + 3 * i, b, 2);
    if (i == 7) buffer[14 + 3 * i] = '-';
    buffer[62 + i] = (b < 0x20 || b == 0x80) ? '.' : static_cast<char>(b);
  }
  *length = HEX_ROW_LENGTH;
  return DOCUMENT_OK;
}

}  // namespace

void SetReaderWaitLimit(std::chrono::milliseconds limit) {
  readerWaitLimitMs.store(limit.count(), std::memory_order_relaxed);
}

void SetHexMode(BOOL flag) { hexMode.store(flag != FALSE, std::memory_order_relaxed); }

USHORT GetDisplayLine(USHORT row, char* buffer, USHORT maxLength, USHORT* length) {
  if (!LoaderMutexCreated() || length == nullptr || (buffer == nullptr && maxLength > 0)) return DOCUMENT_FAILED;
  if (hexMode.load(std::memory_order_relaxed)) return GetHexRow(row, buffer, maxLength, length);
  return GetTextLine(row, buffer, maxLength, length);
}

ULONG QueryReadyRows() {
  if (!LoaderMutexCreated()) return 0;
  std::unique_lock lock(LoaderMutex(), std::defer_lock);
  if (!LockForReader(lock)) return 0;
  return ReadyRows(theDocument);
}

ULONG QueryBytesRead() {
  if (!LoaderMutexCreated()) return 0;
  std::unique_lock lock(LoaderMutex(), std::defer_lock);
  if (!LockForReader(lock)) return 0;
  return theDocument.bytesRead;
}

BOOL WaitForReadyRows(ULONG rows, ULONG limitMs) {
  if (!LoaderMutexCreated()) return TRUE;
  std::unique_lock lock(LoaderMutex(), std::defer_lock);
  if (!LockForReader(lock)) return FALSE;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (ReadyRows(theDocument) < rows && theDocument.fileHandle != NO_FILE) {
    if (LoaderProgress().wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  return ReadyRows(theDocument) >= rows || theDocument.fileHandle == NO_FILE ? TRUE : FALSE;
}

USHORT QueryExtent(ULONG* rows, ULONG* width, ULONG* loaded) {
  const bool hex = hexMode.load(std::memory_order_relaxed);
  ULONG rowCount = 0;
  ULONG widest = hex ? HEX_ROW_LENGTH : 0;
  ULONG done = 1;
  if (LoaderMutexCreated()) {
    std::unique_lock lock(LoaderMutex(), std::defer_lock);
    if (!LockForReader(lock)) return DOCUMENT_FAILED;
    const Document& doc = theDocument;
    if (hex) {
      ULONG hexRows = doc.fileSize / BYTES_PER_HEX_ROW + (doc.fileSize % BYTES_PER_HEX_ROW != 0);
      rowCount = std::min(hexRows, MAX_HEX_ROWS);
    } else {
      rowCount = doc.lineCount;
      widest = doc.widestLine;
    }
    done = doc.fileHandle == NO_FILE ? 1 : 0;
  }
  if (rows != nullptr) *rows = rowCount;
  if (width != nullptr) *width = widest;
  if (loaded != nullptr) *loaded = done;
  return DOCUMENT_OK;
}
