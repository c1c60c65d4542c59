#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "regexput.h"
#include "regexput_engine.h"

namespace {

using regexput::Engine;

// The search compiles on the main thread and executes on its own thread. Objects compiled here
// are each handed to one thread, and all threads run at once: any match state shared between
// objects would mix up their results (and ThreadSanitizer, which reruns this test, would say so).
TEST(RegexThreadsTest, ObjectsExecuteOnTheirOwnThreadsAtOnce) {
  struct Job {
    Regex* regex;
    std::string needle;
    int mismatches = 0;
  };
  std::vector<Job> jobs;
  for (Engine engine : {Engine::Jit, Engine::Interpreter}) {
    for (const char* needle : {"alpha", "beta", "gamma"}) {
      Regex* regex = regexput::CompileWith((std::string(needle) + "[0-9]+").c_str(), engine);
      ASSERT_NE(regex, nullptr);
      jobs.push_back(Job{regex, needle});
    }
  }

  std::vector<std::thread> threads;
  for (Job& job : jobs) {
    threads.emplace_back([&job] {
      for (int i = 0; i < 20000; ++i) {
        // Each row holds another job's word first, then this job's word at a column that varies.
        std::string filler(static_cast<size_t>(i % 50), ' ');
        std::string row = "alphabetagamma " + filler + job.needle + std::to_string(i);
        uint16_t start = 0, end = 0;
        if (!RegexExecute(job.regex, row.c_str(), &start, &end) || start != 15 + filler.size() || end != row.size() ||
            job.regex->matchStart != row.c_str() + start) {
          ++job.mismatches;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (Job& job : jobs) {
    EXPECT_EQ(job.mismatches, 0) << job.needle;
    RegexFree(job.regex);
  }
}

}  // namespace
