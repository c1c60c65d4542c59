// The options, read before anything else: what each command line asks for and what it complains of.
#include <gtest/gtest.h>

#include "shell/cmdline.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Parsed {
  CommandLineAction action;
  std::string operand;  // "(none)" when there is none
  std::string complaint;
};

Parsed Parse(std::vector<std::string> words) {
  std::vector<char*> argv;
  words.insert(words.begin(), "vidud");
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  char* text = nullptr;
  size_t length = 0;
  FILE* err = open_memstream(&text, &length);
  const CommandLine line = ParseCommandLine(static_cast<int>(words.size()), argv.data(), err);
  std::fclose(err);
  Parsed parsed{line.action, line.operand ? line.operand : "(none)", std::string(text, length)};
  std::free(text);
  return parsed;
}

TEST(CommandLine, OptionsOperandsAndComplaints) {
  using A = CommandLineAction;
  struct Case {
    std::vector<std::string> words;
    A action;
    std::string operand;
    std::string complaint;
  } cases[] = {
      {{}, A::Run, "(none)", ""},
      {{"file.txt"}, A::Run, "file.txt", ""},
      {{"a", "b"}, A::Run, "a", ""},  // further operands are ignored
      {{"--help"}, A::Help, "(none)", ""},
      {{"-h"}, A::Help, "(none)", ""},
      {{"--version"}, A::Version, "(none)", ""},
      {{"-V"}, A::Version, "(none)", ""},
      {{"--vers"}, A::Version, "(none)", ""},  // an unambiguous abbreviation, as getopt_long allows
      {{"file.txt", "--help"}, A::Help, "(none)", ""},  // options may follow the operand
      {{"--version", "--help"}, A::Version, "(none)", ""},  // the first that ends the run decides
      {{"--"}, A::Run, "(none)", ""},
      {{"--", "--help"}, A::Run, "--help", ""},
      {{"--", "-x"}, A::Run, "-x", ""},
      {{"--", "--"}, A::Run, "--", ""},
      {{"-"}, A::Run, "-", ""},
      {{"--frobnicate"}, A::Usage, "(none)", "vidud: unrecognized option '--frobnicate'\n"},
      {{"-x", "file"}, A::Usage, "(none)", "vidud: invalid option -- 'x'\n"},
      {{"-hx"}, A::Help, "(none)", ""},
      {{"-xh"}, A::Usage, "(none)", "vidud: invalid option -- 'x'\n"},
      {{"--frob", "--help"}, A::Usage, "(none)", "vidud: unrecognized option '--frob'\n"},
      {{"--help=yes"}, A::Usage, "(none)", "vidud: unrecognized option '--help=yes'\n"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& w : c.words) joined += " " + w;
    SCOPED_TRACE("vidud" + joined);
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.action, c.action);
    EXPECT_EQ(p.operand, c.operand);
    EXPECT_EQ(p.complaint, c.complaint);
  }
}

}  // namespace
