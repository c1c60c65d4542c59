// The two sources of bytes a document has today: a regular file read on demand, and a stream kept
// in an unlinked temporary file as it arrives.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <string>

#include "document_internal.h"

namespace {

ULONG PreadAll(int fd, ByteOffset offset, BYTE* buffer, ULONG length) {
  ULONG done = 0;
  while (done < length) {
    const ssize_t n = pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<ULONG>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return done;
}

// Bytes are not copied into the process: they are read with pread when asked for (from the page
// cache, as a pass of read would), so loading costs no more than reading and the memory does not
// grow with the file. Nothing is mapped: a file that shrinks under the viewer reads short, never
// faults.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, ByteOffset size) : fd_(fd), size_(size) {}
  ~FileSource() override { close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  ULONG ReadAt(ByteOffset offset, BYTE* buffer, ULONG length) const override {
    return PreadAll(fd_, offset, buffer, length);
  }
  ByteOffset Available() const override { return size_.load(std::memory_order_acquire); }

  // A hole of a sparse file is zeros: found with SEEK_DATA rather than read. A file that no longer
  // reaches `offset` is a hole to `limit`, as its bytes read as zero.
  ByteOffset DataFrom(ByteOffset offset, ByteOffset limit) const override {
    const off_t data = lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::min(static_cast<ByteOffset>(data), limit);
    return errno == ENXIO ? limit : offset;
  }

  APIRET Refresh(ByteOffset* size) override {
    struct stat status {};
    if (fstat(fd_, &status) != 0) return DosErrorFromErrno(errno);
    *size = static_cast<ByteOffset>(status.st_size);
    // Never below what was indexed: a shorter file is opened again by the caller.
    size_.store(std::max(*size, size_.load()), std::memory_order_release);
    return NO_ERROR;
  }

 private:
  const int fd_;
  std::atomic<ByteOffset> size_;
};

// What arrives is kept in a file that no name reaches, so that it goes with the descriptor: the
// stream costs disk (or the temporary file system's pages) rather than the process's memory.
int MakeStreamStore() {
  const char* dir = getenv("TMPDIR");
  if (dir == nullptr || *dir == '\0') dir = "/tmp";
#if defined(O_TMPFILE)
  const int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = std::string(dir) + "/vidud-stream-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}

// A stream that never ends (`yes | vidud`) must not fill the file system it is kept on: it ends
// while a tenth of that file system, or 1 GiB where that is less, is still free.
constexpr ByteOffset kMostReserve = ByteOffset{1} << 30;
// How often the free space is looked at.
constexpr ByteOffset kReserveCheckBytes = 64 << 20;

bool WriteAll(int fd, const BYTE* bytes, ULONG length, ByteOffset offset) {
  ULONG done = 0;
  while (done < length) {
    const ssize_t n = pwrite(fd, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<ULONG>(n);
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

StreamSource::StreamSource(int input, int store, ByteOffset reserve, ByteOffset capacity)
    : input_(input), store_(store), reserve_(reserve), capacity_(capacity) {}

StreamSource::~StreamSource() {
  EndInput();
  close(store_);
}

ULONG StreamSource::ReadAt(ByteOffset offset, BYTE* buffer, ULONG length) const {
  return PreadAll(store_, offset, buffer, length);
}

ByteOffset StreamSource::Available() const { return arrived_.load(std::memory_order_acquire); }

bool StreamSource::Arriving() const { return input_ != NO_FILE; }

void StreamSource::EndInput() {
  if (input_ == NO_FILE) return;
  close(input_);
  input_ = NO_FILE;
}

bool StreamSource::RoomLeft() const {
  struct statvfs space {};
  if (fstatvfs(store_, &space) != 0) return true;  // nothing known: the write's own failure will tell
  const ByteOffset total = static_cast<ByteOffset>(space.f_blocks) * space.f_frsize;
  const ByteOffset free = static_cast<ByteOffset>(space.f_bavail) * space.f_frsize;
  const ByteOffset reserve = reserve_ != 0 ? reserve_ : std::min<ByteOffset>(kMostReserve, total / 10);
  return free > reserve;
}

ByteSource::Pulled StreamSource::Pull(BYTE* scratch, ULONG maxBytes, int waitMs, ULONG* got) {
  *got = 0;
  if (input_ == NO_FILE) return Pulled::ended;
  const ByteOffset arrived = Available();
  const ByteOffset room = capacity_ - std::min(capacity_, arrived);
  if (room == 0) {
    EndInput();
    return Pulled::ended;
  }
  // Waiting in poll rather than in read keeps the descriptor's blocking mode as the writer's side
  // of a shared pipe expects it, and bounds the wait.
  pollfd ready{input_, POLLIN, 0};
  const int polled = poll(&ready, 1, waitMs);
  if (polled == 0 || (polled < 0 && errno == EINTR)) return Pulled::idle;
  if (polled < 0) {
    EndInput();
    return Pulled::ended;
  }
  // Readable, at its end, or failed: a read that cannot block tells which.
  const ULONG wanted = static_cast<ULONG>(std::min<ByteOffset>(std::max<ULONG>(maxBytes, 1), room));
  const ssize_t n = read(input_, scratch, wanted);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Pulled::idle;
  if (n <= 0) {
    EndInput();
    return Pulled::ended;
  }
  const ULONG length = static_cast<ULONG>(n);
  // A full temporary file system ends the stream with what it took.
  if (!WriteAll(store_, scratch, length, arrived)) {
    EndInput();
    return Pulled::ended;
  }
  const bool checkRoom = arrived / kReserveCheckBytes != (arrived + length) / kReserveCheckBytes || arrived == 0;
  arrived_.store(arrived + length, std::memory_order_release);
  *got = length;
  if (arrived + length == capacity_ || (checkRoom && !RoomLeft())) EndInput();
  return Pulled::read;
}

std::shared_ptr<ByteSource> OpenFileSource(const char* fileName, APIRET* rc) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it changes nothing for regular files.
  const int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *rc = DosErrorFromErrno(errno);
    return nullptr;
  }
  struct stat status {};
  *rc = NO_ERROR;
  if (fstat(fd, &status) != 0) {
    *rc = DosErrorFromErrno(errno);
  } else if (S_ISDIR(status.st_mode)) {
    *rc = ERROR_ACCESS_DENIED;
  } else if (!S_ISREG(status.st_mode)) {
    *rc = ERROR_OPEN_FAILED;
  }
  if (*rc != NO_ERROR) {
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  auto* source = new (std::nothrow) FileSource(fd, static_cast<ByteOffset>(status.st_size));
  if (source == nullptr) {
    close(fd);
    *rc = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  return std::shared_ptr<ByteSource>(source);
}

std::shared_ptr<ByteSource> OpenStreamSource(int fd, ByteOffset reserve, ByteOffset capacity) {
  const int store = MakeStreamStore();
  StreamSource* source = store != NO_FILE ? new (std::nothrow) StreamSource(fd, store, reserve, capacity) : nullptr;
  if (source == nullptr) {
    close(fd);
    if (store != NO_FILE) close(store);
    return nullptr;
  }
  return std::shared_ptr<ByteSource>(source);
}
