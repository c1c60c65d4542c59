// A code page as the viewer uses it: what kind of text its bytes are, where its lines end, and the
// tables its rows are searched with. One value per code page number, made at first use and never
// changed after, so that the window's thread and the search's threads share it without locks.
#pragma once

#include <platform.h>
#include <regexput.h>

#include <array>

#include "document.h"

// UTF-8: the code page of the program's own text (what is typed, the clipboard, its strings).
inline constexpr USHORT kUtf8CodePage = 1208;

enum class CodePageFamily : BYTE {
  pc,       // single-byte, ASCII below 128: the PC and Latin pages (437, 850, 819, 1252 ...)
  ebcdic,   // single-byte, the host's pages (37, 273, 500, 1047, 1140 ...)
  utf8,     // 1208
  utf16le,  // 1202
  utf16be,  // 1200
  // A number the platform has no table for (a profile may hold one): its lines end as on a PC and
  // typed text is looked for as it is.
  unknown,
};

class CodePage {
 public:
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  USHORT Number() const { return number_; }
  CodePageFamily Family() const { return family_; }
  bool IsUtf8() const { return family_ == CodePageFamily::utf8; }
  bool IsUtf16() const { return family_ == CodePageFamily::utf16le || family_ == CodePageFamily::utf16be; }
  bool IsEbcdic() const { return family_ == CodePageFamily::ebcdic; }
  // The store's line ends for rows shown in this page.
  LineEnds Ends() const { return ends_; }

  // A single-byte page (pc or ebcdic): the platform's meaning of each of its 256 bytes; nullptr for
  // the others.
  const CPCHARINFO* Chars() const { return SingleByte() ? chars_.data() : nullptr; }
  bool SingleByte() const { return family_ == CodePageFamily::pc || family_ == CodePageFamily::ebcdic; }

  // The table that puts each byte at its character's ASCII place, the other characters at their
  // Latin-1 place where that is free and the rest in the places left, so that an expression's ASCII
  // syntax means what the page shows. Needed only by a page that is not ASCII below 128; the
  // identity for every other.
  bool NeedsMap() const { return needsMap_; }
  const std::array<unsigned char, 256>& RowMap() const { return rowMap_; }
  // A single-byte page's characters for regexput, at their places after RowMap: classes and the
  // byte of each letter's other case. Empty for the other pages.
  const RegexCharset& Charset() const { return charset_; }

 private:
  explicit CodePage(USHORT number);
  friend const CodePage& CodePageOf(USHORT number);

  USHORT number_;
  CodePageFamily family_ = CodePageFamily::unknown;
  LineEnds ends_ = LineEnds::pc;
  std::array<CPCHARINFO, 256> chars_{};
  bool needsMap_ = false;
  std::array<unsigned char, 256> rowMap_{};
  RegexCharset charset_{};
};

// The one CodePage of `number`, made when first asked for; any thread may ask, and it lives as long
// as the process. 0 (no page chosen) is 1208.
const CodePage& CodePageOf(USHORT number);
