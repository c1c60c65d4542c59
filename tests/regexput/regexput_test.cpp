#define PCRE2_CODE_UNIT_WIDTH 8
#include "regexput.h"

#include <gtest/gtest.h>
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "regexput_engine.h"

namespace {

using regexput::Engine;

struct RegexDeleter {
  void operator()(Regex* regex) const { RegexFree(regex); }
};
using RegexPtr = std::unique_ptr<Regex, RegexDeleter>;

RegexPtr Compile(const std::string& expression, Engine engine) {
  return RegexPtr(regexput::CompileWith(expression.c_str(), engine));
}

std::string EngineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Jit ? "Jit" : "Interpreter";
}

// Every byte from 0x80 to 0xFF once, in order: the upper half of any single-byte code page.
std::string UpperHalf() {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Collects what the module reports, and removes itself again so that no test leaks a routine
// pointing at a dead recorder into the next.
class ReportRecorder {
 public:
  ReportRecorder() { RegexSetErrorReport(&ReportRecorder::Record, this); }
  ~ReportRecorder() { RegexSetErrorReport(nullptr, nullptr); }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  static void Record(void* context, const char* message) {
    static_cast<ReportRecorder*>(context)->messages_.emplace_back(message);
  }
  std::vector<std::string> messages_;
};

class RegexEngineTest : public testing::TestWithParam<Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, RegexEngineTest, testing::Values(Engine::Jit, Engine::Interpreter), EngineName);

struct MatchCase {
  const char* what;
  std::string expression;
  std::string line;
  int start;  // -1: no match
  int end;
};

const std::vector<MatchCase>& MatchCases() {
  static const std::vector<MatchCase> cases = {
      {"literal", "served", "request served in 12 ms", 8, 14},
      {"literal absent", "failed", "request served in 12 ms", -1, 0},
      {"class with repeat", "[0-9]+ ms", "request served in 12 ms", 18, 23},
      {"escape classes", "\\d\\s\\w", "id 7 x", 3, 6},
      {"start anchor", "^req", "request", 0, 3},
      {"start anchor elsewhere", "^quest", "request", -1, 0},
      {"end anchor", "ms$", "in 12 ms", 6, 8},
      {"end anchor not at end", "ms$", "ms later", -1, 0},
      {"leftmost alternative wins", "cat|dog", "hotdog and cat", 3, 6},
      {"leftmost start, greedy end", "a+", "baaab", 1, 4},
      {"case matters by default", "HELLO", "say hello", -1, 0},
      {"case-insensitive ASCII", "(?i)HELLO", "say hello", 4, 9},
      {"case-insensitive leaves bytes above 127", "(?i)\xC4", "\xE4", -1, 0},
      {"raw bytes above 127 match themselves", "\xE4\xF6", "x\xE4\xF6y", 1, 3},
      {"escaped byte in the upper half", "\\xC8", UpperHalf(), 0x48, 0x49},
      {"raw last byte of the upper half", "\xFF", UpperHalf(), 0x7F, 0x80},
      {"range over the upper half", "[\\x80-\\xFF]+", "abc" + UpperHalf(), 3, 3 + 0x80},
      {"dot matches any byte", "a.c",
       "a\x80"
       "c",
       0, 3},
      {"word class is ASCII only", "\\w", "\xE9\xE8", -1, 0},
      {"empty expression", "", "anything", 0, 0},
      {"empty expression on empty line", "", "", 0, 0},
      {"literal on empty line", "a", "", -1, 0},
      {"empty match of a star", "x*", "abc", 0, 0},
      {"lookbehind", "(?<=a)b", "cbab", 3, 4},
      {"back reference", "(\\w+) \\1\\b", "it is is fine", 3, 8},
      {"Perl lazy repeat", "<.+?>", "<a><b>", 0, 3},
  };
  return cases;
}

