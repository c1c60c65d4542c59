// Display rows (text lines and hex rows) and the document's extent, read while the loader runs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "document_internal.h"

namespace {

constexpr ULONG BYTES_PER_HEX_ROW = 16;
constexpr char HEX_DIGITS[] = "0123456789abcdef";
constexpr ByteOffset FOUR_GIB = ByteOffset{1} << 32;
constexpr ByteOffset OFFSETS_OF_THREE_GROUPS = ByteOffset{1} << 48;
constexpr ByteOffset NO_LIMIT = ~ByteOffset(0);
constexpr RowNumber LAST_HEX_ROW = NO_LIMIT / BYTES_PER_HEX_ROW;

// A deadline on the system clock makes the library wait with pthread_mutex_timedlock, which thread
// sanitizers understand; a steady-clock wait uses a call they do not see and reports false races. A
// clock change during the wait can only move a limit that is meant as a last resort anyway.
bool LockForReader(const DocumentCore& core, std::unique_lock<std::timed_mutex>& lock) {
  if (lock.try_lock()) return true;
  return lock.try_lock_until(std::chrono::system_clock::now() + core.options.readerWaitLimit);
}

// Groups of four hex digits in a hex row's offset: two below 4 GiB, as ever; every offset of a larger
// document shows in three (below 2^48) or four.
int OffsetGroups(ByteOffset size) { return size < FOUR_GIB ? 2 : size <= OFFSETS_OF_THREE_GROUPS ? 3 : 4; }
ULONG HexRowLength(ByteOffset size) { return HEX_ROW_LENGTH + 5 * static_cast<ULONG>(OffsetGroups(size) - 2); }

constexpr Checkpoint NO_CHECKPOINT{~RowNumber(0), NO_LIMIT};

// What a reader notes under the lock. `data` pins the file and the index for as long as the reader
// reads from them; `block` is the last checkpoint at or before the text row asked for, `next` the
// one after it (or NO_CHECKPOINT).
struct ReaderView {
  RowNumber lineCount = 0;
  ByteOffset bytesRead = 0;
  ByteOffset fileSize = 0;
  bool stream = false;
  RowFormat format;
  Checkpoint block{0, 0};
  Checkpoint next = NO_CHECKPOINT;
  std::shared_ptr<const DocumentData> data;
};

// The bytes of a hex row that can be read: a file's are all there from the open (its size is known),
// a stream's as they arrive.
ByteOffset HexBytesReady(const LoadState& doc) { return doc.stream ? doc.bytesRead : doc.size; }

// Rows that can be read now without waiting; under the lock. A stream's last hex row, like the last
// text line of anything still loading, may still grow.
RowNumber ReadyRows(const DocumentCore& core) {
  const LoadState& doc = core.state;
  if (!core.hexMode.load(std::memory_order_relaxed)) return doc.lineCount;
  const ByteOffset bytes = HexBytesReady(doc);
  return bytes / BYTES_PER_HEX_ROW + (bytes % BYTES_PER_HEX_ROW != 0);
}

// The counts a reader notes under the lock, and the block that pins the file and the index.
void NoteCounts(const LoadState& doc, ReaderView& view) {
  view.lineCount = doc.lineCount;
  view.bytesRead = doc.bytesRead;
  view.fileSize = doc.size;
  view.stream = doc.stream;
  view.format = doc.format;
  view.data = doc.data;
}

// Takes the lock with the reader's limit, waits (the lock released meanwhile) while `needsMore`
// holds and the loader is still reading, and notes the counts and the checkpoint of text row
// `row`. False when the lock could not be had.
template <typename NeedsMore>
bool WaitForLoaded(DocumentCore& core, NeedsMore needsMore, RowNumber row, ReaderView& view) {
  std::unique_lock lock(core.mutex, std::defer_lock);
  if (!LockForReader(core, lock)) return false;
  while (needsMore(core.state) && core.state.loading) {
    // The loader signals every step; the time limit only bounds a wake-up that was missed.
    core.progress.wait_for(lock, std::chrono::milliseconds(100));
  }
  const LoadState& doc = core.state;
  NoteCounts(doc, view);
  if (doc.data != nullptr && row < doc.lineCount) {
    const auto& kept = doc.data->checkpoints;
    const auto after = std::upper_bound(kept.begin(), kept.end(), row,
                                        [](RowNumber wanted, const Checkpoint& c) { return wanted < c.row; });
    view.block = *(after - 1);  // the first is line 0
    view.next = after != kept.end() ? *after : NO_CHECKPOINT;
  }
  return true;
}

// Reads the `length` bytes at `offset` into `place`; returns how many the file still holds (it may
// have shrunk since it was indexed).
ULONG ReadAt(const DocumentData& data, ByteOffset offset, BYTE* place, ULONG length) {
  return data.source->ReadAt(offset, place, length);
}

// A text line: where it starts and where its bytes end.
struct LineSpan {
  ByteOffset start;
  ByteOffset end;
};

// Each reading thread's memory of its last look: the lines of one checkpoint's block found so far,
// so that rows read one after another are each scanned once, and the bytes it read last, so that a
// row after row costs a copy rather than a read. Keyed by the block it was read from, which the
// cache keeps from being freed (so that no later block can take its address), never shared.
struct ReaderCache {
  std::weak_ptr<const DocumentData> owner;
  const DocumentData* generation = nullptr;
  RowNumber block = 0;
  std::vector<LineSpan> lines;  // whole lines, from the block's first
  ByteOffset nextStart = 0;     // where the line after them starts
  std::weak_ptr<const DocumentData> windowOwner;
  const DocumentData* windowGeneration = nullptr;
  ByteOffset windowStart = 0;
  ULONG windowLength = 0;
  std::unique_ptr<BYTE[]> window;
};
thread_local ReaderCache cache;

// The bytes from `offset` on, below `limit`, as the window holds them (read anew when it does not);
// *available is how many. Null when none can be read: past the limit or where the file now ends.
const BYTE* WindowAt(const DocumentData& data, ByteOffset offset, ByteOffset limit, ULONG* available) {
  if (offset >= limit) return nullptr;
  ReaderCache& c = cache;
  if (c.windowGeneration != &data || offset < c.windowStart || offset - c.windowStart >= c.windowLength) {
    if (!c.window) c.window.reset(new (std::nothrow) BYTE[SCAN_WINDOW]);
    if (!c.window) return nullptr;
    c.windowGeneration = nullptr;
    c.windowStart = offset;
    c.windowLength =
        ReadAt(data, offset, c.window.get(), static_cast<ULONG>(std::min<ByteOffset>(SCAN_WINDOW, limit - offset)));
    if (c.windowLength == 0) return nullptr;
    c.windowGeneration = &data;
    c.windowOwner = data.weak_from_this();
  }
  const ByteOffset inWindow = offset - c.windowStart;
  *available = static_cast<ULONG>(std::min<ByteOffset>(c.windowLength - inWindow, limit - offset));
  return c.window.get() + inWindow;
}

// The first line end at or after `from` below `limit`, looking at `most` bytes at most.
struct BreakSearch {
  ByteOffset at;    // the line end, or where the search stopped
  bool found;       // a line end at `at`
  bool dataEnded;   // stopped where the bytes that can be read end, rather than after `most`
  ByteOffset next;  // after a line end: where the next line starts
  bool nextKnown;   // false for a CR that is the last byte loaded: a LF may follow
};

// The UTF-16 unit at `at` (two bytes below `limit`), or -1 when it cannot be read whole.
long Utf16UnitAt(const DocumentData& data, ByteOffset at, ByteOffset limit, bool bigEndian) {
  BYTE bytes[2];
  if (limit < 2 || at > limit - 2 || ReadAt(data, at, bytes, 2) != 2) return -1;
  return bigEndian ? bytes[0] << 8 | bytes[1] : bytes[1] << 8 | bytes[0];
}

// FindBreakFrom for UTF-16: unit after unit from `from`, which starts a unit.
BreakSearch FindUtf16BreakFrom(const DocumentData& data, ByteOffset from, ByteOffset limit, ByteOffset most,
                               bool bigEndian) {
  BreakSearch result{from, false, false, 0, false};
  const ByteOffset stop = most >= limit - std::min(from, limit) ? limit : ByteOffset{from + most};
  const auto found = [&](ByteOffset at, long unit) {
    result.at = at;
    result.found = true;
    result.nextKnown = true;
    result.next = at + 2;
    if (unit == 0x0D) {
      const long after = Utf16UnitAt(data, at + 2, limit, bigEndian);
      if (after == 0x0A) result.next += 2;
      // The CR's successor not loaded yet, rather than gone with the file's end: not known; so is
      // half a unit that may still become an LF.
      if (after < 0 && at + 4 > limit) {
        BYTE half = 0;
        const bool mayBeLf = at + 3 != limit || ReadAt(data, at + 2, &half, 1) != 1 || half == (bigEndian ? 0 : 0x0A);
        if (mayBeLf) result.nextKnown = false;
      }
    }
    return result;
  };
  ByteOffset p = from;
  while (p < stop && limit - p >= 2) {
    ULONG available = 0;
    const BYTE* bytes = WindowAt(data, p, limit, &available);
    if (bytes == nullptr) break;
    ULONG i = 0;
    for (; i + 1 < available && p + i < stop; i += 2) {
      const long unit = bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i];
      if (unit == 0x0A || unit == 0x0D) return found(p + i, unit);
    }
    if (i + 1 == available && p + i < stop) {
      // A unit the window cuts in two.
      const long unit = Utf16UnitAt(data, p + i, limit, bigEndian);
      if (unit < 0) {  // half a unit, at the end of what can be read
        p += i;
        break;
      }
      if (unit == 0x0A || unit == 0x0D) return found(p + i, unit);
      i += 2;
    }
    p += i;
  }
  if (p >= stop) {
    result.at = stop;
    result.dataEnded = stop == limit;
  } else {
    // A last odd byte belongs to the line; a file that shrank ends it where it ends now.
    result.at = limit - p < 2 ? stop : p;
    result.dataEnded = true;
  }
  return result;
}

