// The store's own structures and steps, for the store's sources, its tests and its benchmarks.
// The rest of the program uses document.h, bytesource.h and rowset.h only.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "bytesource.h"
#include "document.h"

inline constexpr ULONG CHUNK_SIZE = 4096;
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

// The source of the bytes and the index over them, in one reference-counted block. Readers copy the
// shared pointer under the lock and keep it while they read a row, so releasing the document lets
// the source go only after the last reader is done with it. Indexing the same bytes again (another
// row format) makes a new block over the same source.
struct DocumentData : std::enable_shared_from_this<DocumentData> {
  std::shared_ptr<ByteSource> source;
  ULONG checkpointEvery = CHECKPOINT_LINES;
  // Line starts kept, in order of rows; the first is line 0 at 0. A shared document's grow under
  // its lock only, and only up to the published line count.
  std::deque<Checkpoint> checkpoints;
};

// Allocates an empty index over `source` whose first checkpoint is 0; null when memory is short.
std::shared_ptr<DocumentData> AllocateDocumentData(std::shared_ptr<ByteSource> source,
                                                   ULONG checkpointEvery = CHECKPOINT_LINES);

// What is known of a document's bytes and lines. The document's own is reached only under its lock;
// the loader indexes into a private copy and publishes the counts, so a reader never sees a step
// half done.
struct LoadState {
  ByteOffset size = 0;       // the bytes there are: a file's at open (or Extend), a stream's so far
  bool stream = false;       // read as it arrives, to its end, rather than to a size known at open
  bool loading = false;      // bytes remain to be read, or may still arrive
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
  Checkpoint lastCheckpoint{0, 0};
  // Checkpoints indexed but not yet added to data->checkpoints (CommitCheckpoints).
  std::vector<Checkpoint> newCheckpoints;
};

// Adds the checkpoints indexed since the last call to the block's; under the lock for a shared
// state.
void CommitCheckpoints(LoadState& doc);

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
const BYTE* FindLineStart(LoadState& doc, const BYTE* position, ULONG remaining);

// Counts the line starts of one chunk, whose first byte is at `chunkOffset` in the file, notes a
// checkpoint every checkpointEvery lines, and widens widestLine.
void IndexChunk(LoadState& doc, const BYTE* chunkStart, ULONG chunkLength, ByteOffset chunkOffset);

// One step of loading: reads and indexes up to `maxBytes` that the source holds past bytesRead
// (skipping the holes of a sparse file), or, once all it holds is indexed, waits at most `waitMs`
// for more to arrive and indexes that. `ended` once nothing more will come; loading is then false.
enum class LoadStep : BYTE { read, idle, ended };
LoadStep LoadNextStep(LoadState& doc, BYTE* scratch, ULONG maxBytes, int waitMs);

// A stream kept in an unlinked temporary file (OpenStreamSource).
class StreamSource final : public ByteSource {
 public:
  StreamSource(int input, int store, ByteOffset reserve, ByteOffset capacity);
  ~StreamSource() override;
  StreamSource(const StreamSource&) = delete;
  StreamSource& operator=(const StreamSource&) = delete;

  ULONG ReadAt(ByteOffset offset, BYTE* buffer, ULONG length) const override;
  ByteOffset Available() const override;
  bool Arriving() const override;
  // Waits for data on the stream, reads what has arrived, writes it to the temporary file after
  // what it holds. Ends at the end of the stream, after an error, when the temporary file takes no
  // more, when its file system's free space falls to the reserve (checked every 64 MiB), or at the
  // capacity; the input is then closed.
  Pulled Pull(BYTE* scratch, ULONG maxBytes, int waitMs, ULONG* got) override;
  void EndInput() override;

  int StoreHandle() const { return store_; }  // tests

 private:
  bool RoomLeft() const;

  int input_;  // only the loading thread (or the opening one while none runs) touches it
  const int store_;
  const ByteOffset reserve_;
  const ByteOffset capacity_;
  std::atomic<ByteOffset> arrived_{0};
};

// A document's shared part: its lock, the state under it, the loader thread and the choices that
// outlive the files opened in it.
struct DocumentCore {
  explicit DocumentCore(const DocumentOptions& chosen);

  DocumentOptions options;
  std::timed_mutex mutex;
  // Signalled under the lock whenever the loader publishes a step or ends: readers waiting for a row
  // wait on it instead of polling.
  std::condition_variable_any progress;
  LoadState state;  // under the lock
  // The loader thread; touched only by the thread that opens and closes documents.
  pthread_t loader{};
  bool loaderStarted = false;
  RowFormat rowFormat;  // for the files opened from now on; the opening thread's
  std::atomic<bool> hexMode{false};
  // Where a step is read to be indexed, kept for the document's life (fresh pages for every loader
  // would cost a fault each). The open reads only while no loader runs, and a loader starts only
  // once the open is done reading, so the two never use it at once.
  std::unique_ptr<BYTE[]> scratch;
  std::atomic<ULONG> stepsBeforeHold;
};

// A copy of a document's state, taken under its lock (tests and benchmarks).
LoadState QueryLoadState(const Document& document);

// Where text line `row` starts and where its bytes end (its line end, or where the bytes that can be
// read end); false for a row past the end. Reads the whole line (tests and benchmarks).
bool QueryLineSpan(const Document& document, RowNumber row, ByteOffset* start, ByteOffset* end);
