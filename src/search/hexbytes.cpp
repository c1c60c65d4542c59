// "Hex bytes": a sequence of bytes looked for in the document's bytes themselves, across the rows of
// the hex dump, and placed on the digits that show its first byte.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "document.h"
#include "search/needle.h"
#include "search/search.h"

namespace {

constexpr ULONG kChunk = 1024 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseHexBytes(const char* text, std::string* bytes) {
  bytes->clear();
  int high = -1;  // the first digit of a pair, while its second is awaited
  for (const char* p = text; *p != 0; ++p) {
    // A pair may be written \x0d or 0x0d; separators between pairs are blanks, commas, "-" and ":".
    if (high < 0 && (p[0] == '\\' || p[0] == '0') && (p[1] == 'x' || p[1] == 'X') && HexValue(p[2]) >= 0) {
      ++p;
      continue;
    }
    const int value = HexValue(*p);
    if (value >= 0) {
      if (high < 0) {
        high = value;
      } else {
        bytes->push_back(static_cast<char>(high * 16 + value));
        high = -1;
      }
    } else if (high < 0 && (std::isspace(static_cast<unsigned char>(*p)) || std::strchr(",-:", *p) != nullptr)) {
      continue;
    } else {
      return false;
    }
  }
  return high < 0 && !bytes->empty();
}

ULONG HexDumpColumn(const Document& document) {
  const ULONG groups = 2 + (document.QueryHexRowLength() - HEX_ROW_LENGTH) / 5;
  return 5 * groups + 2;
}

BytesOutcome FindBytes(const Document& document, const std::string& bytes, ByteOffset from, ByteOffset limit,
                       bool reverse, const std::function<bool()>& stopped, ByteOffset* hit) {
  const size_t n = bytes.size();
  if (n == 0) return BytesOutcome::none;
  std::vector<char> buffer(kChunk + n);
  if (!reverse) {
    // Starts in [from, limit): chunk after chunk, each read n - 1 bytes further so that a hit
    // across two chunks is whole in the first.
    for (ByteOffset at = from; at < limit;) {
      if (stopped()) return BytesOutcome::stopped;
      ULONG length = 0;
      if (document.ReadBytes(at, buffer.data(), kChunk + static_cast<ULONG>(n) - 1, &length) != DOCUMENT_OK)
        return BytesOutcome::none;
      if (length < n) return BytesOutcome::none;
      const char* p = FindTextExact(buffer.data(), length, bytes.data(), n);
      if (p != nullptr) {
        const ByteOffset found = at + static_cast<ByteOffset>(p - buffer.data());
        if (found >= limit) return BytesOutcome::none;
        *hit = found;
        return BytesOutcome::hit;
      }
      at += length - (n - 1);
    }
    return BytesOutcome::none;
  }
  // Starts in [limit, from]: chunks from the end back, the last hit of each.
  ByteOffset end = from + n;  // bytes before this can belong to a hit that starts at `from` at most
  for (;;) {
    if (stopped()) return BytesOutcome::stopped;
    const ByteOffset start = end - limit > kChunk ? ByteOffset{end - kChunk} : limit;
    ULONG length = 0;
    if (start < end &&
        document.ReadBytes(start, buffer.data(), static_cast<ULONG>(end - start), &length) == DOCUMENT_OK) {
      const char* last = nullptr;
      for (const char* p = buffer.data();
           (p = FindTextExact(p, length - static_cast<size_t>(p - buffer.data()), bytes.data(), n)) != nullptr; ++p) {
        last = p;
        if (static_cast<size_t>(p + 1 - buffer.data()) >= length) break;
      }
      if (last != nullptr) {
        *hit = start + static_cast<ByteOffset>(last - buffer.data());
        return BytesOutcome::hit;
      }
    }
    if (start == limit) return BytesOutcome::none;
    end = start + n - 1;
  }
}
