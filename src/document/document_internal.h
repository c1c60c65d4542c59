// The store's own structures and steps, for the store's sources, its tests and its benchmarks.
// The rest of the program uses document.h only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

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
inline constexpr BYTE EBCDIC_NL = 0x15;
inline constexpr BYTE EBCDIC_LF = 0x25;
// A variable record's descriptor.
inline constexpr ULONG DESCRIPTOR_LENGTH = 4;
inline constexpr int NO_FILE = -1;  // descriptors start at 0, so 0 cannot mean "none"
// How long the stream loader waits for data at a time before it looks for a request to stop.
inline constexpr int STREAM_POLL_MS = 100;
// The index keeps the start of every this many lines, and of any line that starts more than
// CHECKPOINT_SPAN bytes after the last one kept (16 bytes each: a quarter of a byte a line for lines
// of usual length); a row between two is found again by scanning from the one before it, which
// never reads more than CHECKPOINT_SPAN bytes and the lines before it.
inline constexpr ULONG CHECKPOINT_LINES = 64;
inline constexpr ULONG CHECKPOINT_SPAN = 256 * 1024;

struct Checkpoint {
  RowNumber row;
  ByteOffset offset;  // where line `row` starts
};
// What a reader reads at a time while it looks for line ends, and keeps for the next row.
inline constexpr ULONG SCAN_WINDOW = 64 * 1024;

// The line end seen at the end of one chunk, to be finished at the start of the next.
enum class PendingBreak : BYTE { none, afterLf, afterCr };

// Where the bytes come from, and the index, in one reference-counted block. Readers copy the shared
// pointer under the lock and keep it while they read a row, so releasing the document closes the
// file only after the last reader is done with it.
//
// The bytes are not copied into the process: rows are read from `readHandle` when they are asked
// for (from the page cache, as a pass of read would), so loading costs no more than reading and the
// memory does not grow with the file. A stream's bytes go to an unlinked temporary file first.
struct DocumentData {
  int readHandle = NO_FILE;  // the file (a stream's temporary file), open for as long as the block lives
  ULONG checkpointEvery = CHECKPOINT_LINES;
  std::uint64_t generation = 0;  // unique to the block: readers' caches of another block are stale
  // Line starts kept, in order of rows; the first is line 0 at 0. The shared document's grow under
  // LoaderMutex() only, and only up to the published line count.
  std::deque<Checkpoint> checkpoints;

  DocumentData() = default;
  DocumentData(const DocumentData&) = delete;
  DocumentData& operator=(const DocumentData&) = delete;
  ~DocumentData();
};

// Allocates an empty index whose first checkpoint is 0; null when memory is short.
std::shared_ptr<DocumentData> AllocateDocumentData(ULONG checkpointEvery = CHECKPOINT_LINES);

// The store. The process-wide one is reached only under LoaderMutex(); OpenDocument fills a private
// one first and publishes it whole, so a reader never sees a half-opened file.
struct Document {
  int fileHandle = NO_FILE;  // open only while chunks remain to be read
  ByteOffset fileSize = 0;   // taken once, at open; a stream's grows with what has arrived
  bool stream = false;       // read as it arrives, to its end, rather than to a size known at open
  // The most a stream keeps (no bound but the temporary file's by default); a stream ends there.
  ByteOffset streamCapacity = ~ByteOffset(0);
  ByteOffset fullChunks = 0;
  ULONG tailBytes = 0;
  ByteOffset chunksRead = 0;
  // Where chunk 0 starts: 0, or the old end of a file that grew after it was read (ExtendDocument).
  ByteOffset chunkBase = 0;
  ByteOffset bytesRead = 0;  // bytes indexed; rows below this offset can be read
  std::shared_ptr<DocumentData> data;
  RowNumber lineCount = 0;       // lines whose start is known; they never change again
  ByteOffset lastLineStart = 0;  // the start of line lineCount - 1
  ULONG widestLine = 0;
  bool stopRequested = false;
  PendingBreak pendingBreak = PendingBreak::none;
  RowFormat format;
  // Variable records: where the last row's record ends once its descriptor has been read (0 while
  // not), the descriptor bytes a step left open, and where a damaged descriptor ended the rows.
  ByteOffset recordEnd = 0;
  BYTE pendingDescriptor[4] = {};
  ULONG pendingDescriptorBytes = 0;
  ByteOffset recordDamage = NO_RECORD_DAMAGE;
  // A stream indexed again: the bytes its temporary file already holds, indexed before the stream
  // is read on.
  ByteOffset storedBytes = 0;
  // Set while the stream's loader is stopped to index it again: the stream is handed over open.
  bool keepStreamOnStop = false;
  Checkpoint lastCheckpoint{0, 0};
  // Checkpoints indexed but not yet added to data->checkpoints (CommitCheckpoints).
  std::vector<Checkpoint> newCheckpoints;
};

