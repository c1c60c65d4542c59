// Shared helpers of the document store's tests: scratch files, a plain reference line splitter and
// hex formatter, and a fixture that leaves the process-wide store as it found it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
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

// Line starts and widest line by the plain rules: CR, LF and CR LF each end a line, a line end at
// the very end of the file starts nothing, at most MAX_LINES starts.
struct Split {
  std::vector<ULONG> starts{0};
  ULONG widest = 0;
  std::vector<std::string> lines;  // each line's text without its line end
};

inline Split SplitLines(const std::string& bytes) {
  Split split;
  std::size_t i = 0;
  while (i < bytes.size() && split.starts.size() < MAX_LINES) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      ++i;
      continue;
    }
    std::size_t next = i + 1;
    if (bytes[i] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    if (next < bytes.size()) {
      ULONG distance = static_cast<ULONG>(next - split.starts.back());
      split.widest = std::max(split.widest, distance > 1 ? distance - 2 : distance);
      split.starts.push_back(static_cast<ULONG>(next));
    }
    i = next;
  }
  for (ULONG start : split.starts) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    split.lines.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return split;
}

// Hex row `row` of `bytes`, written the straightforward way.
inline std::string HexRow(const std::string& bytes, ULONG row) {
  ULONG offset = row * 16;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, " %04x:%04x  ", offset >> 16, offset & 0xFFFF);
  std::string hex;
  std::string chars;
  for (ULONG i = 0; i < 16; ++i) {
    if (offset + i < bytes.size()) {
      unsigned char b = static_cast<unsigned char>(bytes[offset + i]);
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

inline Row FetchRow(USHORT row, USHORT maxLength = 2048) {
  std::vector<char> buffer(maxLength + 1u, '\x7f');
  USHORT length = 0;
  USHORT rc = GetDisplayLine(row, buffer.data(), maxLength, &length);
  return {rc, rc == DOCUMENT_OK ? std::string(buffer.data(), length) : std::string()};
}

struct Extent {
  ULONG rows = 0;
  ULONG width = 0;
  ULONG loaded = 0;
};

inline Extent QueryExtentNow() {
  Extent e;
  EXPECT_EQ(QueryExtent(&e.rows, &e.width, &e.loaded), DOCUMENT_OK);
  return e;
}

// Polls (without pacing of its own worth speaking of) until the loader has finished.
inline bool WaitUntilLoaded(std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (QueryExtentNow().loaded == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

inline std::vector<ULONG> RecordedStarts() {
  Document doc = QueryDocument();
  std::vector<ULONG> starts;
  for (ULONG i = 0; i < doc.lineCount; ++i) starts.push_back((*doc.data->lineTable)[i]);
  return starts;
}

// Every test starts and ends with an empty store in text mode, a free loader and the default limits.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    CloseDocument();
    HoldLoader(false);
    SetLoaderStepChunks(LOADER_STEP_CHUNKS);
    SetHexMode(FALSE);
    SimulateLoaderStartFailure(false);
    SetReaderWaitLimit(std::chrono::milliseconds(20000));
  }

  ScratchDir dir;
};

}  // namespace store_test
