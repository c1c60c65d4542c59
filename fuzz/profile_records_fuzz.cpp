// Decoding of the profile records from arbitrary bytes: the settings (current and earlier
// layout), the window placement, the file list and the times stored with it. Decoding must never read past the bytes
// given, and whatever it decodes must encode and decode again to the same values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "records.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_profile_records: %s\n", what);
    std::abort();
  }
}

// The fixed-size decoders get exactly their size, copied so that a read past it is caught.
template <size_t N>
std::vector<BYTE> Exactly(const uint8_t* input, size_t size) {
  std::vector<BYTE> bytes(N, 0);
  std::memcpy(bytes.data(), input, std::min(size, N));
  return bytes;
}

bool SameFilelist(const std::vector<HistoryEntry>& a, const std::vector<HistoryEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].path != b[i].path || a[i].topRow != b[i].topRow || a[i].leftOffset != b[i].leftOffset ||
        a[i].hexMode != b[i].hexMode) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  {
    std::vector<BYTE> bytes = Exactly<SETTINGS_RECORD_SIZE>(input, size);
    SettingsRecord record =
        DecodeSettings(std::span<const BYTE, SETTINGS_RECORD_SIZE>(bytes.data(), SETTINGS_RECORD_SIZE));
    Require(std::memchr(record.fontAttrs.szFacename, 0, sizeof record.fontAttrs.szFacename) != nullptr,
            "face name without NUL");
    std::array<BYTE, SETTINGS_RECORD_SIZE> again = EncodeSettings(record);
    SettingsRecord twice = DecodeSettings(again);
    Require(EncodeSettings(twice) == again, "settings do not survive a second round");
  }
  {
    std::vector<BYTE> bytes = Exactly<LEGACY_SETTINGS_RECORD_SIZE>(input, size);
    LegacySettingsRecord legacy = DecodeLegacySettings(
        std::span<const BYTE, LEGACY_SETTINGS_RECORD_SIZE>(bytes.data(), LEGACY_SETTINGS_RECORD_SIZE));
    SettingsRecord converted = SettingsFromLegacy(legacy);
    Require(converted.hexMode == 0 && converted.filelistLength == 0, "legacy settings bring a history length");
    Require(converted.codePage == legacy.codePage && converted.tabWidth == legacy.tabWidth, "legacy sizes changed");
  }
  {
    std::vector<BYTE> bytes = Exactly<WINDOW_RECORD_SIZE>(input, size);
    WindowRecord record =
        DecodeWindowRecord(std::span<const BYTE, WINDOW_RECORD_SIZE>(bytes.data(), WINDOW_RECORD_SIZE));
    std::array<BYTE, WINDOW_RECORD_SIZE> again = EncodeWindowRecord(record);
    Require(EncodeWindowRecord(DecodeWindowRecord(again)) == again, "window record does not survive a second round");
    // Any stored placement is judged without overflow, on any screen.
    (void)PlacementFitsScreen(record, 1920, 1080, 24);
    (void)PlacementFitsScreen(record, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
  }
  {
    // The file list gets the input as it stands, in a buffer of exactly its size.
    std::vector<BYTE> bytes(input, input + size);
    std::vector<HistoryEntry> entries = DecodeFilelist(bytes);
    // A stored entry may have an empty path; the history never takes one (and reading the profile
    // drops it with the other paths that do not exist), so it takes no part in the round.
    std::erase_if(entries, [](const HistoryEntry& entry) { return entry.path.empty(); });
    // Pushing puts an entry in front, so the least recent entry goes in first.
    History history;
    for (const HistoryEntry& entry : entries) {
      Require(entry.path.size() < CCHMAXPATH, "decoded path too long for a name buffer");
      Require(history.Push(entry.path.c_str(), entry.topRow, entry.leftOffset, entry.hexMode), "decoded entry refused");
    }
    FilelistRecord encoded = EncodeFilelist(history);
    Require(SameFilelist(DecodeFilelist(encoded), entries), "file list does not survive a round");

    // Times from any bytes are read within them; the times stored with a list come back with it.
    std::vector<HistoryEntry> any = DecodeFilelist(bytes);
    ApplyFiletimes(bytes, bytes, any);
    History timed;
    for (size_t i = 0; i < entries.size(); ++i) {
      HistoryEntry entry = entries[i];
      entry.leftAt = static_cast<std::int64_t>(i * 0x9E3779B97F4A7C15u ^ size);
      timed.Push(entry);
    }
    const FilelistRecord list = EncodeFilelist(timed);
    std::vector<HistoryEntry> back = DecodeFilelist(list);
    ApplyFiletimes(list, EncodeFiletimes(list, timed), back);
    Require(back.size() == entries.size(), "timed list lost entries");
    for (size_t i = 0; i < back.size(); ++i)
      Require(back[i].leftAt == static_cast<std::int64_t>(i * 0x9E3779B97F4A7C15u ^ size), "a time came back wrong");
  }
  return 0;
}
