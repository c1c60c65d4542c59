/*
 * Turns the profile records into little-endian byte arrays and back, one field at a time, at fixed
 * offsets. The file list is a chain of variable-length entries, least recent first, and decoding
 * it follows each entry's next offset for as long as that offset stays inside the bytes. The
 * companion records (times, places, record settings) hold one fixed-width slot per file-list
 * entry, in the same order. Each starts with a fingerprint of the exact file-list bytes, so it is
 * applied only to the list it was written with. The placement fit test also sits here, apart from
 * the desktop queries.
 */
#include "records.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// What the earlier release reads of a place in the file list: 16 bits.
constexpr std::uint64_t kOldFieldMax = 0xFFFF;

// Little-endian fields at fixed offsets of a byte array.
void PutU16(BYTE* at, USHORT value) {
  // The low byte goes first; the casts to BYTE drop the higher bits.
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}
void PutU32(BYTE* at, ULONG value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}
USHORT GetU16(const BYTE* at) { return static_cast<USHORT>(at[0] | (at[1] << 8)); }
ULONG GetU32(const BYTE* at) {
  return static_cast<ULONG>(at[0]) | (static_cast<ULONG>(at[1]) << 8) | (static_cast<ULONG>(at[2]) << 16) |
         (static_cast<ULONG>(at[3]) << 24);
}
LONG GetS32(const BYTE* at) { return static_cast<LONG>(GetU32(at)); }

// The face name fills bytes 8 to 39, so the fields after it start at 40 and the whole block ends
// at 56 (FATTRS_SIZE), where the settings fields continue.
void PutFattrs(BYTE* at, const FATTRS& f) {
  PutU16(at + 0, f.usRecordLength);
  PutU16(at + 2, f.fsSelection);
  PutU32(at + 4, static_cast<ULONG>(f.lMatch));
  std::memcpy(at + 8, f.szFacename, FACESIZE);
  PutU16(at + 40, f.idRegistry);
  PutU16(at + 42, f.usCodePage);
  PutU32(at + 44, static_cast<ULONG>(f.lMaxBaselineExt));
  PutU32(at + 48, static_cast<ULONG>(f.lAveCharWidth));
  PutU16(at + 52, f.fsType);
  PutU16(at + 54, f.fsFontUse);
}

FATTRS GetFattrs(const BYTE* at) {
  FATTRS f{};
  f.usRecordLength = GetU16(at + 0);
  f.fsSelection = GetU16(at + 2);
  f.lMatch = GetS32(at + 4);
  std::memcpy(f.szFacename, at + 8, FACESIZE);
  // A face name that fills all FACESIZE bytes loses its last character to this terminator.
  if (std::memchr(f.szFacename, '\0', FACESIZE) == nullptr) f.szFacename[FACESIZE - 1] = '\0';
  f.idRegistry = GetU16(at + 40);
  f.usCodePage = GetU16(at + 42);
  f.lMaxBaselineExt = GetS32(at + 44);
  f.lAveCharWidth = GetS32(at + 48);
  f.fsType = GetU16(at + 52);
  f.fsFontUse = GetU16(at + 54);
  return f;
}

}  // namespace

// 56 font bytes plus seven ULONGs make the 84 bytes; the zero-initialised array leaves nothing
// unset.
std::array<BYTE, SETTINGS_RECORD_SIZE> EncodeSettings(const SettingsRecord& r) {
  std::array<BYTE, SETTINGS_RECORD_SIZE> bytes{};
  PutFattrs(bytes.data(), r.fontAttrs);
  PutU32(&bytes[56], r.pointSize);
  PutU32(&bytes[60], static_cast<ULONG>(r.foreColor));
  PutU32(&bytes[64], static_cast<ULONG>(r.backColor));
  PutU32(&bytes[68], r.codePage);
  PutU32(&bytes[72], r.tabWidth);
  PutU32(&bytes[76], r.hexMode);
  PutU32(&bytes[80], r.filelistLength);
  return bytes;
}

