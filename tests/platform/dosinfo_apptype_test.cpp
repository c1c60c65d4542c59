// DosQueryAppType on small program headers the test writes, on real programs and libraries of the
// system, and on files that are no programs or cannot be read.
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pmdosinfo.h"

namespace {

// Little-endian bytes written at any offset of a growing buffer.
struct Bytes {
  // Every write past the end grows the buffer and fills the gap with zero bytes, so any header
  // field a builder never sets reads as zero.
  std::string data;
  // Stores the low `width` bytes of value, least significant first: Put(4, 0x8664, 2) writes 0x64
  // at 4 and 0x86 at 5.
  void Put(size_t at, std::uint64_t value, size_t width) {
    if (data.size() < at + width) data.resize(at + width, '\0');
    for (size_t i = 0; i < width; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  // Writes no terminating zero. A string that needs one carries it itself, as the string table
  // does, or relies on zero padding written later.
  void PutText(size_t at, const std::string& text) {
    if (data.size() < at + text.size()) data.resize(at + text.size(), '\0');
    data.replace(at, text.size(), text);
  }
};

// Each field defaults, so a case names only what it changes. pieFlag adds a DT_FLAGS_1 entry,
// soname a DT_SONAME entry, and strtabOutsideLoad moves the DT_STRTAB address out of every
// segment.
struct ElfSpec {
  std::uint16_t type = 3;  // ET_DYN
  bool interpreter = true;
  bool pieFlag = false;
  bool soname = false;
  std::vector<std::string> needed = {};
  bool dynamic = true;
  bool strtabOutsideLoad = false;
  size_t cutTo = 0;  // truncate the file to this many bytes (0: keep)
};

// A 64-bit little-endian ELF file with a loadable segment (at an address that differs from its file
// offset), an optional interpreter and a dynamic section naming its needed libraries.
std::string MakeElf(const ElfSpec& elf) {
  // Segment addresses are the file offset plus kBase. A reader must turn the DT_STRTAB address
  // back into an offset through the load segment and cannot use it directly.
  constexpr std::uint64_t kBase = 0x400000;
  Bytes b;
  // e_ident: class 2 (64-bit), data 1 (little-endian), version 1.
  b.PutText(0, std::string("\x7F"
                           "ELF\x02\x01\x01",
                           7));
  b.Put(16, elf.type, 2);
  // Machine 62 (x86-64), version 1, program headers at 64, a 64-byte header, and 56-byte program
  // header entries.
  b.Put(18, 62, 2);
  b.Put(20, 1, 4);
  b.Put(32, 64, 8);  // program headers right after this header
  b.Put(52, 64, 2);
  b.Put(54, 56, 2);
  // One PT_LOAD always, plus one each for dynamic and interpreter: the defaults give 3, and the
  // static case gives 1.
  const size_t phnum = 1 + (elf.dynamic ? 1 : 0) + (elf.interpreter ? 1 : 0);
  b.Put(56, phnum, 2);

  // Layout after the table: interpreter path, string table, then the dynamic array. With defaults
  // and needed {"libc.so.6"}: at = 64+168 = 232, the path takes 28 so strtabAt = 260, and the
  // table's 27 bytes end at 287.
  size_t at = 64 + 56 * phnum;
  const std::string interp = "/lib64/ld-linux-x86-64.so.2";
  const size_t interpAt = at;
  if (elf.interpreter) at += interp.size() + 1;
  const size_t strtabAt = at;
  // Index 0 holds the empty string, so each name's offset is at least 1. The SONAME string is
  // always stored, even when no entry points at it.
  std::string strtab(1, '\0');
  std::vector<size_t> neededOffsets;
  for (const std::string& name : elf.needed) {
    neededOffsets.push_back(strtab.size());
    strtab += name + '\0';
  }
  const size_t sonameOffset = strtab.size();
  strtab += std::string("libfixture.so.1") + '\0';
  at += strtab.size();
  // Rounds up to 8, as the dynamic entries need: 287 becomes 288.
  at = (at + 7) & ~size_t{7};
  const size_t dynamicAt = at;

  // Tags used: 1 DT_NEEDED, 5 DT_STRTAB, 10 DT_STRSZ, 14 DT_SONAME, 0 DT_NULL, which must come
  // last.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
  for (size_t offset : neededOffsets) entries.push_back({1, offset});
  // With strtabOutsideLoad the address starts at 0x900000, beyond the load segment, which spans
  // kBase to kBase+end. The names then cannot be found.
  entries.push_back({5, (elf.strtabOutsideLoad ? 0x900000 : kBase) + strtabAt});
  entries.push_back({10, strtab.size()});
  if (elf.soname) entries.push_back({14, sonameOffset});
  if (elf.pieFlag) entries.push_back({0x6ffffffb, 0x08000000});
  entries.push_back({0, 0});
  // Each entry is 16 bytes. The example above has four entries, so end = 288 + 64 = 352.
  const size_t end = dynamicAt + 16 * entries.size();

  size_t ph = 64;
  // Sets type, offset, a vaddr of kBase+offset, and filesz = memsz; flags and alignment stay zero.
  // ph moves on by 56, so the call order is the table order.
  auto header = [&](std::uint32_t type, size_t offset, size_t size) {
    b.Put(ph, type, 4);
    b.Put(ph + 8, offset, 8);
    b.Put(ph + 16, kBase + offset, 8);
    b.Put(ph + 32, size, 8);
    b.Put(ph + 40, size, 8);
    ph += 56;
  };
  // The load segment covers the whole file from offset 0, so the interpreter, strings and dynamic
  // array all lie inside it.
  header(1, 0, end);
  if (elf.interpreter) header(3, interpAt, interp.size() + 1);
  if (elf.dynamic) header(2, dynamicAt, end - dynamicAt);

  if (elf.interpreter) b.PutText(interpAt, interp);
  b.PutText(strtabAt, strtab);
  for (size_t i = 0; i < entries.size(); ++i) {
    b.Put(dynamicAt + 16 * i, entries[i].first, 8);
    b.Put(dynamicAt + 16 * i + 8, entries[i].second, 8);
  }
  b.data.resize(end, '\0');
  // cutTo truncates after the layout is built. In the "cut off" case, 100 bytes ends before the
  // table's end at 232.
  if (elf.cutTo != 0) b.data.resize(elf.cutTo);
  return b.data;
}

constexpr size_t kNewHeaderAt = 0x80;

// An MZ header whose 0x3C field points at 0x80, where `newHeader` is put (nothing for a DOS program).
std::string MakeMz(const std::string& newHeader) {
  Bytes b;
  b.PutText(0, "MZ");
  b.Put(0x18, 0x40, 2);
  // A zero here marks a plain DOS program; otherwise 0x3C points at the new header at 0x80.
  b.Put(0x3C, newHeader.empty() ? 0 : kNewHeaderAt, 4);
  b.PutText(0x40, "\xB4\x4C\xCD\x21");  // the stub ends itself
  if (!newHeader.empty()) b.PutText(kNewHeaderAt, newHeader);
  return b.data;
}

// SizeOfOptionalHeader at 20, Characteristics at 22 (0x2000 marks a library), PE32+ magic 0x20B,
// and the subsystem 68 bytes into the optional header. With optionalSize 40 the file ends before
// the subsystem, at 24+68.
std::string PeHeader(std::uint16_t subsystem, std::uint16_t characteristics, size_t optionalSize = 240) {
  Bytes b;
  b.PutText(0, std::string("PE\0\0", 4));
  b.Put(4, 0x8664, 2);
  b.Put(20, optionalSize, 2);
  b.Put(22, characteristics, 2);
  b.Put(24, 0x20B, 2);
  b.Put(24 + 68, subsystem, 2);
  b.data.resize(24 + optionalSize, '\0');
  return b.data;
}

// Padding to 0x40 keeps the 2-byte flag word at 0x0C inside the file, so only the flags decide
// each case.
std::string NeHeader(std::uint16_t flags) {
  Bytes b;
  b.PutText(0, "NE");
  b.Put(0x0C, flags, 2);
  b.data.resize(0x40, '\0');
  return b.data;
}

// The 4-byte flags sit at 0x10, and padding to 0xC4 gives a full-size header.
std::string LxHeader(std::uint32_t flags) {
  Bytes b;
  b.PutText(0, "LX");
  b.Put(0x10, flags, 4);
  b.data.resize(0xC4, '\0');
  return b.data;
}

// The callback returns 0, so iteration goes on and the last name containing "/libc.so" wins. The
// result is empty if none matched, which the caller asserts against.
std::string LibcPath() {
  std::string path;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        std::string name = info->dlpi_name;
        if (name.find("/libc.so") != std::string::npos) *static_cast<std::string*>(out) = name;
        return 0;
      },
      &path);
  return path;
}

class AppTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the Xs in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/vidud-apptype-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // Owner rights go back on "closed" first, because remove_all cannot list a directory of mode 0.
  // Errors are ignored, since most tests never create it.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(dir_ / "closed", std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Write(const std::string& name, const std::string& content) {
    std::string path = (dir_ / name).string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path dir_;
};

