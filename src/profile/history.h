// The history of viewed files: every file left behind, most recent first, with the place where it
// was left. One list for the whole process, used from the window's thread only. It has no limit and
// no duplicate check; entries change places only through MoveHistoryEntryToFront.
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>

#include "pmbase.h"

struct HistoryEntry {
  std::string path;          // full name, at most CCHMAXPATH - 1 bytes, never empty
  std::uint64_t topRow = 0;  // the view's top row when the file was left
  ULONG leftOffset = 0;      // the view's horizontal offset in pixels
  ULONG hexMode = 0;         // 1 when the file was shown as a hex dump
  // When the file was left, in milliseconds since 1970 (UTC); 0 when not known, as for entries from
  // a profile that kept no times. Viewers running side by side merge their histories by it.
  std::int64_t leftAt = 0;
  // How its rows were cut (Options > Records: 0 line ends, 1 fixed, 2 variable records) and the
  // fixed length; a fixedLength of 0 means not known (a profile that kept none).
  ULONG records = 0;
  ULONG fixedLength = 0;
};

// Most recent first. Walking it from begin() to end() goes from the first entry to the last.
class History {
 public:
  using const_iterator = std::forward_list<HistoryEntry>::const_iterator;

  // False, and nothing added, for an empty path, a path of CCHMAXPATH bytes or more (it could not
  // be handed back through a name buffer whole) or when memory runs out.
  // The entry is stamped as left now.
  bool Push(const char* path, std::uint64_t topRow, ULONG leftOffset, ULONG hexMode);
  // Adds the entry as it is, with its own time, under the same conditions.
  bool Push(const HistoryEntry& entry);
  // Adds the entry behind the last one, under the same conditions as Push.
  bool Append(const HistoryEntry& entry);
  // Copies the first entry into the outputs and removes it. On an empty history `name` becomes ""
  // and the other outputs keep their values; returns false then.
  bool Pop(CHAR name[CCHMAXPATH], std::uint64_t* topRow, ULONG* leftOffset, ULONG* hexMode);
  bool Empty() const { return entries_.empty(); }
  void DropHead();
  // Moves the entry at `position` (0 = first) to the front, the others keeping their order. A
  // position outside the list, such as a list box's "no selection" -1, changes nothing.
  void MoveToFront(LONG position);
  void Clear() { entries_.clear(); }

  // The first entry; null on an empty history.
  HistoryEntry* Front() { return entries_.empty() ? nullptr : &entries_.front(); }

  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::forward_list<HistoryEntry> entries_;
};

// The process-wide history and the operations on it.
History& ProcessHistory();

bool PushHistory(const char* path, std::uint64_t topRow, ULONG leftOffset, ULONG hexMode);
bool PopHistory(CHAR name[CCHMAXPATH], std::uint64_t* topRow, ULONG* leftOffset, ULONG* hexMode);
bool HasHistory();
// The record setting of the first entry: set after pushing it, read before popping it. Query
// answers false on an empty history or an entry whose setting is not known.
void SetHistoryHeadRecords(ULONG records, ULONG fixedLength);
bool QueryHistoryHeadRecords(ULONG* records, ULONG* fixedLength);
void DropHistoryHead();
void MoveHistoryEntryToFront(LONG position);