SettingsRecord DecodeSettings(std::span<const BYTE, SETTINGS_RECORD_SIZE> bytes) {
  SettingsRecord r;
  r.fontAttrs = GetFattrs(bytes.data());
  r.pointSize = GetU32(&bytes[56]);
  r.foreColor = GetS32(&bytes[60]);
  r.backColor = GetS32(&bytes[64]);
  r.codePage = GetU32(&bytes[68]);
  r.tabWidth = GetU32(&bytes[72]);
  r.hexMode = GetU32(&bytes[76]);
  r.filelistLength = GetU32(&bytes[80]);
  return r;
}

// The old layout is packed with 16-bit sizes, so its offsets differ from the new one's after 56: 2
// + 4 + 4 + 2 + 2 bytes make 70.
LegacySettingsRecord DecodeLegacySettings(std::span<const BYTE, LEGACY_SETTINGS_RECORD_SIZE> bytes) {
  LegacySettingsRecord r;
  r.fontAttrs = GetFattrs(bytes.data());
  r.pointSize = GetU16(&bytes[56]);
  r.foreColor = GetS32(&bytes[58]);
  r.backColor = GetS32(&bytes[62]);
  r.codePage = GetU16(&bytes[66]);
  r.tabWidth = GetU16(&bytes[68]);
  return r;
}

SettingsRecord SettingsFromLegacy(const LegacySettingsRecord& legacy) {
  SettingsRecord r;
  r.fontAttrs = legacy.fontAttrs;
  r.pointSize = legacy.pointSize;
  r.foreColor = legacy.foreColor;
  r.backColor = legacy.backColor;
  r.codePage = legacy.codePage;
  r.tabWidth = legacy.tabWidth;
  r.hexMode = 0;
  r.filelistLength = 0;
  return r;
}

// Signed coordinates are stored as their 32-bit two's complement, which GetS32 turns back. For
// example, x = -4 is stored as FC FF FF FF and read back as -4.
std::array<BYTE, WINDOW_RECORD_SIZE> EncodeWindowRecord(const WindowRecord& r) {
  std::array<BYTE, WINDOW_RECORD_SIZE> bytes{};
  PutU32(&bytes[0], r.fl);
  PutU32(&bytes[4], static_cast<ULONG>(r.cy));
  PutU32(&bytes[8], static_cast<ULONG>(r.cx));
  PutU32(&bytes[12], static_cast<ULONG>(r.y));
  PutU32(&bytes[16], static_cast<ULONG>(r.x));
  PutU32(&bytes[20], r.yMinimize);
  PutU32(&bytes[24], r.xMinimize);
  return bytes;
}

WindowRecord DecodeWindowRecord(std::span<const BYTE, WINDOW_RECORD_SIZE> bytes) {
  WindowRecord r;
  r.fl = GetU32(&bytes[0]);
  r.cy = GetS32(&bytes[4]);
  r.cx = GetS32(&bytes[8]);
  r.y = GetS32(&bytes[12]);
  r.x = GetS32(&bytes[16]);
  r.yMinimize = GetU32(&bytes[20]);
  r.xMinimize = GetU32(&bytes[24]);
  return r;
}

// A forward_list walks only from the most recent entry, so pointers are collected and reversed.
// The total length is summed on the same pass, so the record is allocated once.
FilelistRecord EncodeFilelist(const History& history) {
  std::vector<const HistoryEntry*> leastRecentFirst;
  size_t length = 0;
  for (const HistoryEntry& entry : history) {
    leastRecentFirst.push_back(&entry);
    length += FilelistEntrySize(entry.path.size());
  }
  std::reverse(leastRecentFirst.begin(), leastRecentFirst.end());
  // The zero fill supplies the padding after each path's NUL.
  FilelistRecord record(length, 0);
  size_t offset = 0;
  for (size_t i = 0; i < leastRecentFirst.size(); ++i) {
    const HistoryEntry& entry = *leastRecentFirst[i];
    // For example, a path of 8 bytes takes (8 + 16 + 1 + 3) & ~3 = 28 bytes, so the next entry
    // begins 28 bytes further on.
    size_t next = offset + FilelistEntrySize(entry.path.size());
    BYTE* at = record.data() + offset;
    // The most recent entry is written last and ends the chain with 0.
    PutU32(at + 0, i + 1 == leastRecentFirst.size() ? 0 : static_cast<ULONG>(next));
    // The earlier release reads these fields as 16-bit values: a place beyond them is kept there
    // at the furthest it can read, and whole in "Fileplaces".
    PutU32(at + 4, static_cast<ULONG>(std::min<std::uint64_t>(entry.topRow, kOldFieldMax)));
    PutU32(at + 8, std::min<ULONG>(entry.leftOffset, kOldFieldMax));
    PutU32(at + 12, entry.hexMode);
    std::memcpy(at + FILELIST_ENTRY_FIXED_SIZE, entry.path.c_str(), entry.path.size() + 1);
    offset = next;
  }
  return record;
}

