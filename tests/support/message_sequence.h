// Message tables: the messages a window got, in order, compared with a table of expected entries.
// An entry may say the path its message must have come by (sent, or posted through the queue) and
// may be optional; the first difference is reported as expected against actual.
#pragma once

#include <platform.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace msgseq {

// A scoped type, so that a flag is never taken for a parameter value.
enum class Flags : unsigned { none = 0, sent = 1, posted = 2, optional = 4 };
inline constexpr Flags none = Flags::none;
inline constexpr Flags sent = Flags::sent;          // matches only a message the procedure was called with directly
inline constexpr Flags posted = Flags::posted;      // matches only a message taken from the queue
inline constexpr Flags optional = Flags::optional;  // may be absent
inline constexpr Flags operator|(Flags a, Flags b) {
  return static_cast<Flags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline constexpr bool operator&(Flags a, Flags b) { return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0; }

struct Logged {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
  bool posted = false;
};

// One row of an expected sequence; parameters left empty match anything, and without `sent` or
// `posted` either path will do.
struct Expect {
  Expect(ULONG msg, std::optional<ULONG> mp1 = std::nullopt, std::optional<ULONG> mp2 = std::nullopt,
         HWND hwnd = NULLHANDLE)
      : msg(msg), mp1(mp1), mp2(mp2), hwnd(hwnd) {}
  Expect(ULONG msg, Flags flags, std::optional<ULONG> mp1 = std::nullopt, std::optional<ULONG> mp2 = std::nullopt,
         HWND hwnd = NULLHANDLE)
      : msg(msg), mp1(mp1), mp2(mp2), hwnd(hwnd), flags(flags) {}

  ULONG msg;
  std::optional<ULONG> mp1;
  std::optional<ULONG> mp2;
  HWND hwnd = NULLHANDLE;  // NULLHANDLE: any window
  Flags flags = none;
};

inline std::string Hex(ULONG value) { return (std::ostringstream() << "0x" << std::hex << value).str(); }

inline std::string Describe(const Expect& e) {
  std::string s = "msg " + Hex(e.msg) + " mp1 " + (e.mp1 ? Hex(*e.mp1) : "*") + " mp2 " + (e.mp2 ? Hex(*e.mp2) : "*");
  if (e.flags & sent) s += " sent";
  if (e.flags & posted) s += " posted";
  if (e.flags & optional) s += " optional";
  return s;
}

inline std::string Describe(const Logged& l) {
  return "msg " + Hex(l.msg) + " mp1 " + Hex(l.mp1) + " mp2 " + Hex(l.mp2) + (l.posted ? " posted" : " sent");
}

inline bool Matches(const Expect& e, const Logged& l) {
  return e.msg == l.msg && (!e.mp1 || *e.mp1 == l.mp1) && (!e.mp2 || *e.mp2 == l.mp2) &&
         (e.hwnd == NULLHANDLE || e.hwnd == l.hwnd) && !((e.flags & sent) && l.posted) &&
         !((e.flags & posted) && !l.posted);
}

// The first difference between the table and what was logged, as "message N: expected ..., got
// ..."; empty when they agree. An optional entry that does not match is passed over.
inline std::string Mismatch(const std::vector<Expect>& expected, const std::vector<Logged>& actual) {
  size_t i = 0, j = 0;
  while (i < expected.size() || j < actual.size()) {
    if (i < expected.size() && j < actual.size() && Matches(expected[i], actual[j])) {
      ++i, ++j;
    } else if (i < expected.size() && (expected[i].flags & optional)) {
      ++i;
    } else {
      return "message " + std::to_string(j) + ": expected " + (i < expected.size() ? Describe(expected[i]) : "(end)") +
             ", got " + (j < actual.size() ? Describe(actual[j]) : "(end)");
    }
  }
  return "";
}

}  // namespace msgseq
