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

std::thread counter;
std::atomic<bool> stopCounting{false};
std::atomic<bool> counted{false};
std::atomic<bool> countable{false};
RowNumber hitRows = 0;        // written by the counter; read once `counted` says it is done
RowNumber rowsBefore = 0;     // hit rows before the found row
Regex* countRegex = nullptr;  // compiled and freed on the window's thread, run by the counter

bool CountStopped() { return stopCounting; }

// Whether a whole line holds a hit: an expression sees the line mapped as the search maps it.
bool LineHits(const Needle& n, char* line, size_t length) {
  if (n.kind == NeedleKind::Regex && n.mapRows)
    for (char* c = line; c < line + length; ++c) *c = static_cast<char>(n.rowMap[static_cast<unsigned char>(*c)]);
  size_t start = 0, end = 0;
  return FindFirstHit(n, countRegex, line, length, &start, &end);
}

// Whether a line longer than a block holds a hit: piece after piece, overlapping by the needle.
bool LongLineHits(const Needle& n, RowNumber row, std::vector<char>& buffer) {
  const size_t overlap = n.longest > 0 ? n.longest - 1 : 0;
  buffer.resize(SEARCH_PIECE_LENGTH + overlap);
  size_t carried = 0;
  ByteOffset from = 0;
  for (;;) {
    ULONG length = 0;
    BOOL ends = FALSE;
    if (ReadLinePiece(row, from, buffer.data() + carried, SEARCH_PIECE_LENGTH, &length, &ends) != DOCUMENT_OK)
      return false;
    size_t hitLength = 0;
    if (FindNeedle(n, buffer.data(), carried + length, &hitLength) != nullptr) return true;
    if (ends || length == 0 || stopCounting) return false;
    const size_t keep = std::min(overlap, carried + length);
    std::memmove(buffer.data(), buffer.data() + carried + length - keep, keep);
    carried = keep;
    from += length;
  }
}

// A row read alone: a line longer than a block, or any row of UTF-16 text.
bool RowHits(const Needle& n, RowNumber row, std::vector<char>& pieces, LineBuffer& whole, std::string& utf8,
             bool* gone) {
  *gone = false;
  if (n.kind != NeedleKind::Regex && !n.utf16) return LongLineHits(n, row, pieces);
  if (!ReadWholeLine(row, whole, CountStopped)) {
    *gone = true;
    return false;
  }
  if (whole.bytes == nullptr) return false;
  if (!n.utf16) return LineHits(n, whole.bytes.get(), whole.size);
  return LineHits(n, utf8.data(), Utf16ToUtf8(whole.bytes.get(), whole.size, n.bigEndian, utf8));
}

void CountText(const Needle& n, RowNumber found) {
  const bool ebcdic = QueryRowFormat().ends == LineEnds::ebcdic;
  std::vector<char> block(SEARCH_BLOCK_LENGTH), pieces;
  LineBuffer whole;
  std::string utf8;
  RowNumber row = 0, total = 0, before = 0;
  auto count = [&](RowNumber hitRow) {
    ++total;
    if (hitRow < found) ++before;
  };
  while (!stopCounting) {
    ULONG length = 0;
    RowNumber rows = 0;
    // UTF-16 goes row by row (no block serves its lines) up to the row that is gone.
    if (!n.utf16 && ReadLines(row, block.data(), SEARCH_BLOCK_LENGTH, &length, &rows) != DOCUMENT_OK) break;
    if (rows == 0) {
      bool gone = false;
      if (RowHits(n, row, pieces, whole, utf8, &gone)) count(row);
      if (gone) break;
      ++row;
      continue;
    }
    BlockLines lines(block.data(), block.data() + length, ebcdic);
    char* line = nullptr;
    char* lineEnd = nullptr;
    RowNumber lineRow = row;
    if (n.kind == NeedleKind::Regex) {
      for (; lines.Next(&line, &lineEnd) && !stopCounting; ++lineRow)
        if (LineHits(n, line, static_cast<size_t>(lineEnd - line))) count(lineRow);
      row += rows;
      continue;
    }
    // One hit a row counts: after each, the search goes on at the next line.
    for (const char* pos = lines.Rest(); !stopCounting;) {
      size_t hitLength = 0;
      const char* at = FindNeedle(n, pos, static_cast<size_t>(block.data() + length - pos), &hitLength);
      if (at == nullptr) break;
      while (lines.Next(&line, &lineEnd) && lineEnd < at) ++lineRow;
      count(lineRow++);
      pos = lines.Rest();
    }
    row += rows;
  }
  hitRows = total;
  rowsBefore = before;
}

void CountBytes(const Needle& n, RowNumber found) {
  const ByteOffset size = QueryDocumentSize();
  RowNumber total = 0, before = 0;
  for (ByteOffset from = 0; from < size;) {
    ByteOffset hit = 0;
    if (FindBytes(
            n.bytes, from, size, false, [] { return stopCounting.load(); }, &hit) != BytesOutcome::hit)
      break;
    const RowNumber hitRow = hit / HEX_ROW_BYTES;
    ++total;
    if (hitRow < found) ++before;
    from = (hitRow + 1) * HEX_ROW_BYTES;
  }
  hitRows = total;
  rowsBefore = before;
}

}  // namespace

void StopHitCount() {
  stopCounting = true;
  if (counter.joinable()) counter.join();
  RegexFree(countRegex);
  countRegex = nullptr;
  countable = false;
  counted = false;
}

void StartHitCount(RowNumber foundRow) {
  StopHitCount();
  // Plain text (without line ends in it) and expressions in text lines, and bytes in a hex dump are
  // counted; rows shown as hex text are not.
  const bool bytes = needle.kind == NeedleKind::Bytes;
  const bool regex = needle.kind == NeedleKind::Regex;
  const bool text = !bytes && !QueryHexMode() &&
                    (regex || (!needle.bytes.empty() && needle.bytes.find_first_of("\r\n") == std::string::npos));
  if (!bytes && !text) return;
  if (regex) {
    bool unseen = false;
    countRegex =
        CompileForCodePage(searchRequest.searchText, needle.codePage, FALSE, searchRequest.matchBytes, &unseen);
    // The copy must read the rows as the needle's expression does (mapped or not).
    if (countRegex == nullptr || RegexReadsOwnBytes(countRegex) != RegexReadsOwnBytes(needle.regex)) {
      RegexFree(countRegex);
      countRegex = nullptr;
      return;
    }
  }
  countable = true;
  stopCounting = false;
  try {
    counter = std::thread([bytes, foundRow] {
      // The needle does not change while a hit is shown: every pass stops the count first.
      if (bytes)
        CountBytes(needle, foundRow);
      else
        CountText(needle, foundRow);
      if (!stopCounting) counted = true;
    });
  } catch (const std::system_error&) {
    countable = false;
  }
}

HitCountState QueryHitCount(RowNumber* k, RowNumber* n) {
  if (!countable) return HitCountState::Unknown;
  if (!counted) return HitCountState::Counting;
  *k = rowsBefore + 1;
  *n = hitRows;
  return HitCountState::Known;
}
