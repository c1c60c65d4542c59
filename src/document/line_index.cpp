// Finding line starts in the chunks as they are read.
#include <algorithm>
#include <cstring>

#include "document_internal.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const BYTE* FindLineBreakPlain(const BYTE* p, const BYTE* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time; the loads never reach past `end`, so a reader scanning up to the bytes
  // loaded so far never touches the part the loader is writing.
  const __m128i cr = _mm_set1_epi8(static_cast<char>(CR));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(LF));
  while (end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    if (*p == CR || *p == LF) return p;
  }
  return end;
}

#if defined(__x86_64__)
// Thirty-two bytes at a time where the processor has AVX2: long lines are scanned at the speed of
// memchr, which looks for one byte where this looks for two.
__attribute__((target("avx2"))) const BYTE* FindLineBreakWide(const BYTE* p, const BYTE* end) {
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(CR));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(LF));
  while (end - p >= 32) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf))));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 32;
  }
  return FindLineBreakPlain(p, end);
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");
#endif

// EBCDIC line ends: CR, NL and LF, three bytes to look for where the PC pages have two.
const BYTE* FindEbcdicBreakPlain(const BYTE* p, const BYTE* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(static_cast<char>(CR));
  const __m128i nl = _mm_set1_epi8(static_cast<char>(EBCDIC_NL));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(EBCDIC_LF));
  while (end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, nl)), _mm_cmpeq_epi8(bytes, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    if (IsLineBreak(*p, LineEnds::ebcdic)) return p;
  }
  return end;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const BYTE* FindEbcdicBreakWide(const BYTE* p, const BYTE* end) {
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(CR));
  const __m256i nl = _mm256_set1_epi8(static_cast<char>(EBCDIC_NL));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(EBCDIC_LF));
  while (end - p >= 32) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i hits = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, nl)),
                                   _mm256_cmpeq_epi8(bytes, lf));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) return p + __builtin_ctz(mask);
    p += 32;
  }
  return FindEbcdicBreakPlain(p, end);
}
#endif

}  // namespace

const BYTE* FindLineBreak(const BYTE* from, const BYTE* end) {
#if defined(__x86_64__)
  if (haveAvx2) return FindLineBreakWide(from, end);
#endif
  return FindLineBreakPlain(from, end);
}

const BYTE* FindLineBreak(const BYTE* from, const BYTE* end, LineEnds ends) {
  if (ends == LineEnds::pc) return FindLineBreak(from, end);
#if defined(__x86_64__)
  if (haveAvx2) return FindEbcdicBreakWide(from, end);
#endif
  return FindEbcdicBreakPlain(from, end);
}

const BYTE* FindLineStart(LoadState& doc, const BYTE* position, ULONG remaining) {
  const BYTE* end = position + remaining;
  const LineEnds ends = doc.format.ends;
  switch (doc.pendingBreak) {
    case PendingBreak::afterLf:
      doc.pendingBreak = PendingBreak::none;
      return position;
    case PendingBreak::afterCr:
      doc.pendingBreak = PendingBreak::none;
      if (!IsLineFeed(*position, ends)) return position;
      if (position + 1 == end) {
        doc.pendingBreak = PendingBreak::afterLf;
        return nullptr;
      }
      return position + 1;
    case PendingBreak::none:
      break;
  }

  const BYTE* p = FindLineBreak(position, end, ends);
  if (p == end) return nullptr;
  if (*p == CR) {
    if (p + 1 == end) {
      doc.pendingBreak = PendingBreak::afterCr;
      return nullptr;
    }
    ++p;
    if (!IsLineFeed(*p, ends)) return p;
  }
  if (p + 1 == end) {
    doc.pendingBreak = PendingBreak::afterLf;
    return nullptr;
  }
  return p + 1;
}