BreakSearch FindBreakFrom(const DocumentData& data, ByteOffset from, ByteOffset limit, ByteOffset most, LineEnds ends) {
  if (IsUtf16(ends)) return FindUtf16BreakFrom(data, from, limit, most, ends == LineEnds::utf16be);
  BreakSearch result{from, false, false, 0, false};
  if (from >= limit) {
    result.dataEnded = true;
    return result;
  }
  const ByteOffset stop = most >= limit - from ? limit : ByteOffset{from + most};
  for (ByteOffset p = from; p < stop;) {
    ULONG available = 0;
    const BYTE* bytes = WindowAt(data, p, stop, &available);
    if (bytes == nullptr) {
      result.at = p;
      result.dataEnded = true;
      return result;
    }
    const BYTE* hit = FindLineBreak(bytes, bytes + available, ends);
    if (hit == bytes + available) {
      p += available;
      continue;
    }
    result.at = p + static_cast<ByteOffset>(hit - bytes);
    result.found = true;
    result.nextKnown = true;
    result.next = result.at + 1;
    if (*hit == CR) {  // read before the window may move
      ULONG more = 0;
      const BYTE* after = WindowAt(data, result.at + 1, limit, &more);
      if (after != nullptr && IsLineFeed(*after, ends)) result.next += 1;
      // The CR's successor not loaded yet, rather than gone with the file's end: not known.
      if (after == nullptr && result.at + 1 >= limit) result.nextKnown = false;
    }
    return result;
  }
  result.at = stop;
  result.dataEnded = stop == limit;
  return result;
}

