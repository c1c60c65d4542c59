// Shared helpers of the document store's tests: scratch files, a plain reference line splitter and
// hex formatter, and a fixture that makes each test a document of its own.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document_internal.h"

namespace store_test {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vidud-doc-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = Path(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::string path_;
};

// As many lines as a file has: an open reads its first MiB.
inline constexpr RowNumber ALL_LINES = ~RowNumber(0);

// Line starts and widest line by the plain rules: CR, LF and CR LF each end a line, a line end at
// the very end of the file starts nothing.
struct Split {
  std::vector<ByteOffset> starts{0};
  ULONG widest = 0;
  std::vector<std::string> lines;  // each line's text without its line end
};

inline Split SplitLines(const std::string& bytes) {
  Split split;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    if (bytes[i] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    if (next < bytes.size()) {
      ULONG distance = static_cast<ULONG>(next - split.starts.back());
      split.widest = std::max(split.widest, distance > 1 ? distance - 2 : distance);
      split.starts.push_back(next);
    }
    i = next;
  }
  for (ByteOffset start : split.starts) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    split.lines.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return split;
}

// Hex row `row` of a document whose bytes from `base` on are `bytes`, written the straightforward
// way, with `groups` groups of four digits in its offset.
inline std::string HexRow(const std::string& bytes, RowNumber row, int groups = 2, ByteOffset base = 0) {
  const ByteOffset offset = row * 16;
  std::string prefix = " ";
  for (int group = groups - 1; group >= 0; --group) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>((offset >> (16 * group)) & 0xFFFF));
    prefix += digits;
    prefix += group != 0 ? ":" : "  ";
  }
  std::string hex;
  std::string chars;
  for (ULONG i = 0; i < 16; ++i) {
    if (offset + i >= base && offset + i - base < bytes.size()) {
      unsigned char b = static_cast<unsigned char>(bytes[offset + i - base]);
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02x", b);
      hex += digits;
      hex += i == 7 ? '-' : ' ';
      chars += (b < 0x20 || b == 0x80) ? '.' : static_cast<char>(b);
    } else {
      hex += "   ";
      chars += ' ';
    }
  }
  return prefix + hex + " *" + chars + "*";
}

struct Row {
  USHORT rc;
  std::string text;
};

inline Row FetchRow(const Document& document, RowNumber row, ULONG maxLength = 2048) {
  std::vector<char> buffer(maxLength + 1u, '\x7f');
  ULONG length = 0;
  USHORT rc = document.GetDisplayLine(row, buffer.data(), maxLength, &length);
  return {rc, rc == DOCUMENT_OK ? std::string(buffer.data(), length) : std::string()};
}

struct Extent {
  RowNumber rows = 0;
  ULONG width = 0;
  ULONG loaded = 0;
};

inline Extent QueryExtentNow(const Document& document) {
  Extent e;
  EXPECT_EQ(document.QueryExtent(&e.rows, &e.width, &e.loaded), DOCUMENT_OK);
  return e;
}

// Polls (without pacing of its own worth speaking of) until the loader has finished.
inline bool WaitUntilLoaded(const Document& document, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (QueryExtentNow(document).loaded == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The start of every line the store knows, each found as a reader finds it.
inline std::vector<ByteOffset> RecordedStarts(const Document& document) {
  const RowNumber lines = QueryLoadState(document).lineCount;
  std::vector<ByteOffset> starts;
  for (RowNumber row = 0; row < lines; ++row) {
    ByteOffset start = 0;
    ByteOffset end = 0;
    if (!QueryLineSpan(document, row, &start, &end)) break;
    starts.push_back(start);
  }
  return starts;
}

// A file's bytes, written at `offset` of a sparse file of `size` bytes.
inline bool WriteSparse(const std::string& path, ByteOffset size, ByteOffset offset, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const int fd = fileno(file);
  bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0 &&
            pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
  return std::fclose(file) == 0 && ok;
}

// A pipe whose read end goes to the store; the test writes and closes the other end.
class Pipe {
 public:
  Pipe() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    read_ = ends[0];
    write_ = ends[1];
  }
  ~Pipe() {
    CloseWriter();
    if (read_ >= 0) close(read_);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // The read end, handed over to whoever closes it.
  int TakeReader() { return std::exchange(read_, -1); }
  bool Write(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(write_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  int Writer() const { return write_; }
  void CloseWriter() {
    if (write_ >= 0) close(write_);
    write_ = -1;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

// Every test makes its own document: with the default options unless it makes another.
class StoreTest : public ::testing::Test {
 protected:
  Document& store() { return *store_; }
  // A new document with `options` in place of the test's (which is closed).
  Document& Remake(const DocumentOptions& options) {
    store_ = std::make_unique<Document>(options);
    return *store_;
  }

  ScratchDir dir;

 private:
  std::unique_ptr<Document> store_ = std::make_unique<Document>();
};

}  // namespace store_test
