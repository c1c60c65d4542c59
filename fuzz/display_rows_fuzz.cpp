// Line indexing and display rows over arbitrary bytes. Each input is loaded twice: as a real file
// through OpenDocument (the loader's own 4,096-byte chunks), and in memory in chunks of the sizes
// the input's first bytes choose. Both must find exactly the line starts of a plain reference scan,
// and every text and hex row must be what the reference makes of the bytes.
//
// Input: n = byte 0 % 8, then n little-endian 16-bit chunk sizes, one byte of row buffer size, then
// the file's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document_internal.h"

namespace {

// One document for the whole run, as the program has one per window.
Document& Store() {
  static Document document;
  return document;
}

// Files this small are read whole at open (well within its first-screen budget), so no loader
// thread is started.
constexpr size_t kMaxFileSize = 65534;
constexpr RowNumber kAllLines = ~RowNumber(0);

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_display_rows: %s\n", what);
    std::abort();
  }
}

// Line starts by a plain scan: CR LF, CR and LF each end a line; a line end at the very end of the
// file starts no further line.
std::vector<ULONG> ReferenceLineStarts(const BYTE* data, size_t size) {
  std::vector<ULONG> starts{0};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != CR && data[i] != LF) continue;
    if (data[i] == CR && i + 1 < size && data[i + 1] == LF) ++i;
    if (i + 1 < size) starts.push_back(static_cast<ULONG>(i + 1));
  }
  return starts;
}

// Writes the row into `text` (HEX_ROW_LENGTH characters): " hhhh:llll  ", sixteen "xx " cells with
// a "-" after the eighth, then the characters between two "*". Bytes past the end leave blanks.
void ReferenceHexRow(const BYTE* data, size_t size, ULONG row, char* text) {
  static const char digits[] = "0123456789abcdef";
  const ULONG offset = row * 16;
  std::memset(text, ' ', HEX_ROW_LENGTH);
  for (int i = 0; i < 8; ++i) text[(i < 4) ? 1 + i : 2 + i] = digits[(offset >> (28 - 4 * i)) & 0xF];
  text[5] = ':';
  text[61] = '*';
  text[78] = '*';
  for (ULONG i = 0; i < 16 && offset + i < size; ++i) {
    const BYTE b = data[offset + i];
    text[12 + 3 * i] = digits[b >> 4];
    text[13 + 3 * i] = digits[b & 0xF];
    if (i == 7) text[14 + 3 * i] = '-';
    text[62 + i] = (b < 0x20 || b == 0x80) ? '.' : static_cast<char>(b);
  }
}

int MemoryFile() {
  static int fd = memfd_create("fuzz_display_rows", 0);
  return fd;
}

