// The command line, read before anything else: options in the GNU style and the one operand.
#pragma once

#include <cstdio>

enum class CommandLineAction { Run, Help, Version, Usage };

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  // The first operand (a file, a pattern or a directory), or nullptr; further operands are ignored.
  const char* operand = nullptr;
};

// Exit statuses of a run that ends before any window: options answered, or a wrong command line.
inline constexpr int EXIT_USAGE = 2;

// Reads the options of argv. An unknown option or a missing argument is reported on `err` (as
// "PROGRAM: unrecognized option ..."), and the action is then Usage.
CommandLine ParseCommandLine(int argc, char** argv, FILE* err);
// The full usage for --help, the short one for a wrong command line, the name and version.
void PrintHelp(FILE* out);
void PrintShortUsage(FILE* out);
void PrintVersion(FILE* out);