struct Answer {
  APIRET rc;
  ULONG flags;
  bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << "rc " << a.rc << " flags 0x" << std::hex << a.flags << std::dec;
}

Answer Query(const std::string& path) {
  // 0xDEAD catches a call that leaves the flags untouched: every expected answer sets them, and
  // failures set them to 0.
  ULONG flags = 0xDEAD;
  APIRET rc = DosQueryAppType(path.c_str(), &flags);
  return {rc, flags};
}

}  // namespace

TEST_F(AppTypeTest, ProgramHeadersGiveTheirKind) {
  struct Case {
    const char* name;
    std::string content;
    Answer expected;
  };
  const Case cases[] = {
      {"PIE that links no toolkit",
       MakeElf({.pieFlag = true, .needed = {"libc.so.6"}}),
       {NO_ERROR, FAPPTYP_WINDOWCOMPAT}},
      {"PIE that links X11",
       MakeElf({.pieFlag = true, .needed = {"libm.so.6", "libX11.so.6"}}),
       {NO_ERROR, FAPPTYP_WINDOWAPI}},
      {"older PIE: interpreter, no SONAME, links GTK",
       MakeElf({.needed = {"libgtk-3.so.0"}}),
       {NO_ERROR, FAPPTYP_WINDOWAPI}},
      {"fixed-address executable linking Qt Widgets",
       MakeElf({.type = 2, .needed = {"libQt6Widgets.so.6"}}),
       {NO_ERROR, FAPPTYP_WINDOWAPI}},
      {"Qt Core alone makes no windows",
       MakeElf({.type = 2, .needed = {"libQt6Core.so.6"}}),
       {NO_ERROR, FAPPTYP_WINDOWCOMPAT}},
      {"static executable",
       MakeElf({.type = 2, .interpreter = false, .dynamic = false}),
       {NO_ERROR, FAPPTYP_WINDOWCOMPAT}},
      {"library that links a toolkit is still a library",
       MakeElf({.interpreter = false, .soname = true, .needed = {"libQt6Gui.so.6"}}),
       {NO_ERROR, FAPPTYP_DLL}},
      {"library with an interpreter, as the C library has", MakeElf({.soname = true}), {NO_ERROR, FAPPTYP_DLL}},
      {"object file", MakeElf({.type = 1, .interpreter = false, .dynamic = false}), {ERROR_INVALID_EXE_SIGNATURE, 0}},
      {"program headers cut off", MakeElf({.needed = {"libc.so.6"}, .cutTo = 100}), {ERROR_BAD_EXE_FORMAT, 0}},
      {"string table outside every segment",
       MakeElf({.pieFlag = true, .needed = {"libX11.so.6"}, .strtabOutsideLoad = true}),
       {ERROR_BAD_EXE_FORMAT, 0}},
      {"ELF magic alone",
       std::string("\x7F"
                   "ELF",
                   4),
       {ERROR_BAD_EXE_FORMAT, 0}},
      {"script", "#!/bin/sh\necho hello\n", {NO_ERROR, FAPPTYP_WINDOWCOMPAT}},
      {"DOS program", MakeMz(""), {NO_ERROR, FAPPTYP_DOS}},
      {"DOS header cut short", "MZ\x90\x00", {ERROR_BAD_EXE_FORMAT, 0}},
      {"PE with graphical subsystem", MakeMz(PeHeader(2, 0x0022)), {NO_ERROR, FAPPTYP_BOUND | FAPPTYP_WINDOWAPI}},
      {"PE console library",
       MakeMz(PeHeader(3, 0x2022)),
       {NO_ERROR, FAPPTYP_BOUND | FAPPTYP_WINDOWCOMPAT | FAPPTYP_DLL}},
      {"PE without room for its subsystem", MakeMz(PeHeader(2, 0, 40)), {ERROR_BAD_EXE_FORMAT, 0}},
      {"NE window program", MakeMz(NeHeader(0x0300)), {NO_ERROR, FAPPTYP_BOUND | FAPPTYP_WINDOWAPI}},
      {"NE library", MakeMz(NeHeader(0x8200)), {NO_ERROR, FAPPTYP_BOUND | FAPPTYP_WINDOWCOMPAT | FAPPTYP_DLL}},
      {"NE with errors in its image", MakeMz(NeHeader(0x2300)), {ERROR_EXE_MARKED_INVALID, 0}},
      {"LX full-screen library",
       MakeMz(LxHeader(0x8100)),
       {NO_ERROR, FAPPTYP_BOUND | FAPPTYP_NOTWINDOWCOMPAT | FAPPTYP_DLL}},
      {"LX marked not loadable", MakeMz(LxHeader(0x2300)), {ERROR_EXE_MARKED_INVALID, 0}},
      {"text", "Hello, world\n", {ERROR_INVALID_EXE_SIGNATURE, 0}},
      {"empty", "", {ERROR_INVALID_EXE_SIGNATURE, 0}},
  };
  int i = 0;
  // Each case gets its own file, f0, f1 and so on, and the trace names the case when an
  // expectation fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Query(Write("f" + std::to_string(i++), c.content)), c.expected);
  }
}

