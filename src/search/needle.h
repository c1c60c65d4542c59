// What a pass looks for, made once from the request before the pass starts: the typed text turned
// into the bytes of the display code page, the table that folds that code page's letters, or the
// expression compiled for it. The matchers stay scans over bytes.
#pragma once

#include <platform.h>
#include <regexput.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codepage/codepage.h"
#include "document.h"

// A text whose letters match without regard to case: its bytes already folded, the table that
// folds a row's bytes, and the bytes that fold to its first one (up to four, looked for with
// memchr; firstCount 0 when there are more).
struct FoldedText {
  std::string text;
  std::array<unsigned char, 256> fold{};
  unsigned char firsts[4] = {};
  int firstCount = 0;
};

// UTF-8 text without regard to case: per character, its spellings (itself, upper and lower case).
// The longest run of ASCII characters in it (units [anchorUnit, anchorUnit + anchor.size())) is
// looked for first with the ASCII matcher, the characters around it then compared.
struct CharacterText {
  std::vector<std::vector<std::string>> units;
  unsigned char firsts[4] = {};
  int firstCount = 0;
  std::string anchor;
  size_t anchorUnit = 0;
};

enum class NeedleKind { Exact, AsciiFolded, Folded, Characters, Regex, Bytes };

struct Needle {
  NeedleKind kind = NeedleKind::Exact;
  std::string bytes;  // Exact, AsciiFolded, Bytes: what is looked for
  FoldedText folded;
  CharacterText characters;
  size_t longest = 0;      // the longest hit a plain needle can have, in bytes
  Regex* regex = nullptr;  // the request's
  // Rows of a code page that is not ASCII below 128 are put through this table before an
  // expression sees them, so that the expression's ASCII syntax and letters mean what is shown;
  // not when the expression was compiled over the page's own bytes (RegexReadsOwnBytes).
  bool mapRows = false;
  std::array<unsigned char, 256> rowMap{};  // a copy of the code page's RowMap
  // Rows in UTF-16 are matched as UTF-8 (the needle is made as for code page 1208): each row is
  // turned into UTF-8 first and its hits placed back on the row's units.
  bool utf16 = false;
  bool bigEndian = false;
  const CodePage* codePage = nullptr;  // the one the needle was made for
};

// Why what a pass looks for could not be made from the request: a character the code page lacks,
// an expression that does not compile, hex bytes that are no pairs of digits.
enum class NeedleProblem { None, Unseen, BadRegex, BadHex };

// Compiles `text` as the request's expression for rows shown in `page`, unless the request asks for
// bytes; nullptr when it is invalid (reported) or holds characters the code page lacks. In a code
// page that is not ASCII below 128 it is compiled over the page's own bytes where the translator is
// sure of it (RegexReadsOwnBytes), for mapped rows otherwise.
Regex* CompileForCodePage(const char* text, const CodePage& page, BOOL hexMode, BOOL matchBytes, bool* unseen);

// CompileForCodePage as it is for rows put through the code page's row map, never over the page's
// own bytes.
Regex* CompileForMappedRows(const char* text, const CodePage& page, bool* unseen);

// The expression written for rows of a single-byte page put through its RowMap; false when a
// character has no byte in the page.
bool TranslateExpression(const char* text, const CodePage& page, std::string* out);

// The key under which an expression is compiled for rows of a code page, hex or not, bytes or not.
ULONG RegexFlavour(const CodePage& page, BOOL hexMode, BOOL matchBytes);
// TRUE when every character of the plain `text` has a byte in `page` (always so for bytes).
BOOL ShownInCodePage(const char* text, const CodePage& page, BOOL hexMode, BOOL matchBytes);
// Says, over `owner`, that the text holds a character the code page lacks.
void ReportUnseen(HWND owner, const CodePage& page);
// Says, over `owner`, that hex bytes are pairs of hexadecimal digits.
void ReportBadHex(HWND owner);

// A UTF-16 row (`length` bytes, in the given byte order) as UTF-8 at the start of `text` (which it
// grows as needed, and never shrinks); its length. A unit that is no character (a lone surrogate, an
// odd last byte) becomes U+FFFD.
size_t Utf16ToUtf8(const char* row, size_t length, bool bigEndian, std::string& text);
// Where in that row the character begins that byte `place` of its UTF-8 belongs to (the row's
// length for the UTF-8's length).
size_t Utf16Place(const char* row, size_t length, bool bigEndian, size_t place);

// The first hit in `length` bytes of the needle, plain or `regex` (the needle's own or a copy made
// for another thread), as [*start, *end); an expression is tried part by part between NUL bytes.
bool FindFirstHit(const Needle& n, Regex* regex, const char* text, size_t length, size_t* start, size_t* end);

// The first hit of the plain needle in `length` bytes, and its length; nullptr when none.
const char* FindNeedle(const Needle& n, const char* row, size_t length, size_t* hitLength);

// Every hit of the needle (plain or expression) in a row as shown, in order and apart: start and
// end of each. For marking what is on screen; an expression sees the row up to a NUL byte. A UTF-16
// row's hits are whole units of it. `cut`: the row is the start of a longer line.
void FindEveryHit(const Needle& n, const char* row, size_t length, std::vector<std::pair<size_t, size_t>>& hits,
                  bool cut = false);

// "Hex bytes": the bytes written as pairs of hexadecimal digits (0d 0a, 0d0a, \x0d\x0a, 0x0d,0x0a);
// false for anything else, or no pair at all.
bool ParseHexBytes(const char* text, std::string* bytes);
// The first (in reverse: the last) place where `bytes` start in `document`, between `from` and
// `limit` (forward: from <= start < limit; reverse: limit <= start <= from), read in large chunks.
enum class BytesOutcome { hit, none, stopped };
BytesOutcome FindBytes(const Document& document, const std::string& bytes, ByteOffset from, ByteOffset limit,
                       bool reverse, const std::function<bool()>& stopped, ByteOffset* hit);
// Where the digits of a hex row's first byte begin in the rows of `document`.
ULONG HexDumpColumn(const Document& document);
// A hex row's bytes per row.
inline constexpr ULONG HEX_ROW_BYTES = 16;

// The matchers behind it.
const char* FindTextFolded(const char* line, size_t length, const FoldedText& text);
const char* FindCharacters(const char* line, size_t length, const CharacterText& text, size_t* hitLength);