// Text line `row` (below view.lineCount): its start, and its end as far as `targetMost` bytes from
// the start; `whole` is false when the line goes on past them. The lines before it in its block are
// found from the block's checkpoint (each once per thread, while it stays in the block).
struct Located {
  ByteOffset start;
  ByteOffset end;
  bool whole;
};

// Where the line before the one at checkpoint `next` ends: before its CR LF, CR or LF.
ByteOffset EndBefore(const DocumentData& data, const Checkpoint& next, ByteOffset start, LineEnds ends) {
  if (IsUtf16(ends)) {
    // Before a CR LF pair of units, or one unit.
    const bool bigEndian = ends == LineEnds::utf16be;
    const bool pair = next.offset >= start + 4 && Utf16UnitAt(data, next.offset - 4, next.offset, bigEndian) == 0x0D &&
                      Utf16UnitAt(data, next.offset - 2, next.offset, bigEndian) == 0x0A;
    return next.offset - std::min<ByteOffset>(next.offset - start, pair ? 4 : 2);
  }
  BYTE bytes[2] = {0, 0};
  const ByteOffset from = std::max<ByteOffset>(start, next.offset - std::min<ByteOffset>(next.offset, 2));
  const ULONG count = static_cast<ULONG>(next.offset - from);
  if (ReadAt(data, from, bytes, count) != count || count == 0) return next.offset;
  const bool crLf = count == 2 && bytes[0] == CR && IsLineFeed(bytes[1], ends);
  return next.offset - (crLf ? 2 : 1);
}

