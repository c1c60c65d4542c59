// Opening and releasing the document, reading its chunks, and the background loader.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "document_internal.h"

namespace {

// The documented 10,240 bytes is below what Linux threads accept; this is enough for a read and the
// indexing, with room for sanitizer builds.
constexpr std::size_t LOADER_STACK_SIZE = 128 * 1024;
constexpr int LOADER_NICE = 19;  // the bottom of the normal priority range

// The loader thread; touched only by the thread that opens and closes documents.
pthread_t loaderThread;
bool loaderStarted = false;

std::atomic<bool> failLoaderStart{false};

// The row format of the documents opened from now on; touched only by the thread that opens them.
RowFormat rowFormat;

APIRET ReturnCodeFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:  // ENXIO (a socket), EMFILE and the rest
      return ERROR_OPEN_FAILED;
  }
}

void CloseFile(Document& doc) {
  if (doc.fileHandle == NO_FILE) return;
  close(doc.fileHandle);
  doc.fileHandle = NO_FILE;
}

// Fills [place, place + length) from the file at `offset`. A file that has shrunk since it was
// opened ends early: the rest is zero and the chunk still counts as read, so loading neither spins
// nor stops short of the size taken at open.
bool ReadChunkAt(int fd, BYTE* place, ULONG length, ByteOffset offset) {
  ULONG done = 0;
  while (done < length) {
    ssize_t n = pread(fd, place + done, length - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<ULONG>(n);
    } else if (n == 0) {
      std::memset(place + done, 0, length - done);
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::atomic<std::uint64_t> lastGeneration{0};

// Where the hole at `offset` ends (`offset` itself when no hole is there); a file that no longer
// reaches `offset` is a hole to `size`, as its bytes read as zero.
ByteOffset HoleEnd(int fd, ByteOffset offset, ByteOffset size) {
  const off_t data = lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  if (data >= 0) return std::min(static_cast<ByteOffset>(data), size);
  return errno == ENXIO ? size : offset;
}

}  // namespace

// Kept for the process's life, since fresh pages for every loader cost a fault each. The open reads
// only while no loader runs, and a loader starts only once the open is done reading, so the two
// never use it at once.
BYTE* StepScratch() {
  static BYTE* const scratch = new (std::nothrow) BYTE[LOADER_STEP_CHUNKS * CHUNK_SIZE];
  return scratch;
}

bool StartLoader() {
  if (failLoaderStart.load(std::memory_order_relaxed)) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  long minimum = sysconf(_SC_THREAD_STACK_MIN);
  std::size_t stackSize = std::max<std::size_t>(LOADER_STACK_SIZE, minimum > 0 ? minimum : 0);
  pthread_attr_setstacksize(&attr, stackSize);
  // The loader takes no signals sent to the process: they belong to the main thread, which turns
  // them into messages. Signals of its own faults stay open so that they are reported as usual.
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&blocked, fault);
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  int rc = pthread_create(&loaderThread, &attr, LoaderThread, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attr);
  loaderStarted = rc == 0;
  return loaderStarted;
}

// Neither the document nor its lock is ever destroyed: a loader still running while the process
// exits must not find them gone.
Document& theDocument = *new Document;

namespace {
std::atomic<bool> loaderMutexCreated{false};
}

bool LoaderMutexCreated() { return loaderMutexCreated.load(std::memory_order_acquire); }

void MarkStoreInUse() { loaderMutexCreated.store(true, std::memory_order_release); }

std::timed_mutex& LoaderMutex() {
  static std::timed_mutex* mutex = new std::timed_mutex;
  return *mutex;
}

Document QueryDocument() {
  std::lock_guard lock(LoaderMutex());
  return theDocument;
}

void SimulateLoaderStartFailure(bool fail) { failLoaderStart.store(fail, std::memory_order_relaxed); }

DocumentData::~DocumentData() {
  if (readHandle != NO_FILE) close(readHandle);
}

std::shared_ptr<DocumentData> AllocateDocumentData(ULONG checkpointEvery) {
  try {
    auto data = std::make_shared<DocumentData>();
    data->checkpointEvery = std::max<ULONG>(checkpointEvery, 1);
    data->generation = ++lastGeneration;
    data->checkpoints.push_back({0, 0});
    return data;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool ReadNextChunks(Document& doc, ULONG maxChunks) {
  if (doc.fileHandle == NO_FILE) return false;
  const ByteOffset totalChunks = doc.fullChunks + (doc.tailBytes != 0 ? 1 : 0);
  if (doc.chunksRead >= totalChunks) {
    CloseFile(doc);
    return false;
  }
  const ULONG chunks = static_cast<ULONG>(
      std::min<ByteOffset>(std::clamp<ULONG>(maxChunks, 1, LOADER_STEP_CHUNKS), totalChunks - doc.chunksRead));
  const ByteOffset offset = doc.chunkBase + doc.chunksRead * CHUNK_SIZE;
  ULONG length = chunks * CHUNK_SIZE;
  if (doc.chunksRead + chunks == totalChunks && doc.tailBytes != 0) length -= CHUNK_SIZE - doc.tailBytes;
  // A hole of a sparse file is zeros: no line starts there, and nothing in it need be read.
  if (doc.pendingBreak == PendingBreak::none && doc.format.records == RecordFormat::lineEnds) {
    const ByteOffset holeEnd = HoleEnd(doc.fileHandle, offset, doc.fileSize);
    const ByteOffset holeChunks = (holeEnd - std::min(holeEnd, doc.chunkBase)) / CHUNK_SIZE - doc.chunksRead;
    if (holeEnd > offset && holeChunks > 0) {
      doc.chunksRead += holeChunks;
      doc.bytesRead = std::min(doc.chunkBase + doc.chunksRead * CHUNK_SIZE, doc.fileSize);
      return true;
    }
  }
  BYTE* place = StepScratch();
  if (place == nullptr || !ReadChunkAt(doc.fileHandle, place, length, offset)) {
    CloseFile(doc);
    return false;
  }
  IndexChunk(doc, place, length, offset);
  doc.bytesRead += length;
  doc.chunksRead += chunks;
  return true;
}

namespace {

// The counts a loader step changes, copied into the shared document under the lock, and the
// checkpoints it found.
void Publish(Document& from, Document& to) {
  CommitCheckpoints(from);
  to.fileHandle = from.fileHandle;
  to.fileSize = from.fileSize;
  to.chunksRead = from.chunksRead;
  to.bytesRead = from.bytesRead;
  to.lineCount = from.lineCount;
  to.lastLineStart = from.lastLineStart;
  to.widestLine = from.widestLine;
  to.pendingBreak = from.pendingBreak;
  to.recordEnd = from.recordEnd;
  to.recordDamage = from.recordDamage;
}

void LowerLoaderPriority() {
  // On Linux a thread's nice value is its own: this lowers the loader alone, not the process.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), LOADER_NICE);
#if defined(SYS_ioprio_set)
  // The idle I/O class, where the kernel allows it: the loader's reads wait for everyone else's.
  constexpr int kIoprioWhoProcess = 1;
  constexpr int kIoprioClassIdle = 3;
  constexpr int kIoprioClassShift = 13;
  syscall(SYS_ioprio_set, kIoprioWhoProcess, static_cast<int>(gettid()), kIoprioClassIdle << kIoprioClassShift);
#endif
}

// Test hooks.
constexpr ULONG kUnheld = ~ULONG(0);
std::atomic<ULONG> loaderStepChunks{LOADER_STEP_CHUNKS};
std::atomic<ULONG> stepsBeforeHold{kUnheld};

// Called under the lock before each step.
void WaitWhileHeld(std::unique_lock<std::timed_mutex>& lock) {
  while (stepsBeforeHold.load() == 0 && !theDocument.stopRequested) {
    LoaderProgress().wait_for(lock, std::chrono::milliseconds(10));
  }
  ULONG steps = stepsBeforeHold.load();
  if (steps != kUnheld && steps != 0) stepsBeforeHold.compare_exchange_strong(steps, steps - 1);
}

}  // namespace

std::condition_variable_any& LoaderProgress() {
  static auto* progress = new std::condition_variable_any;
  return *progress;
}

// Never more than a step's scratch holds.
void SetLoaderStepChunks(ULONG chunks) { loaderStepChunks.store(std::clamp<ULONG>(chunks, 1, LOADER_STEP_CHUNKS)); }

void HoldLoader(bool hold, ULONG stepsFirst) {
  stepsBeforeHold.store(hold ? stepsFirst : kUnheld);
  // Under the lock, so that a loader between its test and its wait cannot miss the release.
  std::lock_guard lock(LoaderMutex());
  LoaderProgress().notify_all();
}

void* LoaderThread(void*) {
  LowerLoaderPriority();
  std::unique_lock lock(LoaderMutex());
  WaitWhileHeld(lock);
  // Bytes and checkpoints past the published counts are the loader's alone: it finds them without
  // the lock, and readers look only below the counts they read under it.
  Document work = theDocument;
  bool more = !theDocument.stopRequested;
  while (more) {
    lock.unlock();
    const ULONG stepChunks = loaderStepChunks.load(std::memory_order_relaxed);
    // A stream's wait for data is short, so that a request to stop is seen even on a silent pipe.
    bool progressed = true;
    if (work.stream) {
      const StreamStep step = ReadStreamStep(work, stepChunks * CHUNK_SIZE, STREAM_POLL_MS);
      more = step != StreamStep::ended;
      progressed = step != StreamStep::idle;
    } else {
      more = ReadNextChunks(work, stepChunks);
    }
    lock.lock();
    // A store released meanwhile (never while this thread runs, by contract) is left alone.
    if (theDocument.data != work.data) break;
    if (progressed) {
      Publish(work, theDocument);
      LoaderProgress().notify_all();
    }
    if (theDocument.stopRequested) break;
    WaitWhileHeld(lock);
    if (theDocument.stopRequested) break;
  }
  if (theDocument.data == work.data && theDocument.keepStreamOnStop && work.stream) {
    theDocument.fileHandle = work.fileHandle;  // the stream goes on, indexed anew
  } else {
    CloseFile(work);
    if (theDocument.data == work.data) theDocument.fileHandle = NO_FILE;
  }
  LoaderProgress().notify_all();
  return nullptr;
}

void StopLoader() {
  if (!loaderStarted) return;
  {
    std::lock_guard lock(LoaderMutex());
    theDocument.stopRequested = true;
    LoaderProgress().notify_all();
  }
  // The loader sees the request after the step it is reading, closes the file and ends.
  pthread_join(loaderThread, nullptr);
  loaderStarted = false;
}

void ReleaseDocument() {
  if (!LoaderMutexCreated()) return;
  std::shared_ptr<DocumentData> released;
  {
    std::lock_guard lock(LoaderMutex());
    CloseFile(theDocument);
    released = std::move(theDocument.data);
    theDocument = Document{};
  }
  // `released` goes here, outside the lock; a reader that still pins the block frees it instead.
}

void CloseDocument() {
  StopLoader();
  ReleaseDocument();
}

namespace {

// Makes `fresh` the process-wide document and starts its loader (or, when none can be started,
// reads the rest at once).
void PublishAndLoad(Document& fresh) {
  CommitCheckpoints(fresh);
  const bool chunksRemain = fresh.fileHandle != NO_FILE;
  const bool stream = fresh.stream;
  {
    std::lock_guard lock(LoaderMutex());
    theDocument = std::move(fresh);
  }
  if (!chunksRemain || StartLoader()) return;
  // With no loader the file would stay open for good: read the rest now, a step per lock. A stream
  // ends with what its temporary file holds.
  for (;;) {
    std::lock_guard lock(LoaderMutex());
    bool more = false;
    if (stream) {
      more = theDocument.bytesRead < theDocument.storedBytes &&
             ReadStreamStep(theDocument, LOADER_STEP_CHUNKS * CHUNK_SIZE, 0) == StreamStep::read;
      if (!more && theDocument.fileHandle != NO_FILE) {
        close(theDocument.fileHandle);
        theDocument.fileHandle = NO_FILE;
      }
    } else {
      more = ReadNextChunks(theDocument, LOADER_STEP_CHUNKS);
    }
    CommitCheckpoints(theDocument);
    if (!more) break;
  }
}

}  // namespace

APIRET OpenDocument(const char* fileName, RowNumber wantedLines, RowNumber* linesAvailable) {
  MarkStoreInUse();
  CloseDocument();
  if (fileName == nullptr) return ERROR_FILE_NOT_FOUND;

  // O_NONBLOCK keeps a FIFO from blocking the open; it changes nothing for regular files.
  int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ReturnCodeFromErrno(errno);
  struct stat status {};
  APIRET refused = NO_ERROR;
  if (fstat(fd, &status) != 0) {
    refused = ReturnCodeFromErrno(errno);
  } else if (S_ISDIR(status.st_mode)) {
    refused = ERROR_ACCESS_DENIED;
  } else if (!S_ISREG(status.st_mode)) {
    refused = ERROR_OPEN_FAILED;
  }
  if (refused != NO_ERROR) {
    close(fd);
    return refused;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Built privately, then published whole under the lock.
  Document fresh;
  fresh.fileHandle = fd;
  fresh.fileSize = static_cast<ByteOffset>(status.st_size);
  fresh.fullChunks = fresh.fileSize / CHUNK_SIZE;
  fresh.tailBytes = static_cast<ULONG>(fresh.fileSize % CHUNK_SIZE);
  fresh.data = AllocateDocumentData();
  // Rows are read through a descriptor of their own, which stays open after loading has ended.
  const int readHandle = fresh.data != nullptr ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : NO_FILE;
  if (readHandle == NO_FILE) {
    close(fd);
    return fresh.data == nullptr ? ERROR_NOT_ENOUGH_MEMORY : ReturnCodeFromErrno(errno);
  }
  fresh.data->readHandle = readHandle;
  fresh.lineCount = 1;
  fresh.format = rowFormat;

  if (wantedLines > 1) {
    while (fresh.fileHandle != NO_FILE && fresh.bytesRead < FIRST_SCREEN_BUDGET) {
      ReadNextChunk(fresh);
      if (fresh.lineCount >= wantedLines) break;
    }
  }
  // An empty file has nothing to load: close it now rather than start a loader only to do that.
  if (fresh.fileSize == 0) ReadNextChunk(fresh);
  CommitCheckpoints(fresh);
  PublishAndLoad(fresh);
  if (linesAvailable != nullptr) {
    std::lock_guard lock(LoaderMutex());
    *linesAvailable = theDocument.lineCount;
  }
  return NO_ERROR;
}

RowFormat QueryRowFormat() { return rowFormat; }

void SetNextRowFormat(const RowFormat& format) {
  rowFormat = format;
  rowFormat.fixedLength = std::clamp(format.fixedLength, FIXED_LENGTH_MIN, FIXED_LENGTH_MAX);
}

BOOL SetRowFormat(const RowFormat& format) {
  SetNextRowFormat(format);
  if (!LoaderMutexCreated()) return FALSE;
  {
    std::lock_guard lock(LoaderMutex());
    if (theDocument.data == nullptr || theDocument.format == rowFormat) return FALSE;
    theDocument.keepStreamOnStop = true;
  }
  StopLoader();
  // The same bytes, through descriptors of their own: the file (or a stream's temporary file) may
  // have been renamed or removed since it was opened.
  Document fresh;
  std::shared_ptr<DocumentData> released;
  {
    std::lock_guard lock(LoaderMutex());
    Document& old = theDocument;
    fresh.data = AllocateDocumentData();
    old.keepStreamOnStop = false;
    const int readHandle = fresh.data != nullptr ? fcntl(old.data->readHandle, F_DUPFD_CLOEXEC, 0) : NO_FILE;
    if (readHandle == NO_FILE) {
      CloseFile(old);  // the rows stay as they are, as far as they were loaded
      return FALSE;
    }
    fresh.data->readHandle = readHandle;
    fresh.format = rowFormat;
    fresh.lineCount = 1;
    fresh.streamCapacity = old.streamCapacity;
    if (old.stream && old.fileHandle != NO_FILE) {
      // A stream still arriving: what it has brought is indexed first, then it is read on.
      fresh.stream = true;
      fresh.fileHandle = std::exchange(old.fileHandle, NO_FILE);
      fresh.storedBytes = old.bytesRead;
      fresh.fileSize = old.fileSize;
    } else {
      fresh.fileHandle = fcntl(readHandle, F_DUPFD_CLOEXEC, 0);
      if (fresh.fileHandle == NO_FILE) {
        CloseFile(old);
        return FALSE;
      }
      fresh.fileSize = old.stream ? old.bytesRead : old.fileSize;
      fresh.fullChunks = fresh.fileSize / CHUNK_SIZE;
      fresh.tailBytes = static_cast<ULONG>(fresh.fileSize % CHUNK_SIZE);
    }
    released = std::move(old.data);
    old = Document{};
  }
  if (!fresh.stream && fresh.fileSize == 0) ReadNextChunk(fresh);
  PublishAndLoad(fresh);
  return TRUE;
}

APIRET ExtendDocument(ByteOffset* size) {
  {
    std::lock_guard lock(LoaderMutex());
    const Document& doc = theDocument;
    if (doc.stream || doc.data == nullptr) return ERROR_OPEN_FAILED;
    struct stat status {};
    if (fstat(doc.data->readHandle, &status) != 0) return ReturnCodeFromErrno(errno);
    const ByteOffset now = static_cast<ByteOffset>(status.st_size);
    if (size != nullptr) *size = now;
    if (now < doc.fileSize) return ERROR_FILE_TRUNCATED;
    if (now == doc.fileSize) return NO_ERROR;
  }
  // A loader still reading stops after its step and goes on below to the new end.
  StopLoader();
  {
    std::lock_guard lock(LoaderMutex());
    Document& doc = theDocument;
    doc.stopRequested = false;
    struct stat status {};
    if (doc.data == nullptr || fstat(doc.data->readHandle, &status) != 0) return ERROR_OPEN_FAILED;
    const ByteOffset now = std::max(static_cast<ByteOffset>(status.st_size), doc.fileSize);
    if (size != nullptr) *size = now;
    doc.fileHandle = fcntl(doc.data->readHandle, F_DUPFD_CLOEXEC, 0);
    if (doc.fileHandle == NO_FILE) return ReturnCodeFromErrno(errno);
    // The chunks go on from where reading ended; one that ended at the old end of the file starts
    // the count again there, and a line end split across the old end is finished as any other.
    if (doc.bytesRead == doc.fileSize) {
      doc.chunkBase = doc.bytesRead;
      doc.chunksRead = 0;
    }
    doc.fileSize = now;
    doc.fullChunks = (now - doc.chunkBase) / CHUNK_SIZE;
    doc.tailBytes = static_cast<ULONG>((now - doc.chunkBase) % CHUNK_SIZE);
  }
  if (!StartLoader()) {
    for (;;) {
      std::lock_guard lock(LoaderMutex());
      const bool again = ReadNextChunks(theDocument, LOADER_STEP_CHUNKS);
      CommitCheckpoints(theDocument);
      if (!again) break;
    }
  }
  return NO_ERROR;
}
