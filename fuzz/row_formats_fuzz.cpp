// Row formats over arbitrary bytes: EBCDIC line ends, fixed and variable records, UTF-16 lines in
// both byte orders; and the UTF-16 decoder. Each input is indexed in memory in steps of the sizes
// it chooses, and opened as a real file: both must find the rows of a plain reference, every row
// must read as the reference cuts it (whole, and piece by piece), and each row's offset must lead
// back to it. The decoder must give one character for each unit (a pair as two QChars) and well
// formed UTF-16.
//
// Input: byte 0 the format (% 5: EBCDIC, fixed, variable, UTF-16LE, UTF-16BE), bytes 1-2 the fixed
// length (% 300 + 1; byte 2 % 64 + 1 is also the length of the pieces read), byte 3 the number of
// steps (% 8; the high four bits all set: open the file too), then that many 16-bit step sizes, then
// the file's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codepage.h"
#include "document_internal.h"

namespace {

// One document for the whole run, as the program has one per window.
Document& Store() {
  static Document document;
  return document;
}

// Read whole at open, so that no loader thread runs.
constexpr size_t kMaxFileSize = 65534;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_row_formats: %s\n", what);
    std::abort();
  }
}

struct Span {
  size_t start;
  size_t end;
};

// The rows of a plain scan: where each starts and where its bytes end.
std::vector<Span> ReferenceRows(const RowFormat& format, const BYTE* data, size_t size) {
  std::vector<Span> rows;
  if (format.records == RecordFormat::fixed) {
    for (size_t start = 0; start == 0 || start < size; start += format.fixedLength)
      rows.push_back({start, std::min(size, start + format.fixedLength)});
    return rows;
  }
  if (format.records == RecordFormat::variable) {
    size_t at = 0;
    for (;;) {
      const bool whole = size - at >= 4;
      const size_t length = whole ? (data[at] << 8 | data[at + 1]) : 0;
      if (!whole || length < 4 || data[at + 2] != 0 || data[at + 3] != 0) {
        rows.push_back({at + 4, at + 4});  // damaged, or the empty file's row
        return rows;
      }
      rows.push_back({at + 4, std::min(size, at + length)});
      if (at + length >= size) return rows;
      at += length;
    }
  }
  if (format.ends == LineEnds::ebcdic) {
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
      if (data[i] != 0x0D && data[i] != 0x15 && data[i] != 0x25) continue;
      const size_t end = i;
      if (data[i] == 0x0D && i + 1 < size && (data[i + 1] == 0x15 || data[i + 1] == 0x25)) ++i;
      if (i + 1 < size) {
        rows.push_back({start, end});
        start = i + 1;
      }
    }
    rows.push_back({start, std::min(size, static_cast<size_t>(
                                              std::find_if(data + start, data + size,
                                                           [](BYTE b) { return b == 0x0D || b == 0x15 || b == 0x25; }) -
                                              data))});
    return rows;
  }
  // UTF-16: the same rules over units; an odd last byte after a line end starts a row unless it
  // may still be the first half of the LF after a CR.
  const bool big = format.ends == LineEnds::utf16be;
  const auto unit = [&](size_t at) { return big ? data[at] << 8 | data[at + 1] : data[at + 1] << 8 | data[at]; };
  size_t start = 0;
  size_t end = size;
  bool endFound = false;
  int pending = 0;  // 1 after a CR, 2 after an LF
  size_t at = 0;
  for (; at + 2 <= size; at += 2) {
    const int u = unit(at);
    if (pending == 1 && u == 0x0A) {
      pending = 2;
      continue;
    }
    if (pending != 0) {
      rows.push_back({start, end});
      start = at;
      endFound = false;
      pending = 0;
    }
    if ((u == 0x0D || u == 0x0A) && !endFound) {
      end = at;
      endFound = true;
    }
    if (u == 0x0D) pending = 1;
    if (u == 0x0A) pending = 2;
  }
  const bool mayBeLf = at < size && (big ? data[at] == 0 : data[at] == 0x0A);
  if (at < size && (pending == 2 || (pending == 1 && !mayBeLf))) {
    rows.push_back({start, end});
    start = at;
    endFound = false;
  }
  rows.push_back({start, endFound ? end : size});
  return rows;
}

std::vector<size_t> Starts(const RowFormat& format, const std::vector<Span>& rows) {
  std::vector<size_t> starts;
  for (const Span& row : rows) starts.push_back(format.records == RecordFormat::variable ? row.start - 4 : row.start);
  return starts;
}

void CheckSteps(const RowFormat& format, const BYTE* data, size_t size, const std::vector<ULONG>& steps,
                const std::vector<size_t>& starts) {
  LoadState doc;
  doc.format = format;
  doc.data = AllocateDocumentData(nullptr, 1);
  doc.lineCount = 1;
  size_t at = 0;
  for (ULONG step : steps) {
    const ULONG length = static_cast<ULONG>(std::min<size_t>(step, size - at));
    if (length == 0) break;
    IndexChunk(doc, data + at, length, at);
    at += length;
  }
  if (at < size) IndexChunk(doc, data + at, static_cast<ULONG>(size - at), at);
  CommitCheckpoints(doc);
  std::vector<size_t> found;
  if (format.records == RecordFormat::fixed) {
    for (RowNumber row = 0; row < doc.lineCount; ++row) found.push_back(row * format.fixedLength);
  } else {
    for (const Checkpoint& kept : doc.data->checkpoints) found.push_back(kept.offset);
  }
  Require(found == starts, "steps: row starts differ from the reference");
}

