// The records in the user profile: byte layouts, what is stored and read back, and damaged values.
#include "records.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "profile_files.h"

namespace {

// Bytes from hexadecimal text; blanks are ignored.
std::vector<BYTE> Hex(const std::string& text) {
  std::vector<BYTE> bytes;
  std::string digits;
  for (char c : text) {
    if (c != ' ' && c != '\n') digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

template <size_t N>
std::vector<BYTE> Vec(const std::array<BYTE, N>& bytes) {
  return {bytes.begin(), bytes.end()};
}

bool Store(PCSZ app, PCSZ key, const std::vector<BYTE>& bytes) {
  return PrfWriteProfileData(HINI_USERPROFILE, app, key, bytes.data(), static_cast<ULONG>(bytes.size())) == TRUE;
}

std::vector<BYTE> Stored(PCSZ app, PCSZ key) {
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, app, key, &size)) return {};
  std::vector<BYTE> bytes(size);
  PrfQueryProfileData(HINI_USERPROFILE, app, key, bytes.data(), &size);
  return bytes;
}

History HistoryOf(const std::vector<HistoryEntry>& mostRecentLast) {
  History history;
  for (const auto& e : mostRecentLast) EXPECT_TRUE(history.Push(e.path.c_str(), e.topRow, e.leftOffset, e.hexMode));
  return history;
}

std::vector<std::string> PathsOf(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> paths;
  for (const auto& e : entries) paths.push_back(e.path);
  return paths;
}

// Decodes from a heap block of exactly the record's size, so that a sanitizer build catches any read
// past it.
std::vector<HistoryEntry> DecodeExact(const std::vector<BYTE>& bytes) {
  auto exact = std::make_unique<BYTE[]>(bytes.size());
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return DecodeFilelist(std::span<const BYTE>(exact.get(), bytes.size()));
}

// A 52-byte example: C:\A (top 0, left 16, hex) older, C:\B.TXT (top 5, left 0, text) newer.
const char kExampleFilelist[] =
    "18000000 00000000 10000000 01000000 433a5c41 00000000"
    "00000000 05000000 00000000 00000000 433a5c42 2e545854 00000000";

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  std::string MakeFile(const std::string& name) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << "x";
    return path;
  }
  TemporaryConfigHome config_{"records"};
  const std::filesystem::path& dir_ = config_.Dir();
};

}  // namespace

TEST(RecordLayout, SettingsAre84LittleEndianBytes) {
  SettingsRecord r;
  r.fontAttrs.usRecordLength = 56;
  r.fontAttrs.fsSelection = 0x0102;
  r.fontAttrs.lMatch = 0x03040506;
  std::strcpy(r.fontAttrs.szFacename, "Courier");
  r.fontAttrs.idRegistry = 0x0708;
  r.fontAttrs.usCodePage = 850;
  r.fontAttrs.lMaxBaselineExt = 0x090A0B0C;
  r.fontAttrs.lAveCharWidth = -2;
  r.fontAttrs.fsType = 0x0D0E;
  r.fontAttrs.fsFontUse = 0x0F10;
  r.pointSize = 100;
  r.foreColor = -1;
  r.backColor = 7;
  r.codePage = 37;
  r.tabWidth = 8;
  r.hexMode = 1;
  r.filelistLength = 52;
  const std::vector<BYTE> expected =
      Hex("3800 0201 06050403 436f7572696572 00000000000000000000000000000000000000000000000000"
          "0807 5203 0c0b0a09 feffffff 0e0d 100f"
          "64000000 ffffffff 07000000 25000000 08000000 01000000 34000000");
  ASSERT_EQ(expected.size(), SETTINGS_RECORD_SIZE);
  EXPECT_EQ(Vec(EncodeSettings(r)), expected);
  auto bytes = EncodeSettings(r);
  EXPECT_EQ(Vec(EncodeSettings(DecodeSettings(bytes))), expected);
  EXPECT_EQ(DecodeSettings(bytes).fontAttrs.lAveCharWidth, -2);
  EXPECT_EQ(DecodeSettings(bytes).foreColor, -1);
}