TEST_P(RegexEngineTest, MatchesTableOfExpressionsAndLines) {
  for (const MatchCase& c : MatchCases()) {
    SCOPED_TRACE(c.what);
    RegexPtr regex = Compile(c.expression, GetParam());
    ASSERT_NE(regex, nullptr);
    uint16_t start = 0xBEEF, end = 0xBEEF;
    const char* line = c.line.c_str();
    uint16_t result = RegexExecute(regex.get(), line, &start, &end);
    if (c.start < 0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(regex->matchStart, nullptr);
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, 0);
    } else {
      EXPECT_NE(result, 0);
      // The search takes the column from the pointer, so it must point into the line passed.
      EXPECT_EQ(regex->matchStart, line + c.start);
      EXPECT_EQ(regex->matchEnd, line + c.end);
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    }
  }
}

TEST_P(RegexEngineTest, ReusedAcrossManyLinesFollowsEachLine) {
  RegexPtr regex = Compile("err(or)? [0-9]+", GetParam());
  ASSERT_NE(regex, nullptr);
  // Each line in its own buffer, so a pointer left over from an earlier line cannot pass.
  for (int i = 0; i < 5000; ++i) {
    std::string prefix(static_cast<size_t>(i % 97), '.');
    bool hit = i % 3 == 0;
    std::string line = prefix + (hit ? "error " : "warning ") + std::to_string(i);
    const char* text = line.c_str();
    uint16_t result = RegexExecute(regex.get(), text, nullptr, nullptr);
    if (hit) {
      ASSERT_NE(result, 0) << line;
      ASSERT_EQ(regex->matchStart, text + prefix.size()) << line;
      ASSERT_EQ(regex->matchEnd, text + line.size()) << line;
    } else {
      ASSERT_EQ(result, 0) << line;
      ASSERT_EQ(regex->matchStart, nullptr) << line;
    }
  }
}

// Rows of up to 1,024 bytes on which these expressions backtrack without end. The limits must turn
// each into "no match" (how fast is measured in bench/regexput, not here).
struct RunawayCase {
  const char* what;
  const char* expression;
  std::string row;
};

const std::vector<RunawayCase>& RunawayCases() {
  static const std::vector<RunawayCase> cases = {
      {"nested plus", "(a+)+$", std::string(1023, 'a') + "b"},
      {"overlapping alternatives", "(a|aa)*c", std::string(1024, 'a')},
      // Without its start-up checks the engine cannot see at once that no "c" is in the row.
      {"overlapping alternatives, no shortcuts", "(*NO_START_OPT)(a|aa)*c", std::string(1024, 'a')},
      {"repeated dot-star", "(.*a){12}$", std::string(1023, 'a') + "b"},
      {"words with optional blanks", "(\\w+\\s?)*$", std::string(1023, 'w') + "!"},
      {"cubic in the row", "a*a*a*[^a]", std::string(616, 'a')},
      // Each start position stays under the match limit; only the row as a whole runs away.
      {"cubic in a shorter row", "a*a*a*[^a]", std::string(192, 'a')},
      {"bounded repeats", "(*NO_START_OPT)(?:a|b){0,50}(?:a|b){0,50}c", std::string(1024, 'a')},
  };
  return cases;
}

TEST_P(RegexEngineTest, RunawayExpressionsEndAsNoMatchAndTheObjectStaysUsable) {
  for (const RunawayCase& c : RunawayCases()) {
    SCOPED_TRACE(c.what);
    RegexPtr regex = Compile(c.expression, GetParam());
    ASSERT_NE(regex, nullptr);
    uint16_t start = 0xBEEF, end = 0xBEEF;
    EXPECT_EQ(RegexExecute(regex.get(), c.row.c_str(), &start, &end), 0);
    EXPECT_EQ(regex->matchStart, nullptr);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
  }
  // An aborted row must not use up the next row's allowance.
  RegexPtr regex = Compile("(a+)+$", GetParam());
  ASSERT_NE(regex, nullptr);
  std::string runaway = std::string(1023, 'a') + "b";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RegexExecute(regex.get(), runaway.c_str(), nullptr, nullptr), 0);
    uint16_t start = 0, end = 0;
    EXPECT_NE(RegexExecute(regex.get(), "baaa", &start, &end), 0);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
  }
}

