// The module over PCRE2 (8-bit code units, never UTF): each compiled object owns its compiled
// pattern, its match data, its match context with the limits, and its JIT stack, so executing one
// object touches nothing shared with any other.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "regexput.h"

#include <pcre2.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "regexput_engine.h"

namespace {

// The limits decide how long a runaway expression may search one row before it counts as no
// match. The search gives rows of at most 1,024 bytes; ordinary expressions on such rows stay far
// below these figures, while runaway backtracking reaches them within milliseconds (the figures
// are in bench/regexput).
//
// Match limit: backtracking steps from one start position. PCRE2 counts afresh at every start
// position, so a row can cost up to its length times this figure; keeping it small keeps that
// product small, yet it is still hundreds of times what ordinary expressions need.
constexpr uint32_t kMatchLimit = 20'000;
// Depth limit: how deeply backtracking points may nest (the interpreter only; the JIT is held by
// its stack size instead). A 1,024-byte row needs a few thousand at most.
constexpr uint32_t kDepthLimit = 10'000;
// Heap limit in KiB for the interpreter's backtracking frames.
constexpr uint32_t kHeapLimitKiB = 8 * 1024;
// The JIT's own stack, so that matching never runs on the calling thread's (possibly small) stack.
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 1024 * 1024;
// Steps for a whole row in the interpreter. Its match limit alone would let some expressions run
// for seconds on one row, because it scans repeats without counting them and restarts the count
// at each start position; so the interpreter's patterns are compiled with a callout before every
// item, and the callouts count down this budget (about 25 ms of work). Ordinary expressions on a
// 1,024-byte row need well under half of it. The JIT restarts its count at each start position
// too, but it counts every step and takes a few nanoseconds for each, so its worst row stays under
// about 10 ms; callouts would slow every ordinary search several times, so it runs without them.
constexpr uint32_t kInterpreterStepBudget = 1'000'000;

struct CompiledRegex {
  Regex visible;  // first, so that a Regex* and a CompiledRegex* name the same address
  pcre2_code* code;
  pcre2_match_data* matchData;
  pcre2_match_context* matchContext;
  pcre2_jit_stack* jitStack;
  uint32_t matchOptions;  // PCRE2_NO_JIT unless the JIT is ready to run this pattern
  uint32_t stepsLeft;     // the interpreter's budget for the row being matched
  uint8_t* tables;        // character tables of a charset, which the compiled pattern refers to
  bool ownBytes;          // compiled through a byte map
};
static_assert(std::is_standard_layout_v<CompiledRegex> && offsetof(CompiledRegex, visible) == 0,
              "the public part must sit at the start of the object");

CompiledRegex* Impl(Regex* regex) { return reinterpret_cast<CompiledRegex*>(regex); }
const CompiledRegex* Impl(const Regex* regex) { return reinterpret_cast<const CompiledRegex*>(regex); }

constinit std::mutex errorReportLock;
RegexErrorReport errorReport = nullptr;
void* errorReportContext = nullptr;

void ReportError(const char* message) {
  RegexErrorReport report;
  void* context;
  {
    std::lock_guard<std::mutex> hold(errorReportLock);
    report = errorReport;
    context = errorReportContext;
  }
  // Called outside the lock, so that the routine may itself install another routine.
  if (report) report(context, message);
}

void ReportCompileError(int errorCode, PCRE2_SIZE offset) {
  PCRE2_UCHAR reason[256];
  if (pcre2_get_error_message(errorCode, reason, sizeof reason) < 0) {
    std::snprintf(reinterpret_cast<char*>(reason), sizeof reason, "error %d", errorCode);
  }
  char message[320];
  std::snprintf(message, sizeof message, "%s at offset %zu", reinterpret_cast<const char*>(reason),
                static_cast<std::size_t>(offset));
  ReportError(message);
}

void Release(CompiledRegex* impl) {
  pcre2_jit_stack_free(impl->jitStack);
  pcre2_match_context_free(impl->matchContext);
  pcre2_match_data_free(impl->matchData);
  pcre2_code_free(impl->code);
  delete[] impl->tables;
  delete impl;
}

int CountStep(pcre2_callout_block*, void* data) {
  auto* impl = static_cast<CompiledRegex*>(data);
  if (impl->stepsLeft == 0) return PCRE2_ERROR_MATCHLIMIT;
  --impl->stepsLeft;
  return 0;
}

// How a pattern is compiled: the character tables (null: the library's ASCII ones), UTF-8, the
// newline, and whether errors are reported.
struct Flavour {
  const uint8_t* tables = nullptr;
  bool utf8 = false;
  bool nulNewline = false;
  bool quiet = false;
};

pcre2_code* CompilePattern(const char* expression, uint32_t extraOptions, const Flavour& flavour) {
  pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
  if (!compileContext) {
    if (!flavour.quiet) ReportError("not enough memory to compile the expression");
    return nullptr;
  }
  // Rows never hold a line end, but fixing the newline convention keeps "$" and "." independent
  // of how the library was built. Rows in a code page whose LF is another byte than 0x0A are
  // given NUL, which no row holds, so that their 0x0A is a byte like any other.
  pcre2_set_newline(compileContext, flavour.nulNewline ? PCRE2_NEWLINE_NUL : PCRE2_NEWLINE_LF);
  if (flavour.tables) pcre2_set_character_tables(compileContext, flavour.tables);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  // Rows are bytes in whatever code page the file uses: an expression must not switch to UTF or
  // Unicode properties, which would reject or reinterpret bytes above 127. Only rows known to be
  // UTF-8 are matched as characters, and there a damaged sequence must not end the search.
  const uint32_t options =
      flavour.utf8 ? PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF : PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression), PCRE2_ZERO_TERMINATED,
                                   options | extraOptions, &errorCode, &errorOffset, compileContext);
  pcre2_compile_context_free(compileContext);
  if (!code && !flavour.quiet) ReportCompileError(errorCode, errorOffset);
  return code;
}

