// Line indexing and display rows over arbitrary bytes. Each input is loaded twice: as a real file
// through OpenDocument (the loader's own 4,096-byte chunks), and in memory in chunks of the sizes
// the input's first bytes choose. Both must find exactly the line starts of a plain reference scan,
// and every text and hex row must be what the reference makes of the bytes.
//
// Input: n = byte 0 % 8, then n little-endian 16-bit chunk sizes, one byte of row buffer size, then
// the file's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document_internal.h"

namespace {

// Files with fewer bytes than MAX_LINES are read whole at open, so no loader thread is started.
constexpr size_t kMaxFileSize = MAX_LINES - 2;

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
  for (size_t i = 0; i < size && starts.size() < MAX_LINES; ++i) {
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
  ULONG available = 0;
  Require(OpenDocument(name.c_str(), MAX_LINES, &available) == NO_ERROR, "OpenDocument failed");

  ULONG rows = 0, width = 0, loaded = 0;
  SetHexMode(FALSE);
  Require(QueryExtent(&rows, &width, &loaded) == DOCUMENT_OK, "QueryExtent failed");
  Require(loaded == 1, "a short file is not loaded at once");
  Require(rows == starts.size() && available == rows, "text row count differs from the reference");

  std::vector<char> buffer(maxLength + 1);
  for (ULONG row = 0; row < rows; ++row) {
    USHORT length = 0xFFFF;
    Require(GetDisplayLine(static_cast<USHORT>(row), buffer.data(), maxLength, &length) == DOCUMENT_OK,
            "text row failed");
    const ULONG start = starts[row];
    ULONG end = start;
    while (end < size && data[end] != CR && data[end] != LF) ++end;
    const ULONG expected = std::min<ULONG>(end - start, maxLength);
    Require(length == expected, "text row length differs");
    Require(std::memcmp(buffer.data(), data + start, expected) == 0, "text row bytes differ");
  }
  USHORT length = 0;
  if (rows < MAX_LINES) {
    Require(GetDisplayLine(static_cast<USHORT>(rows), buffer.data(), maxLength, &length) == DOCUMENT_FAILED,
            "a row past the end was answered");
  }

  SetHexMode(TRUE);
  Require(QueryExtent(&rows, &width, &loaded) == DOCUMENT_OK, "QueryExtent failed");
  Require(rows == (size + 15) / 16 && width == HEX_ROW_LENGTH, "hex extent differs");
  char hex[HEX_ROW_LENGTH + 1];
  char expected[HEX_ROW_LENGTH];
  for (ULONG row = 0; row < rows; ++row) {
    Require(GetDisplayLine(static_cast<USHORT>(row), hex, sizeof hex, &length) == DOCUMENT_OK, "hex row failed");
    Require(length == HEX_ROW_LENGTH && hex[HEX_ROW_LENGTH] == '\0', "hex row length");
    ReferenceHexRow(data, size, row, expected);
    Require(std::memcmp(expected, hex, HEX_ROW_LENGTH) == 0, "hex row differs");
  }
  Require(GetDisplayLine(static_cast<USHORT>(rows), hex, sizeof hex, &length) == DOCUMENT_FAILED &&
              length == HEX_ROW_LENGTH,
          "a hex row past the end was answered");
  Require(GetDisplayLine(0, hex, HEX_ROW_LENGTH - 1, &length) == DOCUMENT_FAILED, "a short hex buffer was taken");
  SetHexMode(FALSE);
}

void CheckChunkSplits(const BYTE* data, size_t size, const std::vector<ULONG>& starts,
                      const std::vector<ULONG>& splits) {
  Document doc;
  doc.fileSize = static_cast<ULONG>(size);
  doc.data = AllocateDocumentData((size + CHUNK_SIZE - 1) / CHUNK_SIZE * CHUNK_SIZE);
  Require(doc.data != nullptr, "allocation");
  if (size > 0) std::memcpy(doc.data->buffer, data, size);
  doc.lineCount = 1;
  size_t position = 0;
  for (size_t i = 0; position < size; ++i) {
    const ULONG length = std::min<ULONG>(splits.empty() ? CHUNK_SIZE : splits[i % splits.size()], size - position);
    IndexChunk(doc, doc.data->buffer + position, length, static_cast<ULONG>(position));
    position += length;
  }
  Require(doc.lineCount == starts.size(), "line count of a chunk split differs");
  for (size_t i = 0; i < starts.size(); ++i) Require((*doc.data->lineTable)[i] == starts[i], "line start differs");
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