// The interpreter's match limit restarts at every start position, so a row where each position
// costs a little under that limit would take it very long; its budget for the whole row stops
// that. The row below does match at its end, and the JIT, which gets there fast, finds it.
// A text that is the start of a longer row (a row cut where the viewer stops showing it): a match
// that looks past its end is undecided, one that ends without looking on is a match; a later start
// still sees the bytes before it.
TEST_P(RegexEngineTest, MatchesFromAStartAndInATextThatGoesOn) {
  const std::string longRun(2000, 'a');
  const struct {
    const char* what;
    std::string expression, text;
    size_t start;
    unsigned options;
    uint16_t result;
    size_t matchStart, matchEnd;
  } cases[] = {
      {"end anchor at the end", "a$", "xa", 0, 0, REGEX_MATCH, 1, 2},
      {"end anchor at a cut", "a$", "xa", 0, REGEX_TEXT_GOES_ON, REGEX_UNDECIDED, 1, 2},
      {"end of text at a cut", "a\\z", "xa", 0, REGEX_TEXT_GOES_ON, REGEX_UNDECIDED, 1, 2},
      {"word boundary at a cut", "a\\b", "xa", 0, REGEX_TEXT_GOES_ON, REGEX_UNDECIDED, 1, 2},
      {"a repeat still going at a cut", "a+", "baa", 0, REGEX_TEXT_GOES_ON, REGEX_UNDECIDED, 1, 3},
      {"a runaway expression at a cut", "(a+)+$", longRun, 0, REGEX_TEXT_GOES_ON, REGEX_UNDECIDED, 0, 2000},
      {"a literal ending at a cut", "ab", "xab", 0, REGEX_TEXT_GOES_ON, REGEX_MATCH, 1, 3},
      {"a match before a cut", "b+c", "xbbcaa", 0, REGEX_TEXT_GOES_ON, REGEX_MATCH, 1, 4},
      {"no match before a cut", "q", "xbbcaa", 0, REGEX_TEXT_GOES_ON, REGEX_NO_MATCH, 0, 0},
      {"start anchor before the start", "^a", "aaa", 1, 0, REGEX_NO_MATCH, 0, 0},
      {"lookbehind before the start", "(?<=x)a", "xa", 1, 0, REGEX_MATCH, 1, 2},
      {"word boundary before the start", "\\bb", "ab b", 1, 0, REGEX_MATCH, 3, 4},
      {"start past the end", "a", "a", 2, 0, REGEX_NO_MATCH, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegexPtr regex = Compile(c.expression, GetParam());
    ASSERT_NE(regex, nullptr);
    const char* text = c.text.data();
    EXPECT_EQ(RegexExecuteFrom(regex.get(), text, c.text.size(), c.start, c.options), c.result);
    if (c.result == REGEX_NO_MATCH) {
      EXPECT_EQ(regex->matchStart, nullptr);
    } else {
      EXPECT_EQ(regex->matchStart, text + c.matchStart);
      EXPECT_EQ(regex->matchEnd, text + c.matchEnd);
    }
  }
}

TEST(RegexBudgetTest, InterpreterStopsWorkSpreadOverManyStartPositions) {
  const char* expression = "(?:a|b){0,20}(?:a|b){0,20}c";
  std::string row = std::string(1022, 'a') + "!c";
  RegexPtr interpreted = Compile(expression, Engine::Interpreter);
  ASSERT_NE(interpreted, nullptr);
  EXPECT_EQ(RegexExecute(interpreted.get(), row.c_str(), nullptr, nullptr), 0);

  uint32_t jitAvailable = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jitAvailable);
  if (!jitAvailable) GTEST_SKIP() << "no JIT in this PCRE2";
  RegexPtr compiled = Compile(expression, Engine::Jit);
  ASSERT_NE(compiled, nullptr);
  ASSERT_EQ(regexput::EngineOf(compiled.get()), Engine::Jit);
  uint16_t start = 0;
  ASSERT_NE(RegexExecute(compiled.get(), row.c_str(), &start, nullptr), 0);
  EXPECT_EQ(start, 1023);
}