// A variable record's descriptor at `at`: where its record ends, or 0 when it is damaged or cannot
// be read whole below `limit`.
ByteOffset RecordEndAt(const DocumentData& data, ByteOffset at, ByteOffset limit) {
  BYTE descriptor[DESCRIPTOR_LENGTH];
  if (limit < DESCRIPTOR_LENGTH || at > limit - DESCRIPTOR_LENGTH ||
      ReadAt(data, at, descriptor, DESCRIPTOR_LENGTH) != DESCRIPTOR_LENGTH)
    return 0;
  const ULONG length = static_cast<ULONG>(descriptor[0]) << 8 | descriptor[1];
  if (length < DESCRIPTOR_LENGTH || descriptor[2] != 0 || descriptor[3] != 0) return 0;
  return at + length;
}

// This thread's cache, emptied when it held the rows of another block (or document).
ReaderCache& CacheForBlock(const ReaderView& view) {
  ReaderCache& c = cache;
  if (c.generation != view.data.get() || c.block != view.block.row) {
    c.generation = view.data.get();
    c.owner = view.data;
    c.block = view.block.row;
    c.lines.clear();
    c.nextStart = view.block.offset;
  }
  return c;
}

Located LocateRecord(const ReaderView& view, RowNumber row) {
  const ByteOffset limit = view.bytesRead;
  if (view.format.records == RecordFormat::fixed) {
    const ByteOffset length = view.format.fixedLength;
    const ByteOffset start = std::min<ByteOffset>(row * length, limit);
    return {start, std::min<ByteOffset>(start + length, limit), true};
  }
  // Variable: from the block's checkpoint, descriptor after descriptor (each once per thread while
  // it stays in the block); a record's row shows its bytes after the descriptor.
  const DocumentData& data = *view.data;
  const RowNumber block = view.block.row;
  const std::size_t index = static_cast<std::size_t>(row - block);
  ReaderCache& c = CacheForBlock(view);
  while (c.lines.size() <= index) {
    const ByteOffset at = c.nextStart;
    const ByteOffset end = RecordEndAt(data, at, limit);
    // Damaged, or the file has changed under the store: an empty row.
    if (end == 0) return {at + DESCRIPTOR_LENGTH, at + DESCRIPTOR_LENGTH, true};
    c.lines.push_back({at + DESCRIPTOR_LENGTH, std::min(end, limit)});
    c.nextStart = end;
  }
  return {c.lines[index].start, c.lines[index].end, true};
}

Located LocateLine(const ReaderView& view, RowNumber row, ByteOffset targetMost) {
  if (view.format.records != RecordFormat::lineEnds) return LocateRecord(view, row);
  const DocumentData& data = *view.data;
  const RowNumber block = view.block.row;
  const std::size_t index = static_cast<std::size_t>(row - block);
  ReaderCache& c = CacheForBlock(view);
  const ByteOffset limit = view.bytesRead;
  while (c.lines.size() <= index) {
    const ByteOffset start = c.nextStart;
    const bool target = c.lines.size() == index;
    // The block's last line ends where the next block starts: found without reading it, however
    // long it is.
    if (block + c.lines.size() + 1 == view.next.row && start < view.next.offset) {
      c.lines.push_back({start, EndBefore(data, view.next, start, view.format.ends)});
      c.nextStart = view.next.offset;
      continue;
    }
    const BreakSearch found = FindBreakFrom(data, start, limit, target ? targetMost : NO_LIMIT, view.format.ends);
    // No line end: the line runs on to where the bytes end, or past what was looked at. Before the
    // row asked for, that means the file has changed under the store: the row is no longer there.
    if (!found.found) return target ? Located{start, found.at, found.dataEnded} : Located{found.at, found.at, true};
    if (!found.nextKnown) return target ? Located{start, found.at, true} : Located{found.at, found.at, true};
    c.lines.push_back({start, found.at});
    c.nextStart = found.next;
  }
  return {c.lines[index].start, c.lines[index].end, true};
}

// The last line start the index keeps at or before `end`, past row `after`; {0, 0} when there is
// none (or the lock could not be had). The checkpoints grow under the lock, so they are read under it.
Checkpoint LastCheckpointWithin(DocumentCore& core, const DocumentData& data, RowNumber after, ByteOffset end) {
  std::unique_lock lock(core.mutex, std::defer_lock);
  if (!LockForReader(core, lock)) return {0, 0};
  const auto& kept = data.checkpoints;
  const auto beyond = std::upper_bound(kept.begin(), kept.end(), end,
                                       [](ByteOffset wanted, const Checkpoint& c) { return wanted < c.offset; });
  if (beyond == kept.begin() || (beyond - 1)->row <= after) return {0, 0};
  return *(beyond - 1);
}