TEST_F(AppTypeTest, RealProgramsAndLibrariesOfTheSystem) {
  // The copy puts a real system program into the temp directory. libc is found among the objects
  // loaded into this very test.
  std::filesystem::copy_file("/bin/true", dir_ / "true");
  EXPECT_EQ(Query((dir_ / "true").string()), (Answer{NO_ERROR, FAPPTYP_WINDOWCOMPAT}));
  const std::string libc = LibcPath();
  ASSERT_FALSE(libc.empty());
  EXPECT_EQ(Query(libc), (Answer{NO_ERROR, FAPPTYP_DLL})) << libc;
}

TEST_F(AppTypeTest, WhatIsNotThereOrNotAFileIsNotAProgram) {
  Write("plain", "text");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  // A FIFO without a writer would block a reader for ever: it must not be opened.
  EXPECT_EQ(Query((dir_ / "fifo").string()), (Answer{ERROR_INVALID_EXE_SIGNATURE, 0}));
  // A directory and a character device are not regular files, so both are rejected before anything
  // is read from them.
  EXPECT_EQ(Query(dir_.string()), (Answer{ERROR_INVALID_EXE_SIGNATURE, 0}));
  EXPECT_EQ(Query("/dev/zero"), (Answer{ERROR_INVALID_EXE_SIGNATURE, 0}));
  EXPECT_EQ(Query((dir_ / "missing").string()), (Answer{ERROR_FILE_NOT_FOUND, 0}));
  // A path that continues below a regular file reports a missing path, not a missing file.
  EXPECT_EQ(Query((dir_ / "plain" / "below").string()), (Answer{ERROR_PATH_NOT_FOUND, 0}));
  EXPECT_EQ(DosQueryAppType(nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Query(std::string(300, 'a')), (Answer{ERROR_FILENAME_EXCED_RANGE, 0}));
}

// Root reads everything, so the query runs in a child that gives up root first where needed.
TEST_F(AppTypeTest, AFileThisUserMayNotReadCannotBeAccessed) {
  std::string program = Write("locked", MakeElf({.pieFlag = true}));
  ASSERT_EQ(chmod(program.c_str(), 0), 0);
  std::filesystem::create_directory(dir_ / "closed");
  std::string hidden = Write("closed/inside", "#!/bin/sh\n");
  ASSERT_EQ(chmod(hidden.c_str(), 0), 0);
  // "closed" stays at mode 0, so "inside" cannot be reached at all. dir_ is opened to 0755 so the
  // child can reach "locked", whose own mode is 0.
  ASSERT_EQ(chmod((dir_ / "closed").c_str(), 0), 0);
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);

  for (const std::string& path : {program, hidden}) {
    SCOPED_TRACE(path);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed first, because after setuid the process could no longer change it.
      // Exit code 254 marks a failure to drop root.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(254);
      ULONG flags = 0;
      // An exit status carries only 8 bits, so the code is masked to its low byte before it is
      // passed back.
      _exit(static_cast<int>(DosQueryAppType(path.c_str(), &flags) & 0xFF));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // This rules out a child that died from a signal, whose status would hold no exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(static_cast<APIRET>(WEXITSTATUS(status)), ERROR_SHARING_VIOLATION);
  }
}