TEST(RecordLayout, FaceNameWithoutItsNulIsEndedOnDecoding) {
  std::array<BYTE, SETTINGS_RECORD_SIZE> bytes{};
  std::memset(&bytes[8], 'F', FACESIZE);
  SettingsRecord r = DecodeSettings(bytes);
  EXPECT_EQ(std::string(r.fontAttrs.szFacename), std::string(FACESIZE - 1, 'F'));
}

TEST(RecordLayout, WindowIs28BytesHeightBeforeWidthYBeforeX) {
  WindowRecord r{.fl = 0x0800, .cy = 600, .cx = 800, .y = -5, .x = 0x12345, .yMinimize = 0xFFFF, .xMinimize = 3};
  const std::vector<BYTE> expected = Hex("00080000 58020000 20030000 fbffffff 45230100 ffff0000 03000000");
  EXPECT_EQ(Vec(EncodeWindowRecord(r)), expected);
  WindowRecord back = DecodeWindowRecord(EncodeWindowRecord(r));
  EXPECT_EQ(Vec(EncodeWindowRecord(back)), expected);
  EXPECT_EQ(back.y, -5);
}

TEST(RecordLayout, FilelistExampleIs52Bytes) {
  History history = HistoryOf({{"C:\\A", 0, 16, 1}, {"C:\\B.TXT", 5, 0, 0}});
  EXPECT_EQ(EncodeFilelist(history), Hex(kExampleFilelist));
  std::vector<HistoryEntry> entries = DecodeExact(Hex(kExampleFilelist));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "C:\\A");
  EXPECT_EQ(entries[0].leftOffset, 16);
  EXPECT_EQ(entries[0].hexMode, 1u);
  EXPECT_EQ(entries[1].path, "C:\\B.TXT");
  EXPECT_EQ(entries[1].topRow, 5);
}

TEST(RecordLayout, EntrySizeIsPathPlus17RoundedToFour) {
  for (auto [length, size] : {std::pair{3, 20}, {4, 24}, {7, 24}, {8, 28}, {259, 276}}) {
    std::string path = "/" + std::string(length - 1, 'p');
    FilelistRecord record = EncodeFilelist(HistoryOf({{path, 65535, 65535, 1}}));
    ASSERT_EQ(record.size(), static_cast<size_t>(size)) << length;
    EXPECT_EQ(FilelistEntrySize(length), static_cast<size_t>(size));
    EXPECT_EQ(std::vector<BYTE>(record.begin(), record.begin() + 16), Hex("00000000 ffff0000 ffff0000 01000000"));
    EXPECT_EQ(record[16 + length], 0) << "the path's NUL";
    for (size_t i = 17 + length; i < record.size(); ++i) EXPECT_EQ(record[i], 0) << "padding at " << i;
    ASSERT_EQ(DecodeExact(record).size(), 1u);
    EXPECT_EQ(DecodeExact(record)[0].path, path);
  }
}

