// "Hit k of n": the rows with a hit counted in the background once a hit is shown, one hit a row as
// the search moves, so the result dialog can say where this hit stands without making the user wait.
// An expression is counted with a copy of its own: the window's copy marks the hits on screen
// meanwhile.
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "document.h"
#include "search/blocklines.h"
#include "search/needle.h"
#include "search/search.h"
#include "search/wholeline.h"

namespace {

// One count, on the counter's thread: what it reads and counts with, and the flag that stops it.
struct Count {
  const Document& document;
  const Needle& n;
  Regex* regex;  // the counter's own copy of an expression
  const std::atomic<bool>& stop;
  RowNumber total = 0;   // rows with a hit
  RowNumber before = 0;  // of them before the found row

  bool Stopped() const { return stop; }

  // Whether a whole line holds a hit: an expression sees the line mapped as the search maps it.
  bool LineHits(char* line, size_t length) const {
    if (n.kind == NeedleKind::Regex && n.mapRows)
      for (char* c = line; c < line + length; ++c) *c = static_cast<char>(n.rowMap[static_cast<unsigned char>(*c)]);
    size_t start = 0, end = 0;
    return FindFirstHit(n, regex, line, length, &start, &end);
  }

  // Whether a line longer than a block holds a hit: piece after piece, overlapping by the needle.
  bool LongLineHits(RowNumber row, std::vector<char>& buffer) const {
    const size_t overlap = n.longest > 0 ? n.longest - 1 : 0;
    buffer.resize(SEARCH_PIECE_LENGTH + overlap);
    size_t carried = 0;
    ByteOffset from = 0;
    for (;;) {
      ULONG length = 0;
      BOOL ends = FALSE;
      if (document.ReadLinePiece(row, from, buffer.data() + carried, SEARCH_PIECE_LENGTH, &length, &ends) !=
          DOCUMENT_OK)
        return false;
      size_t hitLength = 0;
      if (FindNeedle(n, buffer.data(), carried + length, &hitLength) != nullptr) return true;
      if (ends || length == 0 || stop) return false;
      const size_t keep = std::min(overlap, carried + length);
      std::memmove(buffer.data(), buffer.data() + carried + length - keep, keep);
      carried = keep;
      from += length;
    }
  }

  // A row read alone: a line longer than a block, or any row of UTF-16 text.
  bool RowHits(RowNumber row, std::vector<char>& pieces, LineBuffer& whole, std::string& utf8, bool* gone) const {
    *gone = false;
    if (n.kind != NeedleKind::Regex && !n.utf16) return LongLineHits(row, pieces);
    if (!ReadWholeLine(document, row, whole, [this] { return Stopped(); })) {
      *gone = true;
      return false;
    }
    if (whole.bytes == nullptr) return false;
    if (!n.utf16) return LineHits(whole.bytes.get(), whole.size);
    // Converted first: the conversion may move the buffer that utf8.data() points into.
    const size_t length = Utf16ToUtf8(whole.bytes.get(), whole.size, n.bigEndian, utf8);
    return LineHits(utf8.data(), length);
  }

  void Add(RowNumber hitRow, RowNumber found) {
    ++total;
    if (hitRow < found) ++before;
  }

  void Text(RowNumber found) {
    const bool ebcdic = document.QueryRowFormat().ends == LineEnds::ebcdic;
    std::vector<char> block(SEARCH_BLOCK_LENGTH), pieces;
    LineBuffer whole;
    std::string utf8;
    RowNumber row = 0;
    while (!stop) {
      ULONG length = 0;
      RowNumber rows = 0;
      // UTF-16 goes row by row (no block serves its lines) up to the row that is gone.
      if (!n.utf16 && document.ReadLines(row, block.data(), SEARCH_BLOCK_LENGTH, &length, &rows) != DOCUMENT_OK) break;
      if (rows == 0) {
        bool gone = false;
        if (RowHits(row, pieces, whole, utf8, &gone)) Add(row, found);
        if (gone) break;
        ++row;
        continue;
      }
      BlockLines lines(block.data(), block.data() + length, ebcdic);
      char* line = nullptr;
      char* lineEnd = nullptr;
      RowNumber lineRow = row;
      if (n.kind == NeedleKind::Regex) {
        for (; lines.Next(&line, &lineEnd) && !stop; ++lineRow)
          if (LineHits(line, static_cast<size_t>(lineEnd - line))) Add(lineRow, found);
        row += rows;
        continue;
      }
      // One hit a row counts: after each, the search goes on at the next line.
      for (const char* pos = lines.Rest(); !stop;) {
        size_t hitLength = 0;
        const char* at = FindNeedle(n, pos, static_cast<size_t>(block.data() + length - pos), &hitLength);
        if (at == nullptr) break;
        while (lines.Next(&line, &lineEnd) && lineEnd < at) ++lineRow;
        Add(lineRow++, found);
        pos = lines.Rest();
      }
      row += rows;
    }
  }

  void Bytes(RowNumber found) {
    const ByteOffset size = document.QuerySize();
    for (ByteOffset from = 0; from < size;) {
      ByteOffset hit = 0;
      if (FindBytes(
              document, n.bytes, from, size, false, [this] { return Stopped(); }, &hit) != BytesOutcome::hit)
        break;
      const RowNumber hitRow = hit / HEX_ROW_BYTES;
      Add(hitRow, found);
      from = (hitRow + 1) * HEX_ROW_BYTES;
    }
  }
};

}  // namespace

void Search::StopHitCount() {
  stopCounting_ = true;
  if (counter_.joinable()) counter_.join();
  RegexFree(countRegex_);
  countRegex_ = nullptr;
  countable_ = false;
  counted_ = false;
}

void Search::StartHitCount(RowNumber foundRow) {
  StopHitCount();
  // Plain text (without line ends in it) and expressions in text lines, and bytes in a hex dump are
  // counted; rows shown as hex text are not.
  const bool bytes = needle.kind == NeedleKind::Bytes;
  const bool regex = needle.kind == NeedleKind::Regex;
  const bool text = !bytes && !Source().QueryHexMode() &&
                    (regex || (!needle.bytes.empty() && needle.bytes.find_first_of("\r\n") == std::string::npos));
  if (!bytes && !text) return;
  if (regex) {
    bool unseen = false;
    countRegex_ = CompileRequest(*needle.codePage, FALSE, &unseen);
    // The copy must read the rows as the needle's expression does (mapped or not).
    if (countRegex_ == nullptr || RegexReadsOwnBytes(countRegex_) != RegexReadsOwnBytes(needle.regex)) {
      RegexFree(countRegex_);
      countRegex_ = nullptr;
      return;
    }
  }
  countable_ = true;
  stopCounting_ = false;
  try {
    counter_ = std::thread([this, bytes, foundRow] {
      // The needle does not change while a hit is shown: every pass stops the count first.
      Count count{Source(), needle, countRegex_, stopCounting_};
      if (bytes)
        count.Bytes(foundRow);
      else
        count.Text(foundRow);
      hitRows_ = count.total;
      rowsBefore_ = count.before;
      if (!stopCounting_) counted_ = true;
    });
  } catch (const std::system_error&) {
    countable_ = false;
  }
}

HitCountState Search::QueryHitCount(RowNumber* k, RowNumber* n) const {
  if (!countable_) return HitCountState::Unknown;
  if (!counted_) return HitCountState::Counting;
  *k = rowsBefore_ + 1;
  *n = hitRows_;
  return HitCountState::Known;
}