// The limits must leave room for ordinary expressions that work hard on a full row.
TEST_P(RegexEngineTest, DemandingButOrdinaryExpressionsStillMatchOnFullRows) {
  std::string words;
  const char* vocabulary[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta", "kappa"};
  for (int i = 0; words.size() < 1000; ++i) words += std::string(vocabulary[(i * 5) % 8]) + " ";
  // Two blanks before the last word make every start position but the last few fail late.
  std::string prose = words + " end end";
  std::string repeated = words + "kappa kappa";
  std::string csv;
  for (int i = 0; csv.size() < 1000; ++i) csv += std::to_string(i * 37) + ",";
  csv += "x";

  struct {
    const char* expression;
    const std::string& row;
    size_t start;
  } cases[] = {
      {"(\\w+\\s)+end", prose, prose.size() - 7},
      {"(\\w+) \\1$", repeated, repeated.size() - 11},
      {"^(.*),(.*),(.*)$", csv, 0},
      {"^(?:\\d+,)*x$", csv, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    ASSERT_LE(c.row.size(), 1024u);
    RegexPtr regex = Compile(c.expression, GetParam());
    ASSERT_NE(regex, nullptr);
    ASSERT_NE(RegexExecute(regex.get(), c.row.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(regex->matchStart, c.row.c_str() + c.start);
  }
}

TEST_P(RegexEngineTest, OffsetsBeyond16BitsAreCappedWhileThePointersStayExact) {
  RegexPtr regex = Compile("needle", GetParam());
  ASSERT_NE(regex, nullptr);
  std::string line = std::string(70000, 'x') + "needle";
  uint16_t start = 0, end = 0;
  ASSERT_NE(RegexExecute(regex.get(), line.c_str(), &start, &end), 0);
  EXPECT_EQ(start, 0xFFFF);
  EXPECT_EQ(end, 0xFFFF);
  EXPECT_EQ(regex->matchStart, line.c_str() + 70000);
}

TEST(RegexCompileTest, RunsOnTheJitWhereTheLibraryHasOne) {
  uint32_t jitAvailable = 0;
  pcre2_config(PCRE2_CONFIG_JIT, &jitAvailable);
  RegexPtr regex(RegexCompile("a+b"));
  ASSERT_NE(regex, nullptr);
  EXPECT_EQ(regexput::EngineOf(regex.get()), jitAvailable ? Engine::Jit : Engine::Interpreter);
}

struct InvalidCase {
  const char* expression;
  const char* message;  // the whole text the routine must get
};

TEST(RegexCompileTest, InvalidExpressionsReportWhatAndWhereOnce) {
  const InvalidCase cases[] = {
      {"(abc", "missing closing parenthesis at offset 4"},
      {"ab[c-", "missing terminating ] for character class at offset 5"},
      {"x{3,1}", "numbers out of order in {} quantifier at offset 5"},
      {"*a", "quantifier does not follow a repeatable item at offset 0"},
      {"abc\\", "\\ at end of pattern at offset 4"},
      {"a)", "unmatched closing parenthesis at offset 1"},
      // Rows are bytes in any code page: the expression may not switch to Unicode.
      {"(*UTF)a", "using UTF is disabled by the application at offset 6"},
      {"(*UCP)\\w", "using UCP is disabled by the application at offset 6"},
  };
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(c.expression);
    for (Engine engine : {Engine::Jit, Engine::Interpreter}) {
      ReportRecorder recorder;
      EXPECT_EQ(Compile(c.expression, engine), nullptr);
      ASSERT_EQ(recorder.messages().size(), 1u);
      EXPECT_EQ(recorder.messages()[0], c.message);
    }
  }
}

TEST(RegexCompileTest, ReportRoutineGetsItsContextAndOnlyHearsOfErrors) {
  struct Seen {
    int calls = 0;
  } seen;
  RegexSetErrorReport([](void* context, const char*) { ++static_cast<Seen*>(context)->calls; }, &seen);
  RegexPtr valid(RegexCompile("fine"));
  EXPECT_NE(valid, nullptr);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(RegexPtr(RegexCompile("(")), nullptr);
  EXPECT_EQ(seen.calls, 1);

  // Back to the default, which says nothing: the routine above must not be called again.
  RegexSetErrorReport(nullptr, nullptr);
  EXPECT_EQ(RegexPtr(RegexCompile("(")), nullptr);
  EXPECT_EQ(seen.calls, 1);
}

TEST(RegexCompileTest, MissingArgumentsAreRefusedSafely) {
  {
    ReportRecorder recorder;
    EXPECT_EQ(RegexCompile(nullptr), nullptr);
    EXPECT_EQ(recorder.messages().size(), 1u);
  }
  uint16_t start = 0xBEEF, end = 0xBEEF;
  EXPECT_EQ(RegexExecute(nullptr, "abc", &start, &end), 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);

  RegexPtr regex(RegexCompile("b"));
  ASSERT_NE(regex, nullptr);
  ASSERT_NE(RegexExecute(regex.get(), "abc", nullptr, nullptr), 0);
  EXPECT_EQ(RegexExecute(regex.get(), nullptr, &start, &end), 0);
  EXPECT_EQ(regex->matchStart, nullptr);
  RegexFree(nullptr);
}

TEST(RegexCompileOverTest, TablesFollowTheMapAndTheOptionsHold) {
  // ASCII described at its places; the rows keep 'a' at 0x81 and '_' at 0x7E (and what was there
  // at 0x61 and 0x5F), as an EBCDIC page keeps its letters elsewhere.
  RegexCharset charset{};
  for (int b = 0; b < 256; ++b) {
    charset.otherCase[b] = static_cast<unsigned char>(b);
    if (b >= 'A' && b <= 'Z') {
      charset.classes[b] = REGEX_CHAR_LETTER | REGEX_CHAR_UPPER;
      charset.otherCase[b] = static_cast<unsigned char>(b + 32);
    } else if (b >= 'a' && b <= 'z') {
      charset.classes[b] = REGEX_CHAR_LETTER | REGEX_CHAR_LOWER;
      charset.otherCase[b] = static_cast<unsigned char>(b - 32);
    } else if (b >= '0' && b <= '9') {
      charset.classes[b] = REGEX_CHAR_DIGIT;
    }
  }
  unsigned char map[256];
  for (int b = 0; b < 256; ++b) map[b] = static_cast<unsigned char>(b);
  std::swap(map[0x61], map[0x81]);
  std::swap(map[0x5F], map[0x7E]);
  struct Case {
    const char* expression;
    std::string row;
    bool matches;
  } cases[] = {
      {"(?i)^\\x{81}$", "A", true},  // 'a' is 0x81 and its other case stays 'A'
      {"(?i)^A$", "\x81", true},
      {"(?i)^A$", "a", false},
      {"^\\w$", "\x7E", true},  // the underscore
      {"^\\w$", "_", false},
      {"^\\w$", "\x61", false},
      {"^[[:xdigit:]]$", "\x81", true},
      {"^[[:xdigit:]]$", "\x61", false},
      {"^[[:lower:]]+$", "\x81z", true},
      // NUL is the newline: "." takes LF and "$" is only the end.
      {"^a.b$", "a\nb", true},
      {"b$", "b\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression + (" on " + c.row));
    RegexPtr regex(RegexCompileOver(c.expression, &charset, map, REGEX_NEWLINE_NUL));
    ASSERT_NE(regex, nullptr);
    EXPECT_NE(RegexReadsOwnBytes(regex.get()), 0);
    EXPECT_EQ(RegexExecuteSpan(regex.get(), c.row.data(), c.row.size()) != 0, c.matches);
  }
  RegexPtr mapped(RegexCompileCharset("a", &charset));
  EXPECT_EQ(RegexReadsOwnBytes(mapped.get()), 0);

  ReportRecorder recorder;
  EXPECT_EQ(RegexPtr(RegexCompileOver("(", &charset, map, REGEX_QUIET)), nullptr);
  EXPECT_TRUE(recorder.messages().empty());
  map[0] = 1;  // two bytes at one place
  EXPECT_EQ(RegexPtr(RegexCompileOver("a", &charset, map, 0)), nullptr);
  EXPECT_EQ(recorder.messages().size(), 1u);
}

}  // namespace
