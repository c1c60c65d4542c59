/*
 * Turns the profile, a set of sections of named keys holding byte values, into text and back. A
 * "[name]" line opens a section, and each "key=hex" line below it holds one value as pairs of hex
 * digits. FormatProfile escapes awkward bytes in names with AppendName, and ParseProfile undoes
 * this through ParseName and ParseHex. Parsing is strict: any line the writer could not have
 * produced makes the whole result nullopt rather than a partial profile.
 */
#include "profile_format.h"

namespace profile_detail {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes that would end a line, open or close a section, or split a key from its value.
bool MustEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=' || c == '\\'; }

// A backslash is doubled, and every other byte that must be escaped becomes \x with two lowercase
// digits, e.g. "a=b" is written "a\x3db".
void AppendName(std::string& out, std::string_view name) {
  for (unsigned char c : name) {
    if (c == '\\') {
      out += "\\\\";
    } else if (MustEscape(c)) {
      out += "\\x";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// The writer escapes every awkward byte, so one found raw means the file was not written by us
// whole: reading it as damaged is safer than guessing what it meant.
std::optional<std::string> ParseName(std::string_view text) {
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '\\') {
      if (MustEscape(c)) return std::nullopt;
      name += static_cast<char>(c);
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      name += '\\';
      i += 1;
      continue;
    }
    // After a backslash only a second backslash, or x and two hex digits, may follow; a trailing
    // or short escape counts as damage.
    if (i + 3 >= text.size() || text[i + 1] != 'x') return std::nullopt;
    int hi = HexValue(text[i + 2]);
    int lo = HexValue(text[i + 3]);
    if (hi < 0 || lo < 0) return std::nullopt;
    name += static_cast<char>(hi * 16 + lo);
    i += 3;
  }
  return name;
}

std::optional<std::string> ParseHex(std::string_view text) {
  // An odd count of digits cannot make whole bytes. Either case is read, though the writer uses
  // lowercase.
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = HexValue(text[i]);
    int lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return bytes;
}

}  // namespace

std::optional<Profile> ParseProfile(std::string_view text) {
  Profile profile;
  Section* section = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line need not end in a newline.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.size() < 2 || line.back() != ']') return std::nullopt;
      auto name = ParseName(line.substr(1, line.size() - 2));
      if (!name) return std::nullopt;
      // A repeated section name merges into the earlier one, and a repeated key keeps its last
      // value.
      section = &profile[*name];
      continue;
    }
    size_t equals = line.find('=');
    // A key line before any section, or one without "=", is damage. The first "=" splits key from
    // value, since a key's own "=" is always escaped.
    if (section == nullptr || equals == std::string_view::npos) return std::nullopt;
    auto key = ParseName(line.substr(0, equals));
    auto value = ParseHex(line.substr(equals + 1));
    if (!key || !value) return std::nullopt;
    (*section)[*key] = std::move(*value);
  }
  return profile;
}

std::string FormatProfile(const Profile& profile) {
  std::string out;
  for (const auto& [app, keys] : profile) {
    // An application with no keys is not written, so it disappears on the next read.
    if (keys.empty()) continue;
    // Sections are separated by one blank line, which the parser skips.
    if (!out.empty()) out += '\n';
    out += '[';
    AppendName(out, app);
    out += "]\n";
    for (const auto& [key, value] : keys) {
      AppendName(out, key);
      out += '=';
      // For example, the bytes 0x00 0xff become "00ff".
      for (unsigned char c : value) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0x0F];
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace profile_detail
