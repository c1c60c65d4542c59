// Directory searches on POSIX: DosFindFirst, DosFindNext and DosFindClose over readdir and
// fnmatch, each entry described by DosQueryPathInfo, with the size of its extended attributes
// (listxattr and getxattr) at FIL_QUERYEASIZE.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dosinfo.h"

namespace {

// Attribute bits an entry may carry only when the low byte of flAttribute allows them; an entry
// with any other of these three is skipped.
constexpr ULONG kMayHave = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
constexpr ULONG kAttributeBits = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;

// One open search: the candidate names, fixed when it starts, and the position Fill resumes from,
// along with the caller's flAttribute and info level, which are kept for every later call.
struct Search {
  std::string directory;
  std::vector<std::string> names;  // candidates not yet looked at
  size_t next = 0;
  ULONG attributes = 0;
  ULONG level = 0;
};

// Guards searches and nextHandle. DosFindFirst takes it only after filling the buffer, so the
// directory read and the file queries run outside it.
std::mutex searchesLock;
std::map<HDIR, Search> searches;
ULONG nextHandle = HDIR_SYSTEM.number() + 1;

// Rounds up to a multiple of 4 and saturates at the ULONG maximum, e.g. 13 becomes 16 and 16 stays
// 16.
ULONG RoundUp4(std::uint64_t n) {
  std::uint64_t rounded = (n + 3) & ~std::uint64_t{3};
  return rounded > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(rounded);
}

bool HasWildCard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Only "*" and "?" are wild cards here: brackets and backslashes in a name stand for themselves.
std::string FnmatchPattern(const std::string& pattern) {
  // For example, "a[1]*" becomes "a\[1\]*", so fnmatch sees literal brackets.
  std::string escaped;
  for (char c : pattern) {
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Writes as many matching entries as are wanted and fit; the search moves past every candidate it
// has looked at, so a candidate that does not fit is the first one of the next call.
APIRET Fill(Search& search, PVOID buffer, ULONG size, ULONG* count) {
  // *count is the number wanted on entry and the number written on return.
  const ULONG wanted = *count;
  auto* out = static_cast<unsigned char*>(buffer);
  const bool eaSize = search.level == FIL_QUERYEASIZE;
  const size_t nameAt = eaSize ? offsetof(FILEFINDBUF4, achName) : offsetof(FILEFINDBUF3, achName);
  ULONG written = 0, used = 0, lastAt = 0;
  bool overflow = false;
  while (written < wanted && search.next < search.names.size()) {
    const std::string& name = search.names[search.next];
    std::string path = search.directory == "/" ? "/" + name : search.directory + "/" + name;
    FILESTATUS3 status{};
    // A candidate that cannot be queried, for example one that vanished after the listing, is
    // passed over, not reported.
    if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR) {
      ++search.next;
      continue;
    }
    const ULONG attributes = status.attrFile & kAttributeBits;
    // The high byte of flAttribute is the must-have set. For example, 0x0110 requires
    // FILE_DIRECTORY, and its low byte 0x10 also allows it.
    const ULONG mustHave = (search.attributes >> 8) & kAttributeBits;
    const ULONG mayHave = search.attributes & kMayHave;
    if ((attributes & mustHave) != mustHave || (attributes & kMayHave & ~mayHave) != 0) {
      ++search.next;
      continue;
    }
    // Every entry but the last is padded to 4 bytes; the fit test counts only unpadded bytes, so
    // the final entry may end flush with the buffer.
    const ULONG entrySize = RoundUp4(nameAt + name.size() + 1);
    if (used + nameAt + name.size() + 1 > size) {
      overflow = true;
      break;
    }
    // Zero-initialised, so oNextEntryOffset stays 0 in the last entry written, which ends the
    // chain.
    FILEFINDBUF4 entry{};
    entry.fdateCreation = status.fdateCreation;
    entry.ftimeCreation = status.ftimeCreation;
    entry.fdateLastAccess = status.fdateLastAccess;
    entry.ftimeLastAccess = status.ftimeLastAccess;
    entry.fdateLastWrite = status.fdateLastWrite;
    entry.ftimeLastWrite = status.ftimeLastWrite;
    entry.cbFile = status.cbFile;
    entry.cbFileAlloc = status.cbFileAlloc;
    entry.attrFile = status.attrFile;
    if (eaSize) {
      entry.cbList = EaListSize(path.c_str());
      std::memcpy(out + used, &entry, offsetof(FILEFINDBUF4, cchName));
    } else {
      // The standard entry is the same without cbList.
      std::memcpy(out + used, &entry, offsetof(FILEFINDBUF4, cbList));
    }
    out[used + nameAt - 1] = static_cast<unsigned char>(name.size());
    std::memcpy(out + used + nameAt, name.c_str(), name.size() + 1);
    // Links the previous entry to this one through its first field, e.g. entries at 0 and 28 give
    // the first an offset of 28.
    if (written > 0) {
      const ULONG offset = used - lastAt;
      std::memcpy(out + lastAt, &offset, sizeof offset);
    }
    lastAt = used;
    used += entrySize;
    ++written;
    ++search.next;
  }
  *count = written;
  // An empty result is an overflow only when a matching entry did not fit; search.next still
  // points at it, so a larger buffer gets it next time.
  if (written > 0) return NO_ERROR;
  return overflow ? ERROR_BUFFER_OVERFLOW : ERROR_NO_MORE_FILES;
}

}  // namespace

// The full list's size: 4 bytes for its length plus each readable attribute's record padded to 4,
// or just 4 when there are none or the list cannot be read.
ULONG EaListSize(const char* path) {
  std::vector<char> names;
  ssize_t length = 0;
  // The list may grow between asking for its length and reading it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    length = listxattr(path, nullptr, 0);
    if (length <= 0) return 4;
    names.resize(static_cast<size_t>(length));
    length = listxattr(path, names.data(), names.size());
    // Retries, at most four times in all, only when the list outgrew the buffer between the two
    // calls (ERANGE).
    if (length >= 0 || errno != ERANGE) break;
  }
  if (length <= 0) return 4;