// Each case is a damaged record; the walk keeps the entries before the damage and reads nothing
// outside the bytes it was given.
TEST(RecordLayout, MalformedFilelistIsCutAtTheLastGoodEntry) {
  auto entry = [](ULONG next, const std::string& path, size_t size) {
    std::vector<BYTE> bytes(size, 0);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(next >> (8 * i));
    std::memcpy(bytes.data() + 16, path.data(), std::min(path.size(), size - 16));
    return bytes;
  };
  auto join = [](std::vector<std::vector<BYTE>> parts) {
    std::vector<BYTE> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::string name259(259, 'n');
  const std::vector<BYTE> example = Hex(kExampleFilelist);
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    std::vector<std::string> paths;
  };
  const std::vector<Case> cases = {
      {"empty value", {}, {}},
      {"shorter than the fixed fields", std::vector<BYTE>(15, 0), {}},
      {"fixed fields, then the end", std::vector<BYTE>(16, 0), {}},
      {"next offset beyond the record", join({entry(20, "/a", 20), entry(400, "/b", 20)}), {"/a", "/b"}},
      {"next offset pointing back", join({entry(20, "/a", 20), entry(4, "/b", 20)}), {"/a", "/b"}},
      {"next offset to itself", join({entry(20, "/a", 20), entry(20, "/b", 20)}), {"/a", "/b"}},
      {"next offset not a multiple of 4", join({entry(22, "/a", 20), entry(0, "/b", 24)}), {"/a"}},
      {"next offset inside the path", join({entry(16, "/abcdefg", 28), entry(0, "/b", 20)}), {"/abcdefg"}},
      {"next offset leaves no room", join({entry(20, "/a", 20), std::vector<BYTE>(12, 0)}), {"/a"}},
      {"path without NUL in the record", join({entry(20, "/a", 20), entry(0, "/bbbb", 20)}), {"/a"}},
      {"path of 259 characters", entry(0, name259, FilelistEntrySize(259)), {name259}},
      {"path of 260 characters", entry(0, name259 + "n", 300), {}},
      {"cut off in the second entry", std::vector<BYTE>(example.begin(), example.begin() + 40), {"C:\\A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PathsOf(DecodeExact(c.bytes)), c.paths) << c.what;
}

TEST(RecordLayout, PlacementFitTable) {
  constexpr LONG W = 1280, H = 1024, T = 22;
  struct Case {
    const char* what;
    WindowRecord r;
    bool fits;
  };
  auto rect = [](LONG x, LONG y, LONG cx, LONG cy) { return WindowRecord{.cy = cy, .cx = cx, .y = y, .x = x}; };
  const Case cases[] = {
      {"inside", rect(100, 100, 800, 600), true},
      {"left edge on the right screen edge", rect(W, 100, 800, 600), true},
      {"left edge beyond it", rect(W + 1, 100, 800, 600), false},
      {"bottom on the top screen edge", rect(100, H - 600 + 600, 800, 10), true},
      {"bottom above it", rect(100, H + 1, 800, 10), false},
      {"right edge on the left screen edge", rect(-800, 100, 800, 600), true},
      {"right edge left of it", rect(-801, 100, 800, 600), false},
      {"top edge on the bottom screen edge", rect(100, -600, 800, 600), true},
      {"top edge below it", rect(100, -601, 800, 600), false},
      {"top one title bar above the screen", rect(100, H + T - 600, 800, 600), true},
      {"top more than one title bar above", rect(100, H + T - 599, 800, 600), false},
      {"negative restore stored as 65536 + x", rect(65536 - 10, 100, 800, 600), false},
      {"extremes do not overflow", rect(INT_MIN, INT_MIN, INT_MIN, INT_MIN), false},
      {"extremes do not overflow 2", rect(-5, -5, INT_MAX, INT_MAX), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PlacementFitsScreen(c.r, W, H, T), c.fits) << c.what;
}

TEST_F(RecordsTest, SettingsRoundTripThroughTheProfile) {
  EXPECT_EQ(ReadSettings(), std::nullopt);
  SettingsRecord r;
  r.codePage = 1208;
  r.tabWidth = 4;
  r.foreColor = 15;
  r.backColor = -1;
  r.filelistLength = 52;
  ASSERT_TRUE(WriteSettings(r));
  EXPECT_EQ(Stored(PROFILE_APP, SETTINGS_KEY), Vec(EncodeSettings(r)));
  auto read = ReadSettings();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(Vec(EncodeSettings(*read)), Vec(EncodeSettings(r)));
}

// 70 bytes: font (usRecordLength 56, face "Mono"), size 120, colours 2 and -1, code page 850, tabs 4.
const char kLegacySettings[] =
    "3800 0000 00000000 4d6f6e6f 00000000000000000000000000000000000000000000000000000000"
    "0000 0000 00000000 00000000 0000 0000"
    "7800 02000000 ffffffff 5203 0400";

TEST_F(RecordsTest, LegacySettingsAreTheFallbackAndStayUntouched) {
  const std::vector<BYTE> legacy = Hex(kLegacySettings);
  ASSERT_EQ(legacy.size(), LEGACY_SETTINGS_RECORD_SIZE);
  ASSERT_TRUE(Store(LEGACY_PROFILE_APP, SETTINGS_KEY, legacy));
  auto read = ReadSettings();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->fontAttrs.usRecordLength, 56);
  EXPECT_STREQ(read->fontAttrs.szFacename, "Mono");
  EXPECT_EQ(read->pointSize, 120u);
  EXPECT_EQ(read->foreColor, 2);
  EXPECT_EQ(read->backColor, -1);
  EXPECT_EQ(read->codePage, 850u);
  EXPECT_EQ(read->tabWidth, 4u);
  EXPECT_EQ(read->hexMode, 0u);
  EXPECT_EQ(read->filelistLength, 0u);

  read->hexMode = 1;
  ASSERT_TRUE(WriteSettings(*read));
  EXPECT_EQ(Stored(PROFILE_APP, SETTINGS_KEY).size(), SETTINGS_RECORD_SIZE);
  EXPECT_EQ(Stored(LEGACY_PROFILE_APP, SETTINGS_KEY), legacy);
  EXPECT_EQ(ReadSettings()->hexMode, 1u);
}

// A value shorter than its record has fields nobody wrote: it counts as absent.
TEST_F(RecordsTest, ShortValuesAreTakenAsAbsent) {
  SettingsRecord current;
  current.codePage = 437;
  const std::vector<BYTE> full = Vec(EncodeSettings(current));
  const std::vector<BYTE> legacy = Hex(kLegacySettings);
  struct Case {
    size_t currentSize, legacySize;  // 0: not stored
    ULONG expectedCodePage;          // 0: nothing read
  };
  for (const Case& c : {Case{84, 0, 437}, Case{83, 0, 0}, Case{83, 70, 850}, Case{0, 69, 0}, Case{1, 1, 0}}) {
    PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, nullptr, nullptr, 0);
    PrfWriteProfileData(HINI_USERPROFILE, LEGACY_PROFILE_APP, nullptr, nullptr, 0);
    if (c.currentSize) Store(PROFILE_APP, SETTINGS_KEY, std::vector<BYTE>(full.begin(), full.begin() + c.currentSize));
    if (c.legacySize)
      Store(LEGACY_PROFILE_APP, SETTINGS_KEY, std::vector<BYTE>(legacy.begin(), legacy.begin() + c.legacySize));
    auto read = ReadSettings();
    EXPECT_EQ(read ? read->codePage : 0, c.expectedCodePage) << c.currentSize << "/" << c.legacySize;
  }

  WindowRecord w{.fl = 0, .cy = 1, .cx = 2, .y = 3, .x = 4};
  ASSERT_TRUE(WriteWindowRecord(w));
  EXPECT_EQ(ReadWindowRecord()->x, 4);
  std::vector<BYTE> bytes = Vec(EncodeWindowRecord(w));
  bytes.pop_back();
  Store(PROFILE_APP, WINDOW_KEY, bytes);
  EXPECT_EQ(ReadWindowRecord(), std::nullopt);
}

TEST_F(RecordsTest, FilelistKeepsExistingFilesLeastRecentFirst) {
  std::string a = MakeFile("a"), b = MakeFile("b");
  History history = HistoryOf({{a, 1, 2, 0}, {(dir_ / "gone").string(), 3, 4, 1}, {b, 5, 6, 1}});
  ULONG length = WriteFilelist(history);
  ASSERT_EQ(length, FilelistEntrySize(a.size()) + FilelistEntrySize(a.size() + 3) + FilelistEntrySize(b.size()));
  EXPECT_EQ(Stored(PROFILE_APP, FILELIST_KEY), EncodeFilelist(history));

  std::vector<HistoryEntry> read = ReadFilelist(length);
  EXPECT_EQ(PathsOf(read), (std::vector<std::string>{a, b}));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].topRow, 5);
  EXPECT_EQ(read[1].leftOffset, 6);
  EXPECT_EQ(read[1].hexMode, 1u);

  EXPECT_TRUE(ReadFilelist(0).empty()) << "length 0 means no history was saved";
  // A damaged settings record may claim any length; only what is stored is read.
  EXPECT_EQ(PathsOf(ReadFilelist(0xFFFFFFFF)), (std::vector<std::string>{a, b}));
  // A length short of the stored value ends the walk where the bytes end.
  EXPECT_EQ(PathsOf(ReadFilelist(FilelistEntrySize(a.size()) + 10)), std::vector<std::string>{a});
}

