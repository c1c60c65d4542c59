// The lines of a block of whole lines that ReadLines gave, for the search and the hit counter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

// The lines of a block of whole lines, in order. CR, LF and CR LF end each; in an EBCDIC code page
// its CR (0x0D), NL (0x15) and LF (0x25), a CR followed by either being one line end. Each line end
// byte is looked for once per stretch of the block rather than once per line, so a block without CR
// costs one look for it.
class BlockLines {
 public:
  BlockLines(char* begin, char* end, bool ebcdic)
      : start_(begin),
        end_(end),
        feed_(ebcdic ? '\x25' : '\n'),
        newLine_('\x15'),
        nextFeed_(Next(begin, feed_)),
        nextNewLine_(ebcdic ? Next(begin, newLine_) : end),
        nextCr_(Next(begin, '\r')) {}

  // The next line, [*line, *lineEnd) without its line end; false after the last. The last line may
  // end where the block does.
  bool Next(char** line, char** lineEnd) {
    if (start_ >= end_) return false;
    char* const stop = std::min({nextFeed_, nextNewLine_, nextCr_});
    *line = start_;
    *lineEnd = stop;
    const bool pair = stop == nextCr_ && stop + 1 < end_ && (stop + 1 == nextFeed_ || stop + 1 == nextNewLine_);
    start_ = stop == end_ ? end_ : stop + (pair ? 2 : 1);
    if (nextFeed_ < start_) nextFeed_ = Next(start_, feed_);
    if (nextNewLine_ < start_) nextNewLine_ = Next(start_, newLine_);
    if (nextCr_ < start_) nextCr_ = Next(start_, '\r');
    return true;
  }

  // Where the lines not yet returned start.
  char* Rest() const { return start_; }

 private:
  char* Next(char* from, char byte) const {
    void* found = std::memchr(from, byte, static_cast<size_t>(end_ - from));
    return found != nullptr ? static_cast<char*>(found) : end_;
  }

  char* start_;
  char* end_;
  const char feed_;
  const char newLine_;
  char* nextFeed_;
  char* nextNewLine_;  // end_ for ever outside EBCDIC
  char* nextCr_;
};
