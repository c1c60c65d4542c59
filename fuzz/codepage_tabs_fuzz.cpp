// What the view makes of a file's bytes: tab expansion of a row and decoding in each code page.
// The first byte chooses the code page, the second the tab width; the rest is the row.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codepage.h"
#include "view/paint.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_codepage_tabs: %s\n", what);
    std::abort();
  }
}

constexpr USHORT kCodePages[] = {437, 850, 860, 863, 865, 37, 273, 274, 277, 278, 280, 282, 284, 285, 297, 500, 1208};

// Every TAB becomes `width` blanks while the row stays below ROW_BUFFER_SIZE characters; from the
// first TAB that would reach it on, the row is left as it is.
std::string ReferenceExpansion(const std::string& row, USHORT width) {
  if (width == 0) return row;
  std::string out;
  size_t grown = row.size();
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] != '\t') {
      out += row[i];
    } else if (width == 1) {
      out += ' ';
    } else if (grown + width >= ROW_BUFFER_SIZE) {
      return out + row.substr(i);
    } else {
      out.append(width, ' ');
      grown += width - 1;
    }
  }
  return out;
}

void CheckDecoding(USHORT cp, const std::string& bytes) {
  const QString text = CpDecode(cp, bytes.data(), static_cast<int>(bytes.size()));
  if (cp != CP_UTF8) {
    Require(text.size() == static_cast<qsizetype>(bytes.size()), "not one character per byte");
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char16_t c = text[static_cast<qsizetype>(i)].unicode();
      Require(c == CpCharOf(cp, static_cast<unsigned char>(bytes[i])), "a character differs from the table");
      Require(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F), "a byte without a visible glyph");
    }
    return;
  }
  Require(text.size() <= static_cast<qsizetype>(bytes.size()), "more characters than bytes");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    Require(c >= 0x20 && c != 0x7F, "a control character left in the text");
    if (QChar::isHighSurrogate(c)) {
      Require(i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()), "a lone high surrogate");
      ++i;
    } else {
      Require(!QChar::isLowSurrogate(c), "a lone low surrogate");
    }
  }
  // Text without controls that UTF-8 holds exactly reads as any UTF-8 decoder reads it.
  const QString reference = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  bool plain = reference.toUtf8() == QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  for (QChar c : reference)
    plain = plain && c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() <= 0x9F);
  if (plain) Require(text == reference, "valid UTF-8 decoded differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2 || size - 2 >= ROW_BUFFER_SIZE) return 0;
  const USHORT cp = kCodePages[input[0] % std::size(kCodePages)];
  const USHORT width = input[1] % 20;
  const std::string row(reinterpret_cast<const char*>(input + 2), size - 2);

  char buffer[ROW_BUFFER_SIZE];
  std::memcpy(buffer, row.data(), row.size());
  USHORT length = static_cast<USHORT>(row.size());
  ExpandTabs(buffer, &length, width);
  Require(length < ROW_BUFFER_SIZE, "an expanded row reaches the buffer's end");
  Require(std::string(buffer, length) == ReferenceExpansion(row, width), "tabs expanded differently");

  CheckDecoding(cp, row);
  CheckDecoding(cp, std::string(buffer, length));
  return 0;
}
