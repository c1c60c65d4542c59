// Reading and writing the records in the user profile.
#include <algorithm>
#include <map>
#include <new>

#include "records.h"

namespace {

// The value, when it exists with exactly `size` bytes. A value of another length has fields nobody
// wrote and counts as absent; when it is one this viewer replaces at its next save (`keepDamaged`),
// the profile is first kept aside as it is, so that nothing of it is lost unseen.
template <size_t size>
std::optional<std::array<BYTE, size>> QueryFixed(PCSZ app, PCSZ key, bool keepDamaged) {
  ULONG stored = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, app, key, &stored)) return std::nullopt;
  if (stored != size) {
    if (keepDamaged) PrfKeepProfileCopy(HINI_USERPROFILE);
    return std::nullopt;
  }
  std::array<BYTE, size> bytes{};
  ULONG length = size;
  if (!PrfQueryProfileData(HINI_USERPROFILE, app, key, bytes.data(), &length) || length != size) return std::nullopt;
  return bytes;
}

// The entries of the stored file list as this process last read or wrote it.
StoredEntryKeys& KnownStoredEntries() {
  static StoredEntryKeys entries;
  return entries;
}

// Holds the profile's lock for a scope; without it (a profile that cannot be written) the writes
// go ahead and report their own failure.
class ProfileUpdate {
 public:
  ProfileUpdate() : held_(PrfLockProfile(HINI_USERPROFILE) == TRUE) {}
  ~ProfileUpdate() {
    if (held_) PrfUnlockProfile(HINI_USERPROFILE);
  }
  ProfileUpdate(const ProfileUpdate&) = delete;
  ProfileUpdate& operator=(const ProfileUpdate&) = delete;

 private:
  bool held_;
};

}  // namespace

std::optional<SettingsRecord> ReadSettings() {
  if (auto bytes = QueryFixed<SETTINGS_RECORD_SIZE>(PROFILE_APP, SETTINGS_KEY, true)) {
    SettingsRecord record = DecodeSettings(*bytes);
    if (auto records = QueryFixed<RECORDS_RECORD_SIZE>(PROFILE_APP, RECORDS_KEY, false)) {
      DecodeRecordsChoice(*records, record);
    }
    return record;
  }
  if (auto bytes = QueryFixed<LEGACY_SETTINGS_RECORD_SIZE>(LEGACY_PROFILE_APP, SETTINGS_KEY, false)) {
    return SettingsFromLegacy(DecodeLegacySettings(*bytes));
  }
  return std::nullopt;
}

std::vector<HistoryEntry> ReadStoredFilelist(const std::optional<SettingsRecord>& settings) {
  ULONG size = 0;
  if (PrfQueryProfileSize(HINI_USERPROFILE, PROFILE_APP, SETTINGS_KEY, &size) && size != SETTINGS_RECORD_SIZE)
    return ReadFilelist(0xFFFFFFFF);
  return settings ? ReadFilelist(settings->filelistLength) : std::vector<HistoryEntry>{};
}

bool WriteSettings(const SettingsRecord& record) {
  auto bytes = EncodeSettings(record);
  return PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, SETTINGS_KEY, bytes.data(), bytes.size()) == TRUE;
}

namespace {

// A companion record of the file list, when it has exactly the size it must have for that list;
// empty otherwise.
std::vector<BYTE> ReadCompanion(const char* key, size_t size) {
  ULONG stored = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, PROFILE_APP, key, &stored) || stored != size) return {};
  std::vector<BYTE> bytes(size);
  if (!PrfQueryProfileData(HINI_USERPROFILE, PROFILE_APP, key, bytes.data(), &stored)) return {};
  return bytes;
}

}  // namespace

