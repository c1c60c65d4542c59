// Reading the help library and decoding the help tables.
#include "help_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "pmdos.h"
#include "pmhelp.h"

namespace {

// A library is a few hundred kilobytes at most; anything far beyond is not one.
constexpr off_t kMaxLibraryBytes = 8 * 1024 * 1024;

// Decodes each multibyte sequence to its code point and checks it. It rejects NUL bytes, stray
// continuation bytes, lead bytes 0xF8 and above, truncated sequences, overlong forms, surrogates
// and values past U+10FFFF. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least
// 0x80 and passes. C1 81 gives 0x41, which is below 0x80, so it is refused as overlong.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0) return false;
    int extra;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must lie inside s; otherwise the
    // sequence is cut off by the end of the text.
    if (i + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// Only spaces and tabs are removed; Run strips a trailing '\r' from each line on its own.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A panel id: decimal, 1 to 65535.
std::optional<USHORT> ParseId(std::string_view s) {
  // from_chars accepts no sign and no leading whitespace, and the whole view must be consumed. So
  // "12a", "+5", " 7", "0", "65536" and "" all give nullopt.
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<USHORT>(value);
}

// Runs of Text are merged into one piece, so text split by escapes or by an empty flush stays a
// single piece. An empty Text piece is dropped, but a Code piece is kept even when empty, as ``
// yields.
void AddText(std::vector<HelpInline>& out, HelpInline::Kind kind, std::string text, USHORT target = 0) {
  if (kind == HelpInline::Kind::Text && !out.empty() && out.back().kind == HelpInline::Kind::Text) {
    out.back().text += text;
    return;
  }
  if (kind == HelpInline::Kind::Text && text.empty()) return;
  out.push_back(HelpInline{kind, std::move(text), target});
}

// A line-driven state machine. block_ says whether a .pre or .table block is open. pendingText_
// gathers a paragraph, list item or heading across lines until Flush turns it into a block of the
// newest panel. Parsing stops at the first failure, so error_ receives at most one report.
class Parser {
 public:
  Parser(HelpParseError* error) : error_(error) {}

  std::optional<HelpLibrary> Run(std::string_view text, bool requireMagic) {
    if (!ValidUtf8(text)) {
      Fail(0, "not UTF-8 text");
      return std::nullopt;
    }
    int number = 0;
    size_t at = 0;
    // The loop runs while at <= size and breaks only when no newline remains. A final line without
    // '\n' is therefore still read, and text ending in '\n' yields a last empty line that flushes.
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++number;
      if (number == 1 && requireMagic) {
        if (line != kHelpLibraryMagic) {
          Fail(1, "not a help library");
          return std::nullopt;
        }
      } else if (!Line(number, line)) {
        return std::nullopt;
      }
      if (end == text.size()) break;
      at = end + 1;
    }
    // An unclosed block is reported at the line that opened it, not at the end of the text.
    if (block_ != Open::None) {
      Fail(blockLine_, block_ == Open::Pre ? ".pre without .end" : ".table without .end");
      return std::nullopt;
    }
    // Keeps a paragraph or list item that runs to the end of the text.
    if (!Flush()) return std::nullopt;
    return std::move(library_);
  }

 private:
  enum class Open { None, Pre, Table };

  // Always returns false, so callers can write return Fail(...). The report is stored only when
  // the caller gave a place for it.
  bool Fail(int line, std::string message) {
    if (error_ != nullptr) *error_ = HelpParseError{line, std::move(message)};
    return false;
  }

  // All blocks, index terms and table rows go to the most recently opened panel.
  HelpPanel* Panel() { return library_.panels.empty() ? nullptr : &library_.panels.back(); }

  // The order of checks matters. Inside .pre, every line, even one starting with "." or ".*", is
  // literal until an exact ".end". Outside .pre, ".*" comment lines are skipped, even within a
  // table. A blank line ends the pending text.
  bool Line(int number, std::string_view line) {
    if (block_ == Open::Pre) {
      if (line == ".end") {
        block_ = Open::None;
        Panel()->blocks.push_back(std::move(pending_));
        pending_ = HelpBlock{};
      } else {
        // A newline goes between lines, not after the last. Blank lines count, so the lines "a",
        // "", "b" give "a\n\nb".
        if (preLines_ > 0) pending_.literal += '\n';
        pending_.literal += line;
        ++preLines_;
      }
      return true;
    }
    if (StartsWith(line, ".*")) return true;
    if (block_ == Open::Table) return TableLine(number, line);
    if (Trim(line).empty()) return Flush();
    if (line.front() == '.') return Command(number, line);
    if (Panel() == nullptr) return Fail(number, "text before the first .panel");
    // "- " flushes any paragraph and starts a list item. Later non-blank lines are joined to the
    // item with a space, because pendingText_ is then non-empty.
    if (StartsWith(line, "- ")) {
      if (!Flush()) return false;
      Start(number, HelpBlock::Kind::ListItem, Trim(line.substr(2)));
      return true;
    }
    if (pendingText_.empty()) {
      Start(number, HelpBlock::Kind::Paragraph, Trim(line));
    } else {
      pendingText_ += ' ';
      pendingText_ += Trim(line);
    }
    return true;
  }

  // Splits at the first space into the command name and the trimmed rest. Every command flushes
  // pending text first, so a command line also ends a paragraph.
  bool Command(int number, std::string_view line) {
    const size_t space = line.find(' ');
    const std::string_view name = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trim(line.substr(space + 1));
    if (!Flush()) return false;
    if (name == ".panel") {
      const size_t gap = rest.find(' ');
      // ".panel 12 Getting started" gives id 12 and title "Getting started". ".panel 12" alone has
      // no gap, so the title is empty and the line fails.
      const std::optional<USHORT> id = ParseId(rest.substr(0, gap));
      const std::string_view title = gap == std::string_view::npos ? std::string_view{} : Trim(rest.substr(gap + 1));
      if (!id) return Fail(number, ".panel needs a number from 1 to 65535");
      if (title.empty()) return Fail(number, ".panel needs a title");
      // Panel ids must be unique; Find relies on this, since it returns the first match.
      if (library_.Find(*id) != nullptr) return Fail(number, "panel " + std::to_string(*id) + " twice");
      library_.panels.push_back(HelpPanel{*id, std::string(title), {}, {}});
      return true;
    }
    if (Panel() == nullptr) return Fail(number, std::string(name) + " before the first .panel");
    if (name == ".index") {
      if (rest.empty()) return Fail(number, ".index needs a term");
      Panel()->indexTerms.emplace_back(rest);
      return true;
    }
    if (name == ".h") {
      if (rest.empty()) return Fail(number, ".h needs a text");
      Start(number, HelpBlock::Kind::Heading, rest);
      // Flushed at once, so a heading is always exactly one line and the next text line starts a
      // new paragraph.
      return Flush();
    }
    // Both commands reset pending_ to a Preformatted block, but only .pre fills it; table rows are
    // pushed directly by TableLine.
    if (name == ".pre" || name == ".table") {
      if (!rest.empty()) return Fail(number, std::string(name) + " takes nothing after it");
      block_ = name == ".pre" ? Open::Pre : Open::Table;
      blockLine_ = number;
      preLines_ = 0;
      pending_ = HelpBlock{};
      pending_.kind = HelpBlock::Kind::Preformatted;
      return true;
    }
    if (name == ".end") return Fail(number, ".end without .pre or .table");
    return Fail(number, "unknown command " + std::string(name));
  }

  // A row splits at the first " :: ". "F1 :: Shows help" gives left "F1" and right "Shows help".
  // The right cell is parsed only if the left succeeded, so why holds the first reason. Blank
  // lines inside a table are ignored.
  bool TableLine(int number, std::string_view line) {
    if (line == ".end") {
      block_ = Open::None;
      return true;
    }
    if (Trim(line).empty()) return true;
    const size_t split = line.find(" :: ");
    if (split == std::string_view::npos) return Fail(number, "a table row needs \" :: \" between its cells");
    HelpBlock row;
    row.kind = HelpBlock::Kind::TableRow;
    std::string why;
    auto left = HelpParseInline(Trim(line.substr(0, split)), &why);
    auto right = left ? HelpParseInline(Trim(line.substr(split + 4)), &why) : std::nullopt;
    if (!left || !right) return Fail(number, why);
    row.text = std::move(*left);
    row.right = std::move(*right);
    Panel()->blocks.push_back(std::move(row));
    return true;
  }

  // Replaces any pending text. Callers flush first wherever text could be pending.
  void Start(int number, HelpBlock::Kind kind, std::string_view text) {
    pendingKind_ = kind;
    pendingText_ = std::string(text);
    pendingLine_ = number;
  }

  // Ends the paragraph, list item or heading being collected.
  bool Flush() {
    // Inline markup is parsed only once the block is complete. A link or code span may therefore
    // span joined lines, which are joined by one space. Errors are reported at the block's first
    // line, pendingLine_.
    if (pendingText_.empty()) return true;
    std::string why;
    auto pieces = HelpParseInline(pendingText_, &why);
    pendingText_.clear();
    if (!pieces) return Fail(pendingLine_, why);
    HelpBlock block;
    block.kind = pendingKind_;
    block.text = std::move(*pieces);
    Panel()->blocks.push_back(std::move(block));
    return true;
  }

  // May be null; Fail then only returns false.
  HelpParseError* error_;
  HelpLibrary library_;
  Open block_ = Open::None;
  // The line where the open .pre or .table began, for the unclosed-block error.
  int blockLine_ = 0;
  int preLines_ = 0;
  HelpBlock pending_;
  HelpBlock::Kind pendingKind_ = HelpBlock::Kind::Paragraph;
  std::string pendingText_;
  int pendingLine_ = 0;
};

// stat follows symbolic links, so a link to a regular file counts as one.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Drops the last extension: "app.hlp" gives "app" and "a.b.hlp" gives "a.b". A name whose only dot
// is its first character, like ".hlp", stays whole.
std::string Stem(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// A linear search that returns the first panel with that id, or nullptr.
const HelpPanel* HelpLibrary::Find(USHORT id) const {
  for (const HelpPanel& p : panels)
    if (p.id == id) return &p;
  return nullptr;
}

// Uses a fresh Parser for each call, so no state carries over between texts.
std::optional<HelpLibrary> HelpParseLibrary(std::string_view text, bool requireMagic, HelpParseError* error) {
  return Parser(error).Run(text, requireMagic);
}

// Scans once, collecting literal characters in plain and emitting them as a Text piece before each
// code span or link. "See [[7|Keys]] now" gives Text "See ", Link "Keys" to 7, and Text " now".
// Inside backticks and link text, backslashes and markup are taken literally. "\[[" keeps the
// first bracket plain, so no link starts there.
std::optional<std::vector<HelpInline>> HelpParseInline(std::string_view text, std::string* error) {
  std::vector<HelpInline> out;
  std::string plain;
  const auto fail = [&](std::string why) -> std::optional<std::vector<HelpInline>> {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 >= text.size()) return fail("a backslash ends the text");
      plain += text[i + 1];
      i += 2;
    } else if (c == '`') {
      const size_t close = text.find('`', i + 1);
      if (close == std::string_view::npos) return fail("` without its closing `");
      AddText(out, HelpInline::Kind::Text, std::exchange(plain, {}));
      AddText(out, HelpInline::Kind::Code, std::string(text.substr(i + 1, close - i - 1)));
      i = close + 1;
    } else if (c == '[' && i + 1 < text.size() && text[i + 1] == '[') {
      const size_t close = text.find("]]", i + 2);
      if (close == std::string_view::npos) return fail("[[ without its closing ]]");
      const std::string_view inside = text.substr(i + 2, close - i - 2);
      const size_t bar = inside.find('|');
      const std::optional<USHORT> target = ParseId(inside.substr(0, bar));
      // The number must directly follow "[[" and end at "|" or "]]"; spaces around it make ParseId
      // fail.
      if (!target) return fail("a link needs a panel number from 1 to 65535: [[" + std::string(inside) + "]]");
      std::string shown = bar == std::string_view::npos ? std::string() : std::string(Trim(inside.substr(bar + 1)));
      if (bar != std::string_view::npos && shown.empty()) return fail("a link's text after | is empty");
      AddText(out, HelpInline::Kind::Text, std::exchange(plain, {}));
      // Pushed directly, not through AddText. An empty text means the link shows its target's
      // title.
      out.push_back(HelpInline{HelpInline::Kind::Link, std::move(shown), *target});
      i = close + 2;
    } else {
      plain += c;
      ++i;
    }
  }
  AddText(out, HelpInline::Kind::Text, std::move(plain));
  return out;
}

