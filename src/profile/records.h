// The viewer's records in the user profile. Their byte layouts are a file format shared with other
// installations: little-endian, packed, encoded and decoded field by field (never by copying a
// structure), and decoding never reads past the bytes a value actually has.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "history.h"
#include "platform.h"

inline constexpr char PROFILE_APP[] = "Tamrel.vidUD32";
inline constexpr char LEGACY_PROFILE_APP[] = "Tamrel.vidUD";  // the earlier release's; read only
inline constexpr char SETTINGS_KEY[] = "Settings";
inline constexpr char FILELIST_KEY[] = "Filelist";
inline constexpr char WINDOW_KEY[] = "Window";
inline constexpr char FILETIMES_KEY[] = "Filetimes";
inline constexpr char FILEPLACES_KEY[] = "Fileplaces";
inline constexpr char FILERECORDS_KEY[] = "Filerecords";
inline constexpr char RECORDS_KEY[] = "Records";
inline constexpr size_t RECORDS_RECORD_SIZE = 8;
// Choices of this release that the earlier one's "Settings" has no room for, under a key it never
// reads: a ULONG of VIEWOPTION_* flags, little-endian. "Settings" keeps its length, so the earlier
// release still reads it.
inline constexpr char VIEWOPTIONS_KEY[] = "Viewoptions";
inline constexpr ULONG VIEWOPTION_LINENUMBERS = 0x0001;
inline constexpr size_t VIEWOPTIONS_RECORD_SIZE = 4;

inline constexpr size_t SETTINGS_RECORD_SIZE = 84;
inline constexpr size_t LEGACY_SETTINGS_RECORD_SIZE = 70;
inline constexpr size_t WINDOW_RECORD_SIZE = 28;
inline constexpr size_t FATTRS_SIZE = 56;

// "Settings": appearance and view settings.
struct SettingsRecord {
  FATTRS fontAttrs{};        // all zero when no font was ever chosen (usRecordLength 0)
  ULONG pointSize = 0;       // tenths of a point, low 16 bits; 0 for a font that does not scale
  LONG foreColor = 0;        // colour index
  LONG backColor = 0;        // colour index
  ULONG codePage = 0;        // low 16 bits
  ULONG tabWidth = 0;        // columns, low 16 bits
  ULONG hexMode = 0;         // 1 = hex dump
  ULONG filelistLength = 0;  // bytes of the "Filelist" written in the same save; 0 for none
  // Not part of the 84 bytes, which the earlier release reads: kept beside them under "Records"
  // (two ULONGs, little-endian). Options > Records (0 line ends, 1 fixed, 2 variable) and the fixed
  // length; a fixedLength of 0 when no "Records" was stored.
  ULONG records = 0;
  ULONG fixedLength = 0;
};

// The earlier release's "Settings", 70 bytes.
struct LegacySettingsRecord {
  FATTRS fontAttrs{};
  USHORT pointSize = 0;
  LONG foreColor = 0;
  LONG backColor = 0;
  USHORT codePage = 0;
  USHORT tabWidth = 0;
};

// "Window": the frame's placement. For a minimized or maximized frame (fl 0x0400 or 0x0800) the four
// coordinates are its restore rectangle, stored zero-extended from 16 bits.
struct WindowRecord {
  ULONG fl = 0;  // SWP_MINIMIZE | SWP_MAXIMIZE bits only
  LONG cy = 0;
  LONG cx = 0;
  LONG y = 0;  // bottom edge, desktop coordinates
  LONG x = 0;
  ULONG yMinimize = 0;
  ULONG xMinimize = 0;
};

// "Filelist": a chain of entries packed from offset 0, least recent first. Each entry is
//   nextOffset (ULONG, from the start of the record; 0 in the last), topRow, leftOffset, hexMode
//   (ULONGs), the path with its NUL, zero bytes up to a multiple of 4.
using FilelistRecord = std::vector<BYTE>;

inline constexpr size_t FILELIST_ENTRY_FIXED_SIZE = 16;

// strlen(path) + 17 rounded up to a multiple of 4.
constexpr size_t FilelistEntrySize(size_t pathLength) {
  return (pathLength + FILELIST_ENTRY_FIXED_SIZE + 1 + 3) & ~size_t{3};
}