void CheckOpenedFile(const BYTE* data, size_t size, const std::vector<ULONG>& starts, USHORT maxLength) {
  const int fd = MemoryFile();
  Require(fd >= 0 && ftruncate(fd, 0) == 0, "memfd");
  Require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "memfd write");
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  RowNumber available = 0;
  Require(Store().Open(name.c_str(), kAllLines, &available) == NO_ERROR, "OpenDocument failed");

  RowNumber rows = 0;
  ULONG width = 0, loaded = 0;
  Store().SetHexMode(FALSE);
  Require(Store().QueryExtent(&rows, &width, &loaded) == DOCUMENT_OK, "QueryExtent failed");
  Require(loaded == 1, "a short file is not loaded at once");
  Require(rows == starts.size() && available == rows, "text row count differs from the reference");

  std::vector<char> buffer(maxLength + 1);
  // Rows in an order that leaves and comes back to checkpoints' blocks: from the end, then forward.
  std::vector<RowNumber> order;
  for (RowNumber row = rows; row-- > 0;) order.push_back(row);
  for (RowNumber row = 0; row < rows; ++row) order.push_back(row);
  for (RowNumber row : order) {
    ULONG length = 0xFFFF;
    BOOL longer = 7;
    Require(Store().GetDisplayLine(row, buffer.data(), maxLength, &length, &longer) == DOCUMENT_OK, "text row failed");
    const ULONG start = starts[row];
    ULONG end = start;
    while (end < size && data[end] != CR && data[end] != LF) ++end;
    const ULONG expected = std::min<ULONG>(end - start, maxLength);
    Require(length == expected, "text row length differs");
    Require(std::memcmp(buffer.data(), data + start, expected) == 0, "text row bytes differ");
    Require(longer == (end - start > maxLength ? TRUE : FALSE), "the cut is not told");
    Require(Store().QueryLineLength(row) == end - start, "line length differs");
    // The whole line in pieces of the buffer's size (at least one byte).
    const ULONG piece = std::max<ULONG>(maxLength, 1);
    std::string whole;
    for (BOOL ends = FALSE; !ends;) {
      Require(Store().ReadLinePiece(row, whole.size(), buffer.data(), piece, &length, &ends) == DOCUMENT_OK,
              "piece failed");
      Require(length <= piece && (length > 0 || ends), "a piece makes no progress");
      whole.append(buffer.data(), length);
    }
    Require(whole == std::string(reinterpret_cast<const char*>(data) + start, end - start), "pieces differ");
  }
  // Whole lines in blocks of the buffer's size: each block ends where a line starts (or the file
  // ends), and the blocks and single long lines cover the file.
  for (RowNumber row = 0; row < rows;) {
    ULONG got = 0;
    RowNumber whole = 0;
    Require(Store().ReadLines(row, buffer.data(), maxLength, &got, &whole) == DOCUMENT_OK, "lines failed");
    Require(whole <= rows - row && got <= maxLength, "more lines than asked for");
    if (whole == 0) {
      const ULONG next = row + 1 < rows ? starts[row + 1] : static_cast<ULONG>(size);
      Require(next - starts[row] > maxLength, "a line that fits was not taken");
      ++row;
      continue;
    }
    const ULONG end = row + whole < rows ? starts[row + whole] : static_cast<ULONG>(size);
    Require(got == end - starts[row], "lines end elsewhere");
    Require(std::memcmp(buffer.data(), data + starts[row], got) == 0, "line bytes differ");
    row += whole;
  }
  ULONG length = 0;
  Require(Store().GetDisplayLine(rows, buffer.data(), maxLength, &length) == DOCUMENT_FAILED,
          "a row past the end was answered");

  Store().SetHexMode(TRUE);
  Require(Store().QueryExtent(&rows, &width, &loaded) == DOCUMENT_OK, "QueryExtent failed");
  Require(rows == (size + 15) / 16 && width == HEX_ROW_LENGTH, "hex extent differs");
  char hex[HEX_ROW_LENGTH + 1];
  char expected[HEX_ROW_LENGTH];
  for (RowNumber row = 0; row < rows; ++row) {
    Require(Store().GetDisplayLine(row, hex, HEX_ROW_LENGTH, &length) == DOCUMENT_OK, "hex row failed");
    Require(length == HEX_ROW_LENGTH && hex[HEX_ROW_LENGTH] == '\0', "hex row length");
    ReferenceHexRow(data, size, row, expected);
    Require(std::memcmp(expected, hex, HEX_ROW_LENGTH) == 0, "hex row differs");
  }
  Require(Store().GetDisplayLine(rows, hex, HEX_ROW_LENGTH, &length) == DOCUMENT_FAILED && length == HEX_ROW_LENGTH,
          "a hex row past the end was answered");
  Require(Store().GetDisplayLine(0, hex, HEX_ROW_LENGTH - 1, &length) == DOCUMENT_FAILED,
          "a short hex buffer was taken");
  Store().SetHexMode(FALSE);
}

void CheckChunkSplits(const BYTE* data, size_t size, const std::vector<ULONG>& starts,
                      const std::vector<ULONG>& splits) {
  LoadState doc;
  doc.size = size;
  doc.data = AllocateDocumentData(nullptr, 1);  // a checkpoint at every line: the index holds every start
  Require(doc.data != nullptr, "allocation");
  doc.lineCount = 1;
  size_t position = 0;
  for (size_t i = 0; position < size; ++i) {
    const ULONG length = std::min<ULONG>(splits.empty() ? CHUNK_SIZE : splits[i % splits.size()], size - position);
    IndexChunk(doc, data + position, length, position);
    position += length;
  }
  CommitCheckpoints(doc);
  Require(doc.lineCount == starts.size(), "line count of a chunk split differs");
  Require(doc.data->checkpoints.size() == starts.size(), "checkpoint count differs");
  for (size_t i = 0; i < starts.size(); ++i) {
    Require(doc.data->checkpoints[i].row == i && doc.data->checkpoints[i].offset == starts[i], "line start differs");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2) return 0;
  const size_t splitCount = input[0] % 8;
  if (size < 2 + 2 * splitCount) return 0;
  std::vector<ULONG> splits;
  for (size_t i = 0; i < splitCount; ++i) {
    splits.push_back(1 + (input[1 + 2 * i] | (input[2 + 2 * i] << 8)) % (2 * CHUNK_SIZE));
  }
  const USHORT maxLength = input[1 + 2 * splitCount];
  const BYTE* data = input + 2 + 2 * splitCount;
  const size_t dataSize = size - 2 - 2 * splitCount;
  if (dataSize > kMaxFileSize) return 0;

  const std::vector<ULONG> starts = ReferenceLineStarts(data, dataSize);
  if (dataSize > 0) CheckOpenedFile(data, dataSize, starts, maxLength);
  CheckChunkSplits(data, dataSize, starts, splits);
  return 0;
}
