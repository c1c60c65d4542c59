// The document: a file (or a stream) being viewed, over a source of its bytes, with a sparse index
// of its line starts, loaded in the background, and read one display row at a time (a text line or a
// hex row) when asked for. Any number of documents may be open at once, each with its own loader.
// No window code: the store needs only the kernel part of the platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

#include "pmbase.h"
#include "pmdos.h"

// A 64-bit quantity of one kind. It is made from any integer and reads as one, so arithmetic and
// comparisons work as on the number, but it never stands for a quantity of another kind: handing a
// ByteOffset where a RowNumber is wanted, or the other way, does not compile.
template <typename Kind>
class Quantity {
 public:
  constexpr Quantity() = default;
  constexpr Quantity(std::uint64_t value) : value_(value) {}   // NOLINT(google-explicit-constructor)
  constexpr operator std::uint64_t() const { return value_; }  // NOLINT(google-explicit-constructor)
  constexpr Quantity& operator++() {
    ++value_;
    return *this;
  }
  constexpr Quantity operator++(int) { return Quantity(value_++); }
  constexpr Quantity& operator--() {
    --value_;
    return *this;
  }
  constexpr Quantity operator--(int) { return Quantity(value_--); }
  constexpr Quantity& operator+=(std::uint64_t by) {
    value_ += by;
    return *this;
  }
  constexpr Quantity& operator-=(std::uint64_t by) {
    value_ -= by;
    return *this;
  }

 private:
  std::uint64_t value_ = 0;
};

// Its limits are the number's (a class of its own would have none: max() would be 0).
template <typename Kind>
struct std::numeric_limits<Quantity<Kind>> : std::numeric_limits<std::uint64_t> {};

// A display row's number (a text line, or a hex row of 16 bytes) and a byte's place in the
// document: wide enough for any file. Declared here once for the whole viewer.
using RowNumber = Quantity<struct RowKind>;
using ByteOffset = Quantity<struct ByteKind>;

// Results of the row operations (GetDisplayLine, QueryExtent, ReadLinePiece).
inline constexpr USHORT DOCUMENT_OK = 0;
inline constexpr USHORT DOCUMENT_FAILED = 0xFFFF;

// A hex row of a document below 4 GiB: " hhhh:hhhh  " then the dump, 79 characters, followed by a
// NUL that the length does not count. A larger document's offsets take one more group of four digits
// (below 2^48) or two (above), five characters each: QueryHexRowLength tells the open document's.
inline constexpr ULONG HEX_ROW_LENGTH = 79;
inline constexpr ULONG HEX_ROW_LENGTH_MAX = HEX_ROW_LENGTH + 2 * 5;

// The loader reads this many 4 KiB chunks at a time (1 MiB): large enough that a warm file is read
// at the speed of memory, small enough that the lock is held only to publish the counts of one step.
inline constexpr ULONG LOADER_STEP_CHUNKS = 256;

// How text rows are cut from the bytes. Line ends follow the code page the bytes are shown in: the
// PC pages and UTF-8 end lines at CR 0x0D, LF 0x0A and CR LF; the EBCDIC pages at CR 0x0D, NL 0x15
// and LF 0x25, a CR followed by NL or LF ending one line; UTF-16 (either byte order) at the units
// CR, LF and CR LF, counted in units from the file's start. Records are cut without line ends: fixed,
// `fixedLength` bytes each (the last may be shorter), or variable, each led by a 4-byte descriptor
// (its length, descriptor included, in the first two bytes big-endian, then two zero bytes) that the
// row does not show. Hex rows are the same in every format.
enum class LineEnds : BYTE { pc, ebcdic, utf16le, utf16be };
inline bool IsUtf16(LineEnds ends) { return ends == LineEnds::utf16le || ends == LineEnds::utf16be; }
enum class RecordFormat : BYTE { lineEnds, fixed, variable };
inline constexpr ULONG FIXED_LENGTH_MIN = 1;
inline constexpr ULONG FIXED_LENGTH_MAX = 32760;
struct RowFormat {
  RecordFormat records = RecordFormat::lineEnds;
  LineEnds ends = LineEnds::pc;
  ULONG fixedLength = 80;  // FIXED_LENGTH_MIN to FIXED_LENGTH_MAX; used by RecordFormat::fixed only
  bool operator==(const RowFormat&) const = default;
};

// What a document is made with; the defaults are the program's, the rest serve tests.
struct DocumentOptions {
  // How long the row operations wait for the document's lock before they fail.
  std::chrono::milliseconds readerWaitLimit{20000};
  // No loader thread can be started (the open then reads everything at once).
  bool failLoaderStart = false;
  // The free space a stream's temporary file system keeps (0: a tenth of it, at most 1 GiB).
  ByteOffset streamReserve = 0;
  // The chunks of one loader step (1 to LOADER_STEP_CHUNKS).
  ULONG loaderStepChunks = LOADER_STEP_CHUNKS;
  // Every loader waits before its first step until HoldLoader(false).
  bool loaderHeld = false;
};

