// The code pages, each worked out once from the platform's tables.
#include "codepage/codepage.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr USHORT kUtf16Le = 1202;
constexpr USHORT kUtf16Be = 1200;

// ASCII characters at their ASCII places, the others at the Latin-1 place of their character where
// that is free, the rest in the places left. False, with the identity, for a page that is ASCII
// below 128.
bool MakeRowMap(const CPCHARINFO* info, std::array<unsigned char, 256>& map) {
  bool ascii = true;
  for (int b = 0; b < 0x80; ++b) ascii = ascii && info[b].ulChar == static_cast<ULONG>(b);
  for (int b = 0; b < 256; ++b) map[b] = static_cast<unsigned char>(b);
  if (ascii) return false;
  bool taken[256] = {};
  bool placed[256] = {};
  for (int pass = 0; pass < 2; ++pass) {
    for (int b = 0; b < 256; ++b) {
      const ULONG ch = info[b].ulChar;
      const bool fits = pass == 0 ? ch < 0x80 : ch < 0x100;
      if (placed[b] || !fits || taken[ch]) continue;
      map[b] = static_cast<unsigned char>(ch);
      taken[ch] = placed[b] = true;
    }
  }
  int free = 0;
  for (int b = 0; b < 256; ++b) {
    if (placed[b]) continue;
    while (taken[free]) ++free;
    map[b] = static_cast<unsigned char>(free);
    taken[free] = true;
  }
  return true;
}

RegexCharset CharsetFor(const CPCHARINFO* info, const std::array<unsigned char, 256>& map) {
  RegexCharset charset{};
  for (int b = 0; b < 256; ++b) {
    const USHORT fs = info[b].fsClass;
    unsigned char classes = 0;
    if (fs & CPC_LETTER) classes |= REGEX_CHAR_LETTER;
    if (fs & CPC_UPPER) classes |= REGEX_CHAR_UPPER;
    if (fs & CPC_LOWER) classes |= REGEX_CHAR_LOWER;
    if (fs & CPC_DIGIT) classes |= REGEX_CHAR_DIGIT;
    if (fs & CPC_SPACE) classes |= REGEX_CHAR_SPACE;
    if (fs & CPC_PUNCT) classes |= REGEX_CHAR_PUNCT;
    if (fs & CPC_CONTROL) classes |= REGEX_CHAR_CONTROL;
    const unsigned char other = (fs & CPC_UPPER) ? info[b].chLower : info[b].chUpper;
    charset.classes[map[b]] = classes;
    charset.otherCase[map[b]] = map[other];
  }
  return charset;
}

}  // namespace

CodePage::CodePage(USHORT number) : number_(number) {
  for (int b = 0; b < 256; ++b) rowMap_[b] = static_cast<unsigned char>(b);
  if (number == kUtf8CodePage) {
    family_ = CodePageFamily::utf8;
  } else if (number == kUtf16Le || number == kUtf16Be) {
    family_ = number == kUtf16Le ? CodePageFamily::utf16le : CodePageFamily::utf16be;
    ends_ = number == kUtf16Le ? LineEnds::utf16le : LineEnds::utf16be;
  } else if (WinQueryCpChars(NULLHANDLE, number, chars_.data())) {
    // The single-byte pages that are not ASCII below 128 are the host's.
    needsMap_ = MakeRowMap(chars_.data(), rowMap_);
    family_ = needsMap_ ? CodePageFamily::ebcdic : CodePageFamily::pc;
    ends_ = needsMap_ ? LineEnds::ebcdic : LineEnds::pc;
    charset_ = CharsetFor(chars_.data(), rowMap_);
  }
}

const CodePage& CodePageOf(USHORT number) {
  if (number == 0) number = kUtf8CodePage;
  // Never destroyed: a thread still running as the process ends may hold one.
  static std::mutex& lock = *new std::mutex;
  static auto& made = *new std::map<USHORT, std::unique_ptr<const CodePage>>;
  const std::lock_guard<std::mutex> held(lock);
  std::unique_ptr<const CodePage>& page = made[number];
  if (page == nullptr) page.reset(new CodePage(number));
  return *page;
}