bool ViewTextRow(DocumentCore& core, RowNumber row, ReaderView& view) {
  if (!WaitForLoaded(
          core, [row](const LoadState& doc) { return row >= doc.lineCount; }, row, view))
    return false;
  return row < view.lineCount && view.data != nullptr;
}

USHORT GetTextLine(DocumentCore& core, RowNumber row, char* buffer, ULONG maxLength, ULONG* length, BOOL* longer) {
  ReaderView view;
  if (!ViewTextRow(core, row, view)) return DOCUMENT_FAILED;
  const Located line = LocateLine(view, row, ByteOffset{maxLength} + 1);
  const ByteOffset bytes = line.end - line.start;
  // Read afresh, not from the window: a paint shows what the file holds now.
  const ULONG wanted = static_cast<ULONG>(std::min<ByteOffset>(bytes, maxLength));
  ULONG copied = ReadAt(*view.data, line.start, reinterpret_cast<BYTE*>(buffer), wanted);
  // A file changed since it was indexed may have a line end inside: the row ends there. Records
  // show every byte.
  const BYTE* text = reinterpret_cast<const BYTE*>(buffer);
  if (view.format.records == RecordFormat::lineEnds && !IsUtf16(view.format.ends))
    copied = static_cast<ULONG>(FindLineBreak(text, text + copied, view.format.ends) - text);
  *length = copied;
  if (longer != nullptr) *longer = copied == wanted && (!line.whole || bytes > maxLength) ? TRUE : FALSE;
  return DOCUMENT_OK;
}

void PutHex(char* at, ULONG value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = HEX_DIGITS[value & 0xF];
    value >>= 4;
  }
}

USHORT GetHexRow(DocumentCore& core, RowNumber row, char* buffer, ULONG maxLength, ULONG* length) {
  const ByteOffset offset = row <= LAST_HEX_ROW ? ByteOffset{row * BYTES_PER_HEX_ROW} : NO_LIMIT;
  ReaderView view;
  // Only a stream's rows are waited for: a file's are all there, or past its end for good.
  if (!WaitForLoaded(
          core, [offset](const LoadState& doc) { return doc.stream && offset >= doc.bytesRead; }, 0, view)) {
    return DOCUMENT_FAILED;
  }
  const ULONG rowLength = HexRowLength(view.fileSize);
  if (maxLength < rowLength) return DOCUMENT_FAILED;
  const ByteOffset ready = view.stream ? view.bytesRead : view.fileSize;
  if (offset >= ready || view.data == nullptr) {
    *length = rowLength;
    return DOCUMENT_FAILED;
  }

  // " hhhh:hhhh  " (more groups for a large document) then the bytes as "xx " (with "-" after the
  // eighth), then "*chars*".
  std::memset(buffer, ' ', rowLength);
  buffer[rowLength] = '\0';
  const int groups = OffsetGroups(view.fileSize);
  int at = 1;
  for (int group = groups - 1; group >= 0; --group) {
    PutHex(buffer + at, static_cast<ULONG>((offset >> (16 * group)) & 0xFFFF), 4);
    at += 4;
    if (group != 0) buffer[at++] = ':';
  }
  const int dump = at + 2;
  buffer[dump + 49] = '*';
  buffer[dump + 66] = '*';
  // Only the bytes the file still holds: one that has shrunk shows a short row, or an empty one.
  BYTE bytes[BYTES_PER_HEX_ROW];
  const ULONG wanted = static_cast<ULONG>(std::min<ByteOffset>(BYTES_PER_HEX_ROW, ready - offset));
  const ULONG count = ReadAt(*view.data, offset, bytes, wanted);
  for (ULONG i = 0; i < count; ++i) {
    BYTE b = bytes[i];
    PutHex(buffer + dump + 3 * i, b, 2);
    if (i == 7) buffer[dump + 2 + 3 * i] = '-';
    buffer[dump + 50 + i] = (b < 0x20 || b == 0x80) ? '.' : static_cast<char>(b);
  }
  *length = rowLength;
  return DOCUMENT_OK;
}

}  // namespace

