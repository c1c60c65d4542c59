// Expressions and lines from arbitrary bytes: the input is an expression, a NUL, then lines
// separated by NULs. Compiling refuses or accepts; executing must end (the module bounds
// backtracking) and report a match inside the line it was given, with offsets to match.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "regexput.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_regexput: %s\n", what);
    std::abort();
  }
}

void CountReport(void* context, const char* message) {
  Require(message != nullptr && message[0] != '\0', "empty error text");
  ++*static_cast<int*>(context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  // A copy with a NUL after it, so each piece is a NUL-terminated string inside the buffer.
  std::string text(reinterpret_cast<const char*>(input), size);
  const char* expression = text.c_str();
  const size_t expressionLength = std::strlen(expression);

  int reports = 0;
  RegexSetErrorReport(CountReport, &reports);
  Regex* regex = RegexCompile(expression);
  RegexSetErrorReport(nullptr, nullptr);
  Require((regex == nullptr) == (reports == 1) && reports <= 1, "an invalid expression is reported once, only then");
  if (regex == nullptr) return 0;

  size_t at = expressionLength + 1;
  do {
    // With no line after the expression the empty line is tried.
    const char* line = at < text.size() ? text.c_str() + at : "";
    const size_t lineLength = std::strlen(line);
    uint16_t start = 0xAAAA, end = 0xAAAA;
    if (RegexExecute(regex, line, &start, &end) != 0) {
      Require(regex->matchStart >= line && regex->matchStart <= regex->matchEnd && regex->matchEnd <= line + lineLength,
              "match outside the line");
      Require(start == std::min<size_t>(regex->matchStart - line, 0xFFFF) &&
                  end == std::min<size_t>(regex->matchEnd - line, 0xFFFF),
              "offsets differ from the match");
    } else {
      Require(regex->matchStart == nullptr && regex->matchEnd == nullptr && start == 0 && end == 0,
              "no match leaves a match behind");
    }
    at += lineLength + 1;
  } while (at < text.size());
  RegexFree(regex);
  return 0;
}
