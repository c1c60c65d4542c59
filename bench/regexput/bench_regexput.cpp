// What one row costs the search: an ordinary expression on a typical row, and how long a runaway
// expression takes on a full 1,024-byte row before the limits end it as no match.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "regexput.h"
#include "regexput_engine.h"

namespace {

using regexput::Engine;

// An 80-character row of a log file; the expressions below either match near its end or not at all.
const std::string kTypicalRow = "2024-03-17 12:44:09.311 worker-7 INFO  request 81734 served in 12 ms (cache hit)";

void RunExecute(benchmark::State& state, const char* expression, const std::string& row, Engine engine) {
  Regex* regex = regexput::CompileWith(expression, engine);
  if (!regex) {
    state.SkipWithError("expression did not compile");
    return;
  }
  state.SetLabel(regexput::EngineOf(regex) == Engine::Jit ? "jit" : "interpreter");
  std::uint16_t start = 0, end = 0;
  std::uint16_t matched = 0;
  for (auto _ : state) {
    matched = RegexExecute(regex, row.c_str(), &start, &end);
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = matched;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(row.size()));
  RegexFree(regex);
}

// Typical 80-character row: a match near the end, and no match at all.
void BM_TypicalRow(benchmark::State& state, const char* expression, Engine engine) {
  RunExecute(state, expression, kTypicalRow, engine);
}
BENCHMARK_CAPTURE(BM_TypicalRow, match_literal_jit, "cache hit", Engine::Jit);
BENCHMARK_CAPTURE(BM_TypicalRow, nomatch_literal_jit, "cache miss", Engine::Jit);
BENCHMARK_CAPTURE(BM_TypicalRow, match_classes_jit, "served in [0-9]+ ms", Engine::Jit);
BENCHMARK_CAPTURE(BM_TypicalRow, nomatch_classes_jit, "served in [0-9]+ s\\b", Engine::Jit);
BENCHMARK_CAPTURE(BM_TypicalRow, match_nocase_jit, "(?i)CACHE HIT", Engine::Jit);
BENCHMARK_CAPTURE(BM_TypicalRow, nomatch_nocase_jit, "(?i)ERROR|WARN", Engine::Jit);
BENCHMARK_CAPTURE(BM_TypicalRow, match_literal_interpreter, "cache hit", Engine::Interpreter);
BENCHMARK_CAPTURE(BM_TypicalRow, nomatch_literal_interpreter, "cache miss", Engine::Interpreter);
BENCHMARK_CAPTURE(BM_TypicalRow, match_classes_interpreter, "served in [0-9]+ ms", Engine::Interpreter);
BENCHMARK_CAPTURE(BM_TypicalRow, nomatch_classes_interpreter, "served in [0-9]+ s\\b", Engine::Interpreter);

// Rows of up to 1,024 bytes, the longest the search hands over, built to make each expression
// backtrack without end; every one must come back as no match (the "matched" counter shows 0).
void BM_PathologicalRow(benchmark::State& state, const char* expression, std::string row, Engine engine) {
  RunExecute(state, expression, row, engine);
}

#define PATHOLOGICAL(name, expression, row)                                                                       \
  BENCHMARK_CAPTURE(BM_PathologicalRow, name##_jit, expression, row, Engine::Jit)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(BM_PathologicalRow, name##_interpreter, expression, row, Engine::Interpreter)                 \
      ->Unit(benchmark::kMicrosecond)

PATHOLOGICAL(nested_plus, "(a+)+$", std::string(1023, 'a') + "b");
PATHOLOGICAL(overlapping_alternatives, "(a|aa)*c", std::string(1024, 'a'));
PATHOLOGICAL(overlapping_alternatives_no_start_opt, "(*NO_START_OPT)(a|aa)*c", std::string(1024, 'a'));
PATHOLOGICAL(repeated_dotstar, "(.*a){12}$", std::string(1023, 'a') + "b");
PATHOLOGICAL(words_optional_blanks, "(\\w+\\s?)*$", std::string(1023, 'w') + "!");
// The next ones stay under the match limit at each start position and run away only over the
// whole row: the worst cases of the per-position limit.
PATHOLOGICAL(cubic_616, "a*a*a*[^a]", std::string(616, 'a'));
PATHOLOGICAL(cubic_192, "a*a*a*[^a]", std::string(192, 'a'));
PATHOLOGICAL(quadratic_alternatives, "(*NO_START_OPT)(?:a|b)*(?:a|b)*c", std::string(192, 'a'));
PATHOLOGICAL(bounded_repeats_50, "(*NO_START_OPT)(?:a|b){0,50}(?:a|b){0,50}c", std::string(1024, 'a'));
PATHOLOGICAL(bounded_repeats_100, "(*NO_START_OPT)(?:a|b){0,100}(?:a|b){0,100}c", std::string(1024, 'a'));

// The search dialog compiles at every Start; this is what that costs.
void BM_Compile(benchmark::State& state) {
  for (auto _ : state) {
    Regex* regex = RegexCompile("served in [0-9]+ (ms|s)\\b");
    benchmark::DoNotOptimize(regex);
    RegexFree(regex);
  }
}
BENCHMARK(BM_Compile);

}  // namespace

BENCHMARK_MAIN();