// Checks both cells of every block; blocks other than table rows have an empty right list. Each
// offending link is listed once per occurrence, in panel and block order.
std::vector<std::string> HelpDanglingLinks(const HelpLibrary& library) {
  std::vector<std::string> out;
  const auto check = [&](const HelpPanel& p, const std::vector<HelpInline>& pieces) {
    for (const HelpInline& in : pieces)
      if (in.kind == HelpInline::Kind::Link && library.Find(in.target) == nullptr)
        out.push_back("panel " + std::to_string(p.id) + " links to " + std::to_string(in.target));
  };
  for (const HelpPanel& p : library.panels)
    for (const HelpBlock& b : p.blocks) {
      check(p, b.text);
      check(p, b.right);
    }
  return out;
}

// The path is tested, then opened, then checked again with fstat on the descriptor, so the file
// read is the one that passed the test. Details of a parse error are discarded, and *library is
// written only on success.
ULONG HelpLoadLibraryFile(const std::string& path, HelpLibrary* library) {
  if (!IsRegularFile(path)) return HMERR_OPEN_LIB_FILE;
  // Non-blocking, so that a name that turned into a FIFO since the test above cannot hang us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return HMERR_OPEN_LIB_FILE;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return HMERR_OPEN_LIB_FILE;
  }
  // Refused before reading, so the buffer below never exceeds kMaxLibraryBytes.
  if (st.st_size > kMaxLibraryBytes) {
    ::close(fd);
    return HMERR_INVALID_LIB_FILE;
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n < 0) {
      ::close(fd);
      return HMERR_OPEN_LIB_FILE;
    }
    // The file ended sooner than fstat said. A file that grew is read only up to its size at
    // fstat.
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(have);
  std::optional<HelpLibrary> parsed = HelpParseLibrary(text, true, nullptr);
  if (!parsed) return HMERR_INVALID_LIB_FILE;
  if (library != nullptr) *library = std::move(*parsed);
  return NO_ERROR;
}