bool PrepareJit(CompiledRegex* impl) {
  // Hard partial matching too, for a text that is only the start of its row (RegexExecuteFrom).
  if (pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD) != 0) return false;
  impl->jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
  if (!impl->jitStack) return false;
  pcre2_jit_stack_assign(impl->matchContext, nullptr, impl->jitStack);
  return true;
}

// PCRE2's character tables (the layout pcre2_maketables writes: lower case, case flip, ten class
// bitmaps, character types) for the bytes a charset describes.
constexpr size_t kTablesLength = 1088;
constexpr size_t kFlipCase = 256, kClassBits = 512, kTypes = 832;
enum ClassBit {
  kSpaceBits = 0,
  kXdigitBits = 32,
  kDigitBits = 64,
  kUpperBits = 96,
  kLowerBits = 128,
  kWordBits = 160,
  kGraphBits = 192,
  kPrintBits = 224,
  kPunctBits = 256,
  kCntrlBits = 288
};
enum TypeBit : uint8_t {
  kTypeSpace = 0x01,
  kTypeLetter = 0x02,
  kTypeLowerLetter = 0x04,
  kTypeDigit = 0x08,
  kTypeWord = 0x10
};

uint8_t* MakeTables(const RegexCharset& charset, const unsigned char* map) {
  auto* t = new (std::nothrow) uint8_t[kTablesLength]{};
  if (!t) return nullptr;
  if (map) {
    // The tables at the charset's places, then each row byte given those of its place.
    uint8_t* const placed = MakeTables(charset, nullptr);
    if (!placed) {
      delete[] t;
      return nullptr;
    }
    uint8_t byteAt[256];
    for (int b = 0; b < 256; ++b) byteAt[map[b]] = static_cast<uint8_t>(b);
    for (int b = 0; b < 256; ++b) {
      const uint8_t place = map[b];
      t[b] = byteAt[placed[place]];
      t[kFlipCase + b] = byteAt[placed[kFlipCase + place]];
      for (size_t bits = 0; bits <= kCntrlBits; bits += 32)
        if (placed[kClassBits + bits + place / 8] & (1u << (place & 7)))
          t[kClassBits + bits + b / 8] |= static_cast<uint8_t>(1u << (b & 7));
      t[kTypes + b] = placed[kTypes + place];
    }
    delete[] placed;
    return t;
  }
  for (int b = 0; b < 256; ++b) {
    const unsigned c = charset.classes[b];
    const uint8_t other = charset.otherCase[b];
    const bool letter = c & REGEX_CHAR_LETTER, digit = c & REGEX_CHAR_DIGIT, space = c & REGEX_CHAR_SPACE;
    const bool word = letter || digit || b == '_';
    const bool graph = !(c & (REGEX_CHAR_SPACE | REGEX_CHAR_CONTROL)) && (letter || digit || (c & REGEX_CHAR_PUNCT));
    t[b] = (c & REGEX_CHAR_UPPER) ? other : static_cast<uint8_t>(b);
    t[kFlipCase + b] = letter ? other : static_cast<uint8_t>(b);
    auto set = [t, b](size_t bits) { t[kClassBits + bits + b / 8] |= static_cast<uint8_t>(1u << (b & 7)); };
    if (space) set(kSpaceBits);
    if (digit || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F')) set(kXdigitBits);
    if (digit) set(kDigitBits);
    if (c & REGEX_CHAR_UPPER) set(kUpperBits);
    if (c & REGEX_CHAR_LOWER) set(kLowerBits);
    if (word) set(kWordBits);
    if (graph) set(kGraphBits);
    if (graph || b == ' ') set(kPrintBits);
    if (c & REGEX_CHAR_PUNCT) set(kPunctBits);
    if (c & REGEX_CHAR_CONTROL) set(kCntrlBits);
    t[kTypes + b] = static_cast<uint8_t>((space ? kTypeSpace : 0) | (letter ? kTypeLetter : 0) |
                                         ((c & REGEX_CHAR_LOWER) ? kTypeLowerLetter : 0) | (digit ? kTypeDigit : 0) |
                                         (word ? kTypeWord : 0));
  }
  return t;
}

uint16_t CapOffset(PCRE2_SIZE offset) { return static_cast<uint16_t>(std::min<PCRE2_SIZE>(offset, 0xFFFF)); }

bool IsPermutation(const unsigned char* map) {
  bool seen[256] = {};
  for (int b = 0; b < 256; ++b) seen[map[b]] = true;
  return std::all_of(std::begin(seen), std::end(seen), [](bool s) { return s; });
}

Regex* Compile(const char* expression, regexput::Engine engine, const RegexCharset* charset, bool utf8,
               const unsigned char* map = nullptr, unsigned options = 0) {
  using regexput::Engine;
  const bool quiet = options & REGEX_QUIET;
  auto refuse = [quiet](const char* message) {
    if (!quiet) ReportError(message);
  };
  if (!expression) {
    refuse("no expression given");
    return nullptr;
  }
  if (map && (!charset || !IsPermutation(map))) {
    refuse("the byte map is no permutation of a charset's places");
    return nullptr;
  }
  auto* impl = new (std::nothrow) CompiledRegex{};
  if (!impl) {
    refuse("not enough memory to compile the expression");
    return nullptr;
  }
  impl->ownBytes = map != nullptr;
  // Only the whole match is read, so one offset pair is enough; captures are not kept.
  impl->matchData = pcre2_match_data_create(1, nullptr);
  impl->matchContext = pcre2_match_context_create(nullptr);
  if (!impl->matchData || !impl->matchContext) {
    Release(impl);
    refuse("not enough memory to compile the expression");
    return nullptr;
  }
  pcre2_set_match_limit(impl->matchContext, kMatchLimit);
  pcre2_set_depth_limit(impl->matchContext, kDepthLimit);
  pcre2_set_heap_limit(impl->matchContext, kHeapLimitKiB);
  if (charset) {
    impl->tables = MakeTables(*charset, map);
    if (!impl->tables) {
      Release(impl);
      refuse("not enough memory to compile the expression");
      return nullptr;
    }
  }
  const Flavour flavour{impl->tables, utf8, (options & REGEX_NEWLINE_NUL) != 0, quiet};

  if (engine == Engine::Jit) {
    impl->code = CompilePattern(expression, 0, flavour);
    if (!impl->code) {
      Release(impl);
      return nullptr;
    }
    if (PrepareJit(impl)) {
      impl->matchOptions = 0;
      return &impl->visible;
    }
    // The expression is valid but the JIT cannot run it: start over with the interpreter.
    pcre2_code_free(impl->code);
    pcre2_jit_stack_free(impl->jitStack);
    impl->jitStack = nullptr;
    pcre2_jit_stack_assign(impl->matchContext, nullptr, nullptr);
  }
  impl->code = CompilePattern(expression, PCRE2_AUTO_CALLOUT, flavour);
  if (!impl->code) {
    Release(impl);
    return nullptr;
  }
  impl->matchOptions = PCRE2_NO_JIT;
  pcre2_set_callout(impl->matchContext, CountStep, impl);
  return &impl->visible;
}

}  // namespace

