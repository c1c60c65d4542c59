// Reading and writing the records in the user profile.
#include <algorithm>
#include <new>

#include "records.h"

namespace {

// The value, when it exists and has at least `size` bytes; a shorter one has undefined fields and
// counts as absent.
template <size_t size>
std::optional<std::array<BYTE, size>> QueryFixed(PCSZ app, PCSZ key) {
  std::array<BYTE, size> bytes{};
  ULONG length = size;
  if (!PrfQueryProfileData(HINI_USERPROFILE, app, key, bytes.data(), &length) || length != size) return std::nullopt;
  return bytes;
}

// The paths of the stored file list as this process last read or wrote it.
std::set<std::string>& KnownStoredPaths() {
  static std::set<std::string> paths;
  return paths;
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
  if (auto bytes = QueryFixed<SETTINGS_RECORD_SIZE>(PROFILE_APP, SETTINGS_KEY)) return DecodeSettings(*bytes);
  if (auto bytes = QueryFixed<LEGACY_SETTINGS_RECORD_SIZE>(LEGACY_PROFILE_APP, SETTINGS_KEY)) {
    return SettingsFromLegacy(DecodeLegacySettings(*bytes));
  }
  return std::nullopt;
}

bool WriteSettings(const SettingsRecord& record) {
  auto bytes = EncodeSettings(record);
  return PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, SETTINGS_KEY, bytes.data(), bytes.size()) == TRUE;
}

std::vector<HistoryEntry> ReadFilelist(ULONG filelistLength) {
  if (filelistLength == 0) return {};
  // A damaged settings record may claim any length: the buffer is never larger than the value.
  ULONG stored = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, &stored)) return {};
  try {
    std::vector<BYTE> buffer(std::min(filelistLength, stored), 0);
    ULONG length = static_cast<ULONG>(buffer.size());
    if (!PrfQueryProfileData(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, buffer.data(), &length)) return {};
    std::vector<HistoryEntry> entries = DecodeFilelist(std::span<const BYTE>(buffer.data(), length));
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
  if (auto bytes = QueryFixed<WINDOW_RECORD_SIZE>(PROFILE_APP, WINDOW_KEY)) return DecodeWindowRecord(*bytes);
  return std::nullopt;
}

bool WriteWindowRecord(const WindowRecord& record) {
  auto bytes = EncodeWindowRecord(record);
  return PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, WINDOW_KEY, bytes.data(), bytes.size()) == TRUE;
}

void NoteStoredFilelist(const std::vector<HistoryEntry>& entries) {
  std::set<std::string>& known = KnownStoredPaths();
  known.clear();
  for (const HistoryEntry& entry : entries) known.insert(entry.path);
}

void MergeFilelist(History& history, const std::vector<HistoryEntry>& stored, const std::set<std::string>& known) {
  std::set<std::string> present;
  for (const HistoryEntry& entry : history) present.insert(entry.path);
  // Stored least recent first; the most recent of them goes first behind this viewer's own.
  for (auto entry = stored.rbegin(); entry != stored.rend(); ++entry) {
    if (known.contains(entry->path) || !present.insert(entry->path).second) continue;
    history.Append(*entry);
  }
}

bool SaveSettingsAndFilelist(SettingsRecord record, History& history) {
  ProfileUpdate update;
  try {
    if (std::optional<SettingsRecord> stored = ReadSettings())
      MergeFilelist(history, ReadFilelist(stored->filelistLength), KnownStoredPaths());
    record.filelistLength = WriteFilelist(history);
    std::vector<HistoryEntry> written(history.begin(), history.end());
    NoteStoredFilelist(written);
  } catch (const std::bad_alloc&) {
    record.filelistLength = 0;
  }
  return WriteSettings(record);
}
