// The help library's reader and the help tables' decoder: what a well-formed text gives, how each
// kind of damage is refused, where a library is found, and the tables in resource form.
#include "help_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pmhelp.h"

namespace {

namespace fs = std::filesystem;

// Flattens inline pieces into one string so a test can compare a whole line at once: text becomes
// T(...), code becomes C(...), and a link becomes L followed by its target panel and then its
// text. For example, a bare [[8]] gives "L8()" and [[8|a named link]] gives "L8(a named link)". A
// kind outside the three cases adds nothing.
std::string Pieces(const std::vector<HelpInline>& pieces) {
  std::string out;
  for (const HelpInline& p : pieces) {
    switch (p.kind) {
      case HelpInline::Kind::Text:
        out += "T(" + p.text + ")";
        break;
      case HelpInline::Kind::Code:
        out += "C(" + p.text + ")";
        break;
      case HelpInline::Kind::Link:
        out += "L" + std::to_string(p.target) + "(" + p.text + ")";
        break;
    }
  }
  return out;
}

// Sample library with the magic line first and at least one use of each construct. Outside .pre,
// ".*" lines are skipped. Indented continuation lines join the paragraph or item above them. A
// blank line ends a paragraph. ".pre" keeps lines verbatim up to ".end", and a table row splits at
// " :: ". Backslashes escape brackets, backquotes, a backslash or a leading dot. The trailing
// space after "First  panel" is meant to be trimmed.
constexpr char kSample[] = R"(VIDUD-HELP 1
.* a comment before any panel
.panel 7 First  panel 
.index Alpha
.index  Beta words
Two lines of
  one paragraph with [[8]] and [[8|a named link]].

- an item with `code [[not a link]]`
  that goes on
- a second item, \[[escaped\]] and \`plain\` and a \\ backslash
.h A heading
.pre
  indented  exactly

.* not a comment here
.end
.table
Left `cell` :: right [[7|self]]
.end
.panel 8 Second
\.panel is text here
)";

// Panel 7 gives six blocks: a paragraph, two list items, a heading, a preformatted block and a
// table row. The title loses its trailing space but keeps its inner double space. The preformatted
// literal keeps its blank line and its ".*" line, and carries no final newline. Every link points
// at 7 or 8, both present, so nothing dangles.
TEST(HelpLibrary, ReadsEveryConstructOfTheFormat) {
  HelpParseError error;
  const std::optional<HelpLibrary> lib = HelpParseLibrary(kSample, true, &error);
  ASSERT_TRUE(lib) << error.line << ": " << error.message;
  ASSERT_EQ(lib->panels.size(), 2u);
  const HelpPanel& p = lib->panels[0];
  EXPECT_EQ(p.id, 7);
  EXPECT_EQ(p.title, "First  panel");
  EXPECT_EQ(p.indexTerms, (std::vector<std::string>{"Alpha", "Beta words"}));
  ASSERT_EQ(p.blocks.size(), 6u);
  EXPECT_EQ(p.blocks[0].kind, HelpBlock::Kind::Paragraph);
  EXPECT_EQ(Pieces(p.blocks[0].text), "T(Two lines of one paragraph with )L8()T( and )L8(a named link)T(.)");
  EXPECT_EQ(p.blocks[1].kind, HelpBlock::Kind::ListItem);
  EXPECT_EQ(Pieces(p.blocks[1].text), "T(an item with )C(code [[not a link]])T( that goes on)");
  EXPECT_EQ(Pieces(p.blocks[2].text), "T(a second item, [[escaped]] and `plain` and a \\ backslash)");
  EXPECT_EQ(p.blocks[3].kind, HelpBlock::Kind::Heading);
  EXPECT_EQ(Pieces(p.blocks[3].text), "T(A heading)");
  EXPECT_EQ(p.blocks[4].kind, HelpBlock::Kind::Preformatted);
  EXPECT_EQ(p.blocks[4].literal, "  indented  exactly\n\n.* not a comment here");
  EXPECT_EQ(p.blocks[5].kind, HelpBlock::Kind::TableRow);
  EXPECT_EQ(Pieces(p.blocks[5].text), "T(Left )C(cell)");
  EXPECT_EQ(Pieces(p.blocks[5].right), "T(right )L7(self)");
  EXPECT_EQ(Pieces(lib->panels[1].blocks.at(0).text), "T(.panel is text here)");
  EXPECT_EQ(lib->Find(8), &lib->panels[1]);
  EXPECT_EQ(lib->Find(9), nullptr);
  EXPECT_TRUE(HelpDanglingLinks(*lib).empty());
}

// With false as the second argument, no magic line is required. CRLF line ends are accepted, and
// the title comes out as "One" with no carriage return. The same text with true is refused.
TEST(HelpLibrary, SourcesWithoutTheFirstLineAndCarriageReturns) {
  const std::optional<HelpLibrary> lib = HelpParseLibrary(".panel 1 One\r\ntext\r\n", false, nullptr);
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->panels[0].title, "One");
  EXPECT_EQ(Pieces(lib->panels[0].blocks[0].text), "T(text)");
  EXPECT_FALSE(HelpParseLibrary(".panel 1 One\n", true, nullptr)) << "a library must start with its magic line";
}

struct Fault {
  std::string text;  // after the magic line
  int line;
  const char* message;
};

class HelpLibraryFault : public ::testing::TestWithParam<Fault> {};

TEST_P(HelpLibraryFault, IsRefusedWithItsLine) {
  const Fault& f = GetParam();
  HelpParseError error;
  EXPECT_FALSE(HelpParseLibrary(std::string("VIDUD-HELP 1\n") + f.text, true, &error));
  EXPECT_EQ(error.line, f.line);
  EXPECT_NE(error.message.find(f.message), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, HelpLibraryFault,
    ::testing::Values(
        Fault{"text\n", 2, "before the first .panel"}, Fault{".panel 0 Zero\n", 2, "1 to 65535"},
        Fault{".panel 65536 Big\n", 2, "1 to 65535"}, Fault{".panel x Title\n", 2, "1 to 65535"},
        Fault{".panel 5\n", 2, "needs a title"}, Fault{".panel 5 A\n.panel 5 B\n", 3, "panel 5 twice"},
        Fault{".panel 5 A\n.bold text\n", 3, "unknown command .bold"}, Fault{".panel 5 A\n.end\n", 3, ".end without"},
        Fault{".panel 5 A\n.pre\nnever closed\n", 3, ".pre without .end"},
        Fault{".panel 5 A\n.table\nno separator\n.end\n", 4, "\" :: \""},
        Fault{".panel 5 A\none\nunclosed `code\n", 3, "closing `"}, Fault{".panel 5 A\n[[12 broken\n", 3, "closing ]]"},
        Fault{".panel 5 A\nsee [[x|text]]\n", 3, "panel number"}, Fault{".panel 5 A\nsee [[6|]]\n", 3, "empty"},
        Fault{".panel 5 A\nends with \\\n", 3, "backslash"}, Fault{".panel 5 A\n\xff\xfe bytes\n", 0, "UTF-8"},
        Fault{".panel 5 A\nover\xc0\xaflong\n", 0, "UTF-8"},
        Fault{std::string(".panel 5 A\ntext\0more", 20), 0, "UTF-8"}));

// Links in both cells of a table row are checked. [[2]] and the self-link [[1]] resolve. Each
// missing target gets one entry, in the order it appears: 3 from the paragraph, then 4 from the
// table.
TEST(HelpLibrary, LinksToMissingPanelsAreListed) {
  const auto lib =
      HelpParseLibrary(".panel 1 A\n[[2]] [[3|x]]\n.table\n[[4]] :: [[1]]\n.end\n.panel 2 B\n", false, nullptr);
  ASSERT_TRUE(lib);
  EXPECT_EQ(HelpDanglingLinks(*lib), (std::vector<std::string>{"panel 1 links to 3", "panel 1 links to 4"}));
}

// Each test gets its own directory, named after the process id and the test name. The directory is
// cleared first so files left over from an earlier run cannot change the results.
class HelpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vidud-help-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the content in binary mode so the bytes land exactly as given. The temporary stream
  // closes at the end of the statement, so the file is complete before its path is returned.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }

  fs::path dir_;
};

TEST_F(HelpFiles, LoadingTellsMissingFromDamaged) {
  HelpLibrary lib;
  EXPECT_EQ(HelpLoadLibraryFile(Write("good.hlp", "VIDUD-HELP 1\n.panel 3 Three\n"), &lib), NO_ERROR);
  EXPECT_NE(lib.Find(3), nullptr);

  // A FIFO has a valid path but is not a regular file. The case list expects it refused without
  // being opened, so no call blocks waiting for a writer.
  const std::string fifo = (dir_ / "fifo.hlp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Root reads anything, so an unreadable file is only refused for other users.
  const std::string unreadable = Write("unreadable.hlp", "VIDUD-HELP 1\n");
  ::chmod(unreadable.c_str(), 0);
  // The file holds the magic line followed by zero bytes up to 9 MiB, and the case list expects it
  // refused as invalid.
  const std::string huge = Write("huge.hlp", "VIDUD-HELP 1\n");
  fs::resize_file(huge, 9 * 1024 * 1024);

  // Paths that cannot be opened as files (missing, a directory, a FIFO) expect
  // HMERR_OPEN_LIB_FILE. Files that open but do not parse (empty, binary, cut inside .pre,
  // oversized) expect HMERR_INVALID_LIB_FILE. The ELF literal is split after \x7f so the hex
  // escape does not swallow the E and F that follow it. The length of 10 keeps its NUL bytes.
  const struct {
    std::string path;
    ULONG rc;
  } cases[] = {
      {(dir_ / "absent.hlp").string(), HMERR_OPEN_LIB_FILE},
      {dir_.string(), HMERR_OPEN_LIB_FILE},
      {fifo, HMERR_OPEN_LIB_FILE},  // never opened, so nothing waits for a writer
      {Write("empty.hlp", ""), HMERR_INVALID_LIB_FILE},
      {Write("binary.hlp", std::string("\x7f"
                                       "ELF\x02\x01\x01\0\0\0",
                                       10)),
       HMERR_INVALID_LIB_FILE},
      {Write("cut.hlp", "VIDUD-HELP 1\n.panel 3 Three\n.pre\nhalf a blo"), HMERR_INVALID_LIB_FILE},
      {huge, HMERR_INVALID_LIB_FILE},
  };
  // Every case starts from a library holding panel 42. That panel must survive the refusal, so a
  // failed load leaves the target library as it was.
  for (const auto& c : cases) {
    HelpLibrary untouched;
    untouched.panels.push_back(HelpPanel{42, "kept", {}, {}});
    const ULONG rc = HelpLoadLibraryFile(c.path, &untouched);
    EXPECT_EQ(rc, c.rc) << c.path;
    EXPECT_NE(untouched.Find(42), nullptr) << "a refused library leaves the old one: " << c.path;
  }
  // Runs only for non-root users, since root can open a file with mode 0. A null library pointer
  // is passed, and the open failure is still expected.
  if (::geteuid() != 0) {
    EXPECT_EQ(HelpLoadLibraryFile(unreadable, nullptr), HMERR_OPEN_LIB_FILE);
  }
}

// Each file written adds a location that ranks higher, so the expected result moves with it. A
// later data directory comes first, then an earlier one, then exeDir/../share/app, then the
// program's own directory. The "app" subdirectory comes from the library name without its
// extension. The share path is expected exactly as "/../" joins it, not normalized.
TEST_F(HelpFiles, LibraryIsFoundBesideTheProgramThenInTheShareDirectories) {
  const std::string exeDir = (dir_ / "prefix/bin").string();
  fs::create_directories(exeDir);
  const std::string data1 = (dir_ / "data1").string(), data2 = (dir_ / "data2").string();
  const std::string dataDirs = "relative/dir:" + data1 + ":" + data2;

  EXPECT_EQ(HelpFindLibrary("app.hlp", exeDir, dataDirs), "");
  const std::string inData2 = Write("data2/app/app.hlp", "x");
  EXPECT_EQ(HelpFindLibrary("app.hlp", exeDir, dataDirs), inData2);
  const std::string inData1 = Write("data1/app/app.hlp", "x");
  EXPECT_EQ(HelpFindLibrary("app.hlp", exeDir, dataDirs), inData1);
  Write("prefix/share/app/app.hlp", "x");
  EXPECT_EQ(HelpFindLibrary("app.hlp", exeDir, dataDirs), exeDir + "/../share/app/app.hlp");
  const std::string beside = Write("prefix/bin/app.hlp", "x");
  EXPECT_EQ(HelpFindLibrary("app.hlp", exeDir, dataDirs), beside);

  EXPECT_EQ(HelpFindLibrary(inData2, exeDir, dataDirs), inData2) << "a name with a slash is taken as it is";
  EXPECT_EQ(HelpFindLibrary(data2 + "/none.hlp", exeDir, dataDirs), "");
  EXPECT_EQ(HelpFindLibrary("", exeDir, dataDirs), "");
  // A directory of the right name is no library.
  fs::create_directories(dir_ / "data3/other/other.hlp");
  // Only a regular file counts: a directory named other.hlp in the right place is not returned.
  EXPECT_EQ(HelpFindLibrary("other.hlp", exeDir, (dir_ / "data3").string()), "");
}

// Each help-table entry is four words: window id, subtable id, the 0xFFFF resource marker, and
// extended-help panel. A window id of 0 ends the table, so the nine words here make two entries. A
// subtable starts with its entry width, followed by entries of that many words, the first two
// being item and panel; a 0 item ends it. A table holding only the terminator decodes to an empty
// list, not a failure.
TEST(HelpTables, DecodeTheResourceForm) {
  const USHORT table[] = {1, 1, 0xFFFF, 30002, 7000, 7000, 0xFFFF, 7001, 0};
  const auto entries = HelpDecodeTable(table, std::size(table));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].idAppWindow, 7000);
  EXPECT_EQ((*entries)[1].idSubTable, 7000);
  EXPECT_EQ((*entries)[1].idExtPanel, 7001);

  const USHORT sub[] = {2, 9000, 9001, 30001, 0, 0};
  const auto items = HelpDecodeSubTable(sub, std::size(sub));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].idItem, 9000);
  EXPECT_EQ((*items)[0].idPanel, 9001);
  EXPECT_EQ((*items)[1].idPanel, 0);

  const USHORT wide[] = {3, 5, 6, 99, 7, 8, 99, 0};  // a third word per entry is skipped
  const auto wideItems = HelpDecodeSubTable(wide, std::size(wide));
  ASSERT_TRUE(wideItems);
  ASSERT_EQ(wideItems->size(), 2u);
  EXPECT_EQ((*wideItems)[1].idItem, 7);
  EXPECT_EQ((*wideItems)[1].idPanel, 8);

  const USHORT empty[] = {0};
  EXPECT_TRUE(HelpDecodeTable(empty, 1) && HelpDecodeTable(empty, 1)->empty());
}

// Each array breaks one rule. unended has no terminating 0, notResource has 0x0000 where 0xFFFF
// belongs, and cut stops inside an entry. The null pointer and zero-length cases are also refused.
// For subtables, subUnended lacks a terminator, subNarrow declares a width of 1 (too narrow to
// hold both item and panel), and subCut stops inside a three-word entry.
TEST(HelpTables, RefuseDamagedData) {
  const USHORT unended[] = {1, 1, 0xFFFF, 30002};
  const USHORT notResource[] = {1, 1, 0x0000, 30002, 0};
  const USHORT cut[] = {1, 1, 0xFFFF};
  EXPECT_FALSE(HelpDecodeTable(unended, std::size(unended)));
  EXPECT_FALSE(HelpDecodeTable(notResource, std::size(notResource)));
  EXPECT_FALSE(HelpDecodeTable(cut, std::size(cut)));
  EXPECT_FALSE(HelpDecodeTable(nullptr, 3));
  EXPECT_FALSE(HelpDecodeTable(unended, 0));

  const USHORT subUnended[] = {2, 5, 6};
  const USHORT subNarrow[] = {1, 5, 0};
  const USHORT subCut[] = {3, 5, 6};
  EXPECT_FALSE(HelpDecodeSubTable(subUnended, std::size(subUnended)));
  EXPECT_FALSE(HelpDecodeSubTable(subNarrow, std::size(subNarrow)));
  EXPECT_FALSE(HelpDecodeSubTable(subCut, std::size(subCut)));
  EXPECT_FALSE(HelpDecodeSubTable(nullptr, 2));
}

}  // namespace