// A name with a "/" is checked as given, relative to the working directory when not absolute. For
// "app.hlp" with exeDir "/opt/app/bin" and no dataDirs, the candidates are /opt/app/bin/app.hlp,
// /opt/app/bin/../share/app/app.hlp, /usr/local/share/app/app.hlp and /usr/share/app/app.hlp,
// tried in that order.
std::string HelpFindLibrary(const std::string& name, const std::string& exeDir, const std::string& dataDirs) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsRegularFile(name) ? name : std::string();
  std::vector<std::string> candidates;
  if (!exeDir.empty()) {
    candidates.push_back(exeDir + "/" + name);
    candidates.push_back(exeDir + "/../share/" + Stem(name) + "/" + name);
  }
  const std::string dirs = dataDirs.empty() ? std::string("/usr/local/share:/usr/share") : dataDirs;
  size_t at = 0;
  // at <= size lets the last entry after the final ':' be read; empty entries are skipped by the
  // test below.
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(at, end - at);
    // Relative entries are invalid in the data directory list and would depend on where we stand.
    if (!dir.empty() && dir.front() == '/') candidates.push_back(dir + "/" + Stem(name) + "/" + name);
    at = end + 1;
  }
  for (const std::string& c : candidates)
    if (IsRegularFile(c)) return c;
  return {};
}

