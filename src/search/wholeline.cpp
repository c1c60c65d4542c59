#include "search/wholeline.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "search/search.h"

namespace {

// Long lines are read in steps of this size, up to REGEX_LINE_CAP.
constexpr ULONG kReadStep = 1024 * 1024;

}  // namespace

bool LineBuffer::Reserve(size_t more) {
  if (size + more + 1 <= capacity) return true;
  const size_t wanted = std::max(size + more + 1, 2 * capacity);
  std::unique_ptr<char[]> grown(new (std::nothrow) char[wanted]);
  if (!grown) return false;
  if (size > 0) std::memcpy(grown.get(), bytes.get(), size);
  bytes = std::move(grown);
  capacity = wanted;
  return true;
}

bool ReadWholeLine(const Document& document, RowNumber row, LineBuffer& line, const std::function<bool()>& stopped) {
  line.size = 0;
  ULONG step = SEARCH_PIECE_LENGTH;  // most lines are read whole in one step
  for (;;) {
    step = std::min<ULONG>(step, REGEX_LINE_CAP - static_cast<ULONG>(line.size));
    if (!line.Reserve(step)) return true;  // the line is tried as far as memory allowed
    ULONG length = 0;
    BOOL ends = FALSE;
    if (document.ReadLinePiece(row, line.size, line.bytes.get() + line.size, step, &length, &ends) != DOCUMENT_OK)
      return false;
    line.size += length;
    if (ends || length == 0 || line.size >= REGEX_LINE_CAP || stopped()) return true;
    step = std::max(step, kReadStep);
  }
}