TEST_F(RecordsTest, OneEntryAndEmptyHistories) {
  std::string a = MakeFile("a");
  ULONG length = WriteFilelist(HistoryOf({{a, 0, 0, 0}}));
  ASSERT_EQ(length, FilelistEntrySize(a.size()));
  std::vector<BYTE> stored = Stored(PROFILE_APP, FILELIST_KEY);
  EXPECT_EQ(std::vector<BYTE>(stored.begin(), stored.begin() + 4), Hex("00000000"));
  EXPECT_EQ(PathsOf(ReadFilelist(length)), std::vector<std::string>{a});

  // An empty history stores nothing: the earlier value stays, unread since length 0 is recorded.
  EXPECT_EQ(WriteFilelist(History{}), 0u);
  EXPECT_EQ(Stored(PROFILE_APP, FILELIST_KEY), stored);
}

// What a save takes from the stored list: entries another viewer stored since this one read it,
// placed among this viewer's own by the time each file was left; never an entry this viewer read
// (and may since have deleted) unchanged; of one file seen by both, the later place.
TEST(MergeFilelist, MergesWhatAnotherViewerStoredSinceByRecency) {
  using Entry = std::pair<std::string, std::int64_t>;  // path, when it was left
  struct Case {
    const char* what;
    std::vector<Entry> ours;    // most recent first
    std::vector<Entry> known;   // read at start
    std::vector<Entry> stored;  // least recent first, as stored
    std::vector<Entry> merged;  // most recent first
  };
  const Case cases[] = {
      {"nothing stored", {{"/a", 100}}, {}, {}, {{"/a", 100}}},
      {"another viewer's newer files come first",
       {{"/a", 100}},
       {{"/k", 10}},
       {{"/k", 10}, {"/n1", 150}, {"/n2", 200}},
       {{"/n2", 200}, {"/n1", 150}, {"/a", 100}}},
      {"files of both interleave by time",
       {{"/a", 300}, {"/b", 100}},
       {},
       {{"/n", 200}},
       {{"/a", 300}, {"/n", 200}, {"/b", 100}}},
      {"a file this viewer deleted stays deleted", {{"/a", 100}}, {{"/k", 10}}, {{"/k", 10}}, {{"/a", 100}}},
      {"a file the other viewer revisited takes its newer place",
       {{"/a", 300}, {"/k", 10}},
       {{"/k", 10}},
       {{"/k", 250}},
       {{"/a", 300}, {"/k", 250}}},
      {"a file both viewed, this viewer later",
       {{"/b", 300}},
       {},
       {{"/b", 200}, {"/c", 150}},
       {{"/b", 300}, {"/c", 150}}},
      {"a file both viewed, the other later",
       {{"/a", 400}, {"/b", 100}},
       {},
       {{"/b", 200}},
       {{"/a", 400}, {"/b", 200}}},
      {"a path stored twice is taken once, at its later place", {}, {}, {{"/x", 5}, {"/x", 9}}, {{"/x", 9}}},
      {"entries without a time, from an older release, come last",
       {{"/a", 100}},
       {},
       {{"/o", 0}},
       {{"/a", 100}, {"/o", 0}}},
      {"deleted here, revisited there", {{"/a", 100}}, {{"/k", 10}}, {{"/k", 150}}, {{"/k", 150}, {"/a", 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    History history;
    for (auto e = c.ours.rbegin(); e != c.ours.rend(); ++e)
      ASSERT_TRUE(history.Push(HistoryEntry{e->first, 1, 2, 0, e->second}));
    std::vector<HistoryEntry> stored;
    for (const Entry& e : c.stored) stored.push_back({e.first, 7, 8, 1, e.second});
    MergeFilelist(history, stored, StoredEntryKeys(c.known.begin(), c.known.end()));
    std::vector<Entry> after;
    for (const HistoryEntry& entry : history) {
      after.push_back({entry.path, entry.leftAt});
      const bool ours = std::find(c.ours.begin(), c.ours.end(), after.back()) != c.ours.end();
      EXPECT_EQ(entry.topRow, ours ? 1 : 7) << entry.path << ": the place comes from where the entry came from";
    }
    EXPECT_EQ(after, c.merged);
  }
}

// Two viewers through the profile: the times of the entries are stored with them, so the viewer
// that saves last puts the other's newer files and places where they belong.
TEST_F(RecordsTest, TimesOfTheEntriesTravelThroughTheProfile) {
  std::string a = MakeFile("a"), b = MakeFile("b"), c = MakeFile("c");
  History start;
  start.Push(HistoryEntry{a, 1, 0, 0, 1000});
  start.Push(HistoryEntry{b, 2, 0, 0, 2000});
  ASSERT_TRUE(SaveSettingsAndFilelist(SettingsRecord{}, start));
  std::vector<HistoryEntry> read = ReadStoredFilelist(ReadSettings());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].leftAt, 1000);
  EXPECT_EQ(read[1].leftAt, 2000);

  // Viewer 1 starts with {b, a} and then leaves c at time 3000.
  NoteStoredFilelist(read);
  History one;
  for (const HistoryEntry& entry : read) one.Push(entry);
  one.Push(HistoryEntry{c, 3, 0, 0, 3000});
  // Meanwhile viewer 2 revisits a and leaves it further down at time 4000.
  History two;
  two.Push(HistoryEntry{b, 2, 0, 0, 2000});
  two.Push(HistoryEntry{a, 40, 0, 0, 4000});
  ASSERT_TRUE(SaveSettingsAndFilelist(SettingsRecord{}, two));
  NoteStoredFilelist(read);  // viewer 1 knows only what it read at start

  ASSERT_TRUE(SaveSettingsAndFilelist(SettingsRecord{}, one));
  std::vector<HistoryEntry> merged = ReadStoredFilelist(ReadSettings());
  EXPECT_EQ(PathsOf(merged), (std::vector<std::string>{b, c, a})) << "least recent first";
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[2].topRow, 40) << "a at the place viewer 2 left it";

  // A list stored without times, as an older release writes it, still reads, every time unknown.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, nullptr, 0));
  SettingsRecord old;
  old.filelistLength = WriteFilelist(start);
  ASSERT_TRUE(WriteSettings(old));
  read = ReadStoredFilelist(ReadSettings());
  EXPECT_EQ(PathsOf(read), (std::vector<std::string>{a, b}));
  for (const HistoryEntry& entry : read) EXPECT_EQ(entry.leftAt, 0) << entry.path;
}

