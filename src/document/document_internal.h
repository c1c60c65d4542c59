// The store's own structures and steps, for the store's sources, its tests and its benchmarks.
// The rest of the program uses document.h only.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>

#include "document.h"

inline constexpr ULONG CHUNK_SIZE = 4096;
inline constexpr BYTE CR = 13;
inline constexpr BYTE LF = 10;
inline constexpr int NO_FILE = -1;  // descriptors start at 0, so 0 cannot mean "none"

// Byte offsets into the buffer of the first byte of each line.
using LineTable = std::array<ULONG, MAX_LINES>;

// The line end seen at the end of one chunk, to be finished at the start of the next.
enum class PendingBreak : BYTE { none, afterLf, afterCr };

// The file's bytes and its line starts, in one reference-counted block. Readers copy the shared
// pointer under the lock and keep it while they copy a row, so releasing the document frees the
// memory only after the last reader is done with it.
struct DocumentData {
  BYTE* buffer = nullptr;  // zero-filled; bufferLength is the file size rounded up to whole chunks
  std::size_t bufferLength = 0;
  LineTable* lineTable = nullptr;  // zero-filled

  DocumentData() = default;
  DocumentData(const DocumentData&) = delete;
  DocumentData& operator=(const DocumentData&) = delete;
  ~DocumentData();
};

// Allocates the zero-filled buffer (none for an empty file) and line table; null when memory is short.
std::shared_ptr<DocumentData> AllocateDocumentData(std::size_t bufferLength);

// The store. The process-wide one is reached only under LoaderMutex(); OpenDocument fills a private
// one first and publishes it whole, so a reader never sees a half-opened file.
struct Document {
  int fileHandle = NO_FILE;  // open only while chunks remain to be read
  ULONG fileSize = 0;        // taken once, at open
  ULONG fullChunks = 0;
  ULONG tailBytes = 0;
  ULONG chunksRead = 0;
  ULONG bytesRead = 0;  // the buffer below this offset never changes again
  std::shared_ptr<DocumentData> data;
  ULONG lineCount = 0;  // lineTable entries below this never change again
  ULONG widestLine = 0;
  bool stopRequested = false;
  PendingBreak pendingBreak = PendingBreak::none;
};

// The first CR or LF in [from, end), or end.
const BYTE* FindLineBreak(const BYTE* from, const BYTE* end);

// Where the next line starts within the `remaining` bytes from `position` (remaining >= 1), or null
// when no line starts there; carries a line end that a chunk's last byte leaves open in pendingBreak.
const BYTE* FindLineStart(Document& doc, const BYTE* position, ULONG remaining);

// Records the line starts of one chunk of doc.data's buffer and widens widestLine.
void IndexChunk(Document& doc, const BYTE* chunkStart, ULONG chunkLength);

// Reads and indexes the next chunk; false when everything has been read or a read failed, in which
// case the file is closed.
bool ReadNextChunk(Document& doc);

// The background loader's thread function.
void* LoaderThread(void* unused);

// The lock of the process-wide document, and whether the first open has made it usable: until then
// the row operations answer for an empty, fully loaded store without taking it.
std::timed_mutex& LoaderMutex();
bool LoaderMutexCreated();

// The process-wide document, reached only under LoaderMutex().
extern Document& theDocument;

// A copy of the process-wide document's state, taken under the lock (tests and benchmarks).
Document QueryDocument();

// Test hooks: how long the row operations wait for the lock (20 s by default), and making the next
// loader starts fail as if no thread could be created.
void SetReaderWaitLimit(std::chrono::milliseconds limit);
void SimulateLoaderStartFailure(bool fail);
