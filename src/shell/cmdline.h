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

// Whether the run shows standard input (`stdinFd`) rather than a file: when the operand is "-" (also
// after "--", as every GNU tool reads it; "./-" names a file of that name), or when there is no
// operand and standard input is a pipe, a socket or a file. A terminal is not read without "-", nor
// is the empty input (/dev/null) that a desktop starts programs with.
bool ShowsStandardInput(const CommandLine& line, int stdinFd);
// Takes standard input over for the store: a descriptor of its own, closed on exec, and /dev/null
// in its place, so that the pipe is closed (and its writer told) when the viewer lets go of it. -1
// when it cannot.
int TakeStandardInput();

// Reads the options of argv. An unknown option or a missing argument is reported on `err` (as
// "PROGRAM: unrecognized option ..."), and the action is then Usage.
CommandLine ParseCommandLine(int argc, char** argv, FILE* err);
// The full usage for --help, the short one for a wrong command line, the name and version.
void PrintHelp(FILE* out);
void PrintShortUsage(FILE* out);
void PrintVersion(FILE* out);