// Adds the checkpoints indexed since the last call to the block's; under the lock for the shared
// document.
void CommitCheckpoints(Document& doc);

// The first CR or LF in [from, end), or end.
const BYTE* FindLineBreak(const BYTE* from, const BYTE* end);
// The first byte in [from, end) that ends a line by the rules of `ends`, or end.
const BYTE* FindLineBreak(const BYTE* from, const BYTE* end, LineEnds ends);
// Whether `b` is one of the line feeds of `ends` (LF; NL or LF in EBCDIC), which end a line alone
// or after a CR.
inline bool IsLineFeed(BYTE b, LineEnds ends) {
  return ends == LineEnds::pc ? b == LF : b == EBCDIC_LF || b == EBCDIC_NL;
}
inline bool IsLineBreak(BYTE b, LineEnds ends) { return b == CR || IsLineFeed(b, ends); }

// Where the next line starts within the `remaining` bytes from `position` (remaining >= 1), or null
// when no line starts there; carries a line end that a chunk's last byte leaves open in pendingBreak.
const BYTE* FindLineStart(Document& doc, const BYTE* position, ULONG remaining);

// Counts the line starts of one chunk, whose first byte is at `chunkOffset` in the file, notes a
// checkpoint every checkpointEvery lines, and widens widestLine.
void IndexChunk(Document& doc, const BYTE* chunkStart, ULONG chunkLength, ByteOffset chunkOffset);

// Reads and indexes up to `maxChunks` chunks in one read; false when everything has been read or a
// read failed, in which case the file is closed.
bool ReadNextChunks(Document& doc, ULONG maxChunks);
inline bool ReadNextChunk(Document& doc) { return ReadNextChunks(doc, 1); }

// What one read of a stream brought.
enum class StreamStep : BYTE { read, idle, ended };

// Waits at most `waitMs` for data on the stream and reads what has arrived, at most `maxBytes`,
// writes it to the temporary file after what was read, and indexes it. `ended` at the end of the
// stream, after an error, when the temporary file takes no more, or when its file system's free
// space falls to the reserve (checked every 64 MiB; or streamCapacity is reached);
// the stream is then closed.
StreamStep ReadStreamStep(Document& doc, ULONG maxBytes, int waitMs);

// Where a step is read to be indexed: one for the process (LOADER_STEP_CHUNKS chunks), used by the
// open while no loader runs and by the loader; null when memory is short.
BYTE* StepScratch();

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

// Where text line `row` starts and where its bytes end (its line end, or where the bytes that can be
// read end); false for a row past the end. Reads the whole line (tests and benchmarks).
bool QueryLineSpan(RowNumber row, ByteOffset* start, ByteOffset* end);

// Test hooks: how long the row operations wait for the lock (20 s by default), and making the next
// loader starts fail as if no thread could be created.
void SetReaderWaitLimit(std::chrono::milliseconds limit);
void SimulateLoaderStartFailure(bool fail);
// Test hook: the free space a stream's temporary file system keeps (0: a tenth of it, at most 1 GiB).
void SetStreamReserve(ByteOffset bytes);
// Test hooks for a loader that would otherwise finish before a test could look: the chunks of one
// step (LOADER_STEP_CHUNKS by default), and holding the loader once it has read `stepsFirst` more
// steps, until it is released (or stopped).
void SetLoaderStepChunks(ULONG chunks);
void HoldLoader(bool hold, ULONG stepsFirst = 0);