std::vector<HistoryEntry> ReadFilelist(ULONG filelistLength) {
  if (filelistLength == 0) return {};
  // A damaged settings record may claim any length: the buffer is never larger than the value.
  ULONG stored = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, &stored)) return {};
  try {
    std::vector<BYTE> buffer(std::min(filelistLength, stored), 0);
    ULONG length = static_cast<ULONG>(buffer.size());
    if (!PrfQueryProfileData(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, buffer.data(), &length)) return {};
    const std::span<const BYTE> bytes(buffer.data(), length);
    std::vector<HistoryEntry> entries = DecodeFilelist(bytes);
    ApplyFiletimes(bytes, ReadCompanion(FILETIMES_KEY, CompanionSize(FILETIMES_ENTRY_SIZE, entries.size())), entries);
    ApplyFileplaces(bytes, ReadCompanion(FILEPLACES_KEY, CompanionSize(FILEPLACES_ENTRY_SIZE, entries.size())),
                    entries);
    ApplyFilerecords(bytes, ReadCompanion(FILERECORDS_KEY, CompanionSize(FILERECORDS_ENTRY_SIZE, entries.size())),
                     entries);
    std::erase_if(entries, [](const HistoryEntry& entry) {
      FILESTATUS3 status;
      return DosQueryPathInfo(entry.path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR;
    });
    return entries;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

ULONG WriteFilelist(const History& history) {
  try {
    FilelistRecord record = EncodeFilelist(history);
    if (record.empty() || record.size() > 0xFFFFFFFFu) return 0;
    ULONG length = static_cast<ULONG>(record.size());
    return PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, record.data(), length) ? length : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::optional<WindowRecord> ReadWindowRecord() {
  if (auto bytes = QueryFixed<WINDOW_RECORD_SIZE>(PROFILE_APP, WINDOW_KEY, true)) return DecodeWindowRecord(*bytes);
  return std::nullopt;
}

bool WriteWindowRecord(const WindowRecord& record) {
  auto bytes = EncodeWindowRecord(record);
  return PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, WINDOW_KEY, bytes.data(), bytes.size()) == TRUE;
}

void NoteStoredFilelist(const std::vector<HistoryEntry>& entries) {
  StoredEntryKeys& known = KnownStoredEntries();
  known.clear();
  for (const HistoryEntry& entry : entries) known.insert({entry.path, entry.leftAt});
}

void MergeFilelist(History& history, const std::vector<HistoryEntry>& stored, const StoredEntryKeys& known) {
  // What another viewer stored since; of a path stored more than once, its latest entry (by time,
  // then by place in the record, which runs from the least recent).
  std::map<std::string, size_t> fresh;
  for (size_t i = 0; i < stored.size(); ++i) {
    const HistoryEntry& entry = stored[i];
    if (known.contains({entry.path, entry.leftAt})) continue;
    auto [at, added] = fresh.try_emplace(entry.path, i);
    if (!added && entry.leftAt >= stored[at->second].leftAt) at->second = i;
  }
  if (fresh.empty()) return;
  // Of a file both viewers left, the later place counts; this viewer's own when both are as late.
  std::vector<HistoryEntry> ours(history.begin(), history.end());
  std::vector<size_t> theirs;
  for (const auto& candidate : fresh) {
    const std::string& path = candidate.first;
    const size_t index = candidate.second;
    const std::int64_t leftAt = stored[index].leftAt;
    const auto oursLater = [&](const HistoryEntry& e) { return e.path == path && e.leftAt >= leftAt; };
    if (std::any_of(ours.begin(), ours.end(), oursLater)) continue;
    std::erase_if(ours, [&](const HistoryEntry& e) { return e.path == path; });
    theirs.push_back(index);
  }
  std::sort(theirs.begin(), theirs.end(), [&](size_t l, size_t r) {
    return stored[l].leftAt != stored[r].leftAt ? stored[l].leftAt > stored[r].leftAt : l > r;
  });
  // This viewer's order stays as it is; each of the other's goes before the first of its own that
  // was left earlier. Entries without a time (0) therefore end up last.
  std::vector<const HistoryEntry*> merged;
  auto next = theirs.begin();
  for (const HistoryEntry& own : ours) {
    for (; next != theirs.end() && stored[*next].leftAt > own.leftAt; ++next) merged.push_back(&stored[*next]);
    merged.push_back(&own);
  }
  for (; next != theirs.end(); ++next) merged.push_back(&stored[*next]);
  History result;
  for (auto entry = merged.rbegin(); entry != merged.rend(); ++entry) result.Push(**entry);
  history = std::move(result);
}

std::optional<ULONG> ReadViewOptions() {
  const auto bytes = QueryFixed<VIEWOPTIONS_RECORD_SIZE>(PROFILE_APP, VIEWOPTIONS_KEY, false);
  if (!bytes) return std::nullopt;
  return static_cast<ULONG>((*bytes)[0]) | static_cast<ULONG>((*bytes)[1]) << 8 |
         static_cast<ULONG>((*bytes)[2]) << 16 | static_cast<ULONG>((*bytes)[3]) << 24;
}

bool SaveSettingsAndFilelist(SettingsRecord record, History& history, const std::optional<WindowRecord>& window,
                             std::optional<ULONG> viewOptions) {
  ProfileUpdate update;
  FilelistRecord list;
  std::vector<BYTE> times, places, fileRecords;
  try {
    MergeFilelist(history, ReadStoredFilelist(ReadSettings()), KnownStoredEntries());
    list = EncodeFilelist(history);
    if (list.size() > 0xFFFFFFFFu) list.clear();
    if (!list.empty()) {
      times = EncodeFiletimes(list, history);
      places = EncodeFileplaces(list, history);
      fileRecords = EncodeFilerecords(list, history);
    }
  } catch (const std::bad_alloc&) {
    list.clear();  // the settings and the placement are still worth keeping
  }
  record.filelistLength = static_cast<ULONG>(list.size());
  const auto settings = EncodeSettings(record);
  std::array<BYTE, WINDOW_RECORD_SIZE> placement{};
  std::array<PRFVALUE, 8> values{};
  ULONG count = 0;
  // An empty history stores no list: the one stored before stays, unread, as length 0 is recorded.
  if (!list.empty()) {
    values[count++] = {PROFILE_APP, FILELIST_KEY, list.data(), record.filelistLength};
    if (!times.empty()) values[count++] = {PROFILE_APP, FILETIMES_KEY, times.data(), static_cast<ULONG>(times.size())};
    if (!places.empty())
      values[count++] = {PROFILE_APP, FILEPLACES_KEY, places.data(), static_cast<ULONG>(places.size())};
    if (!fileRecords.empty())
      values[count++] = {PROFILE_APP, FILERECORDS_KEY, fileRecords.data(), static_cast<ULONG>(fileRecords.size())};
  }
  const auto records = EncodeRecordsChoice(record);
  values[count++] = {PROFILE_APP, RECORDS_KEY, records.data(), static_cast<ULONG>(records.size())};
  values[count++] = {PROFILE_APP, SETTINGS_KEY, settings.data(), static_cast<ULONG>(settings.size())};
  if (window) {
    placement = EncodeWindowRecord(*window);
    values[count++] = {PROFILE_APP, WINDOW_KEY, placement.data(), static_cast<ULONG>(placement.size())};
  }
  std::array<BYTE, VIEWOPTIONS_RECORD_SIZE> options{};
  if (viewOptions) {
    for (size_t i = 0; i < options.size(); ++i) options[i] = static_cast<BYTE>(*viewOptions >> (8 * i));
    values[count++] = {PROFILE_APP, VIEWOPTIONS_KEY, options.data(), static_cast<ULONG>(options.size())};
  }
  if (!PrfWriteProfileValues(HINI_USERPROFILE, values.data(), count)) return false;
  try {
    NoteStoredFilelist(std::vector<HistoryEntry>(history.begin(), history.end()));
  } catch (const std::bad_alloc&) {
  }
  return true;
}