// Places beyond the file list's 16-bit fields travel whole through "Fileplaces"; the file list keeps
// them at the furthest the earlier release reads, and a list stored without the key (by that release)
// or changed since it was written reads with the places the list itself holds.
TEST_F(RecordsTest, PlacesBeyond16BitsTravelWholeBesideTheFileList) {
  const std::string a = MakeFile("a"), b = MakeFile("b");
  History history;
  history.Push(HistoryEntry{a, 65535, 65535, 0, 1000});
  history.Push(HistoryEntry{b, 5'000'000'000ull, 70000, 1, 2000});
  ASSERT_TRUE(SaveSettingsAndFilelist(SettingsRecord{}, history));
  std::vector<HistoryEntry> read = ReadStoredFilelist(ReadSettings());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].topRow, 65535u);
  EXPECT_EQ(read[1].topRow, 5'000'000'000ull);
  EXPECT_EQ(read[1].leftOffset, 70000u);

  // What the earlier release reads: the same list, its fields at 65,535.
  const FilelistRecord list = EncodeFilelist(history);
  const std::vector<HistoryEntry> old = DecodeFilelist(list);
  ASSERT_EQ(old.size(), 2u);
  EXPECT_EQ(old[1].topRow, 65535u);
  EXPECT_EQ(old[1].leftOffset, 65535u);

  // The earlier release rewrites the list without the key: its own places count.
  History earlier;
  earlier.Push(HistoryEntry{b, 12, 3, 0, 2000});
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, nullptr, 0));
  SettingsRecord record;
  record.filelistLength = WriteFilelist(earlier);
  ASSERT_TRUE(WriteSettings(record));
  read = ReadStoredFilelist(ReadSettings());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].topRow, 12u);
  EXPECT_EQ(read[0].leftOffset, 3u);
}

