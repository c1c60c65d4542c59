// vidud_helpc OUTPUT SOURCE...: checks help panel sources and joins them into a help library.
// Each fault is reported as "file:line: what"; the library is written only when there is none.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "help_library.h"

namespace {

struct Source {
  std::string name;
  int firstLine;  // where its first line falls in the library
  int lines;
};

int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The source and line that a line of the whole library comes from.
std::string Where(const std::vector<Source>& sources, int line) {
  for (const Source& s : sources)
    if (line >= s.firstLine && line < s.firstLine + s.lines)
      return s.name + ":" + std::to_string(line - s.firstLine + 1);
  return "library:" + std::to_string(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: vidud_helpc OUTPUT SOURCE...\n";
    return 2;
  }
  std::string library = std::string(kHelpLibraryMagic) + "\n";
  std::vector<Source> sources;
  bool faults = false;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot be read\n";
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    if (!body.empty() && body.back() != '\n') body += '\n';
    HelpParseError error;
    if (!HelpParseLibrary(body, false, &error)) {
      std::cerr << argv[i] << ":" << error.line << ": " << error.message << "\n";
      faults = true;
    }
    sources.push_back(Source{argv[i], CountLines(library) + 1, CountLines(body)});
    library += body;
  }
  if (faults) return 1;

  HelpParseError error;
  const std::optional<HelpLibrary> parsed = HelpParseLibrary(library, true, &error);
  if (!parsed) {
    std::cerr << Where(sources, error.line) << ": " << error.message << "\n";
    return 1;
  }
  const std::vector<std::string> dangling = HelpDanglingLinks(*parsed);
  for (const std::string& d : dangling) std::cerr << "link to no panel: " << d << "\n";
  if (!dangling.empty()) return 1;

  const std::filesystem::path out = argv[1];
  const std::filesystem::path temporary = out.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << library;
    if (!file.flush()) {
      std::cerr << temporary.string() << ": cannot be written\n";
      return 1;
    }
  }
  std::filesystem::rename(temporary, out);
  return 0;
}