void Document::SetHexMode(BOOL flag) { core_->hexMode.store(flag != FALSE, std::memory_order_relaxed); }

BOOL Document::QueryHexMode() const { return core_->hexMode.load(std::memory_order_relaxed) ? TRUE : FALSE; }

USHORT Document::GetDisplayLine(RowNumber row, char* buffer, ULONG maxLength, ULONG* length, BOOL* longer) const {
  DocumentCore& core = *core_;
  if (length == nullptr || (buffer == nullptr && maxLength > 0)) return DOCUMENT_FAILED;
  if (longer != nullptr) *longer = FALSE;
  if (core.hexMode.load(std::memory_order_relaxed)) return GetHexRow(core, row, buffer, maxLength, length);
  return GetTextLine(core, row, buffer, maxLength, length, longer);
}

USHORT Document::ReadLinePiece(RowNumber row, ByteOffset fromInLine, char* buffer, ULONG maxLength, ULONG* length,
                               BOOL* lineEnds) const {
  DocumentCore& core = *core_;
  if (length == nullptr || lineEnds == nullptr || (buffer == nullptr && maxLength > 0)) {
    return DOCUMENT_FAILED;
  }
  ReaderView view;
  if (!ViewTextRow(core, row, view)) return DOCUMENT_FAILED;
  // A first piece finds the line's end as it goes (and keeps it for the next row); a later one
  // takes the bytes before it as the line's, as the pieces read before them were. Rows whose ends
  // are not single bytes (records, UTF-16) are found whole first.
  const bool records = view.format.records != RecordFormat::lineEnds || IsUtf16(view.format.ends);
  const Located line =
      LocateLine(view, row, records ? NO_LIMIT : ByteOffset{fromInLine == 0 ? maxLength + 1ULL : 0ULL});
  const ByteOffset limit = line.whole || records ? line.end : view.bytesRead;
  ByteOffset p = line.start + std::min<ByteOffset>(fromInLine, NO_LIMIT - line.start);
  ULONG copied = 0;
  bool ends = false;
  while (!ends && copied < maxLength) {
    ULONG available = 0;
    const BYTE* bytes = WindowAt(*view.data, p, limit, &available);
    if (bytes == nullptr) {
      ends = true;
      break;
    }
    const ULONG take = std::min(available, maxLength - copied);
    const ULONG kept =
        records ? take : static_cast<ULONG>(FindLineBreak(bytes, bytes + take, view.format.ends) - bytes);
    std::memcpy(buffer + copied, bytes, kept);
    copied += kept;
    p += kept;
    ends = kept < take;
  }
  if (!ends) {  // a full piece: the line ends here when no byte of it follows
    ULONG available = 0;
    const BYTE* next = WindowAt(*view.data, p, limit, &available);
    ends = next == nullptr || (!records && IsLineBreak(*next, view.format.ends));
  }
  *length = copied;
  *lineEnds = ends ? TRUE : FALSE;
  return DOCUMENT_OK;
}