// The record setting travels beside the records the earlier release reads: "Records" beside the
// 84 settings bytes (which stay as they were), "Filerecords" beside the file list; a profile
// without them (or with a list changed since) reads as "not known" (fixed length 0).
TEST_F(RecordsTest, RecordSettingsTravelBesideTheSettingsAndTheFileList) {
  const std::string a = MakeFile("a"), b = MakeFile("b");
  History history;
  HistoryEntry fixed{a, 1, 0, 0, 1000};
  fixed.records = 1;
  fixed.fixedLength = 133;
  HistoryEntry variable{b, 2, 0, 0, 2000};
  variable.records = 2;
  variable.fixedLength = 80;
  history.Push(fixed);
  history.Push(variable);
  SettingsRecord settings;
  settings.records = 1;
  settings.fixedLength = 32760;
  ASSERT_TRUE(SaveSettingsAndFilelist(settings, history));
  EXPECT_EQ(Stored(PROFILE_APP, SETTINGS_KEY).size(), SETTINGS_RECORD_SIZE);
  EXPECT_EQ(Stored(PROFILE_APP, RECORDS_KEY), (std::vector<BYTE>{1, 0, 0, 0, 0xF8, 0x7F, 0, 0}));
  const auto read = ReadSettings();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->records, 1u);
  EXPECT_EQ(read->fixedLength, 32760u);
  std::vector<HistoryEntry> entries = ReadStoredFilelist(read);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].records, 1u);
  EXPECT_EQ(entries[0].fixedLength, 133u);
  EXPECT_EQ(entries[1].records, 2u);
  EXPECT_EQ(entries[1].fixedLength, 80u);

  // Written as the earlier release writes (without the keys, and a list of its own): no setting is
  // known.
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, RECORDS_KEY, nullptr, 0));
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, PROFILE_APP, FILELIST_KEY, nullptr, 0));
  History earlier;
  earlier.Push(HistoryEntry{a, 7, 0, 0, 3000});
  earlier.Push(HistoryEntry{b, 2, 0, 0, 2000});
  SettingsRecord old;
  old.filelistLength = WriteFilelist(earlier);
  ASSERT_TRUE(WriteSettings(old));
  EXPECT_EQ(ReadSettings()->fixedLength, 0u);
  entries = ReadStoredFilelist(ReadSettings());
  ASSERT_EQ(entries.size(), 2u);
  for (const HistoryEntry& entry : entries) EXPECT_EQ(entry.fixedLength, 0u) << entry.path;
}

