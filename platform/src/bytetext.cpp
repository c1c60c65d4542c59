#include "bytetext.h"

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none (overlong forms,
// surrogates and values past U+10FFFF are not valid).
size_t SequenceAt(const std::string& s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t n;
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Appends the shown form of bytes[from, to) to `out`, with offsets relative to `base`.
void Show(const std::string& bytes, size_t from, size_t to, size_t base, ByteText& out) {
  const std::string part = bytes.substr(from, to - from);
  size_t i = 0;
  while (i < part.size()) {
    char32_t cp = 0;
    size_t n = SequenceAt(part, i, cp);
    if (n == 0) cp = 0xFFFD, n = 1;
    const char32_t one[1] = {cp};
    const QString s = QString::fromUcs4(one, 1);
    for (qsizetype k = 0; k < s.size(); ++k) out.at.push_back(base + from + i);
    out.shown += s;
    i += n;
  }
}

}  // namespace

ByteText ByteTextOf(std::string bytes) {
  ByteText t;
  Show(bytes, 0, bytes.size(), 0, t);
  t.at.push_back(bytes.size());
  t.bytes = std::move(bytes);
  return t;
}

ByteText ByteTextEdited(const ByteText& before, const QString& edited) {
  const QString& old = before.shown;
  const qsizetype limit = std::min(old.size(), edited.size());
  qsizetype head = 0;
  while (head < limit && old[head] == edited[head]) ++head;
  // Never keep half of a surrogate pair.
  if (head > 0 && head < old.size() && old[head].isLowSurrogate()) --head;
  qsizetype tail = 0;
  while (tail < limit - head && old[old.size() - 1 - tail] == edited[edited.size() - 1 - tail]) ++tail;
  if (tail > 0 && old[old.size() - tail].isLowSurrogate()) --tail;

  const size_t headBytes = before.at[static_cast<size_t>(head)];
  const size_t tailFrom = before.at[static_cast<size_t>(old.size() - tail)];
  const std::string middle = edited.mid(head, edited.size() - head - tail).toStdString();

  ByteText t;
  t.bytes = before.bytes.substr(0, headBytes) + middle + before.bytes.substr(tailFrom);
  t.shown = edited;
  t.at.assign(before.at.begin(), before.at.begin() + head);
  ByteText mid = ByteTextOf(middle);
  for (qsizetype k = 0; k < mid.shown.size(); ++k) t.at.push_back(headBytes + mid.at[static_cast<size_t>(k)]);
  // `edited` is what Qt shows; the middle's own rendering of the user's text is the same characters.
  const size_t shift = headBytes + middle.size();
  for (size_t k = before.at.size() - 1 - static_cast<size_t>(tail); k < before.at.size(); ++k)
    t.at.push_back(before.at[k] - tailFrom + shift);
  // A lone surrogate the user managed to put in is written as U+FFFD: start again from the bytes.
  if (t.at.size() != static_cast<size_t>(edited.size()) + 1) return ByteTextOf(t.bytes);
  return t;
}

QString TitleFromBytes(const std::string& bytes) {
  const QString shown = ByteTextOf(bytes).shown;
  QString out;
  out.reserve(shown.size());
  for (const QChar c : shown) {
    const char16_t u = c.unicode();
    if (u == u'\n')
      out += QStringLiteral("\\n");
    else if (u == u'\t')
      out += QStringLiteral("\\t");
    else if (u == u'\r')
      out += QStringLiteral("\\r");
    else if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
      out += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
    else
      out += c;
  }
  return out;
}