USHORT Document::ReadLines(RowNumber row, char* buffer, ULONG maxLength, ULONG* length, RowNumber* lines) const {
  DocumentCore& core = *core_;
  if (length == nullptr || lines == nullptr || (buffer == nullptr && maxLength > 0)) {
    return DOCUMENT_FAILED;
  }
  ReaderView view;
  if (!ViewTextRow(core, row, view)) return DOCUMENT_FAILED;
  // Rows cut otherwise than by line ends of single bytes are read one at a time (ReadLinePiece).
  const bool pc = view.format.ends == LineEnds::pc;
  *length = 0;
  *lines = 0;
  if (view.format.records != RecordFormat::lineEnds || (!pc && view.format.ends != LineEnds::ebcdic)) {
    return DOCUMENT_OK;
  }
  const ByteOffset start = LocateLine(view, row, 0).start;
  const ULONG wanted =
      static_cast<ULONG>(std::min<ByteOffset>(maxLength, view.bytesRead - std::min(start, view.bytesRead)));
  const ULONG got = ReadAt(*view.data, start, reinterpret_cast<BYTE*>(buffer), wanted);
  // Whole lines of what was read, by the index's own rules, and no more lines than it knows.
  const BYTE* const first = reinterpret_cast<const BYTE*>(buffer);
  const BYTE* const end = first + got;
  const bool allRead = got == wanted && start + got == view.bytesRead;
  // The index already knows where most of those lines start: the block ends at the last line start
  // it keeps inside what was read, and only a block without one is counted line by line. A file that
  // changed under the index is counted too, by what it holds now.
  if (got == wanted && got > 0) {
    const Checkpoint last = LastCheckpointWithin(core, *view.data, row, start + got);
    if (last.row > row && last.offset > start) {
      *length = static_cast<ULONG>(last.offset - start);
      *lines = last.row - row;
      return DOCUMENT_OK;
    }
  }
  // Counted here by CR and LF only; EBCDIC lines without a line start kept in the block are read one
  // at a time.
  if (!pc) return DOCUMENT_OK;
  const RowNumber known = view.lineCount - row;
  const BYTE* kept = first;
  RowNumber count = 0;
  while (count < known) {
    const BYTE* lineEnd = FindLineBreak(kept, end);
    if (lineEnd == end) {
      // No line end: whole only as the last line known, its bytes ending the readable ones.
      if (allRead && count + 1 == known && kept < end) {
        kept = end;
        ++count;
      }
      break;
    }
    bool crLf = *lineEnd == CR && lineEnd + 1 < end && lineEnd[1] == LF;
    if (*lineEnd == CR && lineEnd + 1 == end && !allRead) {
      // The byte after the buffer tells whether the CR's line ends here or with an LF after it.
      BYTE after = 0;
      if (ReadAt(*view.data, start + got, &after, 1) != 1 || start + got >= view.bytesRead) break;
      if (after == LF) break;
    }
    kept = lineEnd + (crLf ? 2 : 1);
    ++count;
  }
  *length = static_cast<ULONG>(kept - first);
  *lines = count;
  return DOCUMENT_OK;
}

bool QueryLineSpan(const Document& document, RowNumber row, ByteOffset* start, ByteOffset* end) {
  DocumentCore& core = document.Core();
  ReaderView view;
  if (!ViewTextRow(core, row, view)) return false;
  const Located line = LocateLine(view, row, NO_LIMIT);
  *start = line.start;
  *end = line.end;
  return true;
}

ULONG Document::PeekBytes(ByteOffset offset, BYTE* buffer, ULONG length) const {
  DocumentCore& core = *core_;
  if (buffer == nullptr) return 0;
  ReaderView view;
  if (!WaitForLoaded(
          core, [](const LoadState&) { return false; }, 0, view) ||
      view.data == nullptr)
    return 0;
  const ByteOffset ready = view.stream ? view.bytesRead : view.fileSize;
  if (offset >= ready) return 0;
  return ReadAt(*view.data, offset, buffer, static_cast<ULONG>(std::min<ByteOffset>(length, ready - offset)));
}

ByteOffset Document::QueryRowOffset(RowNumber row) const {
  DocumentCore& core = *core_;
  ReaderView view;
  if (!ViewTextRow(core, row, view)) return 0;
  const ByteOffset start = LocateLine(view, row, 0).start;
  return view.format.records == RecordFormat::variable ? ByteOffset{start - DESCRIPTOR_LENGTH} : start;
}

RowNumber Document::QueryRowAt(ByteOffset offset) const {
  DocumentCore& core = *core_;
  ReaderView view;
  {
    std::unique_lock lock(core.mutex, std::defer_lock);
    if (!LockForReader(core, lock)) return 0;
    while (core.state.bytesRead <= offset && core.state.loading) {
      core.progress.wait_for(lock, std::chrono::milliseconds(100));
    }
    const LoadState& doc = core.state;
    NoteCounts(doc, view);
    if (doc.data == nullptr || doc.lineCount == 0) return 0;
    const auto& kept = doc.data->checkpoints;
    const auto after = std::upper_bound(kept.begin(), kept.end(), offset,
                                        [](ByteOffset wanted, const Checkpoint& c) { return wanted < c.offset; });
    view.block = *(after - 1);
    view.next = after != kept.end() ? *after : NO_CHECKPOINT;
  }
  if (view.format.records == RecordFormat::fixed) return std::min(offset / view.format.fixedLength, view.lineCount - 1);
  // The last row of the block whose start is not past the offset.
  const RowNumber end = std::min(view.lineCount, view.next.row);
  RowNumber row = view.block.row;
  while (row + 1 < end) {
    const Located next = LocateLine(view, row + 1, NO_LIMIT);
    const ByteOffset nextStart =
        view.format.records == RecordFormat::variable ? ByteOffset{next.start - DESCRIPTOR_LENGTH} : next.start;
    if (nextStart > offset) break;
    ++row;
  }
  return row;
}

