// Opening and releasing a document, and its background loader.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "document_internal.h"

namespace {

// The documented 10,240 bytes is below what Linux threads accept; this is enough for a read and the
// indexing, with room for sanitizer builds.
constexpr std::size_t LOADER_STACK_SIZE = 128 * 1024;
constexpr int LOADER_NICE = 19;  // the bottom of the normal priority range
constexpr ULONG kUnheld = ~ULONG(0);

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

// Called under the lock before each step: a loader held by a test waits here.
void WaitWhileHeld(DocumentCore& core, std::unique_lock<std::timed_mutex>& lock) {
  while (core.stepsBeforeHold.load() == 0 && !core.state.stopRequested) {
    core.progress.wait_for(lock, std::chrono::milliseconds(10));
  }
  ULONG steps = core.stepsBeforeHold.load();
  if (steps != kUnheld && steps != 0) core.stepsBeforeHold.compare_exchange_strong(steps, steps - 1);
}

// The counts a loader step changes, copied into the shared state under the lock, and the
// checkpoints it found.
void Publish(LoadState& from, LoadState& to) {
  CommitCheckpoints(from);
  to.size = from.size;
  to.loading = from.loading;
  to.bytesRead = from.bytesRead;
  to.lineCount = from.lineCount;
  to.lastLineStart = from.lastLineStart;
  to.widestLine = from.widestLine;
  to.pendingBreak = from.pendingBreak;
  to.recordEnd = from.recordEnd;
  to.recordDamage = from.recordDamage;
}

// The background loader. It reads and indexes each step into a private copy of the state, writing
// only line starts past what is published, and takes the lock only to publish the new counts, so
// readers never wait behind a read.
void* LoaderThread(void* argument) {
  DocumentCore& core = *static_cast<DocumentCore*>(argument);
  LowerLoaderPriority();
  std::unique_lock lock(core.mutex);
  WaitWhileHeld(core, lock);
  LoadState work = core.state;
  bool more = !core.state.stopRequested && work.loading;
  while (more) {
    lock.unlock();
    const ULONG stepBytes = std::clamp<ULONG>(core.options.loaderStepChunks, 1, LOADER_STEP_CHUNKS) * CHUNK_SIZE;
    // A stream's wait for data is short, so that a request to stop is seen even on a silent pipe.
    const LoadStep step = LoadNextStep(work, core.scratch.get(), stepBytes, STREAM_POLL_MS);
    more = work.loading;
    lock.lock();
    // A state released meanwhile (never while this thread runs, by contract) is left alone.
    if (core.state.data != work.data) break;
    if (step != LoadStep::idle) {
      Publish(work, core.state);
      core.progress.notify_all();
    }
    if (core.state.stopRequested) break;
    WaitWhileHeld(core, lock);
    if (core.state.stopRequested) break;
  }
  // Stopped or done: what was read stays, and readers wait no longer.
  if (core.state.data == work.data) core.state.loading = false;
  core.progress.notify_all();
  return nullptr;
}

bool StartLoader(DocumentCore& core) {
  if (core.options.failLoaderStart) return false;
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
  int rc = pthread_create(&core.loader, &attr, LoaderThread, &core);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attr);
  core.loaderStarted = rc == 0;
  return core.loaderStarted;
}

// Starts the loader when bytes remain to be loaded; when none can be started, a file is read to its
// end at once and a stream ends with what it holds.
void ResumeLoading(DocumentCore& core) {
  {
    std::lock_guard lock(core.mutex);
    if (!core.state.loading) return;
  }
  if (StartLoader(core)) return;
  // Without a loader, reading on would block the caller for as long as a writer likes: a stream
  // ends with what it holds. The rest is read a step per lock, as the loader would.
  for (bool more = true; more;) {
    std::lock_guard lock(core.mutex);
    LoadState& state = core.state;
    state.data->source->EndInput();
    more =
        LoadNextStep(state, core.scratch.get(), LOADER_STEP_CHUNKS * CHUNK_SIZE, 0) == LoadStep::read && state.loading;
    CommitCheckpoints(state);
    if (!more) state.loading = false;
  }
}

