/*
 * Keeps the list of files viewed, newest first. Each entry holds the path, the position, the hex
 * mode and the push time in milliseconds. A single History lives for the whole process behind
 * ProcessHistory, and the free functions all work on it. Push adds at the front and Append at the
 * back; both refuse empty paths and paths of CCHMAXPATH bytes or more, and turn an allocation
 * failure into false. Pop copies the head out and removes it, while the head's record settings are
 * read and written in place.
 */
#include "history.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <new>

bool History::Push(const char* path, std::uint64_t topRow, ULONG leftOffset, ULONG hexMode) {
  if (path == nullptr || path[0] == '\0') return false;
  // strnlen stops at CCHMAXPATH, so an unterminated or overlong path measures CCHMAXPATH and is
  // refused on the next line.
  size_t length = strnlen(path, CCHMAXPATH);
  if (length >= static_cast<size_t>(CCHMAXPATH)) return false;
  // Milliseconds since the system clock's epoch, stored with the entry as a plain count.
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  try {
    entries_.push_front(HistoryEntry{std::string(path, length), topRow, leftOffset, hexMode, now.count()});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool History::Push(const HistoryEntry& entry) {
  if (entry.path.empty() || entry.path.size() >= static_cast<size_t>(CCHMAXPATH)) return false;
  try {
    entries_.push_front(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool History::Append(const HistoryEntry& entry) {
  if (entry.path.empty() || entry.path.size() >= static_cast<size_t>(CCHMAXPATH)) return false;
  // A forward list has no insert at its end, so the walk finds the last node. On an empty list,
  // last stays before_begin and the entry becomes the first.
  auto last = entries_.before_begin();
  for (auto next = entries_.begin(); next != entries_.end(); ++next) last = next;
  try {
    entries_.insert_after(last, entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool History::Pop(CHAR name[CCHMAXPATH], std::uint64_t* topRow, ULONG* leftOffset, ULONG* hexMode) {
  if (entries_.empty()) {
    // The name is emptied even when nothing is popped.
    name[0] = '\0';
    return false;
  }
  const HistoryEntry& first = entries_.front();
  // Push keeps every path shorter than the buffer, so the copy is always whole.
  std::memcpy(name, first.path.c_str(), first.path.size() + 1);
  *topRow = first.topRow;
  *leftOffset = first.leftOffset;
  *hexMode = first.hexMode;
  entries_.pop_front();
  return true;
}

void History::DropHead() {
  if (!entries_.empty()) entries_.pop_front();
}

void History::MoveToFront(LONG position) {
  // Position 0 is already the front, and negative positions do nothing.
  if (position <= 0) return;
  // Walks to the entry before `position`, never past the end of the list.
  auto before = entries_.begin();
  for (LONG i = 1; i < position && before != entries_.end(); ++i) ++before;
  // Positions at or past the end move nothing. E.g. position 2: before stops on index 1, and
  // splice_after moves the entry at index 2 to the front.
  if (before == entries_.end() || std::next(before) == entries_.end()) return;
  entries_.splice_after(entries_.before_begin(), entries_, before);
}

History& ProcessHistory() {
  static History history;
  return history;
}

bool PushHistory(const char* path, std::uint64_t topRow, ULONG leftOffset, ULONG hexMode) {
  return ProcessHistory().Push(path, topRow, leftOffset, hexMode);
}

bool PopHistory(CHAR name[CCHMAXPATH], std::uint64_t* topRow, ULONG* leftOffset, ULONG* hexMode) {
  return ProcessHistory().Pop(name, topRow, leftOffset, hexMode);
}

bool HasHistory() { return !ProcessHistory().Empty(); }

void SetHistoryHeadRecords(ULONG records, ULONG fixedLength) {
  if (HistoryEntry* first = ProcessHistory().Front()) {
    first->records = records;
    first->fixedLength = fixedLength;
  }
}

bool QueryHistoryHeadRecords(ULONG* records, ULONG* fixedLength) {
  const HistoryEntry* first = ProcessHistory().Front();
  // A fixedLength of 0 is taken as no record settings stored, and the outputs are then left
  // untouched.
  if (first == nullptr || first->fixedLength == 0) return false;
  *records = first->records;
  *fixedLength = first->fixedLength;
  return true;
}

void DropHistoryHead() { ProcessHistory().DropHead(); }

void MoveHistoryEntryToFront(LONG position) { ProcessHistory().MoveToFront(position); }
