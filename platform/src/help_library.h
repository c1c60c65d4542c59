// The help library: panels in the help manager's text format (help/README.md describes it), read
// into memory, and the help tables of the program's resources decoded. Plain C++, no Qt, so that
// the tool that builds the library checks it with the same reader. Internal to the platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pmbase.h"

// The first line of every library: the format and its version.
inline constexpr std::string_view kHelpLibraryMagic = "VIDUD-HELP 1";

// Text with inline markup, split into its pieces.
struct HelpInline {
  enum class Kind { Text, Code, Link };
  Kind kind = Kind::Text;
  std::string text;   // what is shown; for a link without text of its own, empty (the target's title)
  USHORT target = 0;  // links only
};

struct HelpBlock {
  enum class Kind { Heading, Paragraph, ListItem, Preformatted, TableRow };
  Kind kind = Kind::Paragraph;
  std::vector<HelpInline> text;   // the heading, paragraph, item, or a table row's left cell
  std::vector<HelpInline> right;  // a table row's right cell
  std::string literal;            // preformatted lines, joined with "\n"
};

struct HelpPanel {
  USHORT id = 0;
  std::string title;
  std::vector<std::string> indexTerms;  // besides the title
  std::vector<HelpBlock> blocks;
};

struct HelpLibrary {
  std::vector<HelpPanel> panels;  // in library order: the contents
  const HelpPanel* Find(USHORT id) const;
};

struct HelpParseError {
  int line = 0;  // from 1
  std::string message;
};

// Reads a library's text (the magic line first when `requireMagic`; a source file has none).
// Every fault is reported: a damaged library is refused as a whole, never half read.
std::optional<HelpLibrary> HelpParseLibrary(std::string_view text, bool requireMagic, HelpParseError* error);

// Splits inline markup: [[ID]] and [[ID|text]] link to panel ID, `text` is literal text in a fixed
// font, and a backslash makes the next character plain. nullopt, with the reason, for bad markup.
std::optional<std::vector<HelpInline>> HelpParseInline(std::string_view text, std::string* error);

// Every link target of the library that names no panel, as "panel P links to T".
std::vector<std::string> HelpDanglingLinks(const HelpLibrary& library);

// Reads and parses a library file. NO_ERROR, or the HMERR_* code of why it could not be used.
ULONG HelpLoadLibraryFile(const std::string& path, HelpLibrary* library);

// Where a library name leads: a name with a "/" as it is; otherwise the first existing file of
// `exeDir`/NAME, `exeDir`/../share/STEM/NAME and each of `dataDirs` (a colon-separated list, empty
// for the default) /STEM/NAME. Empty when none exists.
std::string HelpFindLibrary(const std::string& name, const std::string& exeDir, const std::string& dataDirs);

// The help tables in resource form (pmhelp.h). nullopt for data that is not a well-formed table.
struct HelpTableEntry {
  USHORT idAppWindow = 0;
  USHORT idSubTable = 0;
  USHORT idExtPanel = 0;
};
struct HelpSubTableItem {
  USHORT idItem = 0;
  USHORT idPanel = 0;
};
std::optional<std::vector<HelpTableEntry>> HelpDecodeTable(const USHORT* words, ULONG count);
std::optional<std::vector<HelpSubTableItem>> HelpDecodeSubTable(const USHORT* words, ULONG count);