// A save keeps another viewer's files stored since this one started, and the settings record it
// writes holds the length of the list it wrote with them.
TEST_F(RecordsTest, SaveTakesInWhatAnotherViewerStoredSinceStart) {
  std::string a = MakeFile("a"), b = MakeFile("b"), c = MakeFile("c");
  NoteStoredFilelist({});  // this viewer started with nothing stored
  // Meanwhile another viewer saved b.
  SettingsRecord theirs;
  theirs.filelistLength = WriteFilelist(HistoryOf({{b, 3, 0, 0}}));
  ASSERT_TRUE(WriteSettings(theirs));

  History ours = HistoryOf({{c, 0, 0, 0}, {a, 9, 0, 0}});
  SettingsRecord record;
  record.tabWidth = 4;
  ASSERT_TRUE(SaveSettingsAndFilelist(record, ours));
  std::optional<SettingsRecord> saved = ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->tabWidth, 4u);
  EXPECT_EQ(PathsOf(ReadFilelist(saved->filelistLength)), (std::vector<std::string>{b, c, a}));

  // Saving again takes nothing twice: b is now known as stored.
  ASSERT_TRUE(SaveSettingsAndFilelist(record, ours));
  EXPECT_EQ(PathsOf(ReadFilelist(ReadSettings()->filelistLength)), (std::vector<std::string>{b, c, a}));
}
