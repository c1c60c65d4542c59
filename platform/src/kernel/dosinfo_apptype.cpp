// DosQueryAppType on POSIX: the kind of program a file is, from its header alone. Nothing is run or
// loaded; only regular files are opened, so a FIFO or a device never blocks or changes state.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dosinfo.h"

namespace {

// Reads parts of an open file by offset; every read is checked against the file's size, so a
// header whose offsets point past the end is noticed instead of read as zeros.
class FileBytes {
 public:
  FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const { return size_; }
  bool Read(std::uint64_t offset, std::uint64_t length, void* out) const {
    if (offset > size_ || length > size_ - offset) return false;
    auto* p = static_cast<unsigned char*>(out);
    while (length > 0) {
      ssize_t n = pread(fd_, p, length, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      offset += static_cast<std::uint64_t>(n);
      length -= static_cast<std::uint64_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

// Little- or big-endian fields of a header held in memory.
struct Fields {
  const unsigned char* base;
  bool bigEndian;
  std::uint64_t Get(size_t offset, size_t width) const {
    std::uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      size_t at = bigEndian ? offset + i : offset + width - 1 - i;
      value = (value << 8) | base[at];
    }
    return value;
  }
};

struct AppType {
  APIRET rc;
  ULONG flags;
};

constexpr AppType NotAProgram{ERROR_INVALID_EXE_SIGNATURE, 0};
constexpr AppType Damaged{ERROR_BAD_EXE_FORMAT, 0};

// A program that links one of these makes windows of its own.
bool IsWindowingLibrary(std::string_view name) {
  static constexpr std::string_view kPrefixes[] = {
      "libQtGui.", "libQt5Gui.", "libQt6Gui.", "libQt5Widgets.",     "libQt6Widgets.", "libgtk-",
      "libgdk-",   "libX11.",    "libxcb.",    "libwayland-client.", "libSDL2",        "libSDL3"};
  for (std::string_view prefix : kPrefixes)
    if (name.substr(0, prefix.size()) == prefix) return true;
  return false;
}

// ELF -------------------------------------------------------------------------------------------

constexpr std::uint64_t PT_LOAD = 1, PT_DYNAMIC = 2, PT_INTERP = 3;
constexpr std::uint64_t DT_NULL = 0, DT_NEEDED = 1, DT_STRTAB = 5, DT_STRSZ = 10, DT_SONAME = 14;
constexpr std::uint64_t DT_FLAGS_1 = 0x6ffffffb, DF_1_PIE = 0x08000000;
constexpr std::uint64_t kMaxDynamicBytes = 1 << 20;

struct Segment {
  std::uint64_t type, offset, vaddr, filesz;
};

AppType ElfAppType(const FileBytes& file) {
  unsigned char ident[64] = {};
  if (!file.Read(0, 20, ident)) return Damaged;
  const bool wide = ident[4] == 2;
  if ((ident[4] != 1 && !wide) || (ident[5] != 1 && ident[5] != 2)) return Damaged;
  const size_t headerSize = wide ? 64 : 52;
  if (!file.Read(0, headerSize, ident)) return Damaged;
  const Fields header{ident, ident[5] == 2};

  const std::uint64_t type = header.Get(16, 2);
  if (type != 2 && type != 3) return NotAProgram;  // object files and core dumps

  const std::uint64_t phoff = wide ? header.Get(32, 8) : header.Get(28, 4);
  const std::uint64_t phentsize = header.Get(wide ? 54 : 42, 2);
  const std::uint64_t phnum = header.Get(wide ? 56 : 44, 2);
  if (phentsize < (wide ? 56u : 32u)) return Damaged;
  // The table must lie inside the file before its claimed size may size a buffer (both counts are
  // 16 bits, so the product cannot overflow).
  const std::uint64_t tableSize = phentsize * phnum;
  if (phoff > file.Size() || tableSize > file.Size() - phoff) return Damaged;
  std::vector<unsigned char> table(tableSize);
  if (!file.Read(phoff, table.size(), table.data())) return Damaged;

  std::vector<Segment> segments;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const Fields ph{table.data() + i * phentsize, header.bigEndian};
    segments.push_back(wide ? Segment{ph.Get(0, 4), ph.Get(8, 8), ph.Get(16, 8), ph.Get(32, 8)}
                            : Segment{ph.Get(0, 4), ph.Get(4, 4), ph.Get(8, 4), ph.Get(16, 4)});
  }

  bool hasInterpreter = false;
  const Segment* dynamic = nullptr;
  for (const Segment& s : segments) {
    if (s.type == PT_INTERP) hasInterpreter = true;
    if (s.type == PT_DYNAMIC) dynamic = &s;
  }

  std::vector<std::uint64_t> needed;
  std::uint64_t strtab = 0, strsz = 0, flags1 = 0;
  bool hasStrtab = false, hasSoname = false;
  if (dynamic != nullptr) {
    if (dynamic->filesz > kMaxDynamicBytes || dynamic->offset > file.Size() ||
        dynamic->filesz > file.Size() - dynamic->offset)
      return Damaged;
    std::vector<unsigned char> entries(dynamic->filesz);
    if (!file.Read(dynamic->offset, entries.size(), entries.data())) return Damaged;
    const size_t entrySize = wide ? 16 : 8;
    for (size_t at = 0; at + entrySize <= entries.size(); at += entrySize) {
      const Fields d{entries.data() + at, header.bigEndian};
      const std::uint64_t tag = d.Get(0, entrySize / 2), value = d.Get(entrySize / 2, entrySize / 2);
      if (tag == DT_NULL) break;
      if (tag == DT_NEEDED) {
        needed.push_back(value);
      } else if (tag == DT_STRTAB) {
        hasStrtab = true;
        strtab = value;
      } else if (tag == DT_STRSZ) {
        strsz = value;
      } else if (tag == DT_SONAME) {
        hasSoname = true;
      } else if (tag == DT_FLAGS_1) {
        flags1 = value;
      }
    }
  }

  // A position-independent executable is a shared object too: it says so in DT_FLAGS_1, or (from
  // older linkers) asks for an interpreter without naming itself as a library does.
  const bool executable = type == 2 || (flags1 & DF_1_PIE) != 0 || (hasInterpreter && !hasSoname);
  if (!executable) return {NO_ERROR, FAPPTYP_DLL};
  if (needed.empty()) return {NO_ERROR, FAPPTYP_WINDOWCOMPAT};
  if (!hasStrtab) return Damaged;

  // The string table is named by its address in memory; the loadable segment holding it says where
  // that is in the file.
  std::uint64_t strtabOffset = 0;
  bool mapped = false;
  for (const Segment& s : segments) {
    if (s.type == PT_LOAD && strtab >= s.vaddr && strtab - s.vaddr < s.filesz) {
      strtabOffset = s.offset + (strtab - s.vaddr);
      mapped = true;
      break;
    }
  }
  if (!mapped) return Damaged;
  for (std::uint64_t offset : needed) {
    if (strsz != 0 && offset >= strsz) return Damaged;
    char name[256] = {};
    std::uint64_t start = strtabOffset + offset;
    if (start >= file.Size()) return Damaged;
    std::uint64_t length = std::min<std::uint64_t>(sizeof name - 1, file.Size() - start);
    if (!file.Read(start, length, name)) return Damaged;
    if (IsWindowingLibrary(name)) return {NO_ERROR, FAPPTYP_WINDOWAPI};
  }
  return {NO_ERROR, FAPPTYP_WINDOWCOMPAT};
}

// MZ and the headers that may follow it -----------------------------------------------------------

constexpr std::uint64_t kMzHeaderSize = 28;      // the DOS header proper
constexpr std::uint64_t kNewHeaderField = 0x3C;  // where the offset of a newer header is kept

AppType PeAppType(const FileBytes& file, std::uint64_t at) {
  unsigned char coff[24];
  if (!file.Read(at, sizeof coff, coff)) return Damaged;
  const Fields f{coff, false};
  const std::uint64_t optionalSize = f.Get(20, 2);
  const std::uint64_t characteristics = f.Get(22, 2);
  unsigned char subsystem[2];
  if (optionalSize < 70 || !file.Read(at + 24 + 68, 2, subsystem)) return Damaged;
  constexpr std::uint64_t kWindowsGui = 2, kDll = 0x2000;
  ULONG flags = FAPPTYP_BOUND;
  flags |= Fields{subsystem, false}.Get(0, 2) == kWindowsGui ? FAPPTYP_WINDOWAPI : FAPPTYP_WINDOWCOMPAT;
  if (characteristics & kDll) flags |= FAPPTYP_DLL;
  return {NO_ERROR, flags};
}

// NE and LX headers record the kind of session in the same two bits that the flags use.
AppType NeAppType(const FileBytes& file, std::uint64_t at) {
  unsigned char header[0x40];
  if (!file.Read(at, sizeof header, header)) return Damaged;
  const std::uint64_t flags = Fields{header, false}.Get(0x0C, 2);
  constexpr std::uint64_t kErrorsInImage = 0x2000, kLibrary = 0x8000;
  if (flags & kErrorsInImage) return {ERROR_EXE_MARKED_INVALID, 0};
  ULONG result = FAPPTYP_BOUND | static_cast<ULONG>((flags >> 8) & 3);
  if (flags & kLibrary) result |= FAPPTYP_DLL;
  return {NO_ERROR, result};
}

AppType LxAppType(const FileBytes& file, std::uint64_t at) {
  unsigned char header[0x14];
  if (!file.Read(at, sizeof header, header)) return Damaged;
  if (header[2] != 0 || header[3] != 0) return Damaged;  // only little-endian modules exist in practice
  const std::uint64_t flags = Fields{header, false}.Get(0x10, 4);
  constexpr std::uint64_t kNotLoadable = 0x2000, kModuleType = 0x38000, kLibrary = 0x8000, kProtectedLibrary = 0x38000;
  if (flags & kNotLoadable) return {ERROR_EXE_MARKED_INVALID, 0};
  ULONG result = FAPPTYP_BOUND | static_cast<ULONG>((flags >> 8) & 3);
  if ((flags & kModuleType) == kLibrary || (flags & kModuleType) == kProtectedLibrary) result |= FAPPTYP_DLL;
  return {NO_ERROR, result};
}

AppType MzAppType(const FileBytes& file) {
  if (file.Size() < kMzHeaderSize) return Damaged;
  // Old DOS programs may hold anything at 0x3C: only a known signature where it points counts.
  unsigned char field[4];
  if (!file.Read(kNewHeaderField, 4, field)) return {NO_ERROR, FAPPTYP_DOS};
  const std::uint64_t at = Fields{field, false}.Get(0, 4);
  unsigned char signature[4] = {};
  if (at < kNewHeaderField + 4 || at >= file.Size()) return {NO_ERROR, FAPPTYP_DOS};
  if (!file.Read(at, std::min<std::uint64_t>(4, file.Size() - at), signature)) return {NO_ERROR, FAPPTYP_DOS};
  if (std::memcmp(signature, "PE\0\0", 4) == 0) return PeAppType(file, at);
  if (std::memcmp(signature, "NE", 2) == 0) return NeAppType(file, at);
  if (std::memcmp(signature, "LX", 2) == 0 || std::memcmp(signature, "LE", 2) == 0) return LxAppType(file, at);
  return {NO_ERROR, FAPPTYP_DOS};
}

APIRET FromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_PATH_NOT_FOUND;
  }
}

}  // namespace