int MemoryFile() {
  static int fd = memfd_create("fuzz_row_formats", 0);
  return fd;
}

void CheckOpenedFile(const RowFormat& format, const BYTE* data, size_t size, const std::vector<Span>& rows,
                     ULONG pieceLength) {
  const int fd = MemoryFile();
  Require(fd >= 0 && ftruncate(fd, 0) == 0, "memfd");
  Require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "memfd write");
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  Store().SetNextRowFormat(format);
  Require(Store().Open(name.c_str(), ~RowNumber(0), nullptr) == NO_ERROR, "OpenDocument failed");
  RowNumber count = 0;
  ULONG loaded = 0;
  Require(Store().QueryExtent(&count, nullptr, &loaded) == DOCUMENT_OK && loaded == 1, "extent");
  Require(count == rows.size(), "open: row count differs from the reference");
  static std::vector<char> buffer(kMaxFileSize + 8);
  // The rows near both ends, and every 16th between them: a file of a thousand one-byte records
  // would otherwise cost more than all the rest of a run.
  for (RowNumber row = 0; row < count;
       row = row + 8 < count && row >= 8 ? std::max(row + 1, std::min(row + 16, count - 8)) : row + 1) {
    const Span& want = rows[row];
    const std::string expected =
        want.end > want.start ? std::string(reinterpret_cast<const char*>(data) + want.start, want.end - want.start)
                              : std::string();
    ULONG length = 0;
    Require(Store().GetDisplayLine(row, buffer.data(), static_cast<ULONG>(buffer.size()), &length) == DOCUMENT_OK,
            "row");
    Require(std::string(buffer.data(), length) == expected, "row text differs from the reference");
    std::string pieces;
    for (BOOL ends = FALSE; !ends;) {
      char piece[64];
      ULONG got = 0;
      Require(Store().ReadLinePiece(row, pieces.size(), piece, pieceLength, &got, &ends) == DOCUMENT_OK, "piece");
      Require(got > 0 || ends, "a piece that neither reads nor ends");
      pieces.append(piece, got);
    }
    Require(pieces == expected, "pieces differ from the row");
    const ByteOffset offset = Store().QueryRowOffset(row);
    Require(Store().QueryRowAt(offset) == row, "a row's offset leads elsewhere");
  }
  Store().Close();
}

void CheckUtf16(const BYTE* data, size_t size) {
  for (USHORT cp : {CP_UTF16LE, CP_UTF16BE}) {
    const QString shown = CpDecode(cp, reinterpret_cast<const char*>(data), static_cast<int>(size));
    Require(static_cast<size_t>(shown.size()) == (size + 1) / 2, "one character a unit");
    for (qsizetype i = 0; i < shown.size(); ++i) {
      const char16_t c = shown[i].unicode();
      if (c >= 0xD800 && c <= 0xDBFF) {
        Require(i + 1 < shown.size() && shown[i + 1].unicode() >= 0xDC00 && shown[i + 1].unicode() <= 0xDFFF,
                "a high surrogate alone");
        ++i;
      } else {
        Require(c < 0xDC00 || c > 0xDFFF, "a low surrogate alone");
        Require(c >= 0x20 || c == 0x00, "a control left invisible");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
  if (inputSize < 4) return 0;
  RowFormat format;
  switch (input[0] % 5) {
    case 0:
      format.ends = LineEnds::ebcdic;
      break;
    case 1:
      format.records = RecordFormat::fixed;
      break;
    case 2:
      format.records = RecordFormat::variable;
      break;
    case 3:
      format.ends = LineEnds::utf16le;
      break;
    default:
      format.ends = LineEnds::utf16be;
      break;
  }
  format.fixedLength = (input[1] | input[2] << 8) % 300 + 1;
  const size_t stepCount = input[3] % 8;
  size_t at = 4;
  std::vector<ULONG> steps;
  for (size_t i = 0; i < stepCount && at + 2 <= inputSize; ++i, at += 2)
    steps.push_back(std::max<ULONG>(1, input[at] | input[at + 1] << 8));
  const BYTE* data = input + at;
  const size_t size = std::min(inputSize - at, kMaxFileSize);

  const std::vector<Span> rows = ReferenceRows(format, data, size);
  CheckSteps(format, data, size, steps, Starts(format, rows));
  // The open file is checked row by row when the input asks for it (the high four bits of byte 3
  // all set): it costs ten times the rest of a run.
  if ((input[3] & 0xF0) == 0xF0) CheckOpenedFile(format, data, size, rows, input[2] % 64 + 1);
  CheckUtf16(data, size);
  return 0;
}