  // For example, one attribute "user.a" with a 3-byte value adds RoundUp4(8 + 7 + 3) = 20, for a
  // total of 24.
  std::uint64_t total = 4;
  for (size_t at = 0; at < static_cast<size_t>(length);) {
    const char* name = names.data() + at;
    // Bounded by the bytes left, so a list lacking its final NUL is not overrun.
    const size_t nameLength = strnlen(name, static_cast<size_t>(length) - at);
    at += nameLength + 1;
    const ssize_t valueLength = getxattr(path, name, nullptr, 0);
    if (valueLength < 0) continue;  // gone meanwhile, or not readable by this process
    // offset, flags, name length, value length, the name with its NUL and the value.
    total += RoundUp4(4 + 1 + 1 + 2 + nameLength + 1 + static_cast<std::uint64_t>(valueLength));
  }
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(total);
}

APIRET DosFindFirst(PCSZ pszFileSpec, HDIR* phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, ULONG* pcFileNames,
                    ULONG ulInfoLevel) {
  if (pszFileSpec == nullptr || phdir == nullptr || pfindbuf == nullptr || pcFileNames == nullptr || *pcFileNames == 0)
    return ERROR_INVALID_PARAMETER;
  if (ulInfoLevel != FIL_STANDARD && ulInfoLevel != FIL_QUERYEASIZE) return ERROR_INVALID_LEVEL;
  // Only a fresh handle (HDIR_CREATE) or the shared one (HDIR_SYSTEM) is accepted; an open handle
  // cannot be restarted.
  if (*phdir != HDIR_CREATE && *phdir != HDIR_SYSTEM) return ERROR_INVALID_HANDLE;
  if (strnlen(pszFileSpec, CCHMAXPATH) >= static_cast<size_t>(CCHMAXPATH)) return ERROR_FILENAME_EXCED_RANGE;

  Search search;
  search.attributes = flAttribute;
  search.level = ulInfoLevel;
  const std::string fileName = pszFileSpec;
  const size_t slash = fileName.rfind('/');
  search.directory = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
  const std::string pattern = slash == std::string::npos ? fileName : fileName.substr(slash + 1);

  if (HasWildCard(pattern)) {
    const std::string matcher = FnmatchPattern(pattern);
    DIR* dir = opendir(search.directory.c_str());
    if (dir == nullptr) return ERROR_PATH_NOT_FOUND;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // fnmatch runs without FNM_PERIOD, so "*" also matches names beginning with a dot; those are
      // reported FILE_HIDDEN and filtered by the attribute test.
      if (name != "." && name != ".." && fnmatch(matcher.c_str(), name.c_str(), 0) == 0) search.names.push_back(name);
    }
    closedir(dir);
    // Sorted, so entries come out in a fixed order whatever order readdir yields.
    std::sort(search.names.begin(), search.names.end());
  } else if (!pattern.empty() && pattern != "." && pattern != "..") {
    // Not checked here: a missing name is skipped by Fill and the call ends with
    // ERROR_NO_MORE_FILES. An empty, "." or ".." pattern leaves no candidates.
    search.names.push_back(pattern);
  }

  APIRET rc = Fill(search, pfindbuf, cbBuf, pcFileNames);
  std::lock_guard lock(searchesLock);
  if (*phdir == HDIR_SYSTEM) searches.erase(HDIR_SYSTEM);  // replaced, even by a search that fails
  // A failed search takes no handle, so there is nothing to close.
  if (rc != NO_ERROR) return rc;
  HDIR handle = HDIR_SYSTEM;
  if (*phdir == HDIR_CREATE) {
    // Skips HDIR_CREATE, every value up to HDIR_SYSTEM (also after nextHandle wraps round) and
    // handles still open.
    while (HDIR{nextHandle} == HDIR_CREATE || nextHandle <= HDIR_SYSTEM.number() ||
           searches.count(HDIR{nextHandle}) != 0)
      ++nextHandle;
    handle = HDIR{nextHandle++};
  }
  searches[handle] = std::move(search);
  *phdir = handle;
  return NO_ERROR;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbBuf, ULONG* pcFileNames) {
  if (pfindbuf == nullptr || pcFileNames == nullptr || *pcFileNames == 0) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(searchesLock);
  auto found = searches.find(hDir);
  if (found == searches.end()) return ERROR_INVALID_HANDLE;
  // Filled under the lock, so two calls on one handle never interleave their positions.
  return Fill(found->second, pfindbuf, cbBuf, pcFileNames);
}

APIRET DosFindClose(HDIR hDir) {
  std::lock_guard lock(searchesLock);
  return searches.erase(hDir) == 1 ? NO_ERROR : ERROR_INVALID_HANDLE;
}