std::array<BYTE, SETTINGS_RECORD_SIZE> EncodeSettings(const SettingsRecord& record);
// Face names without a NUL inside their 32 bytes get one in the last byte, so that no reader of
// the font attributes runs past them.
SettingsRecord DecodeSettings(std::span<const BYTE, SETTINGS_RECORD_SIZE> bytes);
LegacySettingsRecord DecodeLegacySettings(std::span<const BYTE, LEGACY_SETTINGS_RECORD_SIZE> bytes);
// The font bytes and colours copied, the three sizes zero-extended, hexMode and filelistLength 0
// (so no history is read after falling back to the old record).
SettingsRecord SettingsFromLegacy(const LegacySettingsRecord& legacy);

// "Records": the record setting of the settings, beside its 84 bytes.
std::array<BYTE, RECORDS_RECORD_SIZE> EncodeRecordsChoice(const SettingsRecord& record);
void DecodeRecordsChoice(std::span<const BYTE, RECORDS_RECORD_SIZE> bytes, SettingsRecord& record);

std::array<BYTE, WINDOW_RECORD_SIZE> EncodeWindowRecord(const WindowRecord& record);
WindowRecord DecodeWindowRecord(std::span<const BYTE, WINDOW_RECORD_SIZE> bytes);

// The history as a record: its entries from the last (least recent) to the first. Empty for an
// empty history.
FilelistRecord EncodeFilelist(const History& history);
// The entries of a record in record order (least recent first). A malformed chain is cut off after
// the last entry that lies wholly inside the bytes: a next offset that is not a multiple of 4, does
// not lie beyond the entry's own path, or leaves no room for an entry's fixed fields ends the walk;
// so does a path without its NUL inside the record or within CCHMAXPATH bytes. Offsets only grow,
// so the walk ends.
std::vector<HistoryEntry> DecodeFilelist(std::span<const BYTE> bytes);

// "Filetimes": when each entry of the "Filelist" stored beside it was left, a key of this release
// that the earlier one never reads. An 8-byte fingerprint of the file list it belongs to (64-bit
// FNV-1a of its bytes), then one signed 64-bit time (milliseconds since 1970) per entry, in record
// order; little-endian. A file list written without it, or since changed by a release that does not
// keep it, no longer matches the fingerprint: its entries' times are then not known (0).
std::vector<BYTE> EncodeFiletimes(std::span<const BYTE> filelist, const History& history);
inline constexpr size_t FILETIMES_ENTRY_SIZE = 8;
// Sets the times of `entries`, decoded from `filelist` in record order, when `times` belongs to
// that list: the same fingerprint and one time for each entry. Otherwise they stay as they are.
void ApplyFiletimes(std::span<const BYTE> filelist, std::span<const BYTE> times, std::vector<HistoryEntry>& entries);

// "Fileplaces": where each entry of the "Filelist" stored beside it was left, whole: the file list's
// fields hold a place in 16 bits for the earlier release (a larger one is stored there as 65,535).
// The same fingerprint as "Filetimes", then per entry in record order the top row and the left
// offset, each unsigned 64-bit little-endian. Applied like "Filetimes": only to the list it belongs to.
inline constexpr size_t FILEPLACES_ENTRY_SIZE = 16;
std::vector<BYTE> EncodeFileplaces(std::span<const BYTE> filelist, const History& history);
void ApplyFileplaces(std::span<const BYTE> filelist, std::span<const BYTE> places, std::vector<HistoryEntry>& entries);

// "Filerecords": how each entry's rows were cut, applied like "Filetimes". The same fingerprint,
// then per entry in record order its record setting and fixed length (ULONGs).
inline constexpr size_t FILERECORDS_ENTRY_SIZE = 8;
std::vector<BYTE> EncodeFilerecords(std::span<const BYTE> filelist, const History& history);
void ApplyFilerecords(std::span<const BYTE> filelist, std::span<const BYTE> records,
                      std::vector<HistoryEntry>& entries);