ByteOffset Document::QueryRecordDamage() const {
  DocumentCore& core = *core_;
  std::unique_lock lock(core.mutex, std::defer_lock);
  if (!LockForReader(core, lock)) return NO_RECORD_DAMAGE;
  const LoadState& doc = core.state;
  if (doc.format.records != RecordFormat::variable || doc.data == nullptr) return NO_RECORD_DAMAGE;
  if (doc.recordDamage != NO_RECORD_DAMAGE) return doc.recordDamage;
  // Read to the end with the last descriptor cut off by it.
  if (!doc.loading && doc.recordEnd == 0 && doc.lastLineStart < doc.bytesRead) return doc.lastLineStart;
  return NO_RECORD_DAMAGE;
}

ByteOffset Document::QueryLineLength(RowNumber row) const {
  ByteOffset start = 0;
  ByteOffset end = 0;
  return QueryLineSpan(*this, row, &start, &end) ? end - start : 0;
}

RowNumber Document::QueryReadyRows() const {
  DocumentCore& core = *core_;
  std::unique_lock lock(core.mutex, std::defer_lock);
  if (!LockForReader(core, lock)) return 0;
  return ReadyRows(core);
}

ByteOffset Document::QueryBytesRead() const {
  DocumentCore& core = *core_;
  std::unique_lock lock(core.mutex, std::defer_lock);
  if (!LockForReader(core, lock)) return 0;
  return core.state.bytesRead;
}

ByteOffset Document::QuerySize() const {
  DocumentCore& core = *core_;
  std::unique_lock lock(core.mutex, std::defer_lock);
  if (!LockForReader(core, lock)) return 0;
  return core.state.size;
}

ULONG Document::QueryHexRowLength() const { return HexRowLength(QuerySize()); }

BOOL Document::WaitForReadyRows(RowNumber rows, ULONG limitMs) const {
  DocumentCore& core = *core_;
  std::unique_lock lock(core.mutex, std::defer_lock);
  if (!LockForReader(core, lock)) return FALSE;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (ReadyRows(core) < rows && core.state.loading) {
    if (core.progress.wait_until(lock, deadline) == std::cv_status::timeout) break;
  }
  return ReadyRows(core) >= rows || !core.state.loading ? TRUE : FALSE;
}

USHORT Document::QueryExtent(RowNumber* rows, ULONG* width, ULONG* loaded) const {
  DocumentCore& core = *core_;
  const bool hex = core.hexMode.load(std::memory_order_relaxed);
  RowNumber rowCount = 0;
  ULONG widest = hex ? HEX_ROW_LENGTH : 0;
  ULONG done = 1;
  {
    std::unique_lock lock(core.mutex, std::defer_lock);
    if (!LockForReader(core, lock)) return DOCUMENT_FAILED;
    const LoadState& doc = core.state;
    if (hex) {
      rowCount = doc.size / BYTES_PER_HEX_ROW + (doc.size % BYTES_PER_HEX_ROW != 0);
      widest = HexRowLength(doc.size);
    } else {
      rowCount = doc.lineCount;
      widest = doc.widestLine;
    }
    done = !doc.loading ? 1 : 0;
  }
  if (rows != nullptr) *rows = rowCount;
  if (width != nullptr) *width = widest;
  if (loaded != nullptr) *loaded = done;
  return DOCUMENT_OK;
}

USHORT Document::ReadBytes(ByteOffset offset, char* buffer, ULONG maxLength, ULONG* length) const {
  DocumentCore& core = *core_;
  if (length == nullptr || (buffer == nullptr && maxLength > 0)) return DOCUMENT_FAILED;
  *length = 0;
  ReaderView view;
  // As hex rows are: a file's bytes are all there, a stream's are waited for.
  if (!WaitForLoaded(
          core, [offset](const LoadState& doc) { return doc.stream && offset >= doc.bytesRead; }, 0, view)) {
    return DOCUMENT_FAILED;
  }
  const ByteOffset ready = view.stream ? view.bytesRead : view.fileSize;
  if (offset >= ready || view.data == nullptr) return DOCUMENT_FAILED;
  const auto wanted = static_cast<ULONG>(std::min<ByteOffset>(maxLength, ready - offset));
  *length = ReadAt(*view.data, offset, reinterpret_cast<BYTE*>(buffer), wanted);
  return DOCUMENT_OK;
}
