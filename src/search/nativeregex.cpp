// Writing an expression again over a code page's own bytes. Whatever the tables decide (\d \w \s,
// POSIX classes, case folding, back-references) is carried over by compiling with the page's
// tables carried through its row map; what names code points is replaced by bytes here: literal
// characters one by one, and classes by asking the mapped expression itself which of the 256 bytes
// it takes. Anything else gives up, and the mapped expression is used.
#include "search/nativeregex.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "search/needle.h"

namespace {

struct RegexDeleter {
  void operator()(Regex* regex) const { RegexFree(regex); }
};
using RegexPtr = std::unique_ptr<Regex, RegexDeleter>;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
unsigned HexValue(char c) {
  return IsDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(std::tolower(c) - 'a' + 10);
}
bool IsAscii(const char* from, const char* to) {
  return std::all_of(from, to, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class Translator {
 public:
  explicit Translator(const CodePage& page) : page_(page), map_(page.RowMap()), charset_(page.Charset()) {
    for (int b = 0; b < 256; ++b) byteAt_[map_[b]] = static_cast<unsigned char>(b);
    // The library reads a group's name by the page's tables: the ASCII letters whose bytes are word
    // characters there spell the names.
    for (int c = 0; c < 0x80; ++c) {
      const unsigned char place = map_[c];
      const bool word = (charset_.classes[place] & (REGEX_CHAR_LETTER | REGEX_CHAR_DIGIT)) != 0 || place == '_';
      if (std::isalpha(c) && word) nameLetters_ += static_cast<char>(c);
    }
  }

  bool Run(const char* text, std::string* out) {
    s_ = text;
    out_.clear();
    caseless_.assign(1, false);
    while (*s_ != 0)
      if (!Item()) return false;
    *out = std::move(out_);
    return true;
  }

 private:
  bool Item() {
    const auto c = static_cast<unsigned char>(*s_);
    if (c >= 0x80) return Character();
    switch (c) {
      case '\\':
        return Escape();
      case '[':
        return Class();
      case '(':
        return Open();
      case ')':
        out_ += *s_++;
        if (caseless_.size() > 1) caseless_.pop_back();
        return true;
      case '{':
        return Brace();
      case '^':
      case '$':
      case '.':
      case '|':
      case '?':
      case '*':
      case '+':
        out_ += *s_++;
        return true;
      default:
        Literal(c);
        ++s_;
        return true;
    }
  }

  // The character at `place` of the mapped rows, as the byte that is there in the page.
  void Literal(unsigned place) { Byte(byteAt_[place & 0xFF]); }
  void Byte(unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x{%02x}", byte);
    out_ += escape;
  }
  bool Code(unsigned place, size_t length) {
    Literal(place);
    s_ += length;
    return true;
  }

  // One UTF-8 character beyond ASCII: its byte in the page.
  bool Character() {
    size_t length = 1;
    while ((static_cast<unsigned char>(s_[length]) & 0xC0) == 0x80) ++length;
    const std::string one(s_, length);
    s_ += length;
    char byte[4] = {};
    if (!WinCpTranslateString(NULLHANDLE, kUtf8CodePage, one.c_str(), page_.Number(), sizeof byte, byte) ||
        std::strlen(byte) != 1)
      return false;
    Byte(static_cast<unsigned char>(byte[0]));
    return true;
  }

  // `length` bytes as typed, when they are ASCII.
  bool Verbatim(size_t length) {
    if (!IsAscii(s_, s_ + length)) return false;
    out_.append(s_, length);
    s_ += length;
    return true;
  }
  // As typed through the first `close` at or after `from`.
  bool VerbatimThrough(const char* from, char close) {
    const char* end = std::strchr(from, close);
    return end != nullptr && Verbatim(static_cast<size_t>(end + 1 - s_));
  }
  // A group's name or number between `prefix` typed bytes and `close`: a number as typed, a name
  // spelled anew (the same name the same way).
  bool Named(size_t prefix, char close) {
    const char* from = s_ + prefix;
    const char* end = std::strchr(from, close);
    if (end == nullptr || end == from || !IsAscii(s_, end + 1)) return false;
    const std::string name(from, end);
    out_.append(s_, prefix);
    const size_t digits = name[0] == '+' || name[0] == '-' ? 1 : 0;
    if (name.size() > digits && std::all_of(name.begin() + static_cast<long>(digits), name.end(), IsDigit)) {
      out_ += name;
    } else {
      if (nameLetters_.empty()) return false;
      const auto [spelled, fresh] = names_.try_emplace(name);
      if (fresh) {
        size_t k = names_.size() - 1;
        do {
          spelled->second += nameLetters_[k % nameLetters_.size()];
          k /= nameLetters_.size();
        } while (k > 0);
      }
      out_ += spelled->second;
    }
    out_ += close;
    s_ = end + 1;
    return true;
  }

  // A group's header as typed; the group keeps the case option it starts with.
  bool Header(bool verbatim) {
    if (!verbatim) return false;
    caseless_.push_back(caseless_.back());
    return true;
  }

  bool Escape() {
    const char next = s_[1];
    if (next == 0) return false;
    if (static_cast<unsigned char>(next) >= 0x80) {
      ++s_;
      return Character();
    }
    switch (next) {
      case 'Q':
        s_ += 2;
        while (*s_ != 0 && !(s_[0] == '\\' && s_[1] == 'E')) {
          if (static_cast<unsigned char>(*s_) >= 0x80) {
            if (!Character()) return false;
          } else {
            Literal(static_cast<unsigned char>(*s_++));
          }
        }
        if (*s_ != 0) s_ += 2;
        return true;
      case 'E':
        s_ += 2;
        return true;
      case 'd':
      case 'D':
      case 'w':
      case 'W':
      case 's':
      case 'S':
      case 'b':
      case 'B':
      case 'A':
      case 'z':
      case 'Z':
      case 'G':
      case 'K':
        return Verbatim(2);
      case 'h':
      case 'H':
      case 'v':
      case 'V':
        return Set(std::string(s_, 2), 2);
      case 'N':
        if (s_[2] == '{') return false;  // a character's name, or a quantifier: not worth telling apart
        return Set(std::string(s_, 2), 2);
      case 'p':
      case 'P': {
        size_t length = 3;
        if (s_[2] == '{') {
          const char* close = std::strchr(s_, '}');
          if (close == nullptr) return false;
          length = static_cast<size_t>(close + 1 - s_);
        } else if (!std::isalpha(static_cast<unsigned char>(s_[2]))) {
          return false;
        }
        if (!IsAscii(s_, s_ + length)) return false;
        return Set(std::string(s_, length), length);
      }
      case 'a':
        return Code(0x07, 2);
      case 'e':
        return Code(0x1B, 2);
      case 'f':
        return Code(0x0C, 2);
      case 'n':
        return Code(0x0A, 2);
      case 'r':
        return Code(0x0D, 2);
      case 't':
        return Code(0x09, 2);
      case 'x':
      case 'o': {
        const bool hex = next == 'x';
        unsigned value = 0;
        size_t length = 2;
        if (s_[2] == '{') {
          for (length = 3; hex ? IsHex(s_[length]) : IsOctal(s_[length]); ++length) {
            value = value * (hex ? 16 : 8) + HexValue(s_[length]);
            if (value > 0xFF) return false;
          }
          if (length == 3 || s_[length] != '}') return false;
          ++length;
        } else {
          if (!hex) return false;
          for (; length < 4 && IsHex(s_[length]); ++length) value = value * 16 + HexValue(s_[length]);
          if (length == 2) return false;  // \x alone: not worth the doubt
        }
        return Code(value, length);
      }
      case '0': {
        unsigned value = 0;
        size_t length = 2;
        for (; length < 4 && IsOctal(s_[length]); ++length) value = value * 8 + static_cast<unsigned>(s_[length] - '0');
        return Code(value, length);
      }
      case 'c': {
        const auto control = static_cast<unsigned char>(s_[2]);
        if (control < 0x20 || control > 0x7E) return false;
        return Code(static_cast<unsigned>(std::toupper(control)) ^ 0x40, 3);
      }
      case 'g':
        if (s_[2] == '{') return Named(3, '}');
        if (s_[2] == '<') return Named(3, '>');
        if (s_[2] == '\'') return Named(3, '\'');
        {
          size_t length = 2;
          if (s_[length] == '+' || s_[length] == '-') ++length;
          const size_t digits = length;
          while (IsDigit(s_[length])) ++length;
          return length > digits && Verbatim(length);
        }
      case 'k':
        if (s_[2] == '{') return Named(3, '}');
        if (s_[2] == '<') return Named(3, '>');
        if (s_[2] == '\'') return Named(3, '\'');
        return false;
      default:
        // A back-reference of one digit; two or more may be a reference or an octal character,
        // depending on how many groups come before.
        if (IsDigit(next)) return !IsDigit(s_[2]) && Verbatim(2);
        if (std::isalnum(static_cast<unsigned char>(next))) return false;  // \R \X \C and the unknown
        return Code(static_cast<unsigned char>(next), 2);                  // quoted punctuation or space
    }
  }

  // "{": a quantifier as typed, when the library reads it as one (which versions differ on: "{,3}",
  // spaces), a literal character otherwise.
  bool Brace() {
    const char* close = std::strchr(s_, '}');
    if (close != nullptr && close > s_ + 1 &&
        std::all_of(s_ + 1, close, [](char c) { return IsDigit(c) || c == ',' || c == ' ' || c == '\t'; })) {
      const std::string brace(s_, close + 1);
      const RegexPtr probe(RegexCompileOver(("\\A(?:x)" + brace + "\\z").c_str(), nullptr, nullptr, REGEX_QUIET));
      if (probe == nullptr) return false;
      const std::string literal = "x" + brace;
      if (!RegexExecuteSpan(probe.get(), literal.data(), literal.size())) return Verbatim(brace.size());
    }
    return Code('{', 1);
  }

  // A bracket class: its end is where the shortest text from here to a "]" compiles alone.
  bool Class() {
    // Word starts and ends, which are \b and \w: the tables carry them.
    if (std::strncmp(s_, "[[:<:]]", 7) == 0 || std::strncmp(s_, "[[:>:]]", 7) == 0) return Verbatim(7);
    for (const char* close = std::strchr(s_ + 1, ']'); close != nullptr; close = std::strchr(close + 1, ']')) {
      const std::string typed(s_, close + 1);
      std::string mapped;
      if (!TranslateExpression(typed.c_str(), page_, &mapped)) return false;
      if (RegexPtr(RegexCompileOver(mapped.c_str(), &charset_, nullptr, REGEX_QUIET)) != nullptr)
        return Set(mapped, typed.size());
    }
    return false;
  }

  // An item that takes one character, written for mapped rows: the list of the page's bytes that
  // it takes there, under the case option in force. The list is taken as it is, without folding.
  bool Set(const std::string& mapped, size_t typedLength) {
    const bool caseless = caseless_.back();
    const std::string alone = std::string(caseless ? "(?i)" : "") + "\\A(?:" + mapped + ")\\z";
    const RegexPtr item(RegexCompileOver(alone.c_str(), &charset_, nullptr, REGEX_QUIET));
    if (item == nullptr) return false;
    std::string list;
    for (int b = 0; b < 256;) {
      const auto takes = [&](int byte) {
        const auto place = static_cast<char>(map_[static_cast<size_t>(byte)]);
        return RegexExecuteSpan(item.get(), &place, 1) != 0;
      };
      if (!takes(b)) {
        ++b;
        continue;
      }
      int last = b;
      while (last < 255 && takes(last + 1)) ++last;
      char range[24];
      std::snprintf(range, sizeof range, last > b ? "\\x{%02x}-\\x{%02x}" : "\\x{%02x}", b, last);
      list += range;
      b = last + 1;
    }
    const std::string set = list.empty() ? "[^\\x{00}-\\x{ff}]" : "[" + list + "]";
    out_ += caseless ? "(?-i:" + set + ")" : set;
    s_ += typedLength;
    return true;
  }

  bool Open() {
    if (s_[1] == '*') return false;  // verbs and alphabetic assertions
    if (s_[1] != '?') return Header(Verbatim(1));
    switch (s_[2]) {
      case '#': {
        const char* close = std::strchr(s_, ')');
        if (close == nullptr) return false;
        s_ = close + 1;
        return true;
      }
      case ':':
      case '=':
      case '!':
      case '>':
      case '|':
        return Header(Verbatim(3));
      case '<':
        if (s_[3] == '=' || s_[3] == '!') return Header(Verbatim(4));
        if (s_[3] == '*') return false;
        return Header(Named(3, '>'));
      case '\'':
        return Header(Named(3, '\''));
      case 'P':
        if (s_[3] == '<') return Header(Named(4, '>'));
        if (s_[3] == '=' || s_[3] == '>') return Named(4, ')');
        return false;
      case '&':
        return Named(3, ')');
      case 'R':
      case '+':
        return VerbatimThrough(s_ + 3, ')');
      default:
        if (IsDigit(s_[2]) || (s_[2] == '-' && IsDigit(s_[3]))) return VerbatimThrough(s_ + 3, ')');
        return Options();
    }
  }

  // (?i) (?-i) (?^) (?i: and the other options that need no translation; not x.
  bool Options() {
    bool caseless = caseless_.back();
    bool on = true;
    for (const char* p = s_ + 2;; ++p) {
      switch (*p) {
        case 'i':
          caseless = on;
          break;
        case 'm':
        case 'n':
        case 's':
        case 'U':
        case 'J':
          break;
        case '-':
          on = false;
          break;
        case '^':
          caseless = false;
          break;
        case ')':
          if (!Verbatim(static_cast<size_t>(p + 1 - s_))) return false;
          caseless_.back() = caseless;
          return true;
        case ':':
          if (!Verbatim(static_cast<size_t>(p + 1 - s_))) return false;
          caseless_.push_back(caseless);
          return true;
        default:
          return false;
      }
    }
  }

  const CodePage& page_;
  const std::array<unsigned char, 256>& map_;
  const RegexCharset& charset_;
  unsigned char byteAt_[256] = {};
  const char* s_ = nullptr;
  std::string out_;
  std::vector<bool> caseless_;  // the case option of each open group, the outermost first
  std::string nameLetters_;
  std::map<std::string, std::string> names_;  // as typed, as written
};

}  // namespace

bool NativeExpression(const char* text, const CodePage& page, std::string* out) {
  return page.NeedsMap() && Translator(page).Run(text, out);
}

Regex* CompileForOwnBytes(const char* text, const CodePage& page) {
  std::string expression;
  if (!page.NeedsMap() || !Translator(page).Run(text, &expression)) return nullptr;
  return RegexCompileOver(expression.c_str(), &page.Charset(), page.RowMap().data(), REGEX_NEWLINE_NUL | REGEX_QUIET);
}