// Where no damaged record descriptor ended the rows (QueryRecordDamage).
inline constexpr ByteOffset NO_RECORD_DAMAGE = ~ByteOffset(0);

struct DocumentCore;  // the store's own structures (document_internal.h)

// One document. Opening, closing, the row format and stopping the loader are called from one thread
// (the window's); the row operations are safe on any thread while the loader runs.
class Document {
 public:
  explicit Document(DocumentOptions options = {});
  ~Document();  // closes the document, stopping its loader
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Opens `fileName` read-only as the one document, replacing the one open before (which is gone
  // whatever the outcome). Reads at once until `wantedLines` lines are known or the first MiB has been
  // read, whichever comes first; a background loader at the lowest priority reads the rest as fast as
  // the file system gives. Files of any size open, sparse ones included. On success writes the number
  // of lines known to *linesAvailable (which may be null) and returns NO_ERROR. Failures leave the
  // store empty and return:
  //   ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE
  //     as the system reports them for the name;
  //   ERROR_ACCESS_DENIED for a directory;
  //   ERROR_OPEN_FAILED for anything that is not a regular file (FIFO, socket, device) and for other
  //     system errors;
  //   ERROR_NOT_ENOUGH_MEMORY when the store's structures cannot be allocated.
  // Opening, closing, stopping and releasing are called from one thread (the window's).
  APIRET Open(const char* fileName, RowNumber wantedLines, RowNumber* linesAvailable);

  // Opens the stream `fd` (a pipe, a socket, standard input) as the one document, replacing the one
  // open before, and takes the descriptor over: it is closed at the stream's end, when the document is
  // closed, or at once on failure. What arrives is kept in an unlinked temporary file (in TMPDIR, else
  // /tmp), not in memory, so a stream of any length is held. Reads at once only what has already
  // arrived, never waiting, until `wantedLines` lines are known or FIRST_SCREEN_BUDGET bytes were
  // read; a background loader reads the rest as it arrives, until the stream ends or fails, or the
  // temporary file's file system is down to a tenth free (at most 1 GiB); what has arrived stays. The
  // size and the extent grow with what has arrived. Writes the lines known to *linesAvailable (which
  // may be null). Returns NO_ERROR, ERROR_OPEN_FAILED for a negative `fd`, or ERROR_NOT_ENOUGH_MEMORY
  // when no temporary file could be made; failures leave the store empty.
  APIRET OpenStream(int fd, RowNumber wantedLines, RowNumber* linesAvailable);

  // The file shown has grown since it was opened (a log written to): what was added is indexed by the
  // loader, from where the file ended, and the extent and the rows grow with it (the last line may
  // grow too). Writes the file's size now to *size (which may be null). Returns NO_ERROR (also when
  // the file has not grown), ERROR_FILE_TRUNCATED when it is now shorter than at open (open it again),
  // ERROR_OPEN_FAILED for a stream or no document, or the system's error. Called from the thread
  // that opens documents.
  APIRET Extend(ByteOffset* size);

  // StopLoader, then ReleaseDocument.
  void Close();

  // Asks a running loader to stop and returns once it has ended (a stream's loader within about a
  // tenth of a second, even while no data comes); what was read stays. Returns at once when no loader
  // runs.
  void StopLoader();

  // Closes the file if it is open and leaves the store empty. What a reader is still copying from is
  // released only when that reader has finished.
  void Release();

  // Copies display row `row` into `buffer`, which takes at most `maxLength` characters, and writes its
  // length. Text mode: the line's bytes without its line end and without a terminator, cut at
  // maxLength; *longer (when not null) tells whether the line goes on past the cut. Hex mode: the
  // QueryHexRowLength() characters of the dump of bytes row × 16 to row × 16 + 15, then a NUL;
  // maxLength must be at least that length; *longer is FALSE. A row not loaded yet is waited for (a
  // thread that must not wait asks QueryReadyRows first). A file that has shrunk since it was indexed
  // gives its rows as far as it still holds them: short, or empty. Returns DOCUMENT_OK, or
  // DOCUMENT_FAILED for a row past the end (in hex mode the length is then still set to the row
  // length), a short hex buffer, no document, or a store whose lock cannot be had within 20 seconds.
  // Safe on any thread.
  USHORT GetDisplayLine(RowNumber row, char* buffer, ULONG maxLength, ULONG* length, BOOL* longer = nullptr) const;

  // Copies up to `maxLength` bytes of text line `row`, from byte `fromInLine` of the line on, into
  // `buffer` (no terminator), writes how many to *length and whether the line ends within them to
  // *lineEnds. The search reads a line of any length this way, piece after piece: `fromInLine` is
  // taken to lie within the line, as the pieces before it tell (past the end of a line the reader has
  // already measured, nothing is copied and the line ends). Text lines whatever the mode. Returns as
  // GetDisplayLine does. Safe on any thread.
  USHORT ReadLinePiece(RowNumber row, ByteOffset fromInLine, char* buffer, ULONG maxLength, ULONG* length,
                       BOOL* lineEnds) const;

  // Copies whole text lines from `row` on, each with its line end as the file has it, into `buffer`
  // (at most `maxLength` bytes), and writes how many bytes and how many lines. A line that does not
  // fit whole ends the copy (*lines is 0 when the first does not: read it with ReadLinePiece); the
  // last line known counts as whole where the readable bytes end. Only rows cut by the line ends of a
  // PC or EBCDIC code page come this way (*lines is 0 for records and UTF-16). Lets the search look
  // through many short lines at once. Text lines whatever the mode. Returns as GetDisplayLine does. Safe on any
  // thread.
  USHORT ReadLines(RowNumber row, char* buffer, ULONG maxLength, ULONG* length, RowNumber* lines) const;

  // Copies up to `maxLength` of the document's bytes from `offset` on, whatever the mode, into
  // `buffer` and writes how many (fewer where the file or what has arrived of a stream ends; a stream's
  // bytes not yet arrived are waited for). DOCUMENT_FAILED at or past the end, as GetDisplayLine. Lets a
  // search look for bytes across hex rows. Safe on any thread.
  USHORT ReadBytes(ByteOffset offset, char* buffer, ULONG maxLength, ULONG* length) const;

  // The length of text line `row` without its line end (a file that shrank: what it still holds);
  // 0 for a row past the end. Reads the whole line. Safe on any thread.
  ByteOffset QueryLineLength(RowNumber row) const;

  // The document's extent: rows (text lines found so far; or hex rows of the whole document), width in
  // characters (widest line measured so far, at most 0xFFFFFFFF; QueryHexRowLength() in hex mode) and
  // loaded (1 once loading has ended, else 0). Null places are skipped. Returns DOCUMENT_OK, or
  // DOCUMENT_FAILED without writing anything when the store's lock cannot be had within 20 seconds.
  // Safe on any thread.
  USHORT QueryExtent(RowNumber* rows, ULONG* width, ULONG* loaded) const;

  // The length of a hex row of the open document (HEX_ROW_LENGTH below 4 GiB). Safe on any thread.
  ULONG QueryHexRowLength() const;

  // How many rows, from the first, GetDisplayLine gives now without waiting for the loader (in text
  // mode the last of them may still grow). 0 when the store's lock cannot be had. Safe on any thread.
  RowNumber QueryReadyRows() const;
  // How many bytes of the document have been read (of a stream: have arrived so far). 0 when the
  // store's lock cannot be had. Safe on any thread.
  ByteOffset QueryBytesRead() const;
  // The document's size in bytes as taken at open (a stream's: what has arrived so far); 0 without a
  // document or when the store's lock cannot be had. Safe on any thread.
  ByteOffset QuerySize() const;
  // Waits at most `limitMs` until the first `rows` rows can be read without waiting, or loading has
  // ended; TRUE when either holds. A thread that must stay responsive waits in such short steps.
  BOOL WaitForReadyRows(RowNumber rows, ULONG limitMs) const;

  // Chooses the row format for the documents opened from now on, and for the open one: when its
  // rows change it is indexed again from its start, in the background as at its open (a stream
  // still arriving goes on arriving); TRUE when that happened. A fixed length out of range is
  // clamped. Called from the thread that opens documents.
  BOOL SetRowFormat(const RowFormat& format);
  // The same for the documents opened from now on only: the open one stays as it is (it is about to
  // be replaced).
  void SetNextRowFormat(const RowFormat& format);
  RowFormat QueryRowFormat() const;

  // Copies up to `length` bytes of the document from `offset` on, as far as they have been read (never
  // waiting for a stream, unlike ReadDocumentBytes), into
  // `buffer`; returns how many. Safe on any thread.
  ULONG PeekBytes(ByteOffset offset, BYTE* buffer, ULONG length) const;

  // Where text row `row` starts in the file (a variable record: its descriptor); 0 past the end.
  // Safe on any thread.
  ByteOffset QueryRowOffset(RowNumber row) const;
  // The text row that holds byte `offset`, waiting until the loader has indexed past it (or ended);
  // the last row when the offset lies beyond the rows. Safe on any thread.
  RowNumber QueryRowAt(ByteOffset offset) const;

  // Where a damaged record descriptor (shorter than 4, not followed by two zero bytes, or cut off by
  // the file's end) ended the variable records of the open document: the rows end with an empty one
  // there. NO_RECORD_DAMAGE when there is none (so far). Safe on any thread.
  ByteOffset QueryRecordDamage() const;

  // Chooses text lines (FALSE) or hex rows (TRUE) for the operations above (ReadLinePiece and
  // QueryLineLength excepted). Survives opening and closing files.
  void SetHexMode(BOOL hexMode);
  BOOL QueryHexMode() const;

  // Test hook for a loader that would otherwise finish before a test could look: holds the loader
  // once it has read `stepsFirst` more steps, until it is released (or stopped).
  void HoldLoader(bool hold, ULONG stepsFirst = 0);

  // The store's own structures, for its sources, tests and benchmarks.
  DocumentCore& Core() const { return *core_; }

 private:
  std::unique_ptr<DocumentCore> core_;
};