std::vector<HistoryEntry> DecodeFilelist(std::span<const BYTE> bytes) {
  std::vector<HistoryEntry> entries;
  size_t offset = 0;
  // The size check comes before the subtraction, so a record shorter than 16 bytes cannot wrap the
  // bound around and yields no entries.
  while (offset % 4 == 0 && bytes.size() >= FILELIST_ENTRY_FIXED_SIZE &&
         offset <= bytes.size() - FILELIST_ENTRY_FIXED_SIZE) {
    const BYTE* at = bytes.data() + offset;
    const BYTE* path = at + FILELIST_ENTRY_FIXED_SIZE;
    // Searching at most CCHMAXPATH bytes refuses a path of CCHMAXPATH bytes or more, the same
    // limit that History::Push keeps.
    size_t room = std::min(bytes.size() - offset - FILELIST_ENTRY_FIXED_SIZE, static_cast<size_t>(CCHMAXPATH));
    const void* nul = std::memchr(path, '\0', room);
    if (nul == nullptr) break;  // no NUL inside the record, or a path too long for a name buffer
    size_t pathLength = static_cast<size_t>(static_cast<const BYTE*>(nul) - path);
    HistoryEntry entry;
    entry.path.assign(reinterpret_cast<const char*>(path), pathLength);
    // Only the low 16 bits are kept, as the earlier release reads them; a matching "Fileplaces"
    // later replaces both places with the whole values.
    entry.topRow = static_cast<USHORT>(GetU32(at + 4));
    entry.leftOffset = static_cast<USHORT>(GetU32(at + 8));
    entry.hexMode = GetU32(at + 12);
    entries.push_back(std::move(entry));
    ULONG next = GetU32(at);
    // The next entry must begin after this one's path, so the walk only moves forward.
    if (next == 0 || next < offset + FILELIST_ENTRY_FIXED_SIZE + pathLength + 1) break;
    offset = next;
  }
  return entries;
}