// Makes `fresh` the document's state and loads the rest of it.
void PublishAndLoad(DocumentCore& core, LoadState& fresh) {
  CommitCheckpoints(fresh);
  {
    std::lock_guard lock(core.mutex);
    core.state = std::move(fresh);
  }
  ResumeLoading(core);
}

// Asks a running loader to stop and joins it; what it read stays, and a stream's input stays open.
void JoinLoader(DocumentCore& core) {
  if (!core.loaderStarted) return;
  {
    std::lock_guard lock(core.mutex);
    core.state.stopRequested = true;
    core.progress.notify_all();
  }
  // The loader sees the request after the step it is reading and ends.
  pthread_join(core.loader, nullptr);
  core.loaderStarted = false;
  std::lock_guard lock(core.mutex);
  core.state.stopRequested = false;
}

// A state about to be indexed over `data` in the row format chosen for new documents.
LoadState FreshState(const DocumentCore& core, std::shared_ptr<DocumentData> data, bool stream) {
  LoadState fresh;
  fresh.data = std::move(data);
  fresh.stream = stream;
  fresh.size = fresh.data->source->Available();
  fresh.loading = fresh.size > 0 || fresh.data->source->Arriving();
  fresh.lineCount = 1;
  fresh.format = core.rowFormat;
  return fresh;
}

}  // namespace

DocumentCore::DocumentCore(const DocumentOptions& chosen)
    : options(chosen),
      scratch(new (std::nothrow) BYTE[LOADER_STEP_CHUNKS * CHUNK_SIZE]),
      stepsBeforeHold(chosen.loaderHeld ? 0 : kUnheld) {}

Document::Document(DocumentOptions options) : core_(std::make_unique<DocumentCore>(options)) {}

Document::~Document() { Close(); }