namespace regexput {

Regex* CompileWith(const char* expression, Engine engine) { return Compile(expression, engine, nullptr, false); }

Engine EngineOf(const Regex* regex) {
  return Impl(regex)->matchOptions & PCRE2_NO_JIT ? Engine::Interpreter : Engine::Jit;
}

}  // namespace regexput

extern "C" {

Regex* RegexCompile(const char* expression) { return regexput::CompileWith(expression, regexput::Engine::Jit); }

Regex* RegexCompileCharset(const char* expression, const RegexCharset* charset) {
  return Compile(expression, regexput::Engine::Jit, charset, false);
}

Regex* RegexCompileOver(const char* expression, const RegexCharset* charset, const unsigned char* map,
                        unsigned options) {
  return Compile(expression, regexput::Engine::Jit, charset, false, map, options);
}

uint16_t RegexReadsOwnBytes(const Regex* regex) { return regex && Impl(regex)->ownBytes ? 1 : 0; }

Regex* RegexCompileUtf8(const char* expression) { return Compile(expression, regexput::Engine::Jit, nullptr, true); }

uint16_t RegexExecuteFrom(Regex* regex, const char* text, size_t length, size_t start, unsigned options) {
  if (!regex) return REGEX_NO_MATCH;
  regex->matchStart = nullptr;
  regex->matchEnd = nullptr;
  if (!text || start > length) return REGEX_NO_MATCH;

  CompiledRegex* impl = Impl(regex);
  impl->stepsLeft = kInterpreterStepBudget;
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text);
  // A text that goes on: a match that reaches for what follows its end ("$" and \z included) is
  // reported as partial at once, not taken as a match.
  const uint32_t partial = options & REGEX_TEXT_GOES_ON ? PCRE2_PARTIAL_HARD : 0;
  // The JIT's own entry skips the checks the general one repeats for every row.
  const int rc =
      impl->matchOptions & PCRE2_NO_JIT
          ? pcre2_match(impl->code, subject, length, start, impl->matchOptions | partial, impl->matchData,
                        impl->matchContext)
          : pcre2_jit_match(impl->code, subject, length, start, partial, impl->matchData, impl->matchContext);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(impl->matchData);
  if (rc == PCRE2_ERROR_PARTIAL) {
    regex->matchStart = text + ovector[0];
    regex->matchEnd = text + length;
    return REGEX_UNDECIDED;
  }
  // Any other error, the limits above included, means this row does not match. A result of 0 is a
  // match whose captures did not fit the one offset pair kept; the whole match is still there.
  if (rc < 0) return REGEX_NO_MATCH;

  // \K can move the reported start past the end; the public pair never runs backwards.
  regex->matchStart = text + ovector[0];
  regex->matchEnd = text + std::max(ovector[0], ovector[1]);
  return REGEX_MATCH;
}

uint16_t RegexExecuteSpan(Regex* regex, const char* text, size_t length) {
  return RegexExecuteFrom(regex, text, length, 0, 0) == REGEX_MATCH ? 1 : 0;
}

uint16_t RegexExecute(Regex* regex, const char* line, uint16_t* startOffset, uint16_t* endOffset) {
  if (startOffset) *startOffset = 0;
  if (endOffset) *endOffset = 0;
  if (!RegexExecuteSpan(regex, line, line ? std::strlen(line) : 0)) return 0;
  if (startOffset) *startOffset = CapOffset(static_cast<size_t>(regex->matchStart - line));
  if (endOffset) *endOffset = CapOffset(static_cast<size_t>(regex->matchEnd - line));
  return 1;
}

void RegexFree(Regex* regex) {
  if (regex) Release(Impl(regex));
}

void RegexSetErrorReport(RegexErrorReport report, void* context) {
  std::lock_guard<std::mutex> hold(errorReportLock);
  errorReport = report;
  errorReportContext = report ? context : nullptr;
}

}  // extern "C"