// Each entry is four words: window id, subtable id, a word that must be 0xFFFF, and the
// extended-help panel. A zero word ends the list. {5, 100, 0xFFFF, 20, 0} with count 5 gives one
// entry {5, 100, 20}. Running out of words before the zero is malformed.
std::optional<std::vector<HelpTableEntry>> HelpDecodeTable(const USHORT* words, ULONG count) {
  if (words == nullptr) return std::nullopt;
  std::vector<HelpTableEntry> out;
  ULONG i = 0;
  for (;;) {
    if (i >= count) return std::nullopt;  // no end mark
    if (words[i] == 0) return out;
    // i < count holds here, so count - i cannot wrap.
    if (count - i < 4 || words[i + 2] != 0xFFFF) return std::nullopt;
    out.push_back(HelpTableEntry{words[i], words[i + 1], words[i + 3]});
    i += 4;
  }
}

// Word 0 gives the words per entry, at least 2. Each entry's first two words are item and panel;
// any further words are skipped. A zero word ends the list, so {2, 10, 300, 11, 301, 0} gives
// items 10→300 and 11→301.
std::optional<std::vector<HelpSubTableItem>> HelpDecodeSubTable(const USHORT* words, ULONG count) {
  if (words == nullptr || count == 0 || words[0] < 2) return std::nullopt;
  const ULONG perEntry = words[0];
  std::vector<HelpSubTableItem> out;
  ULONG i = 1;
  for (;;) {
    if (i >= count) return std::nullopt;
    if (words[i] == 0) return out;
    if (count - i < perEntry) return std::nullopt;
    out.push_back(HelpSubTableItem{words[i], words[i + 1]});
    i += perEntry;
  }
}
