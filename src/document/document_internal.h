// The store's own structures and steps, for the store's sources, its tests and its benchmarks.
// The rest of the program uses document.h only.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "document.h"

inline constexpr ULONG CHUNK_SIZE = 4096;
// The loader reads this many chunks at a time (1 MiB): large enough that a warm file is read at the
// speed of memory, small enough that the lock is held only to publish the counts of one step.
inline constexpr ULONG LOADER_STEP_CHUNKS = 256;
// The most an open reads before it returns, whatever lines were wanted: a file without line ends
// shows its first screen as soon as a small one does.
inline constexpr ULONG FIRST_SCREEN_BUDGET = 1024 * 1024;
inline constexpr BYTE CR = 13;
inline constexpr BYTE LF = 10;
inline constexpr int NO_FILE = -1;  // descriptors start at 0, so 0 cannot mean "none"
// The most a stream can hold: its offsets are 32-bit like a file's. A longer stream ends there.
inline constexpr ULONG MAX_STREAM_BYTES = 0xFFFFFFFFu;
// How long the stream loader waits for data at a time before it looks for a request to stop.
inline constexpr int STREAM_POLL_MS = 100;

// Byte offsets into the file of the first byte of each line.
using LineTable = std::array<ULONG, MAX_LINES>;

// The line end seen at the end of one chunk, to be finished at the start of the next.
enum class PendingBreak : BYTE { none, afterLf, afterCr };

// Where the bytes come from, and the line starts, in one reference-counted block. Readers copy the
// shared pointer under the lock and keep it while they copy a row, so releasing the document closes
// the file and frees the memory only after the last reader is done with them.
//
// A file's bytes are not copied into the process: rows are read from `readHandle` when they are
// asked for (from the page cache, as a pass of read would), so loading costs no more than reading
// and the memory does not grow with the file. A `buffer` holds bytes that cannot be read again.
struct DocumentData {
  int readHandle = NO_FILE;  // the file, open for as long as the block lives
  BYTE* buffer = nullptr;    // zero-filled; bufferLength is a whole number of chunks
  std::size_t bufferLength = 0;
  LineTable* lineTable = nullptr;  // zero-filled

  DocumentData() = default;
  DocumentData(const DocumentData&) = delete;
  DocumentData& operator=(const DocumentData&) = delete;
  ~DocumentData();
};

// Allocates the line table and a zero-filled buffer of `bufferLength` bytes (none for 0); null when
// memory is short.
std::shared_ptr<DocumentData> AllocateDocumentData(std::size_t bufferLength);

// The store. The process-wide one is reached only under LoaderMutex(); OpenDocument fills a private
// one first and publishes it whole, so a reader never sees a half-opened file.
struct Document {
  int fileHandle = NO_FILE;  // open only while chunks remain to be read
  ULONG fileSize = 0;        // taken once, at open; a stream's grows with what has arrived
  bool stream = false;       // read as it arrives, to its end, rather than to a size known at open
  ULONG streamCapacity = 0;  // the bytes a stream's buffer can take
  ULONG fullChunks = 0;
  ULONG tailBytes = 0;
  ULONG chunksRead = 0;
  ULONG bytesRead = 0;  // bytes indexed; rows below this offset can be read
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

// Records the line starts of one chunk, whose first byte is at `chunkOffset` in the file, and widens
// widestLine.
void IndexChunk(Document& doc, const BYTE* chunkStart, ULONG chunkLength, ULONG chunkOffset);

// Reads and indexes up to `maxChunks` chunks in one read; false when everything has been read or a
// read failed, in which case the file is closed.
bool ReadNextChunks(Document& doc, ULONG maxChunks);
inline bool ReadNextChunk(Document& doc) { return ReadNextChunks(doc, 1); }

// What one read of a stream brought.
enum class StreamStep : BYTE { read, idle, ended };

// Waits at most `waitMs` for data on the stream and reads what has arrived, at most `maxBytes`, into
// the buffer after what was read, and indexes it. `ended` at the end of the stream, after an error,
// or when the buffer is full; the stream is then closed.
StreamStep ReadStreamStep(Document& doc, ULONG maxBytes, int waitMs);

// Starts the background loader on the process-wide document; false when no thread could be made.
bool StartLoader();
// Makes the row operations take the lock from now on (the first open does this).
void MarkStoreInUse();

// The background loader's thread function. It reads and indexes each step into a private copy of
// the state, writing only bytes and line starts past what is published, and takes the lock only to
// publish the new counts, so readers never wait behind a read.
void* LoaderThread(void* unused);

// Signalled under LoaderMutex() whenever the loader publishes a step or ends: readers waiting for a
// row wait on it instead of polling.
std::condition_variable_any& LoaderProgress();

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
// Test hooks for a loader that would otherwise finish before a test could look: the chunks of one
// step (LOADER_STEP_CHUNKS by default), and holding the loader once it has read `stepsFirst` more
// steps, until it is released (or stopped).
void SetLoaderStepChunks(ULONG chunks);
void HoldLoader(bool hold, ULONG stepsFirst = 0);