namespace {

void NoteLineStart(LoadState& doc, RowNumber row, ByteOffset offset, ULONG every) {
  if (row - doc.lastCheckpoint.row >= every || offset - doc.lastCheckpoint.offset > CHECKPOINT_SPAN) {
    doc.lastCheckpoint = {row, offset};
    doc.newCheckpoints.push_back(doc.lastCheckpoint);
  }
}

void NoteLine(LoadState& doc, ByteOffset offset, ULONG every, ULONG endBytes) {
  ByteOffset width = offset - doc.lastLineStart;
  if (width > endBytes) width -= endBytes;
  doc.widestLine = static_cast<ULONG>(std::max<ByteOffset>(doc.widestLine, std::min<ByteOffset>(width, 0xFFFFFFFFu)));
  NoteLineStart(doc, doc.lineCount, offset, every);
  ++doc.lineCount;
  doc.lastLineStart = offset;
}

// UTF-16: unit after unit from the file's start (a unit a step cuts in two is finished with the next
// step), CR, LF and CR LF units ending lines as the PC's bytes do. The width is counted in bytes, as
// the rows are.
void IndexUtf16Lines(LoadState& doc, const BYTE* chunk, ULONG length, ByteOffset offset) {
  constexpr char16_t kCr = 0x000D;
  constexpr char16_t kLf = 0x000A;
  const bool bigEndian = doc.format.ends == LineEnds::utf16be;
  const ULONG every = doc.data != nullptr ? doc.data->checkpointEvery : CHECKPOINT_LINES;
  const ByteOffset end = offset + length;
  ByteOffset at = offset - doc.pendingDescriptorBytes;
  for (; at + 2 <= end; at += 2) {
    const BYTE first = at < offset ? doc.pendingDescriptor[0] : chunk[at - offset];
    const BYTE second = chunk[at + 1 - offset];
    const char16_t unit = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    if (doc.pendingBreak == PendingBreak::afterCr && unit == kLf) {
      doc.pendingBreak = PendingBreak::afterLf;
      continue;
    }
    if (doc.pendingBreak != PendingBreak::none) {
      // A unit after a line end: its line starts here.
      NoteLine(doc, at, every, 4);
      doc.pendingBreak = PendingBreak::none;
    }
    if (unit == kCr) doc.pendingBreak = PendingBreak::afterCr;
    if (unit == kLf) doc.pendingBreak = PendingBreak::afterLf;
  }
  doc.pendingDescriptorBytes = static_cast<ULONG>(end - at);
  if (doc.pendingDescriptorBytes == 0) return;
  const BYTE half = chunk[at - offset];
  doc.pendingDescriptor[0] = half;
  // Half a unit after a line end starts a line (the last byte of an odd file), unless it may still
  // become the LF of a CR LF.
  const bool mayBeLf = bigEndian ? half == 0 : half == kLf;
  if (doc.pendingBreak == PendingBreak::afterLf || (doc.pendingBreak == PendingBreak::afterCr && !mayBeLf)) {
    NoteLine(doc, at, every, 4);
    doc.pendingBreak = PendingBreak::none;
  }
}

// Fixed records need no index: a row's start is its number times the length. Only the count and
// the width follow what has been read.
void IndexFixedRecords(LoadState& doc, ByteOffset readEnd) {
  const ULONG length = doc.format.fixedLength;
  const RowNumber rows = std::max<RowNumber>(1, readEnd / length + (readEnd % length != 0));
  doc.lineCount = std::max(doc.lineCount, rows);
  doc.lastLineStart = (doc.lineCount - 1) * length;
  doc.widestLine = static_cast<ULONG>(std::max<ByteOffset>(doc.widestLine, std::min<ByteOffset>(readEnd, length)));
}

// Variable records: each descriptor says where the next record starts. The walk stops for good at
// a damaged descriptor; a descriptor that a step cuts in two is finished with the next step.
void IndexVariableRecords(LoadState& doc, const BYTE* chunkStart, ULONG chunkLength, ByteOffset chunkOffset) {
  const ByteOffset chunkEnd = chunkOffset + chunkLength;
  const ULONG every = doc.data != nullptr ? doc.data->checkpointEvery : CHECKPOINT_LINES;
  while (doc.recordDamage == NO_RECORD_DAMAGE) {
    if (doc.recordEnd == 0) {
      const ByteOffset at = doc.lastLineStart;
      BYTE* descriptor = doc.pendingDescriptor;
      ULONG have = doc.pendingDescriptorBytes;
      for (; have < DESCRIPTOR_LENGTH && at + have < chunkEnd; ++have) {
        if (at + have < chunkOffset) break;  // not in this step (never so while steps follow each other)
        descriptor[have] = chunkStart[at + have - chunkOffset];
      }
      if (have < DESCRIPTOR_LENGTH) {
        doc.pendingDescriptorBytes = have;
        return;
      }
      doc.pendingDescriptorBytes = 0;
      const ULONG length = static_cast<ULONG>(descriptor[0]) << 8 | descriptor[1];
      if (length < DESCRIPTOR_LENGTH || descriptor[2] != 0 || descriptor[3] != 0) {
        doc.recordDamage = at;
        return;
      }
      doc.recordEnd = at + length;
      doc.widestLine = std::max(doc.widestLine, length - DESCRIPTOR_LENGTH);
    }
    // The next record is a row once a byte of it has been read.
    if (doc.recordEnd >= chunkEnd) return;
    NoteLineStart(doc, doc.lineCount, doc.recordEnd, every);
    ++doc.lineCount;
    doc.lastLineStart = doc.recordEnd;
    doc.recordEnd = 0;
  }
}

}  // namespace