std::shared_ptr<DocumentData> AllocateDocumentData(std::shared_ptr<ByteSource> source, ULONG checkpointEvery) {
  try {
    auto data = std::make_shared<DocumentData>();
    data->source = std::move(source);
    data->checkpointEvery = std::max<ULONG>(checkpointEvery, 1);
    data->checkpoints.push_back({0, 0});
    return data;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

LoadState QueryLoadState(const Document& document) {
  DocumentCore& core = document.Core();
  std::lock_guard lock(core.mutex);
  return core.state;
}

void Document::HoldLoader(bool hold, ULONG stepsFirst) {
  core_->stepsBeforeHold.store(hold ? stepsFirst : kUnheld);
  // Under the lock, so that a loader between its test and its wait cannot miss the release.
  std::lock_guard lock(core_->mutex);
  core_->progress.notify_all();
}

void Document::StopLoader() {
  DocumentCore& core = *core_;
  JoinLoader(core);
  // Nothing more is taken: a stream's writer learns that nobody reads.
  std::lock_guard lock(core.mutex);
  if (core.state.data != nullptr) core.state.data->source->EndInput();
  core.state.loading = false;
}

void Document::Release() {
  std::shared_ptr<DocumentData> released;
  {
    std::lock_guard lock(core_->mutex);
    released = std::move(core_->state.data);
    core_->state = LoadState{};
  }
  // `released` goes here, outside the lock; a reader that still pins the block frees it instead,
  // and with the last of them the source closes its file (and a stream its input).
}

void Document::Close() {
  StopLoader();
  Release();
}

namespace {

// Reads at once until `wantedLines` lines are known or FIRST_SCREEN_BUDGET bytes were read; of a
// stream, only what has already arrived, never waiting for a writer that may be slow.
void ReadFirstScreen(DocumentCore& core, LoadState& fresh, RowNumber wantedLines) {
  if (wantedLines <= 1) return;
  while (fresh.loading && fresh.bytesRead < FIRST_SCREEN_BUDGET && fresh.lineCount < wantedLines) {
    const ULONG budget = fresh.stream ? static_cast<ULONG>(FIRST_SCREEN_BUDGET - fresh.bytesRead) : CHUNK_SIZE;
    if (LoadNextStep(fresh, core.scratch.get(), budget, 0) != LoadStep::read) break;
  }
}

APIRET OpenSource(DocumentCore& core, std::shared_ptr<ByteSource> source, bool stream, RowNumber wantedLines,
                  RowNumber* linesAvailable) {
  std::shared_ptr<DocumentData> data =
      core.scratch != nullptr ? AllocateDocumentData(std::move(source)) : std::shared_ptr<DocumentData>();
  if (data == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  // Built privately, then published whole under the lock.
  LoadState fresh = FreshState(core, std::move(data), stream);
  ReadFirstScreen(core, fresh, wantedLines);
  PublishAndLoad(core, fresh);
  if (linesAvailable != nullptr) {
    std::lock_guard lock(core.mutex);
    *linesAvailable = core.state.lineCount;
  }
  return NO_ERROR;
}

}  // namespace

APIRET Document::Open(const char* fileName, RowNumber wantedLines, RowNumber* linesAvailable) {
  Close();
  if (fileName == nullptr) return ERROR_FILE_NOT_FOUND;
  APIRET rc = NO_ERROR;
  std::shared_ptr<ByteSource> source = OpenFileSource(fileName, &rc);
  if (source == nullptr) return rc;
  return OpenSource(*core_, std::move(source), false, wantedLines, linesAvailable);
}

APIRET Document::OpenStream(int fd, RowNumber wantedLines, RowNumber* linesAvailable) {
  Close();
  if (fd < 0) return ERROR_OPEN_FAILED;
  std::shared_ptr<ByteSource> source = OpenStreamSource(fd, core_->options.streamReserve);
  if (source == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  return OpenSource(*core_, std::move(source), true, wantedLines, linesAvailable);
}

RowFormat Document::QueryRowFormat() const { return core_->rowFormat; }

void Document::SetNextRowFormat(const RowFormat& format) {
  core_->rowFormat = format;
  core_->rowFormat.fixedLength = std::clamp(format.fixedLength, FIXED_LENGTH_MIN, FIXED_LENGTH_MAX);
}

BOOL Document::SetRowFormat(const RowFormat& format) {
  SetNextRowFormat(format);
  DocumentCore& core = *core_;
  {
    std::lock_guard lock(core.mutex);
    if (core.state.data == nullptr || core.state.format == core.rowFormat) return FALSE;
  }
  JoinLoader(core);
  // The same bytes, indexed anew over the same source: a stream still arriving goes on arriving.
  std::shared_ptr<DocumentData> released;
  LoadState fresh;
  {
    std::lock_guard lock(core.mutex);
    std::shared_ptr<DocumentData> data = AllocateDocumentData(core.state.data->source);
    if (data == nullptr) {
      core.state.loading = false;  // the rows stay as they are, as far as they were loaded
      return FALSE;
    }
    fresh = FreshState(core, std::move(data), core.state.stream);
    released = std::move(core.state.data);
    core.state = LoadState{};
  }
  PublishAndLoad(core, fresh);
  return TRUE;
}

APIRET Document::Extend(ByteOffset* size) {
  DocumentCore& core = *core_;
  std::shared_ptr<ByteSource> source;
  ByteOffset was = 0;
  {
    std::lock_guard lock(core.mutex);
    if (core.state.stream || core.state.data == nullptr) return ERROR_OPEN_FAILED;
    source = core.state.data->source;
    was = core.state.size;
  }
  ByteOffset now = 0;
  const APIRET rc = source->Refresh(&now);
  if (rc != NO_ERROR) return rc;
  if (size != nullptr) *size = now;
  if (now < was) return ERROR_FILE_TRUNCATED;
  if (now == was) return NO_ERROR;
  // A loader still reading goes on to the new end by itself; one that has ended starts again there,
  // and a line end split across the old end is finished as any other.
  JoinLoader(core);
  {
    std::lock_guard lock(core.mutex);
    if (core.state.data == nullptr) return ERROR_OPEN_FAILED;
    core.state.size = std::max(core.state.size, source->Available());
    core.state.loading = core.state.bytesRead < core.state.size;
  }
  ResumeLoading(core);
  return NO_ERROR;
}