namespace {

// The running value starts at the offset basis and takes in each byte before the multiply.
// Wraparound is the defined unsigned overflow, and an empty list gives the starting value
// unchanged.
std::uint64_t Fingerprint(std::span<const BYTE> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (BYTE b : bytes) hash = (hash ^ b) * 0x100000001b3u;
  return hash;
}

void PutU64(BYTE* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}
std::uint64_t GetU64(const BYTE* at) {
  std::uint64_t value = 0;
  // Walking from byte 7 down makes byte 0 the lowest byte, mirroring PutU64.
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// A companion of the file list: its fingerprint, then `width` bytes for each entry, in record order.
// The file list runs from the least recent entry, the history from the most recent.
template <typename Put>
std::vector<BYTE> EncodeCompanion(std::span<const BYTE> filelist, const History& history, size_t width, Put put) {
  // A forward_list has no size(), so the entries are counted by walking it.
  const size_t count = static_cast<size_t>(std::distance(history.begin(), history.end()));
  std::vector<BYTE> bytes(8 + width * count, 0);
  PutU64(bytes.data(), Fingerprint(filelist));
  size_t i = 0;
  // The history runs most recent first, so entry i goes to slot count - 1 - i. With 3 entries the
  // first goes to slot 2, the same place EncodeFilelist gives it.
  for (const HistoryEntry& entry : history) put(&bytes[8 + width * (count - 1 - i++)], entry);
  return bytes;
}

template <typename Get>
void ApplyCompanion(std::span<const BYTE> filelist, std::span<const BYTE> bytes, std::vector<HistoryEntry>& entries,
                    size_t width, Get get) {
  // A wrong size or fingerprint leaves every entry as decoded. For example, 3 entries of width 8
  // need exactly 8 + 24 = 32 bytes.
  if (bytes.size() != CompanionSize(width, entries.size()) || GetU64(bytes.data()) != Fingerprint(filelist)) return;
  for (size_t i = 0; i < entries.size(); ++i) get(&bytes[8 + width * i], entries[i]);
}

}  // namespace

std::vector<BYTE> EncodeFiletimes(std::span<const BYTE> filelist, const History& history) {
  return EncodeCompanion(filelist, history, FILETIMES_ENTRY_SIZE, [](BYTE* at, const HistoryEntry& entry) {
    PutU64(at, static_cast<std::uint64_t>(entry.leftAt));
  });
}

void ApplyFiletimes(std::span<const BYTE> filelist, std::span<const BYTE> times, std::vector<HistoryEntry>& entries) {
  ApplyCompanion(filelist, times, entries, FILETIMES_ENTRY_SIZE,
                 [](const BYTE* at, HistoryEntry& entry) { entry.leftAt = static_cast<std::int64_t>(GetU64(at)); });
}

std::vector<BYTE> EncodeFileplaces(std::span<const BYTE> filelist, const History& history) {
  return EncodeCompanion(filelist, history, FILEPLACES_ENTRY_SIZE, [](BYTE* at, const HistoryEntry& entry) {
    PutU64(at, entry.topRow);
    PutU64(at + 8, entry.leftOffset);
  });
}

void ApplyFileplaces(std::span<const BYTE> filelist, std::span<const BYTE> places, std::vector<HistoryEntry>& entries) {
  ApplyCompanion(filelist, places, entries, FILEPLACES_ENTRY_SIZE, [](const BYTE* at, HistoryEntry& entry) {
    entry.topRow = GetU64(at);
    // A stored value above the ULONG range is held at 0xFFFFFFFF rather than cut to its low 32
    // bits.
    entry.leftOffset = static_cast<ULONG>(std::min<std::uint64_t>(GetU64(at + 8), 0xFFFFFFFFu));
  });
}

// Only the two record fields are taken; the rest of the settings go to "Settings".
std::array<BYTE, RECORDS_RECORD_SIZE> EncodeRecordsChoice(const SettingsRecord& record) {
  std::array<BYTE, RECORDS_RECORD_SIZE> bytes{};
  PutU32(&bytes[0], record.records);
  PutU32(&bytes[4], record.fixedLength);
  return bytes;
}

// Only records and fixedLength are written into the record; its other fields keep their values.
void DecodeRecordsChoice(std::span<const BYTE, RECORDS_RECORD_SIZE> bytes, SettingsRecord& record) {
  record.records = GetU32(&bytes[0]);
  record.fixedLength = GetU32(&bytes[4]);
}

std::vector<BYTE> EncodeFilerecords(std::span<const BYTE> filelist, const History& history) {
  return EncodeCompanion(filelist, history, FILERECORDS_ENTRY_SIZE, [](BYTE* at, const HistoryEntry& entry) {
    PutU32(at, entry.records);
    PutU32(at + 4, entry.fixedLength);
  });
}

void ApplyFilerecords(std::span<const BYTE> filelist, std::span<const BYTE> records,
                      std::vector<HistoryEntry>& entries) {
  ApplyCompanion(filelist, records, entries, FILERECORDS_ENTRY_SIZE, [](const BYTE* at, HistoryEntry& entry) {
    entry.records = GetU32(at);
    entry.fixedLength = GetU32(at + 4);
  });
}

bool PlacementFitsScreen(const WindowRecord& r, LONG cxScreen, LONG cyScreen, LONG cyTitleBar) {
  // 64-bit sums: stored values near the 32-bit limits must give an answer, not an overflow.
  const long long x = r.x, y = r.y, cx = r.cx, cy = r.cy;
  // For example, with cyScreen 768 and a title bar 20 high, y 700 and cy 100 give 700 + 100 - 20 =
  // 780 > 768, so the placement is refused.
  return x <= cxScreen && y <= cyScreen && x + cx >= 0 && y + cy >= 0 && y + cy - cyTitleBar <= cyScreen;
}