APIRET DosQueryAppType(PCSZ pszName, ULONG* pFlags) {
  if (pszName == nullptr || pFlags == nullptr) return ERROR_INVALID_PARAMETER;
  *pFlags = 0;
  if (strnlen(pszName, CCHMAXPATH) >= static_cast<size_t>(CCHMAXPATH)) return ERROR_FILENAME_EXCED_RANGE;

  struct stat before {};
  if (stat(pszName, &before) != 0) return FromErrno(errno);
  if (!S_ISREG(before.st_mode)) return ERROR_INVALID_EXE_SIGNATURE;
  int fd = open(pszName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  // The name may have been given to something else between the two looks.
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ERROR_INVALID_EXE_SIGNATURE;
  }

  const FileBytes file(fd, static_cast<std::uint64_t>(st.st_size));
  unsigned char magic[4] = {};
  const bool haveMagic = file.Read(0, std::min<std::uint64_t>(4, file.Size()), magic);
  AppType type = NotAProgram;
  if (!haveMagic) {
    type = {ERROR_SHARING_VIOLATION, 0};
  } else if (std::memcmp(magic,
                         "\x7F"
                         "ELF",
                         4) == 0) {
    type = ElfAppType(file);
  } else if (std::memcmp(magic, "MZ", 2) == 0) {
    type = MzAppType(file);
  } else if (std::memcmp(magic, "#!", 2) == 0) {
    type = {NO_ERROR, FAPPTYP_WINDOWCOMPAT};
  }
  close(fd);
  *pFlags = type.flags;
  return type.rc;
}