// The size of a companion record ("Filetimes", "Fileplaces") of `entries` entries.
constexpr size_t CompanionSize(size_t entryWidth, size_t entries) { return 8 + entryWidth * entries; }

// "Settings" under PROFILE_APP, else the legacy record converted; nothing when neither exists with
// its full length. A "Settings" value of another length is damaged: the profile is kept aside as it
// is (PrfKeepProfileCopy) before anything replaces the value, and the value counts as absent.
std::optional<SettingsRecord> ReadSettings();
// The stored file list that goes with `settings` as ReadSettings returned it: the record's length of
// it; all of it when the "Settings" value was damaged, since the list itself says where it ends;
// nothing when there was no record (or only the earlier release's, which has no list).
std::vector<HistoryEntry> ReadStoredFilelist(const std::optional<SettingsRecord>& settings);
// Stores the 84 bytes; true on success.
bool WriteSettings(const SettingsRecord& record);

// The stored entries whose paths still exist (DosQueryPathInfo), least recent first, with the
// times "Filetimes" holds for them. Reads at most
// `filelistLength` bytes, and no more than the stored value has; empty for a length of 0 or when
// nothing can be read.
std::vector<HistoryEntry> ReadFilelist(ULONG filelistLength);
// Stores the history; returns the bytes stored, 0 when the history is empty (nothing is stored) or
// the write failed.
ULONG WriteFilelist(const History& history);

// The stored entries a viewer has seen, each known by its path and the time it was left.
using StoredEntryKeys = std::set<std::pair<std::string, std::int64_t>>;

// Notes the stored file list as this process read it at start: a later save tells by it which
// stored entries another viewer added meanwhile.
void NoteStoredFilelist(const std::vector<HistoryEntry>& entries);
// Adds to `history` the entries of `stored` that another viewer stored since `known` was read.
void MergeFilelist(History& history, const std::vector<HistoryEntry>& stored, const StoredEntryKeys& known);
// Saves the state: the history, the settings record (with the file list's length) and, when given,
// the window record, as one replacement of the profile, under the profile's lock, after taking into
// the history what another viewer stored since this one started. False when nothing could be
// written.
bool SaveSettingsAndFilelist(SettingsRecord record, History& history,
                             const std::optional<WindowRecord>& window = std::nullopt,
                             std::optional<ULONG> viewOptions = std::nullopt);
// "Viewoptions"; nothing when it is missing or not 4 bytes long.
std::optional<ULONG> ReadViewOptions();

// "Window"; nothing when it is missing or not 28 bytes long (a value of another length is damaged and
// kept aside as ReadSettings keeps a damaged "Settings").
std::optional<WindowRecord> ReadWindowRecord();
bool WriteWindowRecord(const WindowRecord& record);

// Whether a stored placement may be used on a screen cxScreen × cyScreen whose title bars are
// cyTitleBar high: the left edge not beyond the right of the screen, the bottom not above its top,
// the right edge not left of it, the top not below it, and the top at most one title-bar height
// above it. Computed without overflow for any stored values.
bool PlacementFitsScreen(const WindowRecord& record, LONG cxScreen, LONG cyScreen, LONG cyTitleBar);

// The same test against the screen of the desktop (SV_CXSCREEN, SV_CYSCREEN, SV_CYTITLEBAR).
bool PlacementFitsScreen(const WindowRecord& record);

// The frame's placement as "Window" stores it: its state (minimized, maximized or normal), its
// current rectangle when normal or its restore rectangle otherwise, and the minimized position.
// Nothing when the frame's position cannot be queried.
std::optional<WindowRecord> QueryWindowPlacement(HWND frame);
// Stores the frame's placement under "Window": its state (minimized, maximized or normal), its
// current rectangle when normal or its restore rectangle otherwise, and the minimized position.
// Failures are silent; when the frame's position cannot be queried nothing is stored.
void SaveWindowPlacement(HWND frame);

// Places and shows the frame from the stored "Window": minimized or maximized as stored (with the
// stored restore rectangle only when it fits the screen), at the stored rectangle when normal and
// fitting, else where the frame already is. Always shows the frame; true when a record was read.
// A stored rectangle without a positive width and height is treated as not fitting.
bool RestoreWindowPlacement(HWND frame);