void IndexChunk(LoadState& doc, const BYTE* chunkStart, ULONG chunkLength, ByteOffset chunkOffset) {
  if (doc.format.records == RecordFormat::fixed) return IndexFixedRecords(doc, chunkOffset + chunkLength);
  if (doc.format.records == RecordFormat::variable)
    return IndexVariableRecords(doc, chunkStart, chunkLength, chunkOffset);
  if (IsUtf16(doc.format.ends)) return IndexUtf16Lines(doc, chunkStart, chunkLength, chunkOffset);
  RowNumber lineCount = doc.lineCount;
  ByteOffset lastStart = doc.lastLineStart;
  ULONG widest = doc.widestLine;
  const ULONG every = doc.data != nullptr ? doc.data->checkpointEvery : CHECKPOINT_LINES;

  const BYTE* position = chunkStart;
  ULONG remaining = chunkLength;
  while (remaining > 0) {
    const BYTE* start = FindLineStart(doc, position, remaining);
    if (start == nullptr) break;
    const ByteOffset offset = chunkOffset + static_cast<ByteOffset>(start - chunkStart);
    // The distance between starts, less the two bytes of a CR LF: exact for CR LF lines, one short
    // for single-byte line ends, and 1 for an empty line ended by one byte.
    ByteOffset width = offset - lastStart;
    if (width > 1) width -= 2;
    widest = static_cast<ULONG>(std::max<ByteOffset>(widest, std::min<ByteOffset>(width, 0xFFFFFFFFu)));
    if (lineCount - doc.lastCheckpoint.row >= every || offset - doc.lastCheckpoint.offset > CHECKPOINT_SPAN) {
      doc.lastCheckpoint = {lineCount, offset};
      doc.newCheckpoints.push_back(doc.lastCheckpoint);
    }
    ++lineCount;
    lastStart = offset;
    remaining = chunkLength - static_cast<ULONG>(start - chunkStart);
    position = start;
  }
  doc.lineCount = lineCount;
  doc.lastLineStart = lastStart;
  doc.widestLine = widest;
}

void CommitCheckpoints(LoadState& doc) {
  if (doc.newCheckpoints.empty() || doc.data == nullptr) return;
  doc.data->checkpoints.insert(doc.data->checkpoints.end(), doc.newCheckpoints.begin(), doc.newCheckpoints.end());
  doc.newCheckpoints.clear();
}

namespace {

// Fills [place, place + length) from the source at `offset`. A file that has shrunk since it was
// opened ends early: the rest is zero and still counts as read, so loading neither spins nor stops
// short of the size taken at open.
void ReadFilled(const ByteSource& source, ByteOffset offset, BYTE* place, ULONG length) {
  const ULONG got = source.ReadAt(offset, place, length);
  if (got < length) std::memset(place + got, 0, length - got);
}

}  // namespace

LoadStep LoadNextStep(LoadState& doc, BYTE* scratch, ULONG maxBytes, int waitMs) {
  ByteSource& source = *doc.data->source;
  const ByteOffset available = source.Available();
  const ULONG most = std::clamp<ULONG>(maxBytes, 1, LOADER_STEP_CHUNKS * CHUNK_SIZE);
  LoadStep step = LoadStep::read;
  if (doc.bytesRead < available) {
    const ByteOffset offset = doc.bytesRead;
    // A hole of a sparse file is zeros: no line starts there, and nothing in it need be read. Whole
    // chunks of it are skipped, so that a UTF-16 unit is never cut.
    const ByteOffset holeEnd = doc.pendingBreak == PendingBreak::none && doc.format.records == RecordFormat::lineEnds
                                   ? source.DataFrom(offset, available)
                                   : offset;
    const ByteOffset hole = (holeEnd - offset) / CHUNK_SIZE * CHUNK_SIZE;
    if (hole > 0) {
      doc.bytesRead += hole;
    } else {
      const ULONG length = static_cast<ULONG>(std::min<ByteOffset>(most, available - offset));
      ReadFilled(source, offset, scratch, length);
      IndexChunk(doc, scratch, length, offset);
      doc.bytesRead += length;
    }
  } else if (source.Arriving()) {
    ULONG got = 0;
    switch (source.Pull(scratch, most, waitMs, &got)) {
      case ByteSource::Pulled::read:
        IndexChunk(doc, scratch, got, doc.bytesRead);
        doc.bytesRead += got;
        break;
      case ByteSource::Pulled::idle:
        step = LoadStep::idle;
        break;
      case ByteSource::Pulled::ended:
        step = LoadStep::ended;
        break;
    }
  } else {
    step = LoadStep::ended;
  }
  doc.size = std::max(doc.size, source.Available());
  doc.loading = doc.bytesRead < source.Available() || source.Arriving();
  if (!doc.loading) step = step == LoadStep::idle ? LoadStep::ended : step;
  return step;
}
