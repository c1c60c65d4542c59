// The user profile on a POSIX file system. pmshapi.h describes the file and what each call promises.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "pmshapi.h"
#include "profile_format.h"

using profile_detail::FormatProfile;
using profile_detail::ParseProfile;
using profile_detail::Profile;

namespace {

// Closes a descriptor when it goes out of scope; closing the lock file also releases the lock.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now, reporting the error a late write-back may only show here.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

std::string HomeDirectory() {
  const char* home = getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// Looked up at every call, so that a test (or a changed environment) is always honoured.
std::string ProfileDirectory() {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/vidud";
  std::string home = HomeDirectory();
  if (home.empty()) return {};
  return home + "/.config/vidud";
}

// Like `mkdir -p`, with 0700 for what it creates; true when the directory exists afterwards.
bool MakeDirectories(const std::string& dir) {
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string prefix = dir.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class LoadResult { kOk, kMissing, kDamaged, kUnreadable };

LoadResult LoadProfile(const std::string& path, Profile& profile) {
  profile.clear();
  // O_NONBLOCK keeps a FIFO put in the profile's place from hanging the program.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kUnreadable;
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return LoadResult::kUnreadable;
  std::string text;
  char chunk[65536];
  for (;;) {
    ssize_t got = read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LoadResult::kUnreadable;
    if (got == 0) break;
    text.append(chunk, static_cast<size_t>(got));
  }
  auto parsed = ParseProfile(text);
  if (!parsed) return LoadResult::kDamaged;
  profile = std::move(*parsed);
  return LoadResult::kOk;
}

// Takes the exclusive lock that every change of the profile holds. Invalid when the lock file cannot
// be opened, which also means the directory cannot be written.
FileDescriptor LockFile(const std::string& dir) {
  std::string lockPath = dir + "/profile.lock";
  FileDescriptor fd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return fd;
  while (flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return FileDescriptor();
  }
  return fd;
}

// The lock PrfLockProfile holds for the process. flock would wait on itself if a call made
// meanwhile took it again, so such calls find it here instead. The mutex is held from
// PrfLockProfile to PrfUnlockProfile: another thread's change waits for the whole update.
std::recursive_mutex heldMutex;
FileDescriptor heldLock;
std::string heldDir;
int heldDepth = 0;

// The profile's lock for one change: the process's own when it holds it for that directory.
class ProfileLock {
 public:
  explicit ProfileLock(const std::string& dir) : guard_(heldMutex) {
    if (heldDepth > 0 && heldLock.valid() && heldDir == dir) {
      nested_ = true;
      return;
    }
    own_ = LockFile(dir);
  }
  bool valid() const { return nested_ || own_.valid(); }

 private:
  std::unique_lock<std::recursive_mutex> guard_;
  bool nested_ = false;
  FileDescriptor own_;
};

// A name beside the profile for a damaged copy of it, not yet taken; empty when none is free. The
// caller holds the lock, so no other viewer picks the same name meanwhile.
std::string FreeDamagedName(const std::string& path) {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".damaged-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string target = n == 1 ? base : base + "-" + std::to_string(n);
    struct stat st {};
    if (lstat(target.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return {};
    return target;
  }
  return {};
}

// Renames a damaged profile, so the user can still look at it.
bool SetAsideDamaged(const std::string& path) {
  std::string target = FreeDamagedName(path);
  return !target.empty() && rename(path.c_str(), target.c_str()) == 0;
}

// Reads the profile for a query. A damaged one is set aside under the lock, after reading it once
// more: another viewer may have replaced it in the meantime.
Profile ReadForQuery() {
  Profile profile;
  std::string dir = ProfileDirectory();
  if (dir.empty()) return profile;
  std::string path = dir + "/profile";
  if (LoadProfile(path, profile) != LoadResult::kDamaged) return profile;
  ProfileLock lock(dir);
  if (!lock.valid()) return {};
  if (LoadProfile(path, profile) == LoadResult::kDamaged) SetAsideDamaged(path);
  return profile;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Replaces the profile with `profile` so that a reader or a crash sees either the old or the new
// file. The caller holds the lock, which also guards the one temporary name.
// Writes `text` to the profile's one temporary name (the caller holds the lock, which guards it) and,
// once the bytes are on disk, renames it to `target`; on failure nothing is left behind.
bool WriteAndRename(const std::string& path, const std::string& target, const std::string& text) {
  std::string temp = path + ".tmp";
  // A process killed mid-write may have left its temporary file; it is nobody's any more.
  if (unlink(temp.c_str()) != 0 && errno != ENOENT) return false;
  FileDescriptor fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return false;
  // The umask may have taken bits off; the profile is the user's alone, readable by the user.
  bool ok = fchmod(fd.get(), 0600) == 0 && WriteAll(fd.get(), text) && fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

bool ReplaceProfile(const std::string& dir, const std::string& path, const Profile& profile) {
  if (!WriteAndRename(path, path, FormatProfile(profile))) return false;
  // Makes the rename itself durable. The new profile is already in place and visible; a failure
  // here cannot be undone and is not reported as a failed write.
  FileDescriptor dirFd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.valid()) fsync(dirFd.get());
  return true;
}

// One change of the profile: a value, a deleted key (value null) or a deleted application (key and
// value null).
struct Change {
  std::string app;
  const char* key;
  const std::string* value;
};

// Applies the changes in their order as one replacement of the profile.
bool ChangeProfile(const std::vector<Change>& changes) {
  std::string dir = ProfileDirectory();
  if (dir.empty() || !MakeDirectories(dir)) return false;
  ProfileLock lock(dir);
  if (!lock.valid()) return false;
  std::string path = dir + "/profile";
  Profile profile;
  switch (LoadProfile(path, profile)) {
    case LoadResult::kOk:
    case LoadResult::kMissing:
      break;
    case LoadResult::kDamaged:
      // Only once it is safely aside may a fresh profile take its name.
      if (!SetAsideDamaged(path)) return false;
      profile.clear();
      break;
    case LoadResult::kUnreadable:
      return false;
  }
  Profile changed = profile;
  for (const Change& change : changes) {
    if (change.value != nullptr) {
      changed[change.app][change.key] = *change.value;
    } else if (change.key != nullptr) {
      auto section = changed.find(change.app);
      if (section != changed.end()) {
        section->second.erase(change.key);
        if (section->second.empty()) changed.erase(section);
      }
    } else {
      changed.erase(change.app);
    }
  }
  if (changed == profile) return true;
  return ReplaceProfile(dir, path, changed);
}

// Reads a regular file whole.
bool ReadWhole(const std::string& path, std::string& text) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  struct stat st {};
  if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char chunk[65536];
  for (;;) {
    ssize_t got = read(fd.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(chunk, static_cast<size_t>(got));
  }
}

// Keeps a copy of the profile under the name a damaged profile is set aside with, unless a copy
// kept earlier holds the same bytes: every start that meets the same damaged value asks again. The
// caller holds the lock, which also guards the temporary name.
bool KeepCopy(const std::string& dir, const std::string& path) {
  std::string text;
  if (!ReadWhole(path, text)) return false;
  if (DIR* listing = opendir(dir.c_str())) {
    bool kept = false;
    while (dirent* entry = readdir(listing)) {
      std::string earlier;
      if (std::strncmp(entry->d_name, "profile.damaged-", 16) == 0 && ReadWhole(dir + "/" + entry->d_name, earlier) &&
          earlier == text) {
        kept = true;
        break;
      }
    }
    closedir(listing);
    if (kept) return true;
  }
  const std::string target = FreeDamagedName(path);
  return !target.empty() && WriteAndRename(path, target, text);
}

const std::string* FindValue(const Profile& profile, PCSZ app, PCSZ key) {
  auto section = profile.find(app);
  if (section == profile.end()) return nullptr;
  auto entry = section->second.find(key);
  return entry == section->second.end() ? nullptr : &entry->second;
}

}  // namespace

BOOL PrfQueryProfileData(HINI hini, PCSZ app, PCSZ key, PVOID buffer, ULONG* bufferLength) {
  if (bufferLength == nullptr) return FALSE;
  ULONG room = *bufferLength;
  *bufferLength = 0;
  if (hini != HINI_USERPROFILE || app == nullptr || key == nullptr || (buffer == nullptr && room != 0)) {
    return FALSE;
  }
  try {
    Profile profile = ReadForQuery();
    const std::string* value = FindValue(profile, app, key);
    if (value == nullptr) return FALSE;
    ULONG copied = value->size() < room ? static_cast<ULONG>(value->size()) : room;
    if (copied != 0) std::memcpy(buffer, value->data(), copied);
    *bufferLength = copied;
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ app, PCSZ key, ULONG* dataLength) {
  if (dataLength == nullptr) return FALSE;
  *dataLength = 0;
  if (hini != HINI_USERPROFILE || app == nullptr || key == nullptr) return FALSE;
  try {
    Profile profile = ReadForQuery();
    const std::string* value = FindValue(profile, app, key);
    if (value == nullptr) return FALSE;
    *dataLength = static_cast<ULONG>(value->size());
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL PrfWriteProfileData(HINI hini, PCSZ app, PCSZ key, const void* data, ULONG length) {
  PRFVALUE value{app, key, data, length};
  return PrfWriteProfileValues(hini, &value, 1);
}

BOOL PrfWriteProfileValues(HINI hini, const PRFVALUE* values, ULONG count) {
  if (hini != HINI_USERPROFILE || (values == nullptr && count != 0)) return FALSE;
  try {
    std::vector<std::string> bytes;
    bytes.reserve(count);
    std::vector<Change> changes;
    for (ULONG i = 0; i < count; ++i) {
      const PRFVALUE& v = values[i];
      if (v.pszApp == nullptr || (v.pszKey == nullptr && v.pData != nullptr)) return FALSE;
      const std::string* value = nullptr;
      if (v.pData != nullptr) value = &bytes.emplace_back(static_cast<const char*>(v.pData), v.cbData);
      changes.push_back({v.pszApp, v.pszKey, value});
    }
    return ChangeProfile(changes) ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL PrfKeepProfileCopy(HINI hini) {
  if (hini != HINI_USERPROFILE) return FALSE;
  try {
    std::string dir = ProfileDirectory();
    if (dir.empty()) return FALSE;
    ProfileLock lock(dir);
    return lock.valid() && KeepCopy(dir, dir + "/profile") ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL PrfLockProfile(HINI hini) {
  if (hini != HINI_USERPROFILE) return FALSE;
  try {
    std::unique_lock<std::recursive_mutex> guard(heldMutex);
    if (heldDepth == 0) {
      std::string dir = ProfileDirectory();
      if (dir.empty() || !MakeDirectories(dir)) return FALSE;
      heldLock = LockFile(dir);
      if (!heldLock.valid()) return FALSE;
      heldDir = std::move(dir);
    }
    ++heldDepth;
    guard.release();  // held until PrfUnlockProfile
    return TRUE;
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
}

BOOL PrfUnlockProfile(HINI hini) {
  if (hini != HINI_USERPROFILE) return FALSE;
  std::unique_lock<std::recursive_mutex> guard(heldMutex, std::try_to_lock);
  if (!guard.owns_lock() || heldDepth == 0) return FALSE;
  if (--heldDepth == 0) heldLock.Close();
  heldMutex.unlock();  // the hold PrfLockProfile kept; `guard` releases its own
  return TRUE;
}
