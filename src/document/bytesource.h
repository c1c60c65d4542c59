// Where a document's bytes come from: one small interface of reads at an offset and a size that may
// grow, so that the index, the row formats, the search and the view never know whether they read a
// file, a stream or anything else.
#pragma once

#include <memory>

#include "document.h"

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Copies up to `length` bytes from `offset` on into `buffer` and returns how many the source holds
  // there now (fewer where it ends: a file may shrink under the viewer). Safe on any thread.
  virtual ULONG ReadAt(ByteOffset offset, BYTE* buffer, ULONG length) const = 0;

  // How many bytes, from the first, can be read: a file's size when it was opened or last
  // refreshed, what a stream has brought so far. Called by the thread that loads.
  virtual ByteOffset Available() const = 0;

  // Whether more may still arrive through Pull (a stream not yet at its end).
  virtual bool Arriving() const { return false; }

  // Waits at most `waitMs` for more to arrive and takes up to `maxBytes` of it, appended at
  // Available(), with a copy in `scratch`; writes how many to *got. `ended` once nothing more will
  // come (the input ended or failed, or the source holds all it may).
  enum class Pulled : BYTE { read, idle, ended };
  virtual Pulled Pull(BYTE* /*scratch*/, ULONG /*maxBytes*/, int /*waitMs*/, ULONG* got) {
    *got = 0;
    return Pulled::ended;
  }

  // Nothing more is taken: the input is closed, what arrived stays.
  virtual void EndInput() {}

  // Where the bytes of `offset` on stop being zeros that need not be read (a hole of a sparse file),
  // no further than `limit`; `offset` itself when it is not in one.
  virtual ByteOffset DataFrom(ByteOffset offset, ByteOffset /*limit*/) const { return offset; }

  // Takes the size anew from the system (a file that grew while watched) and writes it to *size.
  // ERROR_OPEN_FAILED for a source that is no file; the system's error when it cannot be asked.
  virtual APIRET Refresh(ByteOffset* /*size*/) { return ERROR_OPEN_FAILED; }
};

// A regular file, read on demand. Fails (null, with the reason in *rc) as Document::Open documents.
std::shared_ptr<ByteSource> OpenFileSource(const char* fileName, APIRET* rc);

// A stream (`fd`, taken over and closed at its end, with the source, or at once on failure) kept in
// an unlinked temporary file in TMPDIR (else /tmp) as it arrives, so that it is read back like a
// file. It ends while that file system still has `reserve` bytes free (0: a tenth of it, at most
// 1 GiB), or once it holds `capacity` bytes. Null when no temporary file could be made.
std::shared_ptr<ByteSource> OpenStreamSource(int fd, ByteOffset reserve, ByteOffset capacity = ~ByteOffset(0));
