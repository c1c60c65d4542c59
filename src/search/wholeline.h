// A row read whole into memory (up to REGEX_LINE_CAP), for the matchers that need the line at once:
// expressions, and UTF-16 rows, which are turned into UTF-8 first.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "document.h"

// Grown as long lines need, never shrunk or cleared, so that a row costs no allocation and no
// filling. Holds room for a NUL after the line.
struct LineBuffer {
  std::unique_ptr<char[]> bytes;
  size_t capacity = 0;
  size_t size = 0;

  // Room for `more` bytes after `size`, and for a NUL after them.
  bool Reserve(size_t more);
};

// Reads row `row` of `document` into `line` (line.size its length, as far as memory allowed); false
// when the row is gone. A long line is read in growing steps, checking `stopped` between them.
bool ReadWholeLine(const Document& document, RowNumber row, LineBuffer& line, const std::function<bool()>& stopped);
